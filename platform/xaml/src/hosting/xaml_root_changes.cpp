// XamlRoot.Changed: the island's size and scale as the last layout pass found them.
#include "hosting/island.hpp"
#include "yat/platform/xaml/ui.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;

namespace Microsoft::UI::Xaml {
YAT_XAML_CLASS_RECORD(XamlRootChangedEventArgs, IInspectable, "XamlRootChangedEventArgs")
YAT_XAML_EVENT_IMPL_SENT_AS(XamlRoot, ChangedHandler, XamlRoot, XamlRootChangedEventArgs, Changed)
}  // namespace Microsoft::UI::Xaml

namespace impl {

void xaml_root_laid_out(Node& island) {
    IslandData& data = island_data(island);
    if (!data.root) return;
    Windows::Foundation::Size now = mux::XamlRoot(take_node, data.root).Size();
    if (now.Width == data.laid_out.Width && now.Height == data.laid_out.Height && data.scale == data.laid_out_scale)
        return;
    data.laid_out = now;
    data.laid_out_scale = data.scale;
    NodePtr root = data.root;  // a handler may close the island
    raise(*root, "Changed", handle_of(make_args(mux::XamlRootChangedEventArgs::class_info())));
}

}  // namespace impl
}  // namespace xaml
