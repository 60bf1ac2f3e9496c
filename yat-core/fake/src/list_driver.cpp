/*
 * Plays the native list against a ListAdapter. command() turns the commands it receives into edits
 * of mirror, the item ids this list believes it shows, and into logs such as steps, selections and
 * reveals. Containers don't follow a command by themselves: realize() binds them to mirror's rows,
 * and refresh() repeats the last realize(), so call one of them after a change. configure() fills
 * mirror first, since an empty mirror gives realize() no rows to bind. check() then compares
 * mirror with the adapter's own items.
 */
#include "yat/core/testing/list_driver.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "yat/base/panic.hpp"
#include "yat/core/list/list_update.hpp"
#include "yat/core/testing/in_memory_backend.hpp"

namespace yat::core::testing {

ListDriver::ListDriver(InMemoryBackend& fake, NativeHandle view, std::shared_ptr<ListAdapter> adapter)
    : fake_(&fake), view_(view), adapter_(std::move(adapter)) {}

void ListDriver::configure() { read_mirror(); }

void ListDriver::read_mirror() {
    mirror.clear();
    const std::uint64_t count = adapter_->item_count();
    mirror.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) mirror.push_back(adapter_->item_id(i));
}

void ListDriver::command(const ListCommand& command) {
    using namespace list_command;
    if (std::holds_alternative<Reload>(command)) {
        steps.push_back("reload");
        read_mirror();
    } else if (const auto* apply = std::get_if<ApplyChanges>(&command)) {
        // Each step applies to what the previous one left; inserted items are read
        // once all steps are in, at their final places.
        std::vector<std::optional<std::uint64_t>>& items = stepped_;
        // An empty entry stands for an inserted row whose id isn't known yet. From [10, 20],
        // insert 0 then delete 2 gives [empty, 10], and only row 0 is asked of the adapter.
        items.assign(mirror.begin(), mirror.end());
        // Positions past the end clamp to end(), which is fine for an insert (it appends) but
        // can't be erased. Delete and move therefore test the position first.
        auto at = [&](std::uint64_t position) {
            return items.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(position, items.size()));
        };
        for (const RowChange& change : apply->changes) {
            switch (change.tag) {
            case list_change::insert_item:
                steps.push_back(fmt::format("insert {}", change.position));
                items.insert(at(change.position), std::nullopt);
                break;
            case list_change::delete_item:
                steps.push_back(fmt::format("delete {}", change.position));
                if (change.position < items.size()) items.erase(at(change.position));
                break;
            case list_change::move_item: {
                steps.push_back(fmt::format("move {} {}", change.position, change.second));
                if (change.position >= items.size()) break;
                // Copied out before the erase shifts the rows. The target counts in the shortened
                // list: move 0 2 on [A, B, C] leaves [B, C], then gives [B, C, A].
                auto moved = items[change.position];
                items.erase(at(change.position));
                items.insert(at(change.second), moved);
                break;
            }
            // Other tags are only logged; the row keeps its id and place.
            default: steps.push_back(fmt::format("change {} {}", change.tag, change.position)); break;
            }
        }
        mirror.clear();
        // Surviving rows keep the id they had rather than being read again, so a wrong change list
        // stays visible to check().
        for (std::uint64_t i = 0; i < items.size(); ++i) mirror.push_back(items[i] ? *items[i] : adapter_->item_id(i));
    } else if (const auto* changed = std::get_if<RowHeightChanged>(&command)) {
        // Keeps the full sequence of reports, while heights holds just the latest one per
        // container.
        height_changes.emplace_back(changed->container, changed->height);
        heights[changed->container] = changed->height;
    } else if (const auto* selection = std::get_if<SetSelection>(&command)) {
        selections.push_back(selection->positions);
    } else if (const auto* mode = std::get_if<SetMode>(&command)) {
        steps.push_back(fmt::format("mode {}", mode->flag ? 1 : 0));
    } else if (std::holds_alternative<RevealNone>(command)) {
        reveal({std::nullopt, 3, false});
    } else if (const auto* row = std::get_if<RevealRow>(&command)) {
        reveal({row->position, 1, false});
    }
}

void ListDriver::reveal(const ListRevealRequest& request) {
    // A request without a position is recorded as the last row, with the flag after it set: with 5
    // rows that is 4 and true. An empty list records 0.
    const std::uint64_t last = mirror.empty() ? 0 : mirror.size() - 1;
    reveals.push_back({request.position.value_or(last), !request.position, request.alignment, request.animated});
}

// The result points into containers, so don't hold it across a call that adds or removes one;
// realize() looks the container up again after take_free().
ListDriver::Container* ListDriver::find(NativeHandle container) {
    auto it = std::ranges::find(containers, container, &Container::handle);
    return it == containers.end() ? nullptr : &*it;
}

NativeHandle ListDriver::container_of(std::uint64_t item) const {
    for (const auto& c : containers)
        if (!c.measured && c.item == item) return c.handle;
    return 0;
}

// Goes through the bound item's id, so the answer follows a row that moved. It is empty for an
// unknown or unbound container, and for an item that has left mirror.
std::optional<std::uint64_t> ListDriver::index_of(NativeHandle container) const {
    auto it = std::ranges::find(containers, container, &Container::handle);
    if (it == containers.end() || !it->item) return std::nullopt;
    auto at = std::ranges::find(mirror, *it->item);
    if (at == mirror.end()) return std::nullopt;
    return static_cast<std::uint64_t>(at - mirror.begin());
}

// A container counts as free while it has no item, so the caller must bind the result before
// calling again or it gets the same handle.
NativeHandle ListDriver::take_free() {
    for (auto& c : containers)
        if (!c.measured && !c.item) return c.handle;
    const NativeHandle handle = fake_->new_container(view_);
    containers.push_back({handle, std::nullopt, false, 0.0});
    return handle;
}

void ListDriver::realize(std::uint64_t first, std::uint64_t last, double width) {
    // Stored before clamping, so that refresh() can reach rows added later: a range of 0 to 9 over
    // 3 rows binds 0 to 2, and after two inserts a refresh covers 0 to 4.
    range_ = std::pair{first, last};
    width_ = width;
    // Also guards the size() - 1 below, which would wrap around on an empty mirror. With no row in
    // range, every bound container is released and no visible range is reported.
    const bool any = !mirror.empty() && first < mirror.size();
    last = any ? std::min<std::uint64_t>(last, mirror.size() - 1) : 0;

    // Containers whose item left the range (or the list) are recycled first.
    for (auto& c : containers) {
        if (c.measured || !c.item) continue;
        const auto index = index_of(c.handle);
        if (any && index && *index >= first && *index <= last) continue;
        // Cleared before the adapter hears of it, and before the second loop, which can then reuse
        // this container for a row that came into range.
        c.item.reset();
        adapter_->cell_unbound(c.handle);
    }
    if (!any) return;
    for (std::uint64_t i = first; i <= last; ++i) {
        const std::uint64_t item = mirror[i];
        if (NativeHandle kept = container_of(item)) {
            // Still shows its item; a native list only passes a new width on.
            if (Container* c = find(kept); c->width != width) {
                c->width = width;
                adapter_->set_cell_value(kept, width);
                heights[kept] = adapter_->cell_value(kept);
            }
            continue;
        }
        const NativeHandle handle = take_free();
        // Bound before the adapter builds the cell, so index_of() can already answer for this
        // container during that call.
        find(handle)->item = item;
        find(handle)->width = width;
        ++realize_calls;
        adapter_->realize_cell(i, handle);
        // The width goes in first because the height read back on the next line is the one for
        // this width.
        adapter_->set_cell_value(handle, width);
        heights[handle] = adapter_->cell_value(handle);
    }
    // Reports the clamped last row, not the one asked for.
    if (adapter_->on_visible_range) adapter_->on_visible_range(first, last, 0.0);
}

void ListDriver::refresh() {
    if (range_) realize(range_->first, range_->second, width_);
}

// Takes a new container each time and marks it measured, with no item. realize() neither reuses
// nor recycles it, so it stays until drop(). The index goes straight to the adapter, not through
// mirror.
double ListDriver::measure_only(std::uint64_t index, double width) {
    const NativeHandle handle = fake_->new_container(view_);
    containers.push_back({handle, std::nullopt, true, width});
    adapter_->realize_cell_measured(index, handle);
    adapter_->set_cell_value(handle, width);
    return heights[handle] = adapter_->cell_value(handle);
}

// Unbinds the container but leaves it in the pool with its last height, so a later realize() can
// take it again. An unknown handle panics.
void ListDriver::recycle(NativeHandle container) {
    Container* c = find(container);
    if (!c) yat::panic(fmt::format("ListDriver::recycle: no container {}", container));
    c->item.reset();
    adapter_->cell_unbound(container);
}

// Unlike recycle(), this ends the container for good. The driver's own records go first, so find()
// no longer knows the handle when the adapter is told.
void ListDriver::drop(NativeHandle container) {
    if (!find(container)) yat::panic(fmt::format("ListDriver::drop: no container {}", container));
    std::erase_if(containers, [&](const Container& c) { return c.handle == container; });
    heights.erase(container);
    fake_->end_container(container);
    adapter_->cell_dropped(container);
}

double ListDriver::height(NativeHandle container) { return heights[container] = adapter_->cell_value(container); }

void ListDriver::reset() {
    if (adapter_->on_reset) adapter_->on_reset();
}

// Emits the single selection first, then the list form. selections isn't touched, as it records
// only what arrives through command().
void ListDriver::select(std::uint64_t index) {
    fake_->emit(fake_->view_at(view_).node, ev::Selected{static_cast<std::int64_t>(index)});
    fake_->emit(fake_->view_at(view_).node, ev::ListSelection{{index}});
}

void ListDriver::activate(std::uint64_t index) { fake_->emit(fake_->view_at(view_).node, ev::Activated{index}); }

// Leaves mirror alone, so if the adapter's items change, check() reports a difference until a
// command brings mirror up to date. move() and swipe() work the same way.
bool ListDriver::delete_row(std::uint64_t index) {
    if (!adapter_->can_delete || !adapter_->can_delete(index)) return false;
    adapter_->delete_row(index);
    return true;
}

// The adapter may choose another target than the one asked for; that one is applied and returned.
// Empty means no move took place.
std::optional<std::uint64_t> ListDriver::move(std::uint64_t from, std::uint64_t to) {
    if (!adapter_->reorder_target) return std::nullopt;
    auto target = adapter_->reorder_target(from, to);
    if (target) adapter_->reorder_apply(from, *target);
    return target;
}

bool ListDriver::swipe(std::uint64_t index, std::uint8_t edge, std::uint64_t action) {
    if (!adapter_->swipe_actions) return false;
    // The action is an index into what the adapter offers now for this row and edge, so one past
    // the end is refused.
    if (action >= adapter_->swipe_actions(index, edge).size()) return false;
    adapter_->swipe_apply(index, edge, action);
    return true;
}

// Order counts: [1, 2] against [2, 1] gives one message. An empty result means the ids agree;
// which containers are bound isn't looked at.
std::vector<std::string> ListDriver::check() const {
    std::vector<std::uint64_t> expected;
    const std::uint64_t count = adapter_->item_count();
    for (std::uint64_t i = 0; i < count; ++i) expected.push_back(adapter_->item_id(i));
    if (expected == mirror) return {};
    return {fmt::format("native list {} shows items [{}], its adapter has [{}]", view_, fmt::join(mirror, ", "),
                        fmt::join(expected, ", "))};
}

}  // namespace yat::core::testing
