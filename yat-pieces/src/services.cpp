#include "yat/pieces/services.hpp"

#include <functional>
#include <string>

#include "yat/base/panic.hpp"
#include "yat/core/piece/services.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/pieces/decorators/accessibility.hpp"
#include "yat/pieces/decorators/background.hpp"
#include "yat/pieces/menus/context_menu.hpp"
#include "yat/pieces/search/search_field.hpp"
#include "yat/pieces/toolbar/toolbar_items.hpp"

namespace yat::pieces {

namespace {

// A toolbar modifier carries a list (fixed or computed) or a single item.
void install_toolbar_items(NodeId, core::BoxedProps source) {
    if (auto* items = source.get<ToolbarItems>())
        Toolbar::install(core::toolbar_scope_host(), std::move(*items));
    else if (auto* list = source.get<std::vector<ToolbarItemSpec>>())
        Toolbar::install(core::toolbar_scope_host(), ToolbarItems(std::move(*list)));
    else if (auto* item = source.get<ToolbarItemSpec>())
        Toolbar::install(core::toolbar_scope_host(), ToolbarItems(std::vector{std::move(*item)}));
    else
        panic("yat-pieces: a toolbar modifier without toolbar items");
}

}  // namespace

void install_services() {
    core::PieceServices services;
    services.set_accessibility_label = [](NodeId node, std::function<std::string()> label) {
        AccessibilitySpec spec;
        spec.label = TextSource(core::bound<std::string>(std::move(label)));
        apply_accessibility(node, std::move(spec));
    };
    // A rounded corner of a fixed radius clips its content.
    services.resolve_corner_radius = [](double radius, double width, double height) {
        Background background;
        background.corner_radius = CornerRadius::absolute(radius);
        return background.resolve(width, height, true);
    };
    // An absolute radius does not depend on the size: nothing to observe.
    services.register_background_hook = [](NodeId, double) {};
    services.attach_context_menu = attach_context_menu;
    services.install_toolbar = install_toolbar_items;
    services.add_search_field = [](NodeId, core::BoxedProps config) {
        if (auto* field = config.get<SearchField>()) install_search_field(std::move(*field));
    };
    core::install_piece_services(std::move(services));
}

}  // namespace yat::pieces
