// The backend's input rows over real shim elements on the XAML stand-in,
// with input routed by the stand-in's driver.
#include <gtest/gtest.h>

#include "winui_test_support.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/xaml/holding.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/manipulation.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/input/input_rows.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/views/views.hpp"

namespace yat::winui {
namespace {

namespace ev = core::ev;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace muxi = ::xaml::Microsoft::UI::Xaml::Input;
using testing::on_ui_thread;

// The driver clicks the middle of the 40 x 40 canvas, so the tap is expected at (20, 20), in the
// canvas's own coordinates. The 5 given to enable_gesture is what comes back as the first half of
// the logged pair.
TEST(WinuiInputRows, TapsOfARealElementBecomeTapEvents) {
    on_ui_thread([] {
        platform::xaml::testing::Driver d;
        testing::EventLog log;
        log.install();
        WinuiBackend backend;
        void* panel = yat_xaml_container_new();
        auto canvas = xaml::testing::element_of(panel).as<muxc::Canvas>();
        canvas.Width(40);
        canvas.Height(40);
        d.root().Children().Append(canvas);
        d.frame();
        const auto view = testing::handle_of(panel);
        backend.enable_gesture(view, 5, core::GestureKind::Tap);
        d.click(canvas);
        ASSERT_EQ(log.events.size(), 1u);
        EXPECT_EQ(log.events[0].first, 5u);
        EXPECT_EQ(log.events[0].second, core::NativeEvent(ev::Tap{{20, 20}}));

        backend.set_pan_axis(view, 5, core::PanAxis::Vertical);
        // The System flag has to stay beside TranslateY: a vertical pan axis adds to the system's
        // own handling instead of replacing it.
        EXPECT_EQ(canvas.ManipulationMode(), muxi::ManipulationModes::System | muxi::ManipulationModes::TranslateY);
        backend.set_hit_slop(view, 8, 0, 8, 0);
        // The canvas had no children before, so the one counted here is what the hit slop added.
        EXPECT_EQ(canvas.Children().Size(), 1u);
        backend.set_cursor(view, core::Cursor{12, {}});
        EXPECT_TRUE(canvas.ProtectedCursor());
        backend.set_cursor(view, core::Cursor{0, {}});
        EXPECT_FALSE(canvas.ProtectedCursor());
        EXPECT_EQ(backend.input_kind(), core::InputKind::Mouse);

        backend.set_focusable(view, 5, true);
        backend.focus(view, 5, 1);
        // The count goes from 1 to 2, which also shows that the pan axis, hit slop and cursor
        // calls in between logged nothing.
        ASSERT_EQ(log.events.size(), 2u);
        EXPECT_EQ(log.events[1].second, core::NativeEvent(ev::FocusChanged{true}));
        yat_xaml_destroy(panel);
    });
}

// Each of the core's standard cursors, and each system cursor by name, shows
// what the shim shows for its kind; an unknown name takes the element's own
// cursor away as kind 0 does.
TEST(WinuiInputRows, CursorsReachTheShimAsItsKinds) {
    // The index is the core's cursor number and the value is the shim's kind, so several numbers
    // may share one kind: 1, 6 and 7 all give 12.
    const std::int32_t standard[25] = {0, 12, 2, 2, 4, 10, 12, 12, 11, 3, 13, 14, 1,
                                       1, 1,  4, 1, 1, 17, 9,  8,  7,  6, 8, 9};
    // Names match by exact case: "pin" gives 15, while "Pin" is unknown and falls to 0, as "hand"
    // does.
    const std::pair<const char*, std::int32_t> named[] = {
        {"pin", 15}, {"person", 16}, {"uparrow", 5}, {"appstarting", 13}, {"hand", 0}, {"Pin", 0}};
    on_ui_thread([&] {
        WinuiBackend backend;
        void* element = yat_xaml_container_new();
        void* probe = yat_xaml_container_new();
        // The expected cursor comes from a second element set straight through the shim. The test
        // thus checks the number the backend passes on, without spelling out which cursor each
        // kind shows.
        const auto shown_for_kind = [&](std::int32_t kind) {
            yat_xaml_set_cursor(probe, kind);
            return xaml::testing::cursor_of(probe);
        };
        const auto shown_for = [&](const core::Cursor& cursor) {
            yat_xaml_set_cursor(element, 14);  // something else first, so each row sets its own
            backend.set_cursor(testing::handle_of(element), cursor);
            return xaml::testing::cursor_of(element);
        };
        for (std::uint8_t n = 0; n < 25; ++n)
            EXPECT_EQ(shown_for(core::Cursor{n, {}}), shown_for_kind(standard[n])) << "standard cursor " << int(n);
        EXPECT_EQ(shown_for(core::Cursor{25, {}}), nullptr) << "past the standard cursors";
        // Cursor number 3 would give kind 2 by the table. Every row expects something else, so a
        // name wins over the number, and an unknown name does not fall back to it.
        for (const auto& [name, kind] : named)
            EXPECT_EQ(shown_for(core::Cursor{3, name}), shown_for_kind(kind)) << name;
        yat_xaml_destroy(probe);
        yat_xaml_destroy(element);
    });
}

// A 100 x 100 scroll view over 1000 x 1000 of content brings the rect at
// (300, 500), 50 x 50, into view: across for a view that moves only across,
// else down (a zooming view moves both ways and takes the vertical span).
TEST(WinuiInputRows, ARangeComesIntoViewAlongTheScrollViewsAxis) {
    // The expected offsets are the smallest that show the far edge of the rect in a 100 wide
    // viewport: 300 + 50 - 100 = 250 across and 500 + 50 - 100 = 450 down. The other axis must
    // stay at 0.
    struct Case {
        const char* name;
        bool horizontal;
        bool zooms;
        double left, top;
    } cases[] = {{"vertical", false, false, 0, 450}, {"across", true, false, 250, 0}, {"across, zooming", true, true, 0, 450}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        on_ui_thread([&] {
            platform::xaml::testing::Driver d;
            WinuiBackend backend;
            core::ScrollProps props;
            props.horizontal = k.horizontal;
            if (k.zooms) props.zoom = core::ZoomRange{0.5, 4};
            const core::NativeHandle scroll = backend.create_view("yat.scroll", core::PropsRef::of(props), 5);
            auto viewer = xaml::testing::element_of(reinterpret_cast<void*>(scroll)).as<muxc::ScrollViewer>();
            viewer.Width(100);
            viewer.Height(100);
            // The size goes to the content view inside the scroll view, not to the scroll view
            // itself. With 1000 in a viewport of 100 both axes could move by 900, so an axis left
            // at 0 was left there by choice.
            yat_xaml_scroll_set_content_size(reinterpret_cast<void*>(*scroll_content(scroll)), 1000, 1000);
            d.root().Children().Append(viewer);
            d.frame();
            // Zooming overrules the horizontal flag, which is why the third case expects the
            // vertical offset although it is marked as across.
            EXPECT_EQ(scrolls_across(scroll), k.horizontal && !k.zooms);
            backend.scroll_to_rect(scroll, core::Rect{300, 500, 50, 50}, false);
            d.frame();
            EXPECT_DOUBLE_EQ(viewer.HorizontalOffset(), k.left);
            EXPECT_DOUBLE_EQ(viewer.VerticalOffset(), k.top);
            // The viewer leaves the tree before its view is released, so the root holds no child
            // whose view is gone.
            d.root().Children().Clear();
            backend.release_view(scroll);
            // The "across" case answered true before the release, so it is the one that shows the
            // record being dropped.
            EXPECT_FALSE(scrolls_across(scroll)) << "the record goes with its view";
        });
    }
}

}  // namespace
}  // namespace yat::winui
