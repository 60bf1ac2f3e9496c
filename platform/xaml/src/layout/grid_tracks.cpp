// A Grid's tracks and cells (grid_tracks.hpp).
#include "layout/grid_tracks.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/properties.hpp"

namespace xaml::impl {

namespace muxc = Microsoft::UI::Xaml::Controls;

// Both lists must hold at least one track, as those from tracks_of do. Column 5 of three becomes 2
// and a negative one becomes 0. Spans are at least 1 but may run past the end, so users cut them.
Cell cell_of(const Node& child, const std::vector<Track>& cols, const std::vector<Track>& rows) {
    return {std::clamp<std::int64_t>(get_as<std::int32_t>(child, P_Grid_Column), 0, std::ssize(cols) - 1),
            std::clamp<std::int64_t>(get_as<std::int32_t>(child, P_Grid_Row), 0, std::ssize(rows) - 1),
            std::max(1, get_as<std::int32_t>(child, P_Grid_ColumnSpan)),
            std::max(1, get_as<std::int32_t>(child, P_Grid_RowSpan))};
}

// Sizes only grow, so running it again over tracks already sized in part does no harm. It reads
// desired sizes, so the children must have been measured.
void size_content_tracks(const Node& grid, std::vector<Track>& cols, std::vector<Track>& rows, bool stars_too) {
    auto sized = [&](const Track& t) {
        return t.length.GridUnitType == mux::GridUnitType::Auto ||
               (stars_too && t.length.GridUnitType == mux::GridUnitType::Star);
    };
    for (auto& c : grid.children) {
        Cell cell = cell_of(*c, cols, rows);
        if (cell.col_span == 1 && sized(cols[cell.col]))
            cols[cell.col].size = std::max(cols[cell.col].size, c->layout.desired_w);
        if (cell.row_span == 1 && sized(rows[cell.row]))
            rows[cell.row].size = std::max(rows[cell.row].size, c->layout.desired_h);
    }
}

std::vector<Track> tracks_of(const Node& grid, bool rows) {
    std::vector<Track> tracks;
    // Needs a node owned by a shared pointer, as the grid's handle is made from its own weak
    // reference.
    muxc::Grid g(take_node, grid.me.lock());
    if (rows)
        for (auto r : g.RowDefinitions())
            tracks.push_back({get_as<mux::GridLength>(self(r), P_RowDefinition_Height), 0, r.node()});
    else
        for (auto c : g.ColumnDefinitions())
            tracks.push_back({get_as<mux::GridLength>(self(c), P_ColumnDefinition_Width), 0, c.node()});
    // The implied star track lets callers index the first track and subtract one from the count.
    if (tracks.empty()) tracks.push_back({mux::GridLength{1, mux::GridUnitType::Star}, 0, nullptr});
    for (auto& tr : tracks)
        if (tr.length.GridUnitType == mux::GridUnitType::Pixel) tr.size = tr.length.Value;
    return tracks;
}

// Auto and pixel sizes must be set already. In 410 with spacing 5, a 100 pixel track, 1* and 2*
// leave 300, so the stars get 100 and 200. If the fixed tracks need more than there is, stars get
// 0.
void grid_solve(std::vector<Track>& tracks, double available, double spacing) {
    double fixed = spacing * static_cast<double>(tracks.size() - 1), weights = 0;
    for (auto& tr : tracks) {
        if (tr.length.GridUnitType == mux::GridUnitType::Star)
            weights += tr.length.Value;
        else
            fixed += tr.size;
    }
    double left = std::max(0.0, available - fixed);
    for (auto& tr : tracks)
        if (tr.length.GridUnitType == mux::GridUnitType::Star)
            tr.size = weights > 0 ? left * tr.length.Value / weights : 0;
}

}  // namespace xaml::impl
