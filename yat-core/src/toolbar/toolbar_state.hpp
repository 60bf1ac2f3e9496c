// What the toolbar module's files share.
#pragma once

#include <string_view>
#include <vector>

#include "toolbar/toolbar_group.hpp"
#include "yat/spec/toolbar.hpp"

namespace yat::core {

inline constexpr std::string_view toolbar_search_id = "yat::search";

// The items went away: their actions that no remaining source carries lose their
// handlers, and those of buttons and menu buttons their menu actions too.
void release_toolbar_actions(const std::vector<spec::ToolbarItem>& released);

}  // namespace yat::core
