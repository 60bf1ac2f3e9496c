// The native list's creation and its seven callbacks: refresh requests, row
// gestures (selection and activation), action requests and invocations,
// reordering and user scrolling. Each body runs inside the FFI guard.
#include <algorithm>
#include <vector>

#include "list/list_registry.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/list/list_callbacks.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace list {
namespace {

// The handle is the list's pointer as a number, the same value create_native_list registers the
// record under.
NativeHandle handle_of(void* list) { return reinterpret_cast<NativeHandle>(list); }

// Null both for a list without a record and for a record without an adapter. The shared pointer is
// copied out, so the adapter outlives the calls made on it even if the record lets it go
// meanwhile.
std::shared_ptr<core::ListAdapter> adapter_of(NativeHandle list) {
    return with_record(list, [](NativeListState& r) { return r.adapter; }).value_or(nullptr);
}

bool is_fixed_or_header(const core::ListAdapter& a, std::uint64_t row) {
    return (a.is_section_header && a.is_section_header(row)) || (a.is_fixed_item && a.is_fixed_item(row));
}

// A working copy of what a gesture reads and changes, so that the adapter can be called outside
// the record. `node` lets handle_row_event check that the record is still the same one.
struct GestureState {
    ListOptions options;
    std::set<std::uint64_t> selection;
    std::optional<std::uint64_t> anchor;
    std::uint64_t node = 0;
};

// The rows of [from, to] that are data rows.
std::set<std::uint64_t> data_rows(const core::ListAdapter& a, std::uint64_t from, std::uint64_t to) {
    std::set<std::uint64_t> rows;
    // Both ends are included, and the adapter is asked about each row in between.
    for (std::uint64_t r = from; r <= to; ++r)
        if (!is_fixed_or_header(a, r)) rows.insert(r);
    return rows;
}

// Applies a gesture; the event it produces, if any. `s` is changed in place.
std::optional<core::NativeEvent> apply_gesture(GestureState& s, const core::ListAdapter& a, std::int32_t row,
                                               std::int32_t code, std::uint64_t count) {
    const bool in_range = row >= 0 && static_cast<std::uint64_t>(row) < count;
    // Clamped so that a negative row doesn't wrap to a huge number; the branches that use `r`
    // check `in_range` first.
    const auto r = static_cast<std::uint64_t>(std::max(row, 0));
    // Activation depends on its own option, not on `selectable`, and leaves selection and anchor
    // as they are.
    if (code == 4) {
        if (s.options.activatable && in_range) return core::NativeEvent(core::ev::Activated{r});
        return std::nullopt;
    }
    if (!s.options.selectable) return std::nullopt;
    const bool multiple = s.options.multiple;
    if (code == 16 && multiple) {
        // Selecting all ignores the row. The empty case is taken apart because `count - 1` would
        // wrap at zero.
        s.selection = count == 0 ? std::set<std::uint64_t>{} : data_rows(a, 0, count - 1);
    } else {
        if (!in_range) return std::nullopt;
        if (code == 32) {
            if (!multiple) s.selection.clear();
            s.selection.insert(r);
            s.anchor = r;
        } else if (code == 64) {
            s.selection.erase(r);
        } else if (multiple && (code & 2) != 0 && code < 4) {
            // The anchor may lie past the end after rows were removed, so it is clamped: anchor 9,
            // row 3 and 6 rows select 3 to 5, less headers and fixed rows. The anchor itself
            // stays, so a further range starts from the same row. With both bits set, code 3, the
            // range wins because it is tested first.
            const std::uint64_t from = std::min(s.anchor.value_or(r), count - 1);
            s.selection = data_rows(a, std::min(from, r), std::max(from, r));
        } else if (multiple && (code & 1) != 0 && code < 4) {
            // `erase` returns 0 when the row wasn't selected, and then it is added. The anchor
            // moves to the row either way.
            if (!s.selection.erase(r)) s.selection.insert(r);
            s.anchor = r;
        } else {
            s.selection = {r};
            s.anchor = r;
        }
    }
    // A multiple selection is reported whole, in ascending order, as the set keeps it. A single
    // one is reported as its row, or -1 once code 64 has emptied it.
    if (multiple) return core::NativeEvent(core::ev::ListSelection{{s.selection.begin(), s.selection.end()}});
    return core::NativeEvent(core::ev::Selected{s.selection.empty() ? -1 : static_cast<std::int64_t>(*s.selection.begin())});
}

// Works in three steps: copy the state out of the record, let apply_gesture change the copy, then
// store it back. The event goes out last, when the record and the native list already have the new
// selection.
void handle_row_event(NativeHandle list, std::int32_t row, std::int32_t code) {
    auto state = with_record(list, [](NativeListState& r) {
        return std::pair(r.adapter, GestureState{r.options, r.selection, r.anchor, r.node});
    });
    if (!state || !state->first) return;
    const core::ListAdapter& a = *state->first;
    GestureState& s = state->second;
    const std::uint64_t count = a.item_count ? a.item_count() : 0;
    // Headers and fixed rows take neither selection nor activation.
    if (row >= 0 && is_fixed_or_header(a, static_cast<std::uint64_t>(row))) return;
    std::optional<core::NativeEvent> event = apply_gesture(s, a, row, code, count);
    with_record(list, [&](NativeListState& r) {
        // The record may belong to another node by now; the old node's selection must not
        // overwrite its state.
        if (r.node != s.node) return false;
        r.selection = s.selection;
        r.anchor = s.anchor;
        return true;
    });
    push_selection(list, s.selection);
    if (event) emit_native_event(s.node, std::move(*event));
}

// `key` is the item id that build_row_actions stored with the action. Without `item_id` both sides
// use 0, so the comparison below passes.
void handle_action(NativeHandle list, std::int32_t row, std::uint64_t key, std::int32_t edge, std::int32_t index) {
    const auto adapter = adapter_of(list);
    if (!adapter) return;
    const core::ListAdapter& a = *adapter;
    const std::uint64_t count = a.item_count ? a.item_count() : 0;
    if (row < 0 || static_cast<std::uint64_t>(row) >= count) return;
    const auto r = static_cast<std::uint64_t>(row);
    // The cell may show another row by now.
    if ((a.item_id ? a.item_id(r) : 0) != key) return;
    // Index -1 on edge 1 is how build_row_actions marks the delete action; an index from 0 up is a
    // position in the edge's swipe actions. `can_delete` is asked again since its answer may have
    // changed since the action was built.
    if (index < 0 && edge != 0) {
        if (a.can_delete && a.can_delete(r) && a.delete_row) a.delete_row(r);
    } else if (index >= 0 && a.swipe_apply) {
        a.swipe_apply(r, static_cast<std::uint8_t>(edge != 0 ? 1 : 0), static_cast<std::uint64_t>(index));
    }
    post_list_refresh(list, ListRefresh::reload);
}

// -1 means that the row can't be dropped there, for a missing adapter as for a refused target.
std::int32_t reorder_answer(NativeHandle list, std::int32_t from, std::int32_t to) {
    const auto adapter = adapter_of(list);
    if (!adapter || !adapter->reorder_target) return -1;
    const std::uint64_t count = adapter->item_count ? adapter->item_count() : 0;
    if (from < 0 || to < 0 || static_cast<std::uint64_t>(from) >= count || static_cast<std::uint64_t>(to) >= count)
        return -1;
    const auto target = adapter->reorder_target(static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(to));
    if (!target) return -1;
    // A target past the end becomes the last row: 10 in a list of 10 rows gives 9. The range check
    // above guarantees that `count` is at least 1 here.
    return shim_row(std::min(*target, count - 1));
}

}  // namespace
}  // namespace list

namespace callbacks {

using namespace list;

void on_list_refresh(void* list) noexcept {
    // Only posts the refresh; the layout work doesn't run inside the shim's call.
    spec::ffi_guard_void([&] { post_list_refresh(handle_of(list), ListRefresh::layout); });
}
void on_list_row_event(void* list, std::int32_t row, std::int32_t flags) noexcept {
    spec::ffi_guard_void([&] { handle_row_event(handle_of(list), row, flags); });
}
void on_list_request_actions(void* list, void* cell, std::int32_t row) noexcept {
    spec::ffi_guard_void([&] { build_row_actions(handle_of(list), reinterpret_cast<NativeHandle>(cell), row); });
}
void on_list_action(void* list, std::int32_t row, std::uint64_t key, std::int32_t edge, std::int32_t index) noexcept {
    spec::ffi_guard_void([&] { handle_action(handle_of(list), row, key, edge, index); });
}
std::int32_t on_list_reorder_target(void* list, std::int32_t source, std::int32_t hovered) noexcept {
    // The -1 handed to the guard equals reorder_answer's own value for no target.
    return spec::ffi_guard(std::int32_t{-1}, [&] { return reorder_answer(handle_of(list), source, hovered); });
}
void on_list_move_row(void* list, std::int32_t source, std::int32_t target) noexcept {
    spec::ffi_guard_void([&] {
        const auto adapter = adapter_of(handle_of(list));
        if (!adapter || !adapter->reorder_target || !adapter->reorder_apply) return;
        const std::uint64_t count = adapter->item_count ? adapter->item_count() : 0;
        // The rows are checked against a fresh count, as the adapter's data may have changed since
        // the target was answered.
        if (source < 0 || target < 0 || static_cast<std::uint64_t>(source) >= count ||
            static_cast<std::uint64_t>(target) >= count)
            return;
        adapter->reorder_apply(static_cast<std::uint64_t>(source), static_cast<std::uint64_t>(target));
        // Once the order has changed, bound cells may show the wrong items, so a reload is asked
        // for rather than a layout.
        post_list_refresh(handle_of(list), ListRefresh::reload);
    });
}
void on_list_scroll_began(void* list) noexcept {
    spec::ffi_guard_void([&] {
        if (const auto adapter = adapter_of(handle_of(list)); adapter && adapter->on_reset) adapter->on_reset();
    });
}

}  // namespace callbacks

// Returns 0 when the props are not a list's or the shim makes no list; nothing is registered then.
NativeHandle create_native_list(core::PropsRef props, std::uint64_t node) {
    const auto* p = props.get<core::ListNodeProps>();
    if (p == nullptr) return 0;
    // An automatic height is an estimate for rows not measured yet.
    const double row_height = (p->row_height_tag & 0xFF) == 1 ? 44.0 : std::max(p->row_height, 1.0);
    void* list = yat_winui_list_new(row_height, p->selectable ? 1 : 0, p->activatable ? 1 : 0, p->reorderable ? 1 : 0,
                                    &callbacks::on_list_refresh, &callbacks::on_list_row_event,
                                    &callbacks::on_list_request_actions, &callbacks::on_list_action,
                                    &callbacks::on_list_reorder_target, &callbacks::on_list_move_row,
                                    &callbacks::on_list_scroll_began);
    if (list == nullptr) return 0;
    const auto handle = reinterpret_cast<NativeHandle>(list);
    // Can only follow creation, since the record is filed under the new list's pointer. The
    // callbacks above find their adapter and options through this record.
    register_native_list(handle, node, *p);
    install_list_idle_probe();
    return handle;
}

}  // namespace yat::winui
