#include "yat/pieces/element_ids.hpp"

namespace yat::pieces {

namespace {

constexpr std::string_view library = "yat-pieces";
constexpr std::string_view version = "0.7.15";

// In declaration order; ids declared twice merge into one catalogue entry.
constexpr yat::core::ElementIdDecl declarations[] = {
    {"sidebar", library, version, "", 0, true},
    {"sidebar", library, version, "", 0, true},
    {"nav_reorder_list", library, version, "", 0, false},
    {"nav_reorder_list", library, version, "", 0, false},
    {"nav_menu", library, version, "", 0, false},
    {"nav_sections", library, version, "", 0, false},
    {"yat::search", library, version, "", 0, false},
    {"yat::search", library, version, "", 0, false},
    {"document_tab", library, version, "", 0, true},
    {"document_close", library, version, "", 0, true},
    {"document_new", library, version, "", 0, true},
    {"document_strip", library, version, "", 0, true},
    {"yat_split_divider", library, version, "", 0, false},
    {"yat_menu_item", library, version, "", 0, true},
    {"yat_inspector_done", library, version, "", 0, false},
    {"yat::sidebar_toggle", library, version, "", 0, false},
    {"color_picker_presets", library, version, "", 0, false},
    {"color_picker_shade", library, version, "", 0, false},
    {"color_picker", library, version, "", 0, false},
    {"color_picker_opacity", library, version, "", 0, false},
    {"color_picker_cancel", library, version, "", 0, false},
    {"color_picker_panel", library, version, "", 0, false},
    {"color_picker_done", library, version, "", 0, false},
    {"color_picker_value", library, version, "", 0, false},
    {"color_picker_hue", library, version, "", 0, false},
    {"number_field", library, version, "", 0, false},
    {"stepper_decrement", library, version, "", 0, true},
    {"stepper_increment", library, version, "", 0, true},
    {"stepper", library, version, "", 0, false},
};

}  // namespace

yat::core::ElementIdTable element_id_table() noexcept { return declarations; }

const yat::core::ElementIdDecl& menu_item_element_id() noexcept { return pieces_element_id("yat_menu_item"); }

const yat::core::ElementIdDecl& pieces_element_id(std::string_view id) noexcept {
    for (const auto& declaration : declarations)
        if (declaration.id == id) return declaration;
    return declarations[0];
}

}  // namespace yat::pieces
