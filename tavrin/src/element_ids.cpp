/*
 * Keeps the application's element ids in one constant table and turns names into ids by searching
 * it. Both app_element_id overloads go through app_element_declaration, so a name without a row
 * ends in a panic instead of giving a new id. One overload builds the id from the declaration
 * alone; the other also mixes in a key, so one declared name can serve several elements.
 * register_element_ids hands this same table, together with three tables from yat, to the core in
 * a single call.
 */
#include "tavrin/element_ids.hpp"

#include <fmt/format.h>

#include "yat/base/panic.hpp"
#include "yat/piece_orbel/element_ids.hpp"
#include "yat/piece_settings/element_ids.hpp"
#include "yat/pieces/element_ids.hpp"

namespace tavrin {

namespace {

// Both strings go into every row of the table, so a change here reaches all the declarations at
// once.
constexpr std::string_view library = "tavrin";
constexpr std::string_view version = "1.0.2";

// In declaration order; ids declared twice merge into one catalogue entry.
constexpr yat::core::ElementIdDecl declarations[] = {
    {"nav", library, version, "", 0, false},
    {"item_list", library, version, "", 0, false},
    {"new_task", library, version, "", 0, false},
    {"new_note", library, version, "", 0, false},
    {"sort", library, version, "", 0, false},
    {"row_done", library, version, "", 0, true},
    {"quick_capture", library, version, "", 0, false},
    {"capture", library, version, "", 0, false},
    {"group_name", library, version, "", 0, false},
    {"new_group", library, version, "", 0, false},
    {"new_list", library, version, "", 0, false},
    {"list_name", library, version, "", 0, false},
    {"retry_storage", library, version, "", 0, false},
    {"tag_input", library, version, "", 0, false},
    {"add_tag", library, version, "", 0, false},
    {"step_input", library, version, "", 0, false},
    {"add_step", library, version, "", 0, false},
    {"parent_picker", library, version, "", 0, false},
    {"item_color", library, version, "", 0, false},
    {"item_title", library, version, "", 0, false},
    {"item_star", library, version, "", 0, false},
    {"item_today", library, version, "", 0, false},
    {"schedule", library, version, "", 0, false},
    {"item_trash", library, version, "", 0, false},
    {"item_body", library, version, "", 0, false},
    {"item_done", library, version, "", 0, false},
    {"item_due", library, version, "", 0, false},
    {"server_url", library, version, "", 0, false},
    {"server_password", library, version, "", 0, false},
    {"connect", library, version, "", 0, false},
    {"sync_now", library, version, "", 0, false},
    {"server_user", library, version, "", 0, false},
    {"organize_name", library, version, "", 0, true},
    {"organize_color", library, version, "", 0, true},
    {"organize_group", library, version, "", 0, true},
    {"organize_trash", library, version, "", 0, true},
};

}  // namespace

yat::core::ElementIdTable element_id_table() noexcept { return declarations; }

// Scans the table from the top and returns a reference into it, which stays valid because the
// array has static storage. No return follows the panic, so the function relies on yat::panic
// never coming back.
const yat::core::ElementIdDecl& app_element_declaration(std::string_view name) {
    for (const auto& decl : declarations)
        if (decl.id == name) return decl;
    yat::panic(fmt::format("tavrin declares no element id {}", name));
}

yat::core::ElementId app_element_id(std::string_view name) {
    return yat::core::static_element_id(app_element_declaration(name));
}

// The key is passed on unchecked; only the name has to be in the table.
yat::core::ElementId app_element_id(std::string_view name, std::string_view key) {
    return yat::core::keyed_element_id(app_element_declaration(name), key);
}

void register_element_ids() {
    (void)yat::core::register_element_id_tables({element_id_table(), yat::piece_orbel::element_id_table(),
                                                 yat::piece_settings::element_id_table(),
                                                 yat::pieces::element_id_table()});
}

}  // namespace tavrin
