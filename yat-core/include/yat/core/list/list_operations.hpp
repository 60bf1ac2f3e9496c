// What the list piece and automation do to a configured list.
//
// The list-piece calls each make one tree call and flush. The automation calls act
// on model rows exactly as a user could, guarded by the same model callables, and
// refuse with fixed texts; nothing changes before an operation's final step.
// UI thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/list/list_model.hpp"

namespace yat::core {

// Hands the model to the tree, which builds the list's mapping and adapter. Called
// once per list node, by the list piece when it builds the node.
void configure_list(NodeId node, ListModel model);

void reload_list(NodeId node);
void set_list_mode(NodeId node, bool mode);
// A reveal request without a row (the list piece follows the end of its list).
void select_list_row(NodeId node, bool animated);
void reveal_list_row(NodeId node, std::uint64_t row, bool flag, bool animated);
void set_selected_rows(NodeId node, std::vector<std::uint64_t> rows);

// Presses a row's swipe action; answers its title.
std::expected<std::string, std::string> swipe_list_row(NodeId node, std::uint64_t row, std::uint8_t edge,
                                                        std::uint64_t index,
                                                        std::optional<std::string> expected_title);
std::expected<void, std::string> delete_list_row(NodeId node, std::uint64_t row);
// Answers the row at which the moved row landed.
std::expected<std::uint64_t, std::string> reorder_list_row(NodeId node, std::uint64_t from, std::uint64_t to);

}  // namespace yat::core
