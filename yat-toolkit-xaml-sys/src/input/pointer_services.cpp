// Hit slop, cursors and the kind of pointer in use.
//
// Hit slop widens a panel's pointer area by four transparent bands in a
// canvas named "yat_slop", appended last so it lies above the children; the
// press gesture stays active within the same widened bounds. Cursors are made
// once per kind and kept for the process (an unmakeable one as empty). The
// pointer kind starts undetermined and is probed from the system's touch and
// slate metrics at first need; afterwards only pointer events change it.
#include <cmath>
#include <mutex>

#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "input/gesture_records.hpp"
#include "input/pointer_services.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/holding.hpp"

namespace yat::xaml {

void forget_gestures(void* handle);  // gestures.cpp
void forget_keys(void* handle);      // keys.cpp

namespace {

namespace mui = ::xaml::Microsoft::UI::Input;
namespace muxi = ::xaml::Microsoft::UI::Xaml::Input;

constexpr std::int32_t kInvisibleCursor = 17;

std::int32_t current_pointer_kind = -1;
YatXamlPointerKindFn pointer_kind_handler = nullptr;

// Only positive insets widen; NaN and negatives count as none.
double slop_inset(double value) { return value > 0 ? value : 0; }

double slop_length(double actual, double set) {
    if (actual > 0) return actual;
    return std::isnan(set) ? 0 : set;
}

muxc::Canvas make_slop_canvas() {
    muxc::Canvas canvas;
    canvas.Name(u"yat_slop");
    muxc::Canvas::SetLeft(canvas, 0);
    muxc::Canvas::SetTop(canvas, 0);
    for (int band = 0; band < 4; ++band) {
        ::xaml::Microsoft::UI::Xaml::Shapes::Rectangle rectangle;
        rectangle.Fill(solid_brush_from_argb(0));
        canvas.Children().Append(rectangle);
    }
    return canvas;
}

// Windows system cursor resources of kinds 1 to 16.
constexpr std::uintptr_t kCursorResources[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643, 32644,
                                               32645, 32646, 32648, 32649, 32650, 32651, 32671, 32672};

HCURSOR make_cursor(std::int32_t kind) {
    if (kind == kInvisibleCursor) {
        // 32 x 32: an AND mask of ones keeps the screen, a XOR mask of zeros adds nothing.
        static const std::uint8_t and_mask[128] = {
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        static const std::uint8_t xor_mask[128] = {};
        return CreateCursor(nullptr, 0, 0, 32, 32, and_mask, xor_mask);
    }
    std::uintptr_t resource = kind >= 1 && kind <= 16 ? kCursorResources[kind - 1] : kCursorResources[0];
    HCURSOR cursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(resource));
    return cursor != nullptr ? cursor : LoadCursorW(nullptr, IDC_ARROW);
}

struct CachedCursor {
    HCURSOR handle = nullptr;
    mui::InputCursor cursor{nullptr};
};

// The window-layer cursor of each kind, made once for the process (the
// one-time set-up is safe against a concurrent first use); null when it could
// not be made, which then clears the element's cursor for the rest of the run.
// The wrapping InputCursor is made per use: XAML objects belong to one thread.
CachedCursor cursor_for_kind(std::int32_t kind) {
    static std::mutex* const lock = new std::mutex();
    static auto* const cache = new std::map<std::int32_t, HCURSOR>();
    HCURSOR handle = nullptr;
    {
        std::lock_guard guard(*lock);
        auto found = cache->find(kind);
        if (found == cache->end()) found = cache->emplace(kind, make_cursor(kind)).first;
        handle = found->second;
    }
    if (handle == nullptr) return {};
    try {
        return {handle, mui::InputCursor::CreateFromHCursor(handle)};
    } catch (...) {
        return {};
    }
}

std::int32_t probe_pointer_kind() {
    if (current_pointer_kind < 0)
        current_pointer_kind =
            GetSystemMetrics(SM_MAXIMUMTOUCHES) > 0 && GetSystemMetrics(SM_CONVERTIBLESLATEMODE) == 0 ? 0 : 1;
    return current_pointer_kind;
}

void pointer_kind_seen(std::int32_t kind) {
    probe_pointer_kind();
    if (kind == current_pointer_kind) return;
    current_pointer_kind = kind;
    if (pointer_kind_handler != nullptr) pointer_kind_handler(kind);
}

}  // namespace

void layout_slop(const mux::UIElement& element, const YatGestures& g) {
    auto framework = element.try_as<mux::FrameworkElement>();
    if (!framework || !g.slop_canvas) return;
    double w = slop_length(framework.ActualWidth(), framework.Width());
    double h = slop_length(framework.ActualHeight(), framework.Height());
    double l = g.slop_left, t = g.slop_top, r = g.slop_right, b = g.slop_bottom;
    const double bands[4][4] = {{-l, -t, l + w + r, t}, {-l, h, l + w + r, b}, {-l, 0, l, h}, {w, 0, r, h}};
    auto children = g.slop_canvas.Children();
    for (std::uint32_t i = 0; i < 4 && i < children.Size(); ++i) {
        auto band = children.GetAt(i).as<mux::FrameworkElement>();
        muxc::Canvas::SetLeft(band, bands[i][0]);
        muxc::Canvas::SetTop(band, bands[i][1]);
        band.Width(std::max(0.0, bands[i][2]));
        band.Height(std::max(0.0, bands[i][3]));
    }
}

HCURSOR set_element_cursor(void* handle, std::int32_t kind) {
    mux::UIElement element = element_of(handle);
    if (!element) return nullptr;
    CachedCursor made = kind == 0 ? CachedCursor{} : cursor_for_kind(kind);
    element.ProtectedCursor(made.cursor);
    return made.handle;
}

void watch_pointer_kind(const mux::UIElement& root) {
    auto seen = [](bool pressed) {
        return [pressed](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
            try {
                switch (args.GetCurrentPoint(sender.as<mux::UIElement>()).PointerDeviceType()) {
                    case mui::PointerDeviceType::Pen:
                        return pointer_kind_seen(2);
                    case mui::PointerDeviceType::Mouse:
                        return pointer_kind_seen(1);
                    default:
                        // A touch only counts once it presses: a finger's move says nothing new.
                        if (pressed) pointer_kind_seen(0);
                }
            } catch (...) {
            }
        };
    };
    try {
        root.AddHandler(mux::UIElement::PointerPressedEvent(), seen(true), true);
        root.AddHandler(mux::UIElement::PointerMovedEvent(), seen(false), true);
    } catch (...) {
        // A window whose root cannot be watched still works; its pointer kind just stays put.
    }
}

void forget_input(void* handle) {
    forget_gestures(handle);
    forget_keys(handle);
}

namespace testing {
void reset_pointer_kind() { current_pointer_kind = -1; }
}  // namespace testing

namespace body {

void yat_xaml_set_hit_slop(void* element, double left, double top, double right, double bottom) {
    mux::UIElement target = element_of(element);
    auto panel = target.try_as<muxc::Panel>();
    if (!panel) return;
    auto g = gestures_for_element(element);
    g->slop_left = slop_inset(left);
    g->slop_top = slop_inset(top);
    g->slop_right = slop_inset(right);
    g->slop_bottom = slop_inset(bottom);
    if (g->slop_left > 0 || g->slop_top > 0 || g->slop_right > 0 || g->slop_bottom > 0) {
        if (!g->slop_canvas) {
            g->slop_canvas = make_slop_canvas();
            panel.Children().Append(g->slop_canvas);
            std::weak_ptr<YatGestures> weak = g;
            panel.SizeChanged([weak](const ::xaml::IInspectable& sender, const mux::SizeChangedEventArgs&) {
                try {
                    if (auto live = weak.lock()) layout_slop(sender.as<mux::UIElement>(), *live);
                } catch (...) {
                }
            });
        }
        layout_slop(target, *g);
        return;
    }
    if (!g->slop_canvas) return;
    std::uint32_t index = 0;
    if (panel.Children().IndexOf(g->slop_canvas, index)) panel.Children().RemoveAt(index);
    g->slop_canvas = nullptr;
}

int32_t yat_xaml_probe_pointer_kind() { return probe_pointer_kind(); }

void yat_xaml_set_pointer_kind_handler(YatXamlPointerKindFn handler) { pointer_kind_handler = handler; }

}  // namespace body

}  // namespace yat::xaml
