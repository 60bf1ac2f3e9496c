// The operations through which the data source drives a native list: size,
// header and footer rows, row count, selection, the realised cells and their
// sizes, the pinned header, reveals, scroll metrics, settling and release.
#include <algorithm>
#include <cmath>

#include "host/guard.hpp"
#include "list/list_records.hpp"
#include "yat/platform/xaml/geometry.hpp"

namespace yat::xaml::body {

using namespace list;

namespace {

std::set<std::int32_t> row_set(const int32_t* rows, int32_t count) {
    std::set<std::int32_t> set;
    if (rows == nullptr) return set;
    for (int32_t i = 0; i < count; ++i) set.insert(rows[i]);
    return set;
}


}  // namespace

void yat_winui_list_set_size(void* list, double width, double height) {
    if (ListPtr l = find_list(list)) {
        l->scroll_viewer.Width(width);
        l->scroll_viewer.Height(height);
    }
}

void yat_winui_list_headers(void* list, const int32_t* rows, int32_t count) {
    ListPtr l = find_list(list);
    if (!l) return;
    std::set<std::int32_t> headers = row_set(rows, count);
    l->row_kinds_changed = l->row_kinds_changed || headers != l->header_rows;
    l->header_rows = std::move(headers);
    build_pinned_overlay(*l);
}

void yat_winui_list_footers(void* list, const int32_t* rows, int32_t count) {
    ListPtr l = find_list(list);
    if (!l) return;
    std::set<std::int32_t> footers = row_set(rows, count);
    l->row_kinds_changed = l->row_kinds_changed || footers != l->footer_rows;
    l->footer_rows = std::move(footers);
}

namespace {
namespace collections = ::xaml::Windows::Foundation::Collections;

// The rows' items, each boxed as the repeater first asks for it: a list of
// fifty thousand rows shows a screenful of them, and a box is an object of its
// own. Once made, an item is kept, and moves with its row: the repeater knows
// its cells' rows by their items.
struct RowItems final : collections::VectorStore<::xaml::IInspectable> {
    RowItems(std::weak_ptr<const WinuiList> owner, std::size_t count) : list(std::move(owner)), items(count) {}

    collections::VectorObservers<::xaml::IInspectable>* observers() override { return &changes; }
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items.size()); }
    ::xaml::IInspectable get(std::uint32_t index) const override {
        ::xaml::IInspectable& item = items[index];
        if (!item) {
            const auto owner = list.lock();
            item = owner ? row_item(*owner, static_cast<std::int32_t>(index)) : ::xaml::box_value(kRowKind);
        }
        return item;
    }
    void insert(std::uint32_t index, const ::xaml::IInspectable& value) override {
        items.insert(items.begin() + index, value);
    }
    void set(std::uint32_t index, const ::xaml::IInspectable& value) override { items[index] = value; }
    void remove(std::uint32_t index) override { items.erase(items.begin() + index); }
    bool find(const ::xaml::IInspectable& value, std::uint32_t& index) const override {
        const auto found = value ? std::ranges::find(items, value) : items.end();
        index = found != items.end() ? static_cast<std::uint32_t>(found - items.begin()) : 0;
        return found != items.end();
    }

    std::weak_ptr<const WinuiList> list;
    mutable std::vector<::xaml::IInspectable> items;  // null: not asked for yet
    collections::VectorObservers<::xaml::IInspectable> changes;
};
}  // namespace

void yat_winui_list_set_row_count(void* list, int32_t count) {
    ListPtr l = find_list(list);
    if (!l) return;
    count = std::max(count, 0);
    l->row_count = count;
    l->drag_source.reset();
    if (l->focus_row >= 0) l->focus_row = count > 0 ? std::min(l->focus_row, count - 1) : -1;
    // The items are the rows' kinds, one box each. While every row keeps its
    // kind, the source only grows or shrinks at its end, and the repeater keeps
    // the cells it realised (the refresh binds again those whose row shows
    // another item): a new source would recycle and realise every cell again at
    // each row added or taken away, however long the list.
    const auto source = l->repeater.ItemsSource();
    if (source && !l->row_kinds_changed) {
        while (source.Size() > static_cast<std::uint32_t>(count)) source.RemoveAtEnd();
        while (source.Size() < static_cast<std::uint32_t>(count)) source.Append(nullptr);
        l->repeater.InvalidateMeasure();
        return;
    }
    l->row_kinds_changed = false;
    l->repeater.ItemsSource(
        collections::IVector<::xaml::IInspectable>(std::make_shared<RowItems>(l, static_cast<std::size_t>(count))));
}

void yat_winui_list_shift_rows(void* list, int32_t at, int32_t delta) {
    ListPtr l = find_list(list);
    if (!l || delta == 0) return;
    const auto source = l->repeater.ItemsSource();
    const std::int32_t count = source ? static_cast<std::int32_t>(source.Size()) : 0;
    if (!source || at < 0 || at > count || (delta < 0 && at - delta > count)) return;
    // The rows after `at` keep their kind, selection and focus as they move;
    // those taken out lose theirs.
    const auto moved = [&](std::int32_t row) { return row < at ? row : delta < 0 && row < at - delta ? -1 : row + delta; };
    const auto shift = [&](std::set<std::int32_t>& rows) {
        std::set<std::int32_t> after;
        for (std::int32_t row : rows)
            if (const std::int32_t r = moved(row); r >= 0) after.insert(r);
        rows = std::move(after);
    };
    shift(l->header_rows);
    shift(l->footer_rows);
    shift(l->selected_rows);
    if (l->focus_row >= 0) l->focus_row = moved(l->focus_row);
    l->row_count = count + delta;
    // The repeater moves the realised cells after them with their items, and
    // clears those of the rows taken out.
    for (std::int32_t i = 0; i < delta; ++i) source.InsertAt(static_cast<std::uint32_t>(at), nullptr);
    for (std::int32_t i = 0; i < -delta; ++i) source.RemoveAt(static_cast<std::uint32_t>(at));
    l->repeater.InvalidateMeasure();
}

void yat_winui_list_update_layout(void* list) {
    ListPtr l = find_list(list);
    if (!l) return;
    l->scroll_viewer.UpdateLayout();
    reveal(l);
}

void yat_winui_list_set_selection(void* list, const int32_t* rows, int32_t count) {
    ListPtr l = find_list(list);
    if (!l) return;
    l->selected_rows.clear();
    for (std::int32_t row : row_set(rows, count))
        if (row >= 0 && row < l->row_count) l->selected_rows.insert(row);
    // A copy: the pool may grow while IsSelected changes lay out.
    const std::vector<CellPtr> cells = l->cells;
    l->binding = true;
    try {
        for (const CellPtr& cell : cells)
            if (!cell->header_kind) cell->container.IsSelected(cell->row >= 0 && l->selected_rows.contains(cell->row));
    } catch (...) {
        l->binding = false;
        throw;
    }
    l->binding = false;
}

int32_t yat_winui_list_realized_cells(void* list, YatWinuiRealizedCell* out, int32_t capacity) {
    ListPtr l = find_list(list);
    if (!l) return 0;
    const double viewport = l->scroll_viewer.ViewportHeight();
    std::int32_t counted = 0;
    for (const CellPtr& cell : l->cells) {
        if (cell->row < 0) continue;
        if (out != nullptr && counted < capacity) {
            const mux::FrameworkElement root = cell->root();
            const double width = root.ActualWidth();
            const auto bounds = root.TransformToVisual(l->scroll_viewer)
                                    .TransformBounds({0, 0, static_cast<float>(width),
                                                      static_cast<float>(root.ActualHeight())});
            out[counted] = YatWinuiRealizedCell{cell->handle, cell->row, cell->generation, width,
                                                bounds.Y + bounds.Height > 0 && bounds.Y < viewport ? 1 : 0};
        }
        ++counted;
    }
    return counted;
}

void yat_winui_list_set_cell_size(void* list, void* cell, uint64_t generation, double width, double height) {
    ListPtr l = find_list(list);
    if (!l) return;
    CellPtr c = find_cell(*l, cell);
    // A late answer for a cell that has since shown another row is dropped.
    if (!c || c->generation != generation) return;
    c->content.Width(width);
    c->content.Height(height);
    if (c->header_kind && l->header_rows.contains(c->row)) l->header_height = height;
    const mux::FrameworkElement root = c->root();
    // Rows of whole device pixels, as layout rounding makes them: rows moved
    // along by rows added or taken out before them keep their pixels.
    const auto xaml_root = root.XamlRoot();
    const double scale = xaml_root ? xaml_root.RasterizationScale() : 1.0;
    const double rounded = scale > 0 ? std::max(std::round(height * scale), 1.0) / scale : height;
    const double current = root.Height();
    if (std::isnan(current) || std::abs(current - rounded) > 0.25) {
        root.Height(rounded);
        request_refresh(*l);
    }
}

int32_t yat_winui_list_pinned_header(void* list, void** host, double* width) {
    ListPtr l = find_list(list);
    if (!l || !l->pinned_border) return -1;
    update_pinned_header(l);
    if (host != nullptr) *host = l->pinned_handle;
    if (width != nullptr) {
        const double viewport = l->scroll_viewer.ViewportWidth();
        *width = viewport > 0 ? viewport : l->scroll_viewer.ActualWidth();
    }
    return l->pinned_row;
}

void yat_winui_list_set_pinned_header(void* list, int32_t row, double width, double height) {
    ListPtr l = find_list(list);
    if (!l || !l->pinned_border) return;
    l->pinned_host.Width(width);
    l->pinned_host.Height(height);
    l->pinned_content_row = row;
    l->pinned_content_height = height;
    update_pinned_header(l);
}

void yat_winui_list_reveal_row(void* list, int32_t row, int32_t alignment, int32_t animated) {
    ListPtr l = find_list(list);
    if (!l) return;
    cancel_reveal(*l);
    l->reveal_row = row;
    l->reveal_request_time = now_ms();
    l->reveal_minimal = row >= 0 && alignment == 0;
    l->reveal_alignment = alignment;
    l->reveal_animated = animated != 0;
    l->reveal_takes_focus = false;
    reveal(l);
}

void yat_winui_list_scroll_metrics(void* list, double* extent, double* offset, double* viewport) {
    if (extent != nullptr) *extent = 0;
    if (offset != nullptr) *offset = 0;
    if (viewport != nullptr) *viewport = 0;
    ListPtr l = find_list(list);
    if (!l) return;
    if (extent != nullptr) *extent = l->scroll_viewer.ExtentHeight();
    if (offset != nullptr) *offset = l->scroll_viewer.VerticalOffset();
    if (viewport != nullptr) *viewport = l->scroll_viewer.ViewportHeight();
}

int32_t yat_winui_list_settling(void* list) {
    ListPtr l = find_list(list);
    if (!l || l->row_count == 0) return 0;
    if (!l->scroll_viewer.IsLoaded() || l->scroll_viewer.ViewportHeight() <= 0) return 0;
    const std::uint64_t now = now_ms();
    if (l->reveal_animating && now - l->last_view_change < 500) return 1;
    if (l->reveal_row != -2 && now - l->reveal_request_time < 1000) return 1;
    return 0;
}

void yat_winui_list_release(void* list) {
    ListPtr l = find_list(list);
    if (!l) return;
    // Erased whatever fails below: a list half torn down must not stay reachable.
    list_map().erase(list);
    unregister_frames(*l);
    l->handle = nullptr;
    if (l->pinned_border) {
        if (auto parent = mux::Media::VisualTreeHelper::GetParent(l->pinned_border).try_as<muxc::Panel>()) {
            std::uint32_t at = 0;
            if (parent.Children().IndexOf(l->pinned_border, at)) parent.Children().RemoveAt(at);
        }
        l->pinned_border.Child(nullptr);
    }
    l->repeater.ItemsSource(nullptr);
    l->repeater.ItemTemplate(nullptr);
    l->scroll_viewer.Content(nullptr);
}

}  // namespace yat::xaml::body
