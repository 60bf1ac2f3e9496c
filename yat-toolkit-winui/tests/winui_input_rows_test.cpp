// The backend's input rows over real shim elements on the XAML stand-in,
// with input routed by the stand-in's driver.
#include <gtest/gtest.h>

#include "winui_test_support.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/xaml/holding.hpp"
#include "yat/platform/xaml/manipulation.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/input/input_rows.hpp"
#include "yat/winui/styles/colors.hpp"

namespace yat::winui {
namespace {

namespace ev = core::ev;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace muxi = ::xaml::Microsoft::UI::Xaml::Input;
using testing::on_ui_thread;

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
        EXPECT_EQ(canvas.ManipulationMode(), muxi::ManipulationModes::System | muxi::ManipulationModes::TranslateY);
        backend.set_hit_slop(view, 8, 0, 8, 0);
        EXPECT_EQ(canvas.Children().Size(), 1u);
        backend.set_cursor(view, core::Cursor{12, {}});
        EXPECT_TRUE(canvas.ProtectedCursor());
        backend.set_cursor(view, core::Cursor{0, {}});
        EXPECT_FALSE(canvas.ProtectedCursor());
        EXPECT_EQ(backend.input_kind(), core::InputKind::Mouse);

        backend.set_focusable(view, 5, true);
        backend.focus(view, 5, 1);
        ASSERT_EQ(log.events.size(), 2u);
        EXPECT_EQ(log.events[1].second, core::NativeEvent(ev::FocusChanged{true}));
        yat_xaml_destroy(panel);
    });
}

}  // namespace
}  // namespace yat::winui
