// Context requests for menus the framework draws itself: a right tap or the
// context key on an element without a native context menu reports the point,
// in the element and in its window, to the backend.
#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "menus/menu_items.hpp"
#include "window/window_records.hpp"
#include "yat/platform/xaml/weak_ref.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

namespace {

using ContextPointFn = void (*)(uint64_t context, double x, double y, double window_x, double window_y);

// The root canvas of the window whose island shows the element; null when none.
// The window point is taken there, not in the content canvas: covers are laid on
// the root, and the content sits below the menu bar and the toolbar when the
// window has them, so a point in the content would land that much higher.
muxc::Canvas root_of_window(const mux::UIElement& element) {
    const mux::XamlRoot root = element.XamlRoot();
    if (!root) return nullptr;
    auto shows = [&](const ShimWindow* window) { return window != nullptr && window->root && window->root.XamlRoot() == root; };
    if (MainWindow* main = main_window_record(); shows(main)) return main->root;
    for (const auto& [hwnd, record] : secondary_windows())
        if (shows(record)) return record->root;
    return nullptr;
}

}  // namespace

namespace body {

void yat_xaml_on_context_request(void* element, uint64_t context, ContextPointFn callback) {
    mux::UIElement target = element_of(element);
    if (!target || callback == nullptr) return;
    // Like a native context menu, the element takes the pointer over its whole box.
    make_hit_testable(element);
    const ::xaml::weak_ref<mux::UIElement> weak{target};
    target.ContextRequested([weak, context, callback](const mux::UIElement&, const mux::Input::ContextRequestedEventArgs& args) {
        mux::UIElement self = weak.get();
        // A native context menu keeps its own way; an inner element may have answered already.
        if (!self || args.Handled() || self.ContextFlyout()) return;
        args.Handled(true);
        muxc::Canvas window_root = root_of_window(self);
        ::xaml::Windows::Foundation::Point at{0, 0}, in_window{0, 0};
        if (!args.TryGetPosition(self, at) || !args.TryGetPosition(window_root, in_window)) {
            // The context key: the element's own corner.
            at = {0, 0};
            in_window = self.TransformToVisual(window_root).TransformPoint(at);
        }
        callback(context, at.X, at.Y, in_window.X, in_window.Y);
    });
}

}  // namespace body

}  // namespace yat::xaml
