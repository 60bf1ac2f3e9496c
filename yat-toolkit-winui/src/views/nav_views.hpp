// Split views, nav menus and the pane a list or tree takes from a split view
// created just before it. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "views/view_records.hpp"
#include "yat/core/tree/native_props.hpp"

namespace yat::winui {

using core::NativeHandle;

// None: -1; else the index, at most 2147483647.
std::int32_t nav_selection_index(std::optional<std::uint64_t> index) noexcept;

NativeHandle create_split_view(const core::NavNodeProps& props, std::uint64_t node);
NativeHandle create_nav_menu(const core::NavMenuProps& props, std::uint64_t node);
// A list or tree created right after a split view becomes its pane.
void take_pending_split_view();

void update_nav_menu(NativeHandle menu, const core::NavMenuPatch& patch);
void update_nav_menu(NativeHandle menu, const core::NavMenuUpdate& update);
void update_split_view(NativeHandle split, const core::NavPageUpdate& update);

}  // namespace yat::winui
