#include "yat/winui/items/context_requests.hpp"

#include <fmt/format.h>

#include <unordered_map>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/items/item_lines.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

// A view's menu: the provider set for it, or none for a handed-over piece,
// whose menu function the tree keeps.
struct MenuProvider {
    core::NativeHandle view = 0;
    core::ContextMenuProvider provider;
};

// Providers by the node the shim reports, and each view's node to find them again.
struct ContextProviders {
    Guarded<std::unordered_map<std::uint64_t, MenuProvider>> by_node;
    Guarded<std::unordered_map<core::NativeHandle, std::uint64_t>> node_of_view;
};
ContextProviders& context_providers() { return ThreadRecord<ContextProviders>::get(); }

std::optional<MenuProvider> provider_for(std::uint64_t node) {
    auto providers = context_providers().by_node.read();
    if (auto found = providers->find(node); found != providers->end()) return found->second;
    return std::nullopt;
}

void keep_provider(core::NativeHandle view, NodeId node, core::ContextMenuProvider provider) {
    MenuProvider replaced;  // released after the fields are let go
    {
        auto providers = context_providers().by_node.write();
        replaced = std::exchange((*providers)[node.bits()], MenuProvider{view, std::move(provider)});
    }
    context_providers().node_of_view.write()->insert_or_assign(view, node.bits());
    yat_xaml_on_context_request(shim_element(view), node.bits(), &callbacks::on_context_request);
}

// The menu function the tree keeps for a piece's node; none without a free tree.
core::ContextMenuProvider piece_menu(std::uint64_t node) {
    auto provider = core::try_with_tree(
        [&](core::TreeHost& tree) { return tree.context_menu_provider_for(NodeId::from_bits(node)); });
    return provider ? std::move(*provider) : nullptr;
}

}  // namespace

void hand_over_piece_menu(core::NativeHandle view, NodeId node) { keep_provider(view, node, nullptr); }

void winui_set_context_menu_provider(core::NativeHandle view, NodeId node, core::ContextMenuProvider provider) {
    keep_provider(view, node, std::move(provider));
}

void forget_context_menu_provider(core::NativeHandle view) {
    std::optional<std::uint64_t> node;
    {
        auto nodes = context_providers().node_of_view.write();
        auto found = nodes->find(view);
        if (found == nodes->end()) return;
        node = found->second;
        nodes->erase(found);
    }
    MenuProvider dropped;
    auto providers = context_providers().by_node.write();
    if (auto found = providers->find(*node); found != providers->end() && found->second.view == view) {
        dropped = std::move(found->second);
        providers->erase(found);
    }
}

namespace callbacks {

void on_context_request(std::uint64_t node, double x, double y, double window_x, double window_y) noexcept {
    spec::ffi_guard_void([&] {
        const std::optional<MenuProvider> kept = provider_for(node);
        // A provider answers the entries at the pointer; the platform shows them.
        if (kept && kept->provider && *kept->provider) {
            std::string lines;
            write_menu_lines((*kept->provider)(x, y), lines);
            const ShimText text = to_c_string(lines);
            yat_xaml_show_context_menu(shim_element(kept->view), text.c_str());
            return;
        }
        // A piece's menu is the platform's too, where it was asked for: worked
        // by keys, in the window's theme, standing off the page as every menu does.
        if (const core::ContextMenuProvider menu = kept ? piece_menu(node) : nullptr; menu && *menu) {
            std::string lines;
            write_menu_lines((*menu)(x, y), lines);
            const ShimText text = to_c_string(lines);
            yat_xaml_show_context_menu_at(shim_element(kept->view), text.c_str(), x, y);
            return;
        }
        // Without a tree to ask: the request goes to the piece's node, written
        // as the in-window menu reads it: shortest round-trip numbers.
        emit_native_event(node, core::ev::Custom{fmt::format("{},{},{},{}", x, y, window_x, window_y),
                                                 "yat:context-menu", 0.0});
    });
}

}  // namespace callbacks

}  // namespace yat::winui
