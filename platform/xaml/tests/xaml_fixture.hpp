// Runs a XAML test body on a fresh thread and leaves nothing behind: the
// body's objects are released, cycles broken, and the window layer's queue of
// the thread emptied; then no object of the thread may be left alive.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "yat/platform/win32/messages.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace xaml_tests {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace prim = ::xaml::Microsoft::UI::Xaml::Controls::Primitives;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;
namespace shapes = ::xaml::Microsoft::UI::Xaml::Shapes;
namespace driver = ::yat::platform::xaml::testing;
using ::xaml::box_value;
using ::xaml::hresult_error;
using ::xaml::hstring;
using ::xaml::IInspectable;
using ::xaml::unbox_value;

template <class F>
void run(F&& body) {
    yat::testing::on_fresh_thread([&] {
        body();
        driver::clear_faults();
        driver::release_thread_objects();
        yat::platform::win32::end_thread_queue();
        EXPECT_EQ(driver::live_objects(), 0u) << "objects left alive after the test";
    });
}

// Text sizes as DejaVu Sans gives them at the default 14 px: advances in the
// font's units (2048 an em, from its hmtx table), unhinted and without kerning.
// Every unit is 14/2048 px, a binary fraction, so the sums are exact doubles.
inline constexpr double kSansUnit = 14.0 / 2048;
inline constexpr double kSansPitch = (1901 + 483) * kSansUnit;  // ascender + descender: one line
enum SansAdvance : int {
    sans_a = 1255, sans_b = 1300, sans_c = 1126, sans_d = 1300, sans_o = 1253, sans_x = 1212, sans_G = 1587, sans_K = 1343,
    sans_O = 1612, sans_space = 651, sans_circle = 1787,  // U+25CF, a PasswordBox's mask
};
inline double sans(std::initializer_list<int> advances) {
    double units = 0;
    for (int a : advances) units += a;
    return units * kSansUnit;
}

// An element's slot relative to `root` (the island's content for null).
// Positions come through the projection's float points; sizes are the layout's doubles.
struct Slot {
    float x, y;
    double w, h;
    Slot(double x_, double y_, double w_, double h_)
        : x(static_cast<float>(x_)), y(static_cast<float>(y_)), w(w_), h(h_) {}
    friend bool operator==(const Slot&, const Slot&) = default;
};
inline std::ostream& operator<<(std::ostream& out, const Slot& s) {
    return out << s.x << "," << s.y << " " << s.w << "x" << s.h;
}

inline Slot slot_of(const mux::UIElement& e, const mux::UIElement& root) {
    auto at = e.TransformToVisual(root).TransformPoint({0, 0});
    auto fe = e.as<mux::FrameworkElement>();
    return {at.X, at.Y, fe.ActualWidth(), fe.ActualHeight()};
}

inline ::xaml::Windows::UI::Color argb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

// A rectangle of `fill` at (x, y) on a Canvas.
inline shapes::Rectangle rectangle(std::uint32_t fill, double x, double y, double w, double h) {
    shapes::Rectangle r;
    r.Fill(media::SolidColorBrush(argb(fill)));
    r.Width(w);
    r.Height(h);
    muxc::Canvas::SetLeft(r, x);
    muxc::Canvas::SetTop(r, y);
    return r;
}

// Another top-level window of the thread, shown: it takes the activation
// from the test's window, as a window a person clicks does.
class OtherWindow {
public:
    OtherWindow() {
        static const bool registered = [] {
            WNDCLASSEXW c{};
            c.cbSize = sizeof c;
            c.lpfnWndProc = &DefWindowProcW;
            c.lpszClassName = u"xaml_tests_other";
            return RegisterClassExW(&c) != 0;
        }();
        (void)registered;
        window_ = CreateWindowExW(0, u"xaml_tests_other", u"other", WS_OVERLAPPEDWINDOW, 600, 100, 200, 150, nullptr,
                                  nullptr, nullptr, nullptr);
        ShowWindow(window_, SW_SHOWNORMAL);
    }
    ~OtherWindow() {
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    HWND window() const { return window_; }

private:
    HWND window_ = nullptr;
};

}  // namespace xaml_tests
