/*
 * Checks how the island lives with its host: timers and frame callbacks against the driver's
 * clock, work queued from another thread, system modules found by name, and an island that follows
 * its site bridge and takes or refuses content. Clock tests compare exact tick counts, because
 * time moves only as far as the driver advances it. Queued work waits for the driver's pump, and
 * new content is laid out by the frame after it.
 */
#include <thread>

#include "xaml_fixture.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/win32/windows.hpp"

namespace xaml_tests {
namespace {

TEST(XamlTicks, ADispatcherTimerOfThreeSecondsFiresAtThreeThousandMilliseconds) {
    run([] {
        driver::Driver d(100, 100);
        mux::DispatcherTimer timer;
        timer.Interval(std::chrono::seconds(3));
        std::vector<ULONGLONG> fired;
        ULONGLONG start = GetTickCount64();
        timer.Tick([&](auto&&, auto&&) { fired.push_back(GetTickCount64() - start); });
        timer.Start();
        EXPECT_TRUE(timer.IsEnabled());
        // One millisecond short of the interval nothing may have fired, and the next millisecond
        // has to fire it.
        d.advance(2999);
        EXPECT_TRUE(fired.empty());
        d.advance(1);
        EXPECT_EQ(fired, (std::vector<ULONGLONG>{3000}));
        d.advance(3000);
        timer.Stop();
        // Long enough for two more ticks, at 9000 and 12000, had Stop not ended the timer.
        d.advance(6000);
        EXPECT_EQ(fired, (std::vector<ULONGLONG>{3000, 6000}));
        int frames = 0;
        auto token = media::CompositionTarget::Rendering([&](auto&&, auto&&) { ++frames; });
        d.advance(160);
        // Takes the handler off by its token, since it refers to a local counter.
        media::CompositionTarget::Rendering(token);
        EXPECT_EQ(frames, 11);  // one at once, as the handler woke the resting island, then one each 16 ms
    });
}

// Work enqueued by a second thread waits until the owning thread pumps, then runs in the order it
// was queued.
TEST(XamlTicks, TheDispatcherQueueRunsWorkFromOtherThreadsInOrder) {
    run([] {
        driver::Driver d(100, 100);
        auto controller = ::xaml::Microsoft::UI::Dispatching::DispatcherQueueController::CreateOnCurrentThread();
        auto queue = controller.DispatcherQueue();
        EXPECT_EQ(::xaml::Microsoft::UI::Dispatching::DispatcherQueue::GetForCurrentThread(), queue);
        std::vector<int> ran;
        std::thread other([&] {
            EXPECT_FALSE(queue.HasThreadAccess());
            // The index is captured by value because the work runs long after the loop has ended.
            // The vector is captured by reference and touched only on the pumping thread.
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(queue.TryEnqueue([&ran, i] { ran.push_back(i); }));
        });
        // Joined before the check, so an empty vector means that the work is waiting and not that
        // the thread has yet to enqueue it.
        other.join();
        EXPECT_TRUE(ran.empty());
        d.pump();
        EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    });
}

TEST(XamlHosting, TheModulesAreLoadedByName) {
    run([] {
        // Has to come before the lookups by name below, which ask for the modules it registers.
        yat::platform::xaml::register_xaml_modules();
        HMODULE core = LoadLibraryW(u"CoreMessaging.dll");
        ASSERT_NE(core, nullptr);
        using Create = HRESULT (*)(DispatcherQueueOptions, void**);
        auto create = reinterpret_cast<Create>(GetProcAddress(core, "CreateDispatcherQueueController"));
        ASSERT_NE(create, nullptr);
        void* controller = nullptr;
        EXPECT_EQ(create({sizeof(DispatcherQueueOptions), DQTYPE_THREAD_CURRENT, 0}, &controller), S_OK);
        EXPECT_NE(controller, nullptr);
        // Another thread type in the same options is refused with an error code.
        EXPECT_EQ(create({sizeof(DispatcherQueueOptions), 1, 0}, &controller), E_INVALIDARG);
        HMODULE windowing = LoadLibraryW(u"Microsoft.UI.Windowing.Core.dll");
        ASSERT_NE(windowing, nullptr);
        EXPECT_NE(GetProcAddress(windowing, "ContentPreTranslateMessage"), nullptr);
        MSG other{nullptr, WM_KEYDOWN, 'A', 0, 0, {}};
        EXPECT_FALSE(ContentPreTranslateMessage(&other)) << "a key for no island is not taken";
    });
}

TEST(XamlHosting, TheIslandFollowsItsSiteBridgeAndItsContentFollowsTheIsland) {
    run([] {
        driver::Driver d(300, 200);
        // A second call on the same thread gives the same manager.
        EXPECT_EQ(mux::Hosting::WindowsXamlManager::InitializeForCurrentThread(),
                  mux::Hosting::WindowsXamlManager::InitializeForCurrentThread());
        auto bridge = d.source().SiteBridge();
        EXPECT_EQ(::xaml::Microsoft::UI::GetWindowFromWindowId(bridge.WindowId()), d.island_window());
        EXPECT_EQ(::xaml::Microsoft::UI::GetWindowFromWindowId(::xaml::Microsoft::UI::GetWindowIdFromWindow(d.window())),
                  d.window());
        std::vector<float> widths;
        d.root().SizeChanged([&](auto&&, const mux::SizeChangedEventArgs& e) { widths.push_back(e.NewSize().Width); });
        // The rectangle is x, y, width, height: the island's window becomes 250 wide and 100 high,
        // 40 down from the top of its host.
        bridge.MoveAndResize({0, 40, 250, 100});
        d.frame();
        RECT client{};
        GetClientRect(d.island_window(), &client);
        EXPECT_EQ(client.right, 250);
        EXPECT_EQ(d.root().ActualHeight(), 100);
        // Exactly one report, for 250, and none for the driver's starting width of 300.
        EXPECT_EQ(widths, std::vector<float>{250});
        EXPECT_EQ(d.root().XamlRoot().Content(), d.root());
        try {
            // The driver's source already has its island, so a second Initialize has to throw.
            d.source().Initialize(::xaml::Microsoft::UI::GetWindowIdFromWindow(d.window()));
            ADD_FAILURE() << "an island was made twice";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), ::xaml::E_ILLEGAL_METHOD_CALL);
        }
        bool unloaded = false;
        d.root().Unloaded([&](auto&&, auto&&) { unloaded = true; });
        // Kept from before the close, as the last check needs the handle once the window is gone.
        HWND island = d.island_window();
        d.source().Close();
        // Close raises Unloaded before it returns: no frame or pump runs in between.
        EXPECT_TRUE(unloaded);
        EXPECT_FALSE(IsWindow(island));
    });
}

}  // namespace
}  // namespace xaml_tests

namespace xaml_tests {
namespace {

// A refused assignment changes nothing: the old content stays in place and stays connected to its
// root.
TEST(XamlHosting, ContentShownElsewhereIsRefusedAndTheIslandKeepsItsOwn) {
    run([] {
        driver::Driver d(300, 200);
        muxc::StackPanel panel;
        muxc::Button child;
        panel.Children().Append(child);
        try {
            d.source().Content(child);
            ADD_FAILURE() << "an element with a parent became an island's content";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), ::xaml::E_ELEMENT_HAS_PARENT);
        }
        EXPECT_EQ(d.source().Content(), d.root());
        EXPECT_TRUE(d.root().XamlRoot());
    });
}

// An idle island lays nothing out; content built whole and then given to it is
// a change all the same, laid out and loaded at the next frame.
TEST(XamlHosting, ContentGivenToASettledIslandIsLaidOutAtTheNextFrame) {
    run([] {
        driver::Driver d(300, 200);
        muxc::Border page;
        muxc::Button button;
        button.Width(120);
        page.Child(button);
        bool loaded = false;
        button.Loaded([&](auto&&, auto&&) { loaded = true; });
        d.advance(100);  // the island settles after the content was built
        d.source().Content(page);
        d.frame();
        EXPECT_TRUE(loaded);
        // The border stretches to the island's 300, while the button keeps the width it was given.
        EXPECT_EQ(page.ActualWidth(), 300);
        EXPECT_EQ(button.ActualWidth(), 120);
    });
}

}  // namespace
}  // namespace xaml_tests
