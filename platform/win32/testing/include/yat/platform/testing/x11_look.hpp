// Verdicts from a window's pixels, for tests that act as a person and judge by
// what the display shows: where the lines of text are in a column, whether a
// region changed, and a bounded wait for the display to show something.
//
// A wait polls the server until its condition holds; its bound only turns a
// hang into a failure naming what never came (hang_guard.hpp), it never judges
// speed. A test that must see that something did *not* happen waits first for
// a later thing that shows the program has taken the input.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "yat/platform/testing/x11_user.hpp"

namespace yat::platform::testing {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    Point centre() const { return {x + width / 2, y + height / 2}; }
};

// A run of rows [top, bottom) of a column holding something other than its
// background: a line of text, an icon, a field's border.
struct Band {
    int top = 0;
    int bottom = 0;
    int left = 0;   // the leftmost and one past the rightmost column with ink
    int right = 0;

    int middle() const { return (top + bottom) / 2; }
};

// The bands of `column`, top first. A row's background is its most common
// colour inside the column, so a highlighted row's fill is not ink; bands of
// fewer than `min_height` rows (rules, borders) are left out.
std::vector<Band> text_bands(const Shot& shot, Rect column, int min_height = 5);
// The words of a line of text in `row`: runs of columns with ink, left first,
// split where `min_gap` or more columns hold none. The region's background is
// its most common colour, so a selection's fill around the words is ink.
std::vector<Band> ink_runs(const Shot& shot, Rect row, int min_gap = 3);
// Whether any pixel of `region` differs between the two shots.
bool region_changed(const Shot& before, const Shot& after, Rect region);
// Whether the pixels of `region` in `after` are those `by` or more rows lower
// in `before`: the region's content moved up, as a view scrolled down moves.
bool moved_up(const Shot& before, const Shot& after, Rect region, int by);
// The most common colour of `region`.
std::uint32_t dominant_colour(const Shot& shot, Rect region);
// The contrast of a band's text (contrast.hpp): its pixel most distant from the
// background, the most common colour of the band's rows across `column`.
double band_contrast(const Shot& shot, const Band& band, Rect column);
// Whether `region` holds only one colour.
bool region_blank(const Shot& shot, Rect region);

// Writes the shot as a binary PPM, for a person to look at a failed scenario.
void write_ppm(const Shot& shot, const std::filesystem::path& file);

// Shoots `window` until `shows` holds and returns that shot; throws naming
// `what` at the hang bound.
Shot wait_for_pixels(X11User& user, xcb_window_t window, std::string_view what,
                     const std::function<bool(const Shot&)>& shows);
// Until `region` differs from `before`.
Shot wait_for_change(X11User& user, xcb_window_t window, const Shot& before, Rect region, std::string_view what);

}  // namespace yat::platform::testing
