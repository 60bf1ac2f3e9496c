// A Grid's tracks: each row's or column's length from its definition (one star
// track where there is none), the sizes the tracks take, and the cell a child
// sits in. The grid's own measure and arrange are in element_layout.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "model/node.hpp"

namespace xaml::impl {

struct Track {
    mux::GridLength length;
    double size = 0;
    NodePtr definition;  // null for the one implied track
};
// The tracks of a grid's rows or columns, a pixel track at its size.
std::vector<Track> tracks_of(const Node& grid, bool rows);
// Shares among the star tracks, by weight, what `available` leaves after the
// other tracks and the spacing.
void grid_solve(std::vector<Track>& tracks, double available, double spacing);

// Where a child sits in a grid, its indices kept inside the tracks there are.
struct Cell {
    std::int64_t col, row, col_span, row_span;
};
Cell cell_of(const Node& child, const std::vector<Track>& cols, const std::vector<Track>& rows);

// Auto tracks (and, while measuring, star tracks) take the largest desired size
// of the children that sit in them alone.
void size_content_tracks(const Node& grid, std::vector<Track>& cols, std::vector<Track>& rows, bool stars_too);

}  // namespace xaml::impl
