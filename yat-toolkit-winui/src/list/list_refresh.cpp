// The posted refresh pass of a native list: headers and row count on a reload,
// then, layout by layout until the list settles, the realised cells bound,
// measured and sized and cells that moved on released; the pinned header drawn,
// the selection pushed and the visible range reported. Also the row actions of a
// cell.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "list/list_registry.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui::list {

namespace {

void* shim(NativeHandle h) { return reinterpret_cast<void*>(h); }

struct Snapshot {
    std::shared_ptr<core::ListAdapter> adapter;
    bool recount = false;
    bool reload = false;
    std::unordered_map<NativeHandle, CellBinding> bindings;
    std::optional<PinnedHeader> pinned;
    ListOptions options;
    std::int32_t row_count = 0;
};

// Rows added (`delta` > 0) or taken out at `at`, in one place.
struct RowShift {
    std::int32_t at = 0, delta = 0;
};

// Where rows came or went since the cells were bound, as the items the bound
// cells show tell: before the place each row shows the item it showed, after
// it the item it showed is `delta` rows on, and between them lie the rows
// taken out. None when the cells tell of no such one place (a row moved, rows
// added in two places), or when no bound cell lies after it.
std::optional<RowShift> shift_of(const std::unordered_map<NativeHandle, CellBinding>& bindings,
                                 const core::ListAdapter& a, std::int32_t was, std::int32_t now) {
    if (!a.item_id || was == now || bindings.empty()) return std::nullopt;
    const std::int32_t delta = now - was;
    std::vector<std::pair<std::int32_t, std::uint64_t>> shown;  // row, item
    for (const auto& [cell, b] : bindings)
        if (b.row >= 0 && b.row < was) shown.emplace_back(b.row, b.key);
    std::ranges::sort(shown);
    const auto shows = [&](std::int64_t row, std::uint64_t key) {
        return row >= 0 && row < now && a.item_id(static_cast<std::uint64_t>(row)) == key;
    };
    std::int32_t last_kept = -1;
    std::optional<std::int32_t> first_gone, last_gone, first_moved;
    for (const auto& [row, key] : shown) {
        if (!first_gone && !first_moved && shows(row, key)) {
            last_kept = row;
        } else if (shows(std::int64_t{row} + delta, key)) {
            first_moved = first_moved.value_or(row);
        } else if (delta < 0 && !first_moved) {
            first_gone = first_gone.value_or(row);
            last_gone = row;
        } else {
            return std::nullopt;
        }
    }
    if (!first_moved) return std::nullopt;
    const std::int32_t at = delta > 0 ? *first_moved : first_gone.value_or(*first_moved + delta);
    const std::int32_t end = delta > 0 ? at : at - delta;  // the first row moved, as it was
    if (at <= last_kept || at < 0 || end > *first_moved) return std::nullopt;
    if (last_gone && *last_gone >= end) return std::nullopt;
    return RowShift{at, delta};
}

// The rows below `count` for which `test` holds: from `all` when the adapter
// lists them, which a long list answers without a call per row.
std::vector<std::int32_t> rows_where(const std::function<bool(std::uint64_t)>& test,
                                     const std::function<std::vector<std::uint64_t>()>& all, std::int32_t count) {
    std::vector<std::int32_t> rows;
    if (all) {
        for (const std::uint64_t r : all())
            if (r < static_cast<std::uint64_t>(std::max(count, 0))) rows.push_back(static_cast<std::int32_t>(r));
        return rows;
    }
    for (std::int32_t r = 0; r < count; ++r)
        if (test(static_cast<std::uint64_t>(r))) rows.push_back(r);
    return rows;
}

std::vector<YatWinuiRealizedCell> realized_cells(NativeHandle list) {
    const std::int32_t count = std::max(yat_winui_list_realized_cells(shim(list), nullptr, 0), 0);
    std::vector<YatWinuiRealizedCell> cells(static_cast<std::size_t>(count), YatWinuiRealizedCell{nullptr, -1, 0, 0.0, 0});
    if (count == 0) return cells;
    const std::int32_t filled = yat_winui_list_realized_cells(shim(list), cells.data(), count);
    cells.resize(static_cast<std::size_t>(std::clamp(filled, 0, count)));
    return cells;
}

bool holds(const std::function<bool(std::uint64_t)>& predicate, std::uint64_t row) {
    return predicate && predicate(row);
}

double measured(const core::ListAdapter& a, NativeHandle cell) {
    const double h = a.cell_value ? a.cell_value(cell) : 0.0;
    return std::isnan(h) ? 1.0 : std::max(h, 1.0);
}

void draw_pinned_header(NativeHandle list, std::uint64_t node, const Snapshot& s, std::uint64_t count) {
    const core::ListAdapter& a = *s.adapter;
    void* host = nullptr;
    double width = 0.0;
    const std::int32_t row = yat_winui_list_pinned_header(shim(list), &host, &width);
    if (row < 0 || host == nullptr || !(width > 0) || static_cast<std::uint64_t>(row) >= count) return;
    if (!a.is_section_header(static_cast<std::uint64_t>(row))) return;
    const auto cell = reinterpret_cast<NativeHandle>(host);
    const std::uint64_t key = a.item_id ? a.item_id(static_cast<std::uint64_t>(row)) : 0;
    if (!s.reload && s.pinned && s.pinned->row == row && s.pinned->key == key) {
        if (std::abs(width - s.pinned->width) > 0.25 && a.set_cell_value) a.set_cell_value(cell, width);
    } else {
        if (a.realize_cell) a.realize_cell(static_cast<std::uint64_t>(row), cell);
        if (a.set_cell_value) a.set_cell_value(cell, width);
    }
    yat_winui_list_set_pinned_header(shim(list), row, width, measured(a, cell));
    with_record(list, [&](NativeListState& r) {
        if (r.node == node) r.pinned = PinnedHeader{cell, row, key, width};
        return true;
    });
}

// The rows the realised cells show within the viewport.
struct VisibleRows {
    std::optional<std::uint64_t> first, last;
};

// Runs `pass` as the list's own refresh pass: a refresh asked for meanwhile (by a
// cell its layout realised, recycled or scrolled, or by a cell it sized) is not
// posted but noted, for the pass to lay out and bind again itself. True when one
// was asked for.
template <class F>
bool as_own_pass(NativeHandle list, std::uint64_t node, F&& pass) {
    const auto mark = [&](bool on) {
        return with_record(list, [&](NativeListState& r) {
                   if (r.node != node) return false;
                   r.own_pass = on;
                   return std::exchange(r.relayout_asked, false);
               }).value_or(false);
    };
    mark(true);
    try {
        std::forward<F>(pass)();
    } catch (...) {
        mark(false);
        throw;
    }
    return mark(false);
}

// Binds what the last layout realised: cells that show another row than they were
// bound to are released, new ones bound and measured, every one sized.
void bind_realized(NativeHandle list, std::uint64_t node, const core::ListAdapter& a, const ListOptions& options,
                   bool reload, std::unordered_map<NativeHandle, CellBinding>& bindings, VisibleRows& visible) {
    const std::vector<YatWinuiRealizedCell> cells = realized_cells(list);
    std::unordered_map<NativeHandle, const YatWinuiRealizedCell*> realized;
    for (const YatWinuiRealizedCell& c : cells)
        if (c.row >= 0) realized[reinterpret_cast<NativeHandle>(c.cell)] = &c;
    const std::uint64_t count = a.item_count ? a.item_count() : 0;

    // Cells that no longer show the row they were bound to are released; one
    // moved along with its item, as rows came or went before it, keeps it.
    for (const auto& [cell, binding] : bindings) {
        auto now = realized.find(cell);
        const auto row = now != realized.end() ? static_cast<std::uint64_t>(now->second->row) : count;
        const bool kept = now != realized.end() && now->second->generation == binding.generation && row < count &&
                          (now->second->row == binding.row || (a.item_id && a.item_id(row) == binding.key));
        if (!kept && a.cell_unbound) a.cell_unbound(cell);
    }

    std::unordered_map<NativeHandle, CellBinding> bound;
    visible = {};
    std::vector<std::pair<NativeHandle, std::uint64_t>> newly_bound;
    for (const YatWinuiRealizedCell& c : cells) {
        if (c.row < 0 || !(c.width > 0) || static_cast<std::uint64_t>(c.row) >= count) continue;
        const auto row = static_cast<std::uint64_t>(c.row);
        const auto cell = reinterpret_cast<NativeHandle>(c.cell);
        const std::uint64_t key = a.item_id ? a.item_id(row) : 0;
        auto before = bindings.find(cell);
        // A cell that moved along with its item (rows came or went before it)
        // shows it still: it is bound again to its new row, and keeps its
        // actions, made again as a press or a menu opens them.
        const bool same_item = !reload && before != bindings.end() && before->second.generation == c.generation &&
                               before->second.key == key;
        const bool showing = same_item && before->second.row == c.row;
        double applied = c.width;
        if (!showing && a.realize_cell) a.realize_cell(row, cell);
        if (same_item && std::abs(c.width - before->second.width) <= 0.25) {
            applied = before->second.width;
        } else if (a.set_cell_value) {
            a.set_cell_value(cell, c.width);
        }
        if (!same_item) newly_bound.emplace_back(cell, row);
        double height = std::max(options.row_height, 1.0);
        if (options.automatic_height || holds(a.is_section_header, row) || holds(a.is_fixed_item, row))
            height = measured(a, cell);
        yat_winui_list_set_cell_size(shim(list), c.cell, c.generation, c.width, height);
        bound[cell] = CellBinding{c.row, c.generation, key, applied};
        if (c.visible != 0) {
            visible.first = std::min(visible.first.value_or(row), row);
            visible.last = std::max(visible.last.value_or(row), row);
        }
    }
    bindings = bound;
    with_record(list, [&](NativeListState& r) {
        if (r.node == node) r.bindings = std::move(bound);
        return true;
    });
    for (const auto& [cell, row] : newly_bound) build_row_actions(list, cell, static_cast<std::int64_t>(row));
}

// Layouts one pass may make before it leaves the rest to a pass of its own.
constexpr int max_layouts = 4;

}  // namespace

void refresh_native_list(NativeHandle list, std::uint64_t node) {
    auto snapshot = with_record(list, [&](NativeListState& r) -> std::optional<Snapshot> {
        if (r.node != node) return std::nullopt;
        r.refresh_pending = false;
        if (!r.adapter) {
            r.requested_at.reset();
            return std::nullopt;
        }
        Snapshot s{r.adapter, r.recount_requested, r.reload_requested, r.bindings, r.pinned, r.options, r.row_count};
        r.recount_requested = r.reload_requested = false;
        return s;
    });
    if (!snapshot || !*snapshot) return;
    const Snapshot& s = **snapshot;
    const core::ListAdapter& a = *s.adapter;
    // Binding sizes the cells, and a new size or a new row count brings rows in or
    // pushes them out: the pass lays out and binds again until nothing asks for
    // more, so the list has settled when it ends. Left to passes of their own, the
    // cells each layout realised would keep a pass waiting after this one, and a
    // check for idleness between them would find the list busy.
    std::unordered_map<NativeHandle, CellBinding> bindings = s.bindings;
    VisibleRows visible;
    bool asked = true;
    for (int layouts = 0; asked && layouts < max_layouts; ++layouts) {
        asked = as_own_pass(list, node, [&] {
            if (s.recount && layouts == 0) {
                const std::int32_t n = shim_row(a.item_count ? a.item_count() : 0);
                // The cells after rows that came or went move along with their items, and keep their pixels.
                if (!s.reload)
                    if (const auto shift = shift_of(bindings, a, s.row_count, n))
                        yat_winui_list_shift_rows(shim(list), shift->at, shift->delta);
                if (a.is_section_header) {
                    const auto rows = rows_where(a.is_section_header, a.section_headers, n);
                    yat_winui_list_headers(shim(list), rows.data(), static_cast<std::int32_t>(rows.size()));
                }
                if (a.is_fixed_item) {
                    const auto rows = rows_where(a.is_fixed_item, a.fixed_items, n);
                    yat_winui_list_footers(shim(list), rows.data(), static_cast<std::int32_t>(rows.size()));
                }
                yat_winui_list_set_row_count(shim(list), n);
                with_record(list, [&](NativeListState& r) {
                    if (r.node == node) r.row_count = n;
                    return true;
                });
            }
            yat_winui_list_update_layout(shim(list));
            bind_realized(list, node, a, s.options, s.reload && layouts == 0, bindings, visible);
        });
    }
    if (asked) post_list_refresh(list, ListRefresh::layout);
    const std::uint64_t count = a.item_count ? a.item_count() : 0;

    if (a.is_section_header) draw_pinned_header(list, node, s, count);

    if (auto selection = with_record(list, [&](NativeListState& r) { return r.selection; }))
        push_selection(list, *selection);

    if (visible.first) {
        if (a.on_visible_range) {
            double extent = 0, offset = 0, viewport = 0;
            yat_winui_list_scroll_metrics(shim(list), &extent, &offset, &viewport);
            a.on_visible_range(*visible.first, std::max(*visible.last, *visible.first),
                               std::max(extent - offset - viewport, 0.0));
        } else if (a.on_visible_index) {
            a.on_visible_index(*visible.first);
        }
    }
    with_record(list, [&](NativeListState& r) {
        if (r.node == node && !r.refresh_pending) r.requested_at.reset();
        return true;
    });
}

void build_row_actions(NativeHandle list, NativeHandle cell, std::int64_t row) {
    auto found = with_record(list, [](NativeListState& r) { return std::pair(r.adapter, r.options.delete_label); });
    if (!found || !found->first) return;
    const core::ListAdapter& a = *found->first;
    const std::uint64_t count = a.item_count ? a.item_count() : 0;
    if (row < 0 || static_cast<std::uint64_t>(row) >= count) return;
    const auto r = static_cast<std::uint64_t>(row);
    if (holds(a.is_section_header, r) || holds(a.is_fixed_item, r)) return;
    const std::uint64_t key = a.item_id ? a.item_id(r) : 0;
    yat_winui_list_actions_clear(shim(list), shim(cell));
    if (a.swipe_actions) {
        for (std::uint8_t edge : {std::uint8_t{0}, std::uint8_t{1}}) {
            const std::vector<core::SwipeAction> actions = a.swipe_actions(r, edge);
            for (std::size_t i = 0; i < actions.size(); ++i) {
                const core::SwipeAction& action = actions[i];
                const ShimText label = to_c_string(action.title);
                const ShimText glyph = to_c_string(action.icon ? symbol_glyph(action.icon->index) : std::string_view{});
                double rgba[4] = {0, 0, 0, 0};
                if (action.tint) {
                    rgba[0] = action.tint->red;
                    rgba[1] = action.tint->green;
                    rgba[2] = action.tint->blue;
                    rgba[3] = action.tint->alpha;
                }
                yat_winui_list_action_add(shim(list), shim(cell), key, edge, static_cast<std::int32_t>(i), label.c_str(),
                                          glyph.c_str(), action.style, action.tint ? rgba : nullptr);
            }
        }
    }
    if (a.can_delete && a.can_delete(r)) {
        const ShimText label = to_c_string(found->second);
        yat_winui_list_action_add(shim(list), shim(cell), key, 1, -1, label.c_str(), "E74D", 1, nullptr);
    }
    yat_winui_list_actions_commit(shim(list), shim(cell));
}

}  // namespace yat::winui::list
