#include "yat/pieces/services.hpp"

#include <functional>
#include <string>

#include "yat/core/piece/services.hpp"
#include "yat/pieces/decorators/accessibility.hpp"
#include "yat/pieces/decorators/background.hpp"
#include "yat/pieces/search/search_field.hpp"

namespace yat::pieces {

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
    services.add_search_field = [](NodeId, core::BoxedProps config) {
        if (auto* field = config.get<SearchField>()) install_search_field(std::move(*field));
    };
    core::install_piece_services(std::move(services));
}

}  // namespace yat::pieces
