// The settings sidebar's symbols: each navigation item gets its group's built-in
// symbol as a PathIcon, now and whenever the item list changes, since the
// sidebar fills its items after the symbols arrive.
//
// An icon already on an item is never replaced, so applying the whole list
// again on every change is cheap and idempotent. A path that does not load
// ends that pass; when it is the first, nothing watches the items.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "settings/card_styles.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace yat::xaml {

namespace {

namespace collections = ::xaml::Windows::Foundation::Collections;
using Items = collections::IVector<::xaml::IInspectable>;

std::vector<std::string> path_list(const char* symbols) {
    std::vector<std::string> paths(1);
    for (const char* c = symbols != nullptr ? symbols : ""; *c != '\0'; ++c) {
        if (*c == '\x1F')
            paths.emplace_back();
        else
            paths.back() += *c;
    }
    return paths;
}

muxc::PathIcon path_icon(const std::string& path) {
    // Path data has none of these; refusing them keeps the text from adding markup.
    if (path.find_first_of("\"<>&") != std::string::npos) throw ::xaml::hresult_error(E_INVALIDARG);
    std::string markup = "<PathIcon xmlns=\"";
    markup += settings::presentation_namespace;
    markup += "\" Data=\"F0 ";
    markup += path;
    markup += "\"/>";
    auto icon = mux::Markup::XamlReader::Load(hstring_from_utf8(markup.c_str())).as<muxc::PathIcon>();
    // The symbols are drawn on a 24-unit grid; the sidebar shows them at 16.
    mux::Media::ScaleTransform scale;
    scale.ScaleX(2.0 / 3.0);
    scale.ScaleY(2.0 / 3.0);
    icon.Data().Transform(scale);
    return icon;
}

void apply_symbols(const Items& items, const std::vector<std::string>& paths) {
    for (std::uint32_t i = 0; i < items.Size() && i < paths.size(); ++i) {
        if (paths[i].empty()) continue;
        auto item = items.GetAt(i).try_as<muxc::NavigationViewItem>();
        if (!item || item.Icon()) continue;
        item.Icon(path_icon(paths[i]));
    }
}

struct Watch {
    Items items{nullptr};
    ::xaml::event_token token;
};

// One handler per sidebar: a later call replaces the earlier one.
std::unordered_map<void*, Watch>& watches() {
    static std::unordered_map<void*, Watch> map;
    return map;
}

}  // namespace

void forget_sidebar_symbols(void* handle) {
    auto it = watches().find(handle);
    if (it == watches().end()) return;
    it->second.items.VectorChanged(it->second.token);
    watches().erase(it);
}

namespace body {

void yat_settings_xaml_sidebar_symbols(void* element, const char* symbols) {
    auto view = element_of(element).try_as<muxc::NavigationView>();
    if (!view) return;
    forget_sidebar_symbols(element);
    std::vector<std::string> paths = path_list(symbols);
    Items items = view.MenuItems();
    apply_symbols(items, paths);
    ::xaml::event_token token =
        items.VectorChanged([paths = std::move(paths)](const Items& changed, const collections::IVectorChangedEventArgs&) {
            try {
                apply_symbols(changed, paths);
            } catch (...) {
                // The pass ends at a path that does not load; the items keep what they got.
            }
        });
    watches()[element] = Watch{items, token};
}

}  // namespace body

}  // namespace yat::xaml
