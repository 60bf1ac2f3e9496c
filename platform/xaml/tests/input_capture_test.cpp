// Pointer capture, the focused element's say over keyboard accelerators, the
// repeat status of typed characters, touch pans of scroll viewers and refused
// view changes.
#include <fmt/format.h>

#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/accelerator_processing.hpp"
#include "yat/platform/xaml/direct_manipulation.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/pointer_capture.hpp"

namespace xaml_tests {
namespace {

namespace input = ::xaml::Microsoft::UI::Xaml::Input;
namespace win32 = ::yat::platform::win32;
using ::xaml::Windows::Foundation::Point;

// A filled 100 x 100 border at (x, 0) of the root: it takes pointer input.
muxc::Border capture_square(driver::Driver& d, double x) {
    muxc::Border b;
    b.Background(media::SolidColorBrush(::xaml::Windows::UI::Color{255, 0, 0, 0}));
    b.Width(100);
    b.Height(100);
    muxc::Canvas::SetLeft(b, x);
    d.root().Children().Append(b);
    return b;
}

// Moves the mouse to a client point and then presses (true), lifts (false) or does neither
// (nullopt). The move is injected every time, so a press or a lift also logs a move at that point.
void mouse_at(driver::Driver& d, int x, int y, std::optional<bool> press) {
    POINT at{x, y};
    // Injection takes screen coordinates.
    ClientToScreen(d.island_window(), &at);
    win32::inject(win32::PointerMove{at});
    if (press) win32::inject(win32::PointerPress{at, *press});
    // Handlers run in here, so the log is complete when the call returns.
    d.pump();
}

// Adds handlers that write entries such as "left moved". They keep a reference to the log and the
// bare name pointer, so the log has to outlive the element's events and the name should be a
// literal.
void log_pointer(const mux::UIElement& element, const char* name, std::vector<std::string>& log) {
    auto add = [&log, name](const char* event) {
        return [&log, name, event](auto&&, const input::PointerRoutedEventArgs&) {
            log.push_back(fmt::format("{} {}", name, event));
        };
    };
    element.PointerMoved(add("moved"));
    element.PointerReleased(add("released"));
    element.PointerCaptureLost(add("lost"));
}

// Two squares side by side, logging what reaches them.
struct TwoSquares {
    // The declaration order matters: the squares are built by appending to this driver's root, so
    // it has to exist first.
    driver::Driver d{300, 200};
    muxc::Border left = capture_square(d, 0);
    // Covers x from 150 to 250, which leaves a gap of 50 after the left square. The moves to 200
    // and 210 both land in it.
    muxc::Border right = capture_square(d, 150);
    std::vector<std::string> log;
    TwoSquares() {
        // Laid out before the handlers go on, so nothing from the setup reaches the log.
        d.frame();
        log_pointer(left, "left", log);
        log_pointer(right, "right", log);
    }
};

// Runs the same drag twice, from the left square to the right one. With a capture the moves and
// the release go to the left square, without one they go to whatever lies under the pointer.
TEST(XamlPointerCapture, ACapturedPointerMovesAndIsReleasedOnItsCaptorWherever) {
    for (bool capture : {true, false}) {
        SCOPED_TRACE(capture ? "captured" : "not captured");
        run([&] {
            TwoSquares scene;
            // Bound by reference, because the handlers write to the log inside the scene and a
            // copy would stay empty.
            auto& [d, left, right, log] = scene;
            // Stays empty if the press never reaches the handler, which the comparison with true
            // then catches as well as a refused capture.
            std::optional<bool> captured;
            left.PointerPressed([&](auto&&, const input::PointerRoutedEventArgs& e) {
                EXPECT_EQ(e.Pointer().PointerId(), 1u);
                EXPECT_TRUE(e.Pointer().IsInContact());
                if (capture) captured = left.CapturePointer(e.Pointer());
            });
            mouse_at(d, 50, 50, true);
            // Drops the entries of the press itself, so the comparisons cover only the drag.
            log.clear();
            mouse_at(d, 200, 50, std::nullopt);
            mouse_at(d, 200, 50, false);  // moves there again, then lifts
            if (capture) {
                EXPECT_EQ(captured, true);
                EXPECT_EQ(log, (std::vector<std::string>{"left moved", "left moved", "left released", "left lost"}));
            } else {
                // Even without a CapturePointer call the pressed square is expected to hear of a
                // loss when the press ends, after the square under the pointer had the release.
                EXPECT_EQ(log, (std::vector<std::string>{"right moved", "right moved", "right released", "left lost"}));
            }
            log.clear();
            mouse_at(d, 210, 50, std::nullopt);
            EXPECT_EQ(log, (std::vector<std::string>{"right moved"})) << "the release ended the capture";
        });
    }
}

// A capture needs a pointer in contact and an element in an island. Giving it up reports the loss
// to the element that held it and to no other.
TEST(XamlPointerCapture, NoPressNoCaptureAndAReleasedCaptureReportsItsLoss) {
    run([] {
        TwoSquares scene;
        auto& [d, left, right, log] = scene;
        std::optional<input::Pointer> pointer;
        // Keeps the pointer of the latest move for use outside an event. Since a press is injected
        // after a move, it is still the hovering pointer that is handed to the release further
        // down.
        left.PointerMoved([&](auto&&, const input::PointerRoutedEventArgs& e) { pointer = e.Pointer(); });
        mouse_at(d, 50, 50, std::nullopt);
        ASSERT_TRUE(pointer.has_value());
        EXPECT_FALSE(pointer->IsInContact());
        EXPECT_FALSE(left.CapturePointer(*pointer)) << "a hovering mouse";
        EXPECT_FALSE(muxc::Border().CapturePointer(*pointer)) << "an element in no island";
        left.PointerPressed(
            [&](auto&&, const input::PointerRoutedEventArgs& e) { EXPECT_TRUE(left.CapturePointer(e.Pointer())); });
        mouse_at(d, 50, 50, true);
        log.clear();
        right.ReleasePointerCaptures();
        EXPECT_TRUE(log.empty()) << "the other element holds nothing";
        left.ReleasePointerCapture(*pointer);
        // The loss is reported within the call, as nothing is pumped between the two lines.
        EXPECT_EQ(log, (std::vector<std::string>{"left lost"}));
        log.clear();
        mouse_at(d, 200, 50, std::nullopt);
        // The button is still down, but with the capture gone the move goes to the square under
        // the pointer.
        EXPECT_EQ(log, (std::vector<std::string>{"right moved"}));
    });
}

// Ctrl+N with an accelerator on the window's content; the focused button's
// handler (or its panel's) may keep it from running.
TEST(XamlAcceleratorProcessing, AHandledOfferKeepsEveryAcceleratorFromRunning) {
    // The two flags say which handler marks the offer handled. Entries read key/modifiers: 78 is
    // the code of N and 1 is Control.
    struct Case {
        const char* name;
        bool button_takes;
        bool panel_takes;
        std::vector<std::string> log;
    } cases[] = {
        {"nobody takes it", false, false, {"button 78/1", "panel 78/1", "invoked"}},
        {"the button takes it", true, false, {"button 78/1"}},
        {"its panel takes it", false, true, {"button 78/1", "panel 78/1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        run([&] {
            driver::Driver d(300, 200);
            std::vector<std::string> log;
            muxc::StackPanel panel;
            muxc::Button button;
            panel.Children().Append(button);
            // The button sits in the panel and the panel in the root that owns the accelerator, so
            // an unhandled offer climbs through both before the shortcut runs.
            d.root().Children().Append(panel);
            input::KeyboardAccelerator shortcut;
            shortcut.Key(static_cast<::xaml::Windows::System::VirtualKey>(78));
            shortcut.Modifiers(::xaml::Windows::System::VirtualKeyModifiers::Control);
            shortcut.Invoked([&](auto&&, const input::KeyboardAcceleratorInvokedEventArgs& e) {
                log.push_back("invoked");
                e.Handled(true);
            });
            d.root().KeyboardAccelerators().Append(shortcut);
            // Logs first and handles afterwards, so the handler that stops the offer still shows
            // up as the last entry.
            auto offer = [&log](const char* name, bool take) {
                return [&log, name, take](const mux::UIElement&, const input::ProcessKeyboardAcceleratorEventArgs& e) {
                    log.push_back(fmt::format("{} {}/{}", name, static_cast<int>(e.Key()),
                                              static_cast<unsigned>(e.Modifiers())));
                    if (take) e.Handled(true);
                };
            };
            button.ProcessKeyboardAccelerators(offer("button", k.button_takes));
            panel.ProcessKeyboardAccelerators(offer("panel", k.panel_takes));
            d.frame();
            // The offer starts at the focused element. Without focus on the button the first entry
            // of each case would be missing.
            button.Focus(mux::FocusState::Programmatic);
            // Held across the press of N. It makes no entry of its own, as the logs begin with
            // 78/1.
            d.key_down(VK_CONTROL);
            d.press('N');
            d.key_up(VK_CONTROL);
            EXPECT_EQ(log, k.log);
        });
    }
}

// A second key-down with no key-up between stands for an auto-repeat, and its character is marked
// with a plus. After the release, another key starts unmarked.
TEST(XamlCharacterStatus, ACharacterOfAnAutoRepeatSaysItsKeyWasDown) {
    run([] {
        driver::Driver d(300, 200);
        muxc::Button button;
        d.root().Children().Append(button);
        d.frame();
        button.Focus(mux::FocusState::Programmatic);
        std::vector<std::string> seen;
        button.CharacterReceived([&](auto&&, const input::CharacterReceivedRoutedEventArgs& e) {
            // The cast to char is enough here because the test types plain ASCII letters.
            seen.push_back(fmt::format("{}{}", static_cast<char>(e.Character()), e.KeyStatus().WasKeyDown ? "+" : ""));
        });
        d.key_down('A');
        d.key_down('A');
        d.key_up('A');
        d.press('B');
        EXPECT_EQ(seen, (std::vector<std::string>{"a", "a+", "b"}));
    });
}

// A 100 x 100 viewer over a 100 x 1000 canvas.
muxc::ScrollViewer tall_viewer(driver::Driver& d) {
    muxc::ScrollViewer viewer;
    viewer.Width(100);
    viewer.Height(100);
    muxc::Canvas content;
    content.Width(100);
    content.Height(1000);
    viewer.Content(content);
    d.root().Children().Append(viewer);
    // Lays the viewer out first, so the range it can scroll is known: 1000 of content less 100 of
    // viewport, or 900.
    d.frame();
    return viewer;
}

// Each step of the pan announces a change and then reports it as intermediate. A last report
// without that mark follows once the view is at rest, and completed comes after it.
TEST(XamlDirectManipulation, APanMovesTheViewThenCoastsAndSettles) {
    run([] {
        driver::Driver d(300, 200);
        auto viewer = tall_viewer(d);
        std::vector<std::string> log;
        viewer.DirectManipulationStarted([&](auto&&, auto&&) { log.push_back("started"); });
        viewer.DirectManipulationCompleted([&](auto&&, auto&&) { log.push_back("completed"); });
        viewer.ViewChanging([&](auto&&, const muxc::ScrollViewerViewChangingEventArgs& e) {
            log.push_back(e.IsInertial() ? "changing inertial" : "changing");
        });
        viewer.ViewChanged([&](auto&&, const muxc::ScrollViewerViewChangedEventArgs& e) {
            // Reads the offset from the viewer inside the event, so the entry shows the view as
            // already moved.
            log.push_back(fmt::format("changed {:g}{}", viewer.VerticalOffset(), e.IsIntermediate() ? "" : " final"));
        });
        // Distances from the start of the pan and not steps: the second point leaves the view at
        // 60, not at 90.
        const Point dragged[] = {{0, 30}, {0, 60}};
        // Far past the end, so the coasting view stops at the largest offset, 900.
        const Point coasting[] = {{0, 2000}};
        driver::pan_viewer(viewer, dragged, coasting);
        EXPECT_EQ(log, (std::vector<std::string>{"started", "changing", "changed 30", "changing", "changed 60",
                                                 "changing inertial", "changed 900", "changed 900 final",
                                                 "completed"}));
    });
}

TEST(XamlDirectManipulation, ARefusedViewChangeAnswersFalseAndLeavesTheView) {
    run([] {
        driver::Driver d(300, 200);
        auto viewer = tall_viewer(d);
        // Refuses a single change: the first call below fails, and the same call made again goes
        // through.
        driver::refuse_view_changes(viewer, 1);
        // The null arguments leave the horizontal offset and the zoom alone, and the last one
        // turns the animation off, so one frame is enough to see the result.
        EXPECT_FALSE(viewer.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(50.0), nullptr, true));
        d.frame();
        EXPECT_EQ(viewer.VerticalOffset(), 0);
        EXPECT_TRUE(viewer.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(50.0), nullptr, true));
        d.frame();
        EXPECT_EQ(viewer.VerticalOffset(), 50);
    });
}

}  // namespace
}  // namespace xaml_tests
