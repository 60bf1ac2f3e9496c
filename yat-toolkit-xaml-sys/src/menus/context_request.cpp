// Context requests for menus the framework draws itself: a right tap or the
// context key on an element without a native context menu reports the point,
// in the element and in its window, to the backend.
#include "menus/context_request.hpp"

#include <map>
#include <optional>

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

struct ContextRequestRecord {
    // A handle's address may come back for another element once it is destroyed.
    ::xaml::weak_ref<mux::UIElement> element;
    uint64_t context = 0;
    ContextPointFn callback = nullptr;
};
std::map<void*, ContextRequestRecord>& context_requests() {
    static std::map<void*, ContextRequestRecord> records;
    return records;
}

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

// Where the context key asks: the element's bottom-left corner, in it and in its
// window, so a menu opens under the element and leaves it in sight.
void request_at_corner(const mux::UIElement& element, const ContextRequestRecord& record) {
    const auto framework = element.try_as<mux::FrameworkElement>();
    const ::xaml::Windows::Foundation::Point at{0, framework ? static_cast<float>(framework.ActualHeight()) : 0.0f};
    const ::xaml::Windows::Foundation::Point in_window = element.TransformToVisual(root_of_window(element)).TransformPoint(at);
    record.callback(record.context, at.X, at.Y, in_window.X, in_window.Y);
}

// How many parents up `element` finds `root`; none when it is not inside.
std::optional<int> depth_below(const mux::UIElement& element, const mux::DependencyObject& root) {
    int depth = 0;
    for (mux::DependencyObject at = element; at; at = mux::Media::VisualTreeHelper::GetParent(at), ++depth)
        if (at == root) return depth;
    return std::nullopt;
}

}  // namespace

bool request_inner_context_menu(const mux::UIElement& root) {
    if (!root) return false;
    mux::UIElement outermost{nullptr};
    ContextRequestRecord chosen;
    std::optional<int> best;
    for (const auto& [handle, record] : context_requests()) {
        mux::UIElement element = record.element.get();
        const std::optional<int> depth = element ? depth_below(element, root) : std::nullopt;
        if (!depth || (best && *best <= *depth)) continue;
        best = depth;
        outermost = element;
        chosen = record;
    }
    if (!outermost) return false;
    // A copy: the callback may destroy handles, and with them the records.
    request_at_corner(outermost, chosen);
    return true;
}

void forget_context_request(void* handle) { context_requests().erase(handle); }

namespace body {

void yat_xaml_on_context_request(void* element, uint64_t context, ContextPointFn callback) {
    mux::UIElement target = element_of(element);
    if (!target || callback == nullptr) return;
    // Like a native context menu, the element takes the pointer over its whole box.
    make_hit_testable(element);
    // Registered again for a new provider: the one handler already there serves it.
    const ::xaml::weak_ref<mux::UIElement> weak{target};
    const auto earlier = context_requests().find(element);
    const bool handled_already = earlier != context_requests().end() && earlier->second.element.get() == target;
    context_requests().insert_or_assign(element, ContextRequestRecord{weak, context, callback});
    if (handled_already) return;
    target.ContextRequested([weak, element](const mux::UIElement&, const mux::Input::ContextRequestedEventArgs& args) {
        mux::UIElement self = weak.get();
        // A native context menu keeps its own way; an inner element may have answered already.
        if (!self || args.Handled() || self.ContextFlyout()) return;
        const auto record = context_requests().find(element);
        if (record == context_requests().end() || record->second.element.get() != self) return;
        args.Handled(true);
        const ContextRequestRecord kept = record->second;
        muxc::Canvas window_root = root_of_window(self);
        ::xaml::Windows::Foundation::Point at{0, 0}, in_window{0, 0};
        if (!args.TryGetPosition(self, at) || !args.TryGetPosition(window_root, in_window))
            return request_at_corner(self, kept);  // the context key
        kept.callback(kept.context, at.X, at.Y, in_window.X, in_window.Y);
    });
}

}  // namespace body

}  // namespace yat::xaml
