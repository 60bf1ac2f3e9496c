// Finding a text in a list, as assertion and toolbar steps do.
//
// Displayed texts carry U+2068 and U+2069 around formatted arguments; only
// `contains_ignoring_isolates` looks past them (through the localizer's one
// `strip_isolation_marks`). Every other comparison is exact bytes. Pure.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "yat/spec/toolbar.hpp"

namespace yat::script {

// The first item whose id equals `id`, or null.
const spec::ToolbarItem* find_item_by_text(std::span<const spec::ToolbarItem> items, std::string_view id);
// A text of the list equals `text` once the isolation marks are gone from both.
bool contains_ignoring_isolates(std::span<const std::string> texts, std::string_view text);
bool contains_exactly(std::span<const std::string> texts, std::string_view text);

}  // namespace yat::script
