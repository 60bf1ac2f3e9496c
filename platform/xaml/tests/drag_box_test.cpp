// The drag box at 1x, 1.5x and 2x: every gesture that asks whether a pointer
// stayed put measures the same distance in the island's units (4 of them), so
// a slip a person makes on the screen counts the same at every scale.
#include <string>

#include "capture_support.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/drag_box.hpp"
#include "yat/platform/xaml/holding.hpp"

namespace xaml_tests {
namespace {

namespace win32 = yat::platform::win32;
namespace ui_input = ::xaml::Microsoft::UI::Input;

TEST(XamlDragBox, IsFourUnitsAtEveryScale) {
    for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        auto box = yat::platform::xaml::drag_box(scale);
        EXPECT_DOUBLE_EQ(box.width, 4) << "at " << scale;
        EXPECT_DOUBLE_EQ(box.height, 4) << "at " << scale;
    }
}

// One gesture on a fresh island: its second point `slip` units right of its first.
// Answers whether the gesture still took the pointer as staying put.
using Gesture = bool (*)(driver::Driver&, double slip);

muxc::Border pad() {
    muxc::Border b;
    b.Width(100);
    b.Height(60);
    b.Background(media::SolidColorBrush(argb(0xFF336699)));
    muxc::Canvas::SetLeft(b, 20);
    muxc::Canvas::SetTop(b, 20);
    return b;
}

bool tap(driver::Driver& d, double slip) {
    muxc::Border b = pad();
    d.root().Children().Append(b);
    d.frame();
    int taps = 0;
    b.Tapped([&](auto&&, auto&&) { ++taps; });
    d.press_at(50, 40);
    d.release_at(50 + slip, 40);
    return taps == 1;
}

bool double_tap(driver::Driver& d, double slip) {
    muxc::Border b = pad();
    d.root().Children().Append(b);
    d.frame();
    int doubles = 0;
    b.DoubleTapped([&](auto&&, auto&&) { ++doubles; });
    d.click_at(50, 40);
    d.advance(50);
    d.click_at(50 + slip, 40);
    return doubles == 1;
}

bool hold(driver::Driver& d, double slip) {
    muxc::Border b = pad();
    b.IsHoldingEnabled(true);
    d.root().Children().Append(b);
    d.frame();
    bool canceled = false;
    b.Holding([&](auto&&, const mux::Input::HoldingRoutedEventArgs& e) {
        canceled = canceled || e.HoldingState() == ui_input::HoldingState::Canceled;
    });
    auto at = [&](double x, double y) {
        const double scale = b.XamlRoot().RasterizationScale();
        POINT p{static_cast<LONG>(x * scale), static_cast<LONG>(y * scale)};
        ClientToScreen(d.island_window(), &p);
        return p;
    };
    win32::inject(win32::PointerPress{at(50, 40), true, win32::MouseButton::left, win32::PointerDevice::touch});
    d.advance(600);
    win32::inject(win32::PointerMove{at(50 + slip, 40), win32::PointerDevice::touch});
    d.pump();
    win32::inject(win32::PointerPress{at(50 + slip, 40), false, win32::MouseButton::left, win32::PointerDevice::touch});
    d.frame();
    return !canceled;
}

bool drag_start(driver::Driver& d, double slip) {
    muxc::Border b = pad();
    b.CanDrag(true);
    d.root().Children().Append(b);
    d.frame();
    int started = 0;
    b.DragStarting([&](auto&&, auto&&) { ++started; });
    d.press_at(50, 40);
    d.move_to(50 + slip, 40);
    d.release_at(50 + slip, 40);
    d.frame();
    return started == 0;
}

// A double click in a long word selects it; two clicks apart place the caret twice.
bool text_box_double_click(driver::Driver& d, double slip) {
    muxc::TextBox box;
    box.Text(u"alphabetical");
    box.Width(200);
    muxc::Canvas::SetLeft(box, 20);
    muxc::Canvas::SetTop(box, 20);
    d.root().Children().Append(box);
    d.frame();
    d.click_at(50, 36);
    d.advance(50);
    d.click_at(50 + slip, 36);
    return std::u16string_view(box.SelectedText()) == u"alphabetical";
}

bool text_block_double_click(driver::Driver& d, double slip) {
    muxc::TextBlock block;
    block.Text(u"alphabetical");
    block.IsTextSelectionEnabled(true);
    muxc::Canvas::SetLeft(block, 20);
    muxc::Canvas::SetTop(block, 20);
    d.root().Children().Append(block);
    d.frame();
    d.click_at(40, 28);
    d.advance(50);
    d.click_at(40 + slip, 28);
    return std::u16string_view(block.SelectedText()) == u"alphabetical";
}

// A slip of 3 units stays inside the box, one of 5 leaves it: at 2x the system's
// box is 8 pixels, and 5 units are 10 of them.
TEST(XamlDragBox, GesturesMeasureTheSlipInTheIslandsUnits) {
    const struct {
        const char* name;
        Gesture gesture;
    } gestures[] = {
        {"tap", tap},
        {"double tap", double_tap},
        {"hold", hold},
        {"drag start", drag_start},
        {"text box double click", text_box_double_click},
        {"text block double click", text_block_double_click},
    };
    for (UINT dpi : {96u, 144u, 192u})
        for (const auto& g : gestures)
            for (double slip : {3.0, 5.0}) {
                SCOPED_TRACE(::testing::Message() << g.name << " at " << dpi << " dpi, slip " << slip);
                run([&] {
                    AtSystemDpi at(dpi);
                    driver::Driver d(300, 200);
                    EXPECT_EQ(g.gesture(d, slip), slip < 4);
                });
            }
}

}  // namespace
}  // namespace xaml_tests
