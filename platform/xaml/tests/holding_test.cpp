/*
 * Injects touch, pen and mouse presses at the window layer and checks what a held press turns
 * into: Holding states, then a tap, or a right tap with the context menu. Time passes through the
 * driver's advance, so a case can stop one millisecond short of the hold. A second test covers the
 * cursor an element carries and the refusal of a null cursor handle.
 */
#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/holding.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml_tests {
namespace {

namespace win32 = yat::platform::win32;
using win32::PointerDevice;

struct Contact {
    // Borrowed, so the driver has to outlive the contact.
    driver::Driver& d;
    PointerDevice device;
    // Injected input takes screen coordinates, while the cases are written in the island's client
    // coordinates.
    POINT screen(int x, int y) const {
        POINT at{x, y};
        ClientToScreen(d.island_window(), &at);
        return at;
    }
    void press(int x, int y) const {
        win32::inject(win32::PointerPress{screen(x, y), true, win32::MouseButton::left, device});
        // Each step pumps before it returns, so its handlers have run before the test goes on to
        // advance the time or inject the next step.
        d.pump();
    }
    void move(int x, int y) const {
        win32::inject(win32::PointerMove{screen(x, y), device});
        d.pump();
    }
    void lift(int x, int y) const {
        win32::inject(win32::PointerPress{screen(x, y), false, win32::MouseButton::left, device});
        d.pump();
    }
};

// A press at (50, 40) of a 100 x 60 Border at (20, 20), held, perhaps moved, then lifted where it is.
TEST(XamlHolding, ATouchHeldStillForHalfASecondHolds) {
    struct Case {
        const char* name;
        PointerDevice device;
        bool enabled;
        // Time between the press and the move. Holding starts at 500 ms, so 499 still gives a
        // plain tap and 600 a hold.
        int hold_ms;
        // Horizontal distance of the move after the hold time. 2 keeps the hold going, 20 cancels
        // it.
        int move_by;
        // The whole expected log in order, so an event too many fails as surely as a missing one.
        std::vector<std::string> log;
    } cases[] = {
        {"held", PointerDevice::touch, true, 600, 0, {"Started 30,20 @500", "Completed 30,20", "RightTapped", "menu"}},
        {"pen", PointerDevice::pen, true, 600, 0, {"Started 30,20 @500", "Completed 30,20", "RightTapped", "menu"}},
        {"moved away", PointerDevice::touch, true, 600, 20, {"Started 30,20 @500", "Canceled 30,20"}},
        {"short", PointerDevice::touch, true, 499, 0, {"Tapped"}},
        {"wobble inside the drag box", PointerDevice::touch, true, 600, 2,
         {"Started 30,20 @500", "Completed 32,20", "RightTapped", "menu"}},
        {"mouse", PointerDevice::mouse, true, 2000, 0, {"Tapped"}},
        {"not enabled", PointerDevice::touch, false, 2000, 0, {"Tapped"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        run([&] {
            driver::Driver d(300, 200);
            muxc::Border b;
            b.Width(100);
            b.Height(60);
            b.Background(media::SolidColorBrush(argb(0xFF336699)));
            muxc::Canvas::SetLeft(b, 20);
            muxc::Canvas::SetTop(b, 20);
            b.IsHoldingEnabled(k.enabled);
            d.root().Children().Append(b);
            d.frame();
            std::vector<std::string> log;
            ULONGLONG start = 0;
            b.Holding([&](auto&&, const mux::Input::HoldingRoutedEventArgs& e) {
                // Indexed by the numeric value of the state, so the order here has to match the
                // enumeration's.
                const char* names[] = {"Started", "Completed", "Canceled"};
                // Relative to the border at (20, 20): the press at (50, 40) reads 30,20, and a
                // lift after a wobble of 2 reads 32,20. A canceled hold is expected to report the
                // press position, not where the pointer went.
                auto at = e.GetPosition(b);
                std::string entry = std::string(names[static_cast<int>(e.HoldingState())]) + " " +
                                    std::to_string(static_cast<int>(at.X)) + "," +
                                    std::to_string(static_cast<int>(at.Y));
                if (e.HoldingState() == ::xaml::Microsoft::UI::Input::HoldingState::Started) {
                    ULONGLONG after = GetTickCount64() - start;
                    // Leaves room for one step of 16 ms past the half second. The entry is capped
                    // at 500 to match the table, while an early start at, say, 480 would be logged
                    // as it is and fail there too.
                    EXPECT_LT(after, 500u + 16u);
                    entry += " @" + std::to_string(std::min<ULONGLONG>(after, 500));
                    EXPECT_GE(after, 500u);
                }
                log.push_back(entry);
            });
            b.Tapped([&](auto&&, auto&&) { log.push_back("Tapped"); });
            b.RightTapped([&](auto&&, auto&&) { log.push_back("RightTapped"); });
            muxc::MenuFlyout menu;
            muxc::MenuFlyoutItem copy;
            copy.Text(u"Copy");
            menu.Items().Append(copy);
            b.ContextFlyout(menu);
            Contact c{d, k.device};
            // Read just before the press, since the Holding handler measures from it through a
            // reference.
            start = GetTickCount64();
            c.press(50, 40);
            d.advance(static_cast<std::uint64_t>(k.hold_ms));
            // The move comes after the hold time, so the case that moves away sees Started first
            // and then Canceled.
            c.move(50 + k.move_by, 40);
            c.lift(50 + k.move_by, 40);
            d.frame();
            // The menu's state is read once the frame has run, which puts this entry after those
            // of the events.
            if (menu.IsOpen()) log.push_back("menu");
            EXPECT_EQ(log, k.log);
        });
    }
}

TEST(XamlHolding, ElementsCarryTheCursorsGivenThem) {
    run([] {
        namespace mui = ::xaml::Microsoft::UI::Input;
        muxc::Border b;
        EXPECT_FALSE(b.ProtectedCursor());
        HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
        ASSERT_NE(arrow, nullptr);
        auto wrapped = mui::InputCursor::CreateFromHCursor(arrow);
        b.ProtectedCursor(wrapped);
        // The property hands back the very object it was given, and the wrapper keeps the raw
        // handle.
        EXPECT_EQ(b.ProtectedCursor(), wrapped);
        EXPECT_EQ(b.ProtectedCursor().Handle(), arrow);
        auto hand = mui::InputSystemCursor::Create(mui::InputSystemCursorShape::Hand);
        b.ProtectedCursor(hand);
        EXPECT_EQ(b.ProtectedCursor().as<mui::InputSystemCursor>().CursorShape(), mui::InputSystemCursorShape::Hand);
        b.ProtectedCursor(nullptr);
        EXPECT_FALSE(b.ProtectedCursor());
        try {
            // Has to throw. Reaching the next line records a failure, and the catch checks the
            // error code.
            mui::InputCursor::CreateFromHCursor(nullptr);
            ADD_FAILURE() << "a null cursor was wrapped";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), E_INVALIDARG);
        }
    });
}

}  // namespace
}  // namespace xaml_tests
