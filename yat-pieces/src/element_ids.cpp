/*
 * Declares the element ids of this library and counts which are live, by window and id, on the
 * current thread. Registering adds one to a count and ties the matching decrement to the owning
 * scope's cleanup, so a count follows the lifetime of the scopes that registered. The query reads
 * the same per-thread record and therefore sees nothing registered on other threads.
 */
#include "yat/pieces/element_ids.hpp"

#include <map>
#include <string>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/scope.hpp"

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

// Live registrations by window and id, on this thread.
struct ElementIdRegistrations {
    // A stored count is at least 1 between calls, because the entry is erased when it falls to
    // zero.
    Guarded<std::map<std::pair<std::uint64_t, std::string>, std::uint64_t>> counts;
};

}  // namespace

// The result refers to the static array, so it stays valid for the whole run.
yat::core::ElementIdTable element_id_table() noexcept { return declarations; }

const yat::core::ElementIdDecl& menu_item_element_id() noexcept { return pieces_element_id("yat_menu_item"); }

// Searches in declaration order and returns the first match, so an id declared twice gives its
// earlier entry. An id that is not declared gives the first entry of the table, since a reference
// has to refer to something.
const yat::core::ElementIdDecl& pieces_element_id(std::string_view id) noexcept {
    for (const auto& declaration : declarations)
        if (declaration.id == id) return declaration;
    return declarations[0];
}

void register_element_id_for_owner(const yat::core::ElementIdDecl& decl) {
    // The window is fixed at registration, so the cleanup lowers the same count even if another
    // window is current by then. The id is copied so that the key owns its text.
    std::pair<std::uint64_t, std::string> key{yat::core::current_window().bits(), std::string(decl.id)};
    // A new key starts at 0 and becomes 1 here.
    ++(*ThreadRecord<ElementIdRegistrations>::get().counts.write())[key];
    yat::reactive::on_cleanup([key = std::move(key)] {
        // Scopes disposed while the thread winds down find the record gone.
        ElementIdRegistrations* record = ThreadRecord<ElementIdRegistrations>::try_get();
        if (!record) return;
        auto counts = record->counts.write();
        auto found = counts->find(key);
        if (found == counts->end()) return;
        // With two registrations of one id, the first cleanup takes 2 to 1 and keeps the entry;
        // the second reaches 0 and removes it.
        if (--found->second == 0) counts->erase(found);
    });
}

std::uint64_t element_id_registrations(NodeId window, std::string_view id) {
    // A thread without a record has registered nothing, so the answer is 0.
    ElementIdRegistrations* record = ThreadRecord<ElementIdRegistrations>::get_or_null();
    if (!record) return 0;
    auto counts = record->counts.read();
    auto found = counts->find(std::pair<std::uint64_t, std::string>{window.bits(), std::string(id)});
    return found == counts->end() ? 0 : found->second;
}

}  // namespace yat::pieces
