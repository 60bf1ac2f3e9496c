// Popovers: backend-built content shown in a Flyout at an anchor, with the
// user's dismissal reported; and tooltips.
#include <map>

#include "host/guard.hpp"
#include "window/window_records.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

namespace {

struct ShownPopover {
    muxc::Flyout flyout{nullptr};
    ::xaml::event_token closed;
};

// By content handle; an entry lives from the show until `yat_xaml_close_popover`,
// also after the user dismissed the flyout (the flyout still holds the content).
std::map<void*, ShownPopover>& popovers() {
    static std::map<void*, ShownPopover> map;
    return map;
}

// Closes a popover as `yat_xaml_close_popover` does, without calling its dismiss callback.
void close_entry(std::map<void*, ShownPopover>::iterator entry) {
    ShownPopover shown = entry->second;
    popovers().erase(entry);
    shown.flyout.Closed(shown.closed);
    shown.flyout.Hide();
    shown.flyout.Content(nullptr);
}

}  // namespace

namespace body {

int32_t yat_xaml_popover(void* anchor, void* content, double width, double height, uint64_t context,
                         YatXamlContextFn on_dismiss) {
    auto element = element_of(content).try_as<mux::FrameworkElement>();
    auto target = element_of(anchor).try_as<mux::FrameworkElement>();
    if (!element || !target) return 0;
    // A flyout the user dismissed still holds the content; showing it again
    // needs it back, or ShowAt would fail on a parented element.
    if (auto earlier = popovers().find(content); earlier != popovers().end()) close_entry(earlier);
    element.Width(width);
    element.Height(height);
    muxc::Flyout flyout;
    flyout.Content(element);
    ::xaml::event_token closed = flyout.Closed([context, on_dismiss](const auto&, const auto&) {
        if (on_dismiss != nullptr) on_dismiss(context);
    });
    try {
        flyout.ShowAt(target);
    } catch (...) {
        // Not shown and not recorded: the content must not stay held by it.
        flyout.Closed(closed);
        flyout.Content(nullptr);
        throw;
    }
    popovers()[content] = ShownPopover{flyout, closed};
    return 1;
}

void yat_xaml_close_popover(void* content) {
    auto entry = popovers().find(content);
    if (entry == popovers().end()) return;
    close_entry(entry);
}

void yat_xaml_set_tooltip(void* handle, const char* text) {
    mux::UIElement element = element_of(handle);
    if (!element) return;
    ::xaml::hstring value = hstring_from_utf8(text);
    muxc::ToolTipService::SetToolTip(element, value.empty() ? ::xaml::IInspectable(nullptr) : ::xaml::box_value(value));
}

// Flyouts, menus and popovers of every window count; a popup whose content
// takes no input (the feedback toast) does not.
int32_t yat_xaml_any_popup_open() {
    for (const auto& [window, entry] : window_table()) {
        if (!entry.root) continue;
        const mux::XamlRoot root = entry.root.XamlRoot();
        if (!root) continue;
        for (const muxc::Primitives::Popup& popup : mux::Media::VisualTreeHelper::GetOpenPopupsForXamlRoot(root)) {
            const auto child = popup.Child().try_as<mux::UIElement>();
            if (!child || child.IsHitTestVisible()) return 1;
        }
    }
    return 0;
}

}  // namespace body

}  // namespace yat::xaml
