// InfoBadge: a pill in the theme's accent holding a count, or a dot when it
// holds none. Its template is one TextBlock; the render pass paints the pill
// behind it and the text in the colour that reads on the accent.
#include <string>

#include "navigation/composites.hpp"
#include "yat/platform/xaml/documents.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
using namespace impl;

namespace impl::info_badge {

// The toolkit's sizes: a count 16 high and at least as wide, a dot of 6.
constexpr double kHeight = 16, kDot = 6;

struct Parts {
    NodePtr text;
};

void update(Node& badge) {
    auto text = as_handle<muxc::TextBlock>(state_of<Parts>(badge).text);
    const std::int32_t value = get_as<std::int32_t>(badge, P_InfoBadge_Value);
    const bool dot = value < 0;
    text.Text(dot ? hstring() : to_hstring(std::to_string(value)));
    text.Visibility(dot ? mux::Visibility::Collapsed : mux::Visibility::Visible);
    // A count grows with its digits from a circle; a dot has a size of its own.
    if (dot)
        set_local(badge, P_FrameworkElement_Width, kDot);
    else
        clear_local(badge, P_FrameworkElement_Width);
    set_local(badge, P_FrameworkElement_MinWidth, dot ? kDot : kHeight);
    set_local(badge, P_FrameworkElement_Height, dot ? kDot : kHeight);
}

}  // namespace impl::info_badge

namespace Microsoft::UI::Xaml::Controls {
InfoBadge::InfoBadge() : Control(take_node, make_node(class_info())) {
    TextBlock text;
    text.FontSize(11);
    text.FontWeight(Windows::UI::Text::FontWeights::SemiBold());
    text.HorizontalAlignment(HorizontalAlignment::Center);
    text.VerticalAlignment(VerticalAlignment::Center);
    state_of<info_badge::Parts>(*node_).text = text.node();
    set_single_child(*node_, text.node());
    info_badge::update(*node_);
    on_changes(*node_, {&P_InfoBadge_Value}, &info_badge::update);
}
}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
