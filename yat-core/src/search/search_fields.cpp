/*
 * Records which search field belongs to which window and picks the one to focus when search is
 * activated. Fields are filed under the owner of the current toolbar scope and looked up by the
 * frontmost window, latest registration first.
 */
#include "yat/core/search/search_fields.hpp"

#include <algorithm>
#include <ranges>

#include "search/search_group.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree_access/tree_sequences.hpp"
#include "yat/core/windows/windows.hpp"

namespace yat::core {

namespace {
auto& search_fields() { return search_group().search_fields; }
}  // namespace

void register_search_field(NodeId field) {
    const NodeId window = toolbar_scope_owner();
    auto fields = search_fields().write();
    // Removing the old entry first keeps a field unique; registering it again also makes it the
    // latest one.
    std::erase_if(*fields, [&](const auto& entry) { return entry.second == field; });
    fields->emplace_back(window, field);
}

void unregister_search_field(NodeId field) {
    std::erase_if(*search_fields().write(), [&](const auto& entry) { return entry.second == field; });
}

std::optional<NodeId> active_search_field() {
    const NodeId window = frontmost_window();
    auto fields = search_fields().read();
    for (const auto& [root, field] : std::views::reverse(*fields))
        if (root == window) return field;
    return std::nullopt;
}

void activate_window_search() {
    // The toolbar's own search takes precedence; a registered field is tried only when that call
    // reports false.
    if (focus_toolbar_search()) return;
    if (const auto field = active_search_field()) focus_search_node(*field);
}

}  // namespace yat::core
