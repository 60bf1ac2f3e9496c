// The inspector: a SplitView whose content and pane are two empty Canvases the
// backend fills and lays out from the sizes reported here (0 the main host,
// 1 the pane host). The pane sits inline, beside the content, so opening it
// resizes the main host rather than covering it; the open state lives only in
// the SplitView.
#include <climits>

#include "host/guard.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

std::int32_t inspector_size(double value) {
    if (value != value) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

muxc::Canvas inspector_host(uint64_t context, std::int32_t number, YatXamlHostSizeFn size) {
    muxc::Canvas host;
    host.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
    host.VerticalAlignment(mux::VerticalAlignment::Stretch);
    if (size != nullptr)
        host.SizeChanged([context, number, size](const ::xaml::IInspectable& sender, const mux::SizeChangedEventArgs&) {
            if (auto canvas = sender.try_as<muxc::Canvas>())
                size(context, number, inspector_size(canvas.ActualWidth()), inspector_size(canvas.ActualHeight()));
        });
    return host;
}

}  // namespace

namespace body {

void* yat_xaml_inspector_new(uint64_t context, double pane_width, int32_t open, int32_t leading,
                             YatXamlHostSizeFn size, void** main_host, void** pane_host) {
    muxc::SplitView split;
    split.PanePlacement(leading != 0 ? muxc::SplitViewPanePlacement::Left : muxc::SplitViewPanePlacement::Right);
    split.DisplayMode(muxc::SplitViewDisplayMode::Inline);
    split.OpenPaneLength(pane_width);
    split.IsPaneOpen(open != 0);
    muxc::Canvas content = inspector_host(context, 0, size);
    split.Content(content);
    muxc::Canvas pane = inspector_host(context, 1, size);
    split.Pane(pane);
    // Every handle is made before any is handed out, so a failure leaks none.
    void* content_handle = main_host != nullptr ? box_element(content) : nullptr;
    void* pane_handle = pane_host != nullptr ? box_element(pane) : nullptr;
    void* handle = box_element(split);
    if (main_host != nullptr) *main_host = content_handle;
    if (pane_host != nullptr) *pane_host = pane_handle;
    return handle;
}

void yat_xaml_inspector_set_open(void* inspector, int32_t open) {
    if (auto split = element_of(inspector).try_as<muxc::SplitView>()) split.IsPaneOpen(open != 0);
}

}  // namespace body

}  // namespace yat::xaml
