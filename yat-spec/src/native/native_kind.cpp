/*
 * Maps kind names to numeric codes and decides by code which kinds have a text baseline.
 */
#include "yat/spec/native_kind.hpp"

#include <array>

namespace yat::spec {
namespace {

// The position is the code, so "yat.label" is 1 and "yat.list_item" is 24. Inserting or moving an
// entry shifts the codes after it and breaks the case numbers in kind_has_text_baseline.
constexpr std::array<std::string_view, 25> kinds = {
    "yat.container", "yat.label",    "yat.button",    "yat.toggle",         "yat.slider",
    "yat.text_field", "yat.text_area", "yat.picker",   "yat.divider",        "yat.scroll",
    "yat.image",     "yat.progress", "yat.canvas",    "yat.nav",            "yat.nav_page",
    "yat.nav_menu",  "yat.list",     "yat.list_cell", "yat.tree",           "yat.cover",
    "yat.inspector", "yat.inspector_pane", "yat.split", "yat.split_pane",   "yat.list_item",
};

}  // namespace

std::uint8_t native_kind_code(std::string_view kind) noexcept {
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == kind) return static_cast<std::uint8_t>(i);
    // A name outside the table gets the custom code, which kind_has_text_baseline answers with
    // true.
    return custom_native_kind;
}

bool kind_has_text_baseline(std::string_view kind) noexcept {
    switch (native_kind_code(kind)) {
    case 1:   // label
    case 2:   // button
    case 5:   // text field
    case 6:   // text area
    case 7:   // picker
    case 18:  // tree
    case 24:  // list item
    case custom_native_kind:
        return true;
    default:
        return false;
    }
}

}  // namespace yat::spec
