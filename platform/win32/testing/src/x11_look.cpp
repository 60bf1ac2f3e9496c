/*
 * Judges what a window shows from the pixels of its shots: where text stands, how strongly it
 * contrasts, and whether a region is blank, changed or scrolled. Text is found as ink, meaning
 * pixels that differ enough from the most common colour around them. Comparisons between shots and
 * the blank test are exact instead, so a single shade counts. The waits at the end take shot after
 * shot until a test given by the caller passes. No state is kept between calls.
 */
#include "yat/platform/testing/x11_look.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unordered_map>

#include "yat/platform/testing/contrast.hpp"
#include "yat/testing/hang_guard.hpp"

namespace yat::platform::testing {

namespace {

// Colours closer than this on every channel are one: anti-aliased edges of a
// fill are not ink, the lightest grey text still is.
constexpr int kInkDistance = 40;

// One channel over the limit is enough. White against 0xD7D7D7 is 40 apart and counts as the same;
// against 0xD6D6D6 it is 41 and differs. The top eight bits are ignored.
bool differs(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > kInkDistance)
            return true;
    return false;
}

// Clamps the edges rather than the size: on a shot 100 wide, x -10 with width 30 becomes x 0 with
// width 20. A region wholly outside comes out with no width or no height.
Rect clipped(const Shot& shot, Rect r) {
    int x0 = std::clamp(r.x, 0, shot.width);
    int y0 = std::clamp(r.y, 0, shot.height);
    int x1 = std::clamp(r.x + r.width, 0, shot.width);
    int y1 = std::clamp(r.y + r.height, 0, shot.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Needs x0 < x1: with no pixels counted there would be no entry to read.
std::uint32_t row_background(const Shot& shot, int y, int x0, int x1) {
    std::unordered_map<std::uint32_t, int> counts;
    for (int x = x0; x < x1; ++x) ++counts[shot.at(x, y)];
    return std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->first;
}

}  // namespace

// Each row is measured against its own background, so a change of fill from one row to the next is
// not ink. Ink in rows 10 to 21 gives top 10 and bottom 22; the bottom and right edges lie just
// past the ink.
std::vector<Band> text_bands(const Shot& shot, Rect column, int min_height) {
    std::vector<Band> bands;
    Rect c = clipped(shot, column);
    if (c.width == 0) return bands;
    std::optional<int> top;
    // The edges start crossed over, so the first inked pixel sets both.
    int left = c.x + c.width;
    int right = c.x;
    auto close_band = [&](int bottom) {
        if (top && bottom - *top >= min_height) bands.push_back({*top, bottom, left, right});
        // Reset for a band that was too low as well, so its edges do not widen the next one.
        top.reset();
        left = c.x + c.width;
        right = c.x;
    };
    for (int y = c.y; y < c.y + c.height; ++y) {
        const std::uint32_t background = row_background(shot, y, c.x, c.x + c.width);
        bool ink = false;
        for (int x = c.x; x < c.x + c.width; ++x)
            if (differs(shot.at(x, y), background)) {
                ink = true;
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
        if (ink && !top) top = y;
        if (!ink) close_band(y);
    }
    // Text that reaches the lower edge has no blank row after it to close its band.
    close_band(c.y + c.height);
    return bands;
}

// Here one background serves the whole region. With `min_gap` 3, ink in columns 5 and 8 has two
// blank columns between and makes one run from 5 to 9; ink in columns 5 and 9 makes two runs.
std::vector<Band> ink_runs(const Shot& shot, Rect row, int min_gap) {
    std::vector<Band> runs;
    Rect r = clipped(shot, row);
    if (r.width == 0) return runs;
    const std::uint32_t background = dominant_colour(shot, r);
    int blank = min_gap;  // columns without ink since the last with some
    for (int x = r.x; x < r.x + r.width; ++x) {
        bool ink = false;
        for (int y = r.y; y < r.y + r.height && !ink; ++y) ink = differs(shot.at(x, y), background);
        if (!ink) {
            ++blank;
            continue;
        }
        if (blank >= min_gap || runs.empty()) runs.push_back({r.y, r.y + r.height, x, x + 1});
        runs.back().right = x + 1;
        blank = 0;
    }
    return runs;
}

bool region_changed(const Shot& before, const Shot& after, Rect region) {
    if (before.width != after.width || before.height != after.height) return true;
    Rect r = clipped(after, region);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (before.at(x, y) != after.at(x, y)) return true;
    return false;
}

// Looks for the region's new content at least `by` rows lower in the earlier shot. In a shot 100
// high, a region at y 10 with height 30 and `by` 5 is tried at shifts 5 to 60, the last that still
// fits. Evenly filled content can match without having moved.
bool moved_up(const Shot& before, const Shot& after, Rect region, int by) {
    if (before.width != after.width || before.height != after.height) return false;
    Rect r = clipped(after, region);
    for (int dy = by; r.y + r.height + dy <= before.height; ++dy) {
        bool same = true;
        for (int y = r.y; y < r.y + r.height && same; ++y)
            for (int x = r.x; x < r.x + r.width && same; ++x) same = after.at(x, y) == before.at(x, y + dy);
        if (same) return true;
    }
    return false;
}

std::uint32_t dominant_colour(const Shot& shot, Rect region) {
    Rect r = clipped(shot, region);
    std::unordered_map<std::uint32_t, int> counts;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) ++counts[shot.at(x, y)];
    // An empty region gives 0, which a caller cannot tell from black.
    if (counts.empty()) return 0;
    return std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->first;
}

// Takes the strongest pixel, because the blended edges of letters contrast less than their cores.
// The band is not clipped here, so it must lie inside the shot, as those from `text_bands` do.
double band_contrast(const Shot& shot, const Band& band, Rect column) {
    const std::uint32_t background = dominant_colour(shot, {column.x, band.top, column.width, band.bottom - band.top});
    double most = 1;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x) most = std::max(most, contrast_ratio(shot.at(x, y), background));
    return most;
}

bool region_blank(const Shot& shot, Rect region) {
    Rect r = clipped(shot, region);
    if (r.width == 0 || r.height == 0) return true;
    const std::uint32_t first = shot.at(r.x, r.y);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (shot.at(x, y) != first) return false;
    return true;
}

void write_ppm(const Shot& shot, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << shot.width << ' ' << shot.height << "\n255\n";
    for (std::uint32_t p : shot.pixels) {
        // Red is in bits 16 to 23, then green, then blue; the top byte is left out.
        const char rgb[] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        out.write(rgb, 3);
    }
}

Shot wait_for_pixels(X11User& user, xcb_window_t window, std::string_view what,
                     const std::function<bool(const Shot&)>& shows) {
    // Held outside the `try` so the handler can still save the last shot taken.
    Shot seen;
    try {
        yat::testing::wait_until(what, [&] {
            seen = user.shot(window);
            // A shot without width holds no pixels, so it counts as not yet showing and `shows`
            // never gets it.
            return seen.width > 0 && shows(seen);
        });
    } catch (...) {
        // What the window showed when the wait gave up says more than the message.
        if (const char* folder = std::getenv("YAT_X11_SHOTS"); folder != nullptr && seen.width > 0)
            write_ppm(seen, std::filesystem::path(folder) / (std::string(what) + ".ppm"));
        throw;
    }
    return seen;
}

// A change of the window's size also ends the wait, since `region_changed` counts it as a change.
Shot wait_for_change(X11User& user, xcb_window_t window, const Shot& before, Rect region, std::string_view what) {
    return wait_for_pixels(user, window, what, [&](const Shot& now) { return region_changed(before, now, region); });
}

}  // namespace yat::platform::testing
