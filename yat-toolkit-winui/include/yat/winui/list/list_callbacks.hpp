// The C callbacks a native list is created with (see callbacks.hpp for the
// guard they run in). The list handle comes first; rows are visible rows.
#pragma once

#include <cstdint>

namespace yat::winui::callbacks {

void on_list_refresh(void* list) noexcept;
// flags: 1 Ctrl, 2 Shift, 4 activate, 16 select all, 32/64 the row's container became (de)selected.
void on_list_row_event(void* list, std::int32_t row, std::int32_t flags) noexcept;
void on_list_request_actions(void* list, void* cell, std::int32_t row) noexcept;
// A negative index on the trailing edge is the built-in delete action.
void on_list_action(void* list, std::int32_t row, std::uint64_t key, std::int32_t edge, std::int32_t index) noexcept;
// The row the source may move to, or -1.
std::int32_t on_list_reorder_target(void* list, std::int32_t source, std::int32_t hovered) noexcept;
void on_list_move_row(void* list, std::int32_t source, std::int32_t target) noexcept;
void on_list_scroll_began(void* list) noexcept;

}  // namespace yat::winui::callbacks
