// The records of the native list adapter, shared by its source files only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "yat/base/clock.hpp"
#include "yat/base/guarded.hpp"
#include "yat/core/list/list_adapter.hpp"
#include "yat/winui/list/native_lists.hpp"

namespace yat::winui::list {

struct CellBinding {
    std::int32_t row = -1;
    std::uint64_t generation = 0;
    std::uint64_t key = 0;
    double width = 0.0;
};

struct PinnedHeader {
    NativeHandle cell = 0;
    std::int32_t row = -1;
    std::uint64_t key = 0;
    double width = 0.0;
};

// What the adapter reads of the node's props.
struct ListOptions {
    bool automatic_height = true;
    double row_height = 44.0;
    std::string delete_label;
    bool activatable = false;
    bool selectable = false;
    bool multiple = false;
    bool reorderable = false;
};

struct NativeListState {
    ListOptions options;
    std::uint64_t node = 0;
    std::shared_ptr<core::ListAdapter> adapter;
    std::unordered_map<NativeHandle, CellBinding> bindings;
    std::set<std::uint64_t> selection;
    std::optional<std::uint64_t> anchor;
    std::optional<PinnedHeader> pinned;
    std::optional<Instant> requested_at;
    double viewport_width = 0.0;
    double viewport_height = 0.0;
    std::uint32_t pending_reveals = 0;
    bool refresh_pending = false;
    std::int32_t row_count = 0;  // as the list was last told
    // Rows added or taken away (the row count and the section rows read again),
    // and every cell bound again however it shows its row.
    bool recount_requested = false;
    bool reload_requested = false;
    // The list's own refresh pass runs: a refresh asked for meanwhile is noted in
    // `relayout_asked` for the pass to do itself, not posted.
    bool own_pass = false;
    bool relayout_asked = false;
};

struct NativeLists {
    Guarded<std::unordered_map<NativeHandle, NativeListState>> records;
};
NativeLists& native_lists();

// Runs `f` on the handle's record under a write borrow; none without a record.
// `f` answers a value (a void body would make the absence unreadable).
template <class F>
auto with_record(NativeHandle list, F&& f) -> std::optional<std::invoke_result_t<F, NativeListState&>> {
    auto records = native_lists().records.write();
    auto found = records->find(list);
    if (found == records->end()) return std::nullopt;
    return std::forward<F>(f)(found->second);
}

// What a refresh is asked to do besides laying the list out and binding the
// cells whose row shows another item: read the rows again (rows came or went,
// each row keeping its item's cell), or bind every cell again as well.
enum class ListRefresh { layout, recount, reload };
// Marks a refresh wanted; posts its pass unless one is already waiting.
void post_list_refresh(NativeHandle list, ListRefresh refresh);
// The posted pass.
void refresh_native_list(NativeHandle list, std::uint64_t node);
// Clear, add each action, commit, for a bound row cell.
void build_row_actions(NativeHandle list, NativeHandle cell, std::int64_t row);
// Pushes the record's selection to the shim.
void push_selection(NativeHandle list, const std::set<std::uint64_t>& selection);

// Counts and rows cross to the shim as 32-bit values.
inline std::int32_t shim_row(std::uint64_t row) noexcept {
    return row > 2147483647u ? 2147483647 : static_cast<std::int32_t>(row);
}

}  // namespace yat::winui::list
