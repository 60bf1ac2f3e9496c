// The native list registry: records, configuration, the core's commands,
// reveals, viewport sizes, forgetting a list and the idle test.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "list/list_registry.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/winui/state/posters.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace list {

NativeLists& native_lists() { return ThreadRecord<NativeLists>::get(); }

void post_list_refresh(NativeHandle list, ListRefresh refresh) {
    const auto node = with_record(list, [&](NativeListState& r) -> std::optional<std::uint64_t> {
        if (r.own_pass && refresh == ListRefresh::layout) {
            r.relayout_asked = true;
            return std::nullopt;
        }
        r.recount_requested = r.recount_requested || refresh != ListRefresh::layout;
        r.reload_requested = r.reload_requested || refresh == ListRefresh::reload;
        if (r.refresh_pending) return std::nullopt;
        r.refresh_pending = true;
        if (!r.requested_at) r.requested_at = monotonic_now();
        return r.node;
    });
    if (!node || !*node) return;
    winui_main_poster([list, node = **node] { refresh_native_list(list, node); });
}

void push_selection(NativeHandle list, const std::set<std::uint64_t>& selection) {
    std::vector<std::int32_t> rows;
    rows.reserve(selection.size());
    for (std::uint64_t row : selection) rows.push_back(shim_row(row));
    yat_winui_list_set_selection(reinterpret_cast<void*>(list), rows.data(), static_cast<std::int32_t>(rows.size()));
}

namespace {

struct RevealJob {
    bool existed = false;
    std::uint64_t node = 0;
    std::int32_t row = -1;
    std::int32_t alignment = 0;
    bool animated = false;
};

void post_reveal(NativeHandle list, std::optional<std::uint64_t> position, std::int32_t alignment, bool animated) {
    RevealJob job;
    job.row = position ? shim_row(*position) : -1;
    job.alignment = alignment;
    job.animated = animated;
    if (auto node = with_record(list, [](NativeListState& r) {
            ++r.pending_reveals;
            return r.node;
        })) {
        job.existed = true;
        job.node = *node;
    }
    winui_main_poster([list, job] {
        const auto node = with_record(list, [](NativeListState& r) {
            if (r.pending_reveals > 0) --r.pending_reveals;
            return r.node;
        });
        if (!job.existed || !node || *node != job.node) return;
        yat_winui_list_reveal_row(reinterpret_cast<void*>(list), job.row, job.alignment, job.animated ? 1 : 0);
        post_list_refresh(list, ListRefresh::layout);
    });
}

}  // namespace
}  // namespace list

using namespace list;

void register_native_list(NativeHandle handle, std::uint64_t node, const core::ListNodeProps& props) {
    NativeListState record;
    record.node = node;
    record.options.automatic_height = (props.row_height_tag & 0xFF) == 1;
    record.options.row_height = std::max(props.row_height, 1.0);
    record.options.delete_label = props.delete_label;
    record.options.activatable = props.activatable;
    record.options.selectable = props.selectable;
    record.options.multiple = props.first_option != 0;
    record.options.reorderable = props.reorderable;
    NativeListState replaced;
    {
        auto records = native_lists().records.write();
        auto [slot, inserted] = records->try_emplace(handle);
        if (!inserted) replaced = std::move(slot->second);
        slot->second = std::move(record);
    }
    // `replaced` (and the adapter it may hold) goes here, after the borrow.
}

void configure_native_list(NativeHandle list, std::shared_ptr<core::ListAdapter> adapter) {
    std::shared_ptr<core::ListAdapter> old = adapter;
    const bool known = with_record(list, [&](NativeListState& r) {
                           std::swap(r.adapter, old);
                           return true;
                       }).has_value();
    // The old adapter (or the new one, when there is no record) is dropped here.
    old.reset();
    if (known) post_list_refresh(list, ListRefresh::reload);
}

void apply_list_command(NativeHandle list, const core::ListCommand& command) {
    namespace lc = core::list_command;
    std::visit(Overloaded{
                   [&](const lc::Reload&) { post_list_refresh(list, ListRefresh::reload); },
                   // The core has bound its live cells to their rows' new content: only
                   // cells whose row now shows another item are bound again.
                   [&](const lc::ApplyChanges&) { post_list_refresh(list, ListRefresh::recount); },
                   [&](const lc::RowHeightChanged&) { post_list_refresh(list, ListRefresh::layout); },
                   [&](const lc::RevealNone&) { post_reveal(list, std::nullopt, 3, false); },
                   [&](const lc::RevealRow& r) { post_reveal(list, r.position, 1, false); },
                   [&](const lc::SetSelection& s) {
                       auto selection = with_record(list, [&](NativeListState& r) {
                           r.selection = std::set<std::uint64_t>(s.positions.begin(), s.positions.end());
                           r.anchor = s.positions.empty() ? std::nullopt : std::optional(s.positions.back());
                           return r.selection;
                       });
                       if (selection) push_selection(list, *selection);
                   },
                   [](const lc::SetMode&) {},
               },
               command);
}

void request_list_reveal(NativeHandle list, const core::ListRevealRequest& request) {
    post_reveal(list, request.position, request.alignment, request.animated);
}

void list_viewport_changed(NativeHandle view, double width, double height) {
    const bool changed = with_record(view, [&](NativeListState& r) {
                             if (r.viewport_width == width && r.viewport_height == height) return false;
                             r.viewport_width = width;
                             r.viewport_height = height;
                             return true;
                         }).value_or(false);
    if (!changed) return;
    yat_winui_list_set_size(reinterpret_cast<void*>(view), width, height);
    post_list_refresh(view, ListRefresh::layout);
}

void forget_native_list(NativeHandle list) {
    std::optional<NativeListState> removed;
    {
        auto records = native_lists().records.write();
        auto found = records->find(list);
        if (found == records->end()) return;
        removed.emplace(std::move(found->second));
        records->erase(found);
    }
    if (removed->adapter && removed->pinned && removed->adapter->cell_unbound)
        removed->adapter->cell_unbound(removed->pinned->cell);
    yat_winui_list_release(reinterpret_cast<void*>(list));
}

bool lists_settled() {
    NativeLists* lists = ThreadRecord<NativeLists>::try_get();
    if (lists == nullptr) return true;
    std::vector<NativeHandle> handles;
    {
        const Instant now = monotonic_now();
        auto records = lists->records.read();
        for (const auto& [handle, r] : *records) {
            if (r.pending_reveals > 0) return false;
            if (r.refresh_pending && r.requested_at && now - *r.requested_at < std::chrono::seconds(1)) return false;
            handles.push_back(handle);
        }
    }
    return std::none_of(handles.begin(), handles.end(),
                        [](NativeHandle h) { return yat_winui_list_settling(reinterpret_cast<void*>(h)) != 0; });
}

void install_list_idle_probe() {
    static std::atomic<bool> installed{false};
    if (!installed.exchange(true)) spec::add_idle_probe([] { return lists_settled(); });
}

}  // namespace yat::winui
