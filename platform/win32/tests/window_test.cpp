/*
 * Checks the yat::platform::win32 windowing calls against the behaviour Windows documents: handle
 * lifetime, message order, sizing, activation, hung threads and painting. Every test runs its body
 * through on_fresh_thread, and where order matters it reads back what the window procedure
 * received through take_messages or recorded. take_messages also empties that record, so it is
 * called once before the step under test to drop earlier traffic. set_answer lets a test reply to
 * chosen messages, while an empty optional leaves the message to its usual handling. Answers,
 * hooks and system values outlive a single call, so tests put them back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "window_fixture.hpp"
#include "yat/base/panic.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

TEST(Win32Windows, AHandleGoesStaleForGoodWhenItsWindowIsDestroyed) {
    on_fresh_thread([] {
        HWND first = make_window();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(DestroyWindow(first));
        HWND second = make_window();  // may take the freed slot, never the old handle
        EXPECT_NE(second, first);
        EXPECT_FALSE(IsWindow(first));
        EXPECT_TRUE(IsWindow(second));
        // Clearing the error first proves that the code read below was set by the failed post and
        // not left by an earlier call.
        SetLastError(0);
        EXPECT_FALSE(PostMessageW(first, WM_APP, 0, 0));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_FALSE(DestroyWindow(first));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        DestroyWindow(second);
    });
}

// keep_dropped captures nothing, so its log sits at namespace scope and the test has to clear it
// before use.
std::vector<MSG> dropped;
void keep_dropped(const MSG& m) { dropped.push_back(m); }

TEST(Win32Windows, PostsToADestroyedWindowGoToTheDiscardHook) {
    on_fresh_thread([] {
        dropped.clear();
        set_discard_hook(&keep_dropped);
        HWND kept = make_window();
        HWND gone = make_window();
        // The two posts differ only in target and lParam, so 7 or 8 tells which one was dropped
        // and which stayed queued.
        PostMessageW(gone, WM_APP + 1, 0, 7);
        PostMessageW(kept, WM_APP + 1, 0, 8);
        DestroyWindow(gone);
        // The hook comes off before the first ASSERT, which would leave the body early and keep
        // the hook installed.
        set_discard_hook(nullptr);
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(dropped[0].lParam, 7);
        MSG msg;
        // A null window takes posts for whichever window of this thread comes first. Getting 8
        // here shows that the post carrying 7 is no longer in the queue.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.lParam, 8);
        DestroyWindow(kept);
    });
}

TEST(Win32Windows, OtherThreadsMayOnlyPostSendAndAskWhetherItLives) {
    on_fresh_thread([] {
        HWND window = make_window();
        // Answers only WM_APP + 3, so the 7 sent below comes back as 7 * 6 = 42 and shows that the
        // reply crossed threads.
        set_answer([](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_APP + 3) return wparam * 6;
            return std::nullopt;
        });
        // Drops the creation messages, so the record checked later holds only what the other
        // thread caused.
        take_messages();
        // Calls that read or change the window panic off its own thread. The helper sends before
        // it posts, so the post that ends the owner's wait can only arrive once the send has been
        // answered.
        std::jthread other([&] {
            EXPECT_TRUE(IsWindow(window));
            RECT rect;
            EXPECT_THROW(GetWindowRect(window, &rect), yat::Panic);
            EXPECT_THROW(ShowWindow(window, SW_SHOW), yat::Panic);
            EXPECT_THROW(DestroyWindow(window), yat::Panic);
            EXPECT_EQ(SendMessageW(window, WM_APP + 3, 7, 0), 42);  // waits for the owner's retrieval
            EXPECT_TRUE(PostMessageW(window, WM_APP + 2, 0, 0));
        });
        // The sent message is handed over inside a retrieval whose filter leaves it out.
        MSG msg;
        ASSERT_EQ(GetMessageW(&msg, window, WM_APP + 2, WM_APP + 2), TRUE);
        EXPECT_EQ(msg.message, WM_APP + 2u);
        // The posted message is retrieved but not dispatched, so the window procedure saw only the
        // sent one.
        EXPECT_EQ(take_messages(), std::vector<UINT>{WM_APP + 3});
        // Joined before the answer and the window go away, so the helper has finished with both.
        other.join();
        set_answer(nullptr);
        DestroyWindow(window);
    });
}

TEST(Win32Windows, RetrievalTakesPostsThenPaintThenTimersWithinTheWindowFilter) {
    on_fresh_thread([] {
        ManualClock clock;
        HWND a = make_window();
        HWND b = make_window();
        ShowWindow(a, SW_SHOW);  // a shown window needs painting
        SetTimer(a, 5, 10, nullptr);
        SetTimer(b, 6, 10, nullptr);
        // Both timers have a period of 10, so this makes both due before the first retrieval.
        Sleep(10);
        // Posted ahead of the message for a, so the filtered loop has to pass over it and leave it
        // queued.
        PostMessageW(b, WM_APP, 0, 0);
        PostMessageW(a, WM_APP + 1, 0, 0);
        std::vector<std::pair<HWND, UINT>> got;
        MSG msg;
        while (PeekMessageW(&msg, a, 0, 0, PM_REMOVE)) {
            got.emplace_back(msg.hwnd, msg.message);
            DispatchMessageW(&msg);  // default processing of WM_PAINT validates the window
            // Three messages are expected. A paint request that was never validated would keep
            // coming back, so the loop stops at the sixth.
            if (got.size() > 5) break;
        }
        std::vector<std::pair<HWND, UINT>> expected{{a, WM_APP + 1}, {a, WM_PAINT}, {a, WM_TIMER}};
        EXPECT_EQ(got, expected);
        // With no filter the rest belongs to b: its post, then its timer. No paint comes between
        // them because b was never shown.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.hwnd, b);
        EXPECT_EQ(msg.message, WM_APP);
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_TIMER);
        EXPECT_EQ(msg.wParam, 6u);
        DestroyWindow(a);
        DestroyWindow(b);
    });
}

TEST(Win32Windows, CallsSendTheSystemsMessageSequences) {
    on_fresh_thread([] {
        HWND window = make_window(WS_OVERLAPPEDWINDOW);
        struct Case {
            const char* name;
            std::function<void()> act;
            std::vector<UINT> expected;
        };
        const std::vector<UINT> creation{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE};
        EXPECT_EQ(take_messages(), creation);
        // The cases run in order on one window and each builds on the state before it. Hiding
        // expects WM_KILLFOCUS because showing gave the window the focus, and closing comes last
        // because it destroys the window.
        const std::vector<Case> cases{
            {"show", [&] { ShowWindow(window, SW_SHOWNORMAL); },
             {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}},
            {"move", [&] { SetWindowPos(window, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
             {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
            {"size", [&] { SetWindowPos(window, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); },
             {WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}},
            {"frame", [&] {
                 // Neither position nor size changes, but SWP_FRAMECHANGED still forces
                 // WM_NCCALCSIZE, and no WM_MOVE or WM_SIZE follows.
                 SetWindowPos(window, nullptr, 0, 0, 0, 0,
                              SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             },
             {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED}},
            {"maximise", [&] { ShowWindow(window, SW_MAXIMIZE); },
             {WM_GETMINMAXINFO, WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE,
              WM_MOVE}},
            {"hide", [&] { ShowWindow(window, SW_HIDE); },
             {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}},
            {"close from the system menu", [&] { SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); },
             {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The comparison after this call also empties the record, so each case sees only its
            // own messages.
            c.act();
            EXPECT_EQ(take_messages(), c.expected);
        }
        // There is no DestroyWindow call here: default handling turned SC_CLOSE into WM_CLOSE, and
        // that into destruction.
        EXPECT_FALSE(IsWindow(window));
    });
}

TEST(Win32Windows, DestroyingAParentSendsDestroyDownAndNcDestroyUp) {
    on_fresh_thread([] {
        HWND parent = make_window();
        HWND child = make_window(WS_CHILD, {0, 0, 10, 10}, parent);
        take_messages();
        DestroyWindow(parent);
        // Both windows get the same two messages, so the window is kept beside each message to
        // show the nesting.
        std::vector<std::pair<HWND, UINT>> got;
        for (const Recorded& r : recorded()) got.emplace_back(r.window, r.message);
        std::vector<std::pair<HWND, UINT>> expected{
            {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
        EXPECT_EQ(got, expected);
        EXPECT_FALSE(IsWindow(child));
    });
}

TEST(Win32Windows, MinMaxInfoClampsSizingAndARefusedCloseKeepsTheWindow) {
    on_fresh_thread([] {
        // Installed before make_window, so messages sent during creation pass through it too. The
        // limits are handed back by writing through lparam, and returning 0 marks the message as
        // answered.
        set_answer([](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
            if (message == WM_GETMINMAXINFO) {
                auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
                info->ptMinTrackSize = {500, 400};
                info->ptMaxTrackSize = {1000, 800};
                return 0;
            }
            // Answering WM_CLOSE keeps it from default handling, which would destroy the window.
            if (message == WM_CLOSE) return 0;
            return std::nullopt;
        });
        HWND window = make_window();
        RECT rect;
        // 100 by 100 lies below the minimum and is raised to 500 by 400. The 3000 by 3000 request
        // further down is cut to 1000 by 800.
        SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.right - rect.left, 500);
        EXPECT_EQ(rect.bottom - rect.top, 400);
        SetWindowPos(window, nullptr, 0, 0, 3000, 3000, SWP_NOMOVE | SWP_NOZORDER);
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.right - rect.left, 1000);
        EXPECT_EQ(rect.bottom - rect.top, 800);
        // Calls the default procedure directly. It turns SC_CLOSE into WM_CLOSE, which the answer
        // above swallows, so the window lives on.
        DefWindowProcW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(IsWindow(window));
        set_answer(nullptr);
        DestroyWindow(window);
    });
}

TEST(Win32Windows, MinimiseAndMaximiseComeBackToTheRestoredRectangle) {
    on_fresh_thread([] {
        // The rectangle is left, top, right, bottom, so the window is 800 wide and 600 high.
        HWND window = make_window(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        ShowWindow(window, SW_SHOWNORMAL);
        ShowWindow(window, SW_MAXIMIZE);
        EXPECT_TRUE(IsZoomed(window));
        RECT rect;
        GetWindowRect(window, &rect);
        // A maximised window hangs its frame over the screen edges: from -8 to 1928 is 1936, which
        // is 1920 plus 8 on either side.
        EXPECT_EQ(rect.left, -8);
        EXPECT_EQ(rect.right, 1928);
        // Dropped so that a WM_SIZE found below can only come from minimising.
        take_messages();
        ShowWindow(window, SW_MINIMIZE);
        EXPECT_TRUE(IsIconic(window));
        EXPECT_FALSE(IsZoomed(window));
        // Stays false if no WM_SIZE arrives. If several do, the last one decides.
        bool told_minimised = false;
        for (const Recorded& r : recorded())
            if (r.message == WM_SIZE) told_minimised = r.wparam == SIZE_MINIMIZED;
        EXPECT_TRUE(told_minimised);
        ShowWindow(window, SW_RESTORE);
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.left, 100);
        EXPECT_EQ(rect.top, 100);
        EXPECT_EQ(rect.right, 900);
        EXPECT_EQ(rect.bottom, 700);
        DestroyWindow(window);
    });
}

TEST(Win32Windows, OwnerWindowAnswersFollowActivation) {
    on_fresh_thread([] {
        // Taken before a window exists and reused throughout, so its answers must follow the
        // current state rather than a snapshot.
        WindowQuery query = window_table_query();
        EXPECT_FALSE(query.active_window());
        HWND window = make_window();
        // Creating a window does not activate it; showing it does.
        EXPECT_FALSE(query.foreground_window());
        ShowWindow(window, SW_SHOWNORMAL);
        ASSERT_TRUE(query.active_window());
        EXPECT_EQ(*query.active_window(), reinterpret_cast<WindowHandle>(window));
        std::optional<ForegroundWindow> foreground = query.foreground_window();
        ASSERT_TRUE(foreground);
        EXPECT_EQ(foreground->handle, reinterpret_cast<WindowHandle>(window));
        EXPECT_EQ(foreground->process_id, static_cast<std::int64_t>(GetCurrentProcessId()));
        // Another thread has no active window, but sees the foreground one.
        std::thread([&] {
            EXPECT_FALSE(query.active_window());
            EXPECT_TRUE(query.foreground_window());
        }).join();
        DestroyWindow(window);
        EXPECT_FALSE(query.active_window());
        EXPECT_FALSE(query.foreground_window());
    });
}

// A closed dialog hands the keys back to the window it belongs to, not to whichever
// window lies on top: here one shown after the owner. Only an owner that cannot take
// them (hidden, disabled) leaves them to the topmost shown window.
TEST(Win32Windows, AnOwnedWindowGoingAwayActivatesItsOwnerOverAWindowShownLater) {
    on_fresh_thread([] {
        struct Case {
            const char* name;
            // SW_HIDE is 0, so -1 cannot be mistaken for it.
            int going;  // SW_HIDE, or -1: destroyed
            int owner_state;  // SW_SHOWNORMAL, SW_HIDE, or -1: disabled
            bool to_owner;
        };
        const Case cases[] = {
            {"hidden", SW_HIDE, SW_SHOWNORMAL, true},
            {"destroyed", -1, SW_SHOWNORMAL, true},
            {"hidden, owner hidden", SW_HIDE, SW_HIDE, false},
            {"destroyed, owner disabled", -1, -1, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            HWND owner = make_window();
            ShowWindow(owner, SW_SHOWNORMAL);
            // Shown after the owner and so lying above it. Otherwise the owner and the topmost
            // window would be the same, and the test could not tell the two rules apart.
            HWND later = make_window();
            ShowWindow(later, SW_SHOWNORMAL);
            HWND owned = make_window(WS_OVERLAPPEDWINDOW, {200, 200, 500, 400}, owner);
            ShowWindow(owned, SW_SHOWNORMAL);
            ASSERT_EQ(GetActiveWindow(), owned);
            // Done only once the owned window is active, so the owner's state matters just at the
            // handover. Disabling adds one bit to the existing style, and SW_SHOWNORMAL needs no
            // step because the owner is already shown.
            if (c.owner_state == -1)
                SetWindowLongPtrW(owner, GWL_STYLE, GetWindowLongPtrW(owner, GWL_STYLE) | WS_DISABLED);
            else if (c.owner_state == SW_HIDE)
                ShowWindow(owner, SW_HIDE);
            if (c.going == -1)
                DestroyWindow(owned);
            else
                ShowWindow(owned, c.going);
            // Read before the cleanup, since destroying windows moves the activation again.
            const HWND active = GetActiveWindow();
            const std::string activated = active == owner ? "the owner" : active == later ? "the window shown later"
                                                                                           : "no window";
            EXPECT_EQ(activated, c.to_owner ? "the owner" : "the window shown later");
            // In the hidden cases the owned window still exists and has to be destroyed here.
            if (IsWindow(owned)) DestroyWindow(owned);
            DestroyWindow(later);
            DestroyWindow(owner);
        }
    });
}

TEST(Win32Windows, ASendThatAbortsIfHungGivesUpAtOnceOnAThreadThatStoppedLooking) {
    on_fresh_thread([] {
        ManualClock clock;
        // made carries the handle out of the owner thread, and release holds that thread away from
        // its queue until the send has returned.
        std::promise<HWND> made;
        std::promise<void> release;
        std::thread owner([&] {
            HWND window = make_window(WS_POPUP);
            made.set_value(window);
            release.get_future().wait();  // busy elsewhere: never looks at its messages
            // Only the owning thread may destroy a window, so this happens here and not in the
            // test body.
            DestroyWindow(window);
            end_thread_queue();
        });
        HWND window = made.get_future().get();
        // Just past the five seconds without a look at the queue after which Windows counts a
        // thread as hung.
        Sleep(5001);
        // A marker value: the failed send must leave it untouched.
        DWORD_PTR result = 7;
        SetLastError(0);
        // Without the hung check this would wait for the owner, which only goes on once it returned.
        EXPECT_EQ(SendMessageTimeoutW(window, WM_APP, 0, 0, SMTO_ABORTIFHUNG, 0xFFFFFFFF, &result), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
        EXPECT_EQ(result, 7u);
        release.set_value();
        owner.join();
    });
}

TEST(Win32Windows, AThreadSendingToItsOwnWindowIsNeverHung) {
    on_fresh_thread([] {
        ManualClock clock;
        HWND window = make_window(WS_POPUP);
        // Twice the wait that made the other thread count as hung, again with no retrieval. A send
        // to the caller's own window runs the window procedure directly, so there is no other
        // thread to wait for.
        Sleep(10000);
        DWORD_PTR result = 0;
        set_answer([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_APP) return 42;
            return std::nullopt;
        });
        EXPECT_EQ(SendMessageTimeoutW(window, WM_APP, 0, 0, SMTO_ABORTIFHUNG, 100, &result), 1);
        EXPECT_EQ(result, 42u);
        set_answer(nullptr);
        DestroyWindow(window);
    });
}

// A source draws over the window's backdrop: each part it is given holds the
// backdrop of the theme, and what it leaves there is what the picture shows.
TEST(Win32Windows, ASourceDrawsOverTheBackdropOfTheTheme) {
    on_fresh_thread([] {
        constexpr int kWidth = 257, kHeight = 64;
        HWND window = make_window(WS_POPUP, {0, 0, kWidth, kHeight});
        // Every other column drawn opaque; the rest left as the source found it.
        const auto drawn = [](int x, int y) { return 0xFF000000u | ((x * 0x010203u + y) & 0xFFFFFFu); };
        // The source fills this through a reference, so it has to outlive the window, which is
        // destroyed before the body ends.
        std::vector<std::uint32_t> found;  // what the source found under its parts
        set_paint_source(window, [&found, drawn](std::uint32_t* pixels, int width, int, UINT, std::span<const RECT> damage) {
            for (const RECT& r : damage)
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x) {
                        // Rows are packed at the given width, so the pixel at (x, y) has index y *
                        // width + x. It is recorded before it is overwritten, which captures the
                        // backdrop.
                        std::uint32_t& pixel = pixels[y * width + x];
                        found.push_back(pixel);
                        // The colour depends on position, so a misplaced pixel shows: (2, 1) gives
                        // 0x020406 + 1, stored as 0xFF020407. At column 256 the product passes 24
                        // bits, and the mask keeps the carry out of the alpha byte.
                        if (x % 2 == 0) pixel = drawn(x, y);
                    }
        });
        for (bool dark : {false, true}) {
            SystemValues values;
            values.dark_theme = dark;
            set_system_values(values);
            // Emptied for each theme, so the counts below cover one capture only.
            found.clear();
            std::optional<WindowCapture> capture = capture_window(window);
            ASSERT_TRUE(capture);
            ASSERT_EQ(capture->pixels.size(), std::size_t{kWidth} * kHeight);
            const std::uint32_t backdrop = dark ? 0xFF202020u : 0xFFF3F3F3u;
            // The parts handed to the source must add up to the whole window, 257 * 64 = 16448
            // pixels. A gap or an overlap alone would change the count.
            EXPECT_EQ(found.size(), capture->pixels.size());
            EXPECT_EQ(std::ranges::count(found, backdrop), std::ssize(found)) << (dark ? "dark" : "light");
            // Mismatches are counted and checked once, so a broken picture gives one failure
            // instead of thousands.
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    if (capture->pixels[y * kWidth + x] != (x % 2 == 0 ? drawn(x, y) : backdrop)) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << (dark ? "dark" : "light");
        }
        // Restores the default values, so the dark theme does not carry over into later tests.
        set_system_values(SystemValues{});
        DestroyWindow(window);
    });
}

}  // namespace
}  // namespace yat::platform::win32
