// Rectangles of a window's picture, as the presentation and the display share
// them: the parts a frame draws or sends, and the moves a scroll makes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "yat/platform/win32/messages.hpp"

namespace yat::platform::win32 {

// More parts than this go as their bounding box: a request each costs more than the pixels between them.
inline constexpr std::size_t max_picture_parts = 8;

// The picture of `area` moved by (dx, dy) within it, as a scroll moves it.
struct PictureMove {
    RECT area;
    int dx = 0, dy = 0;
};

inline bool nothing_in(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool meet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Meeting or sharing an edge: two rows of a list one above the other touch.
inline bool meet_or_touch(const RECT& a, const RECT& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
inline RECT united(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
inline RECT common(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
inline RECT shifted(const RECT& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
inline RECT clamped(const RECT& r, int width, int height) {
    return {std::clamp<LONG>(r.left, 0, width), std::clamp<LONG>(r.top, 0, height), std::clamp<LONG>(r.right, 0, width),
            std::clamp<LONG>(r.bottom, 0, height)};
}
inline bool holds(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

inline long long area_of(const RECT& r) {
    return nothing_in(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

// What of `r` lies outside `cut`, added to `out`: up to four rectangles,
// meeting neither `cut` nor each other.
inline void add_outside(std::vector<RECT>& out, const RECT& r, const RECT& cut) {
    if (!meet(r, cut)) {
        out.push_back(r);
        return;
    }
    if (r.top < cut.top) out.push_back({r.left, r.top, r.right, cut.top});
    if (cut.bottom < r.bottom) out.push_back({r.left, cut.bottom, r.right, r.bottom});
    const LONG top = std::max(r.top, cut.top), bottom = std::min(r.bottom, cut.bottom);
    if (r.left < cut.left) out.push_back({r.left, top, cut.left, bottom});
    if (cut.right < r.right) out.push_back({cut.right, top, r.right, bottom});
}

// `parts` as their bounding box once there are more than `max_picture_parts`.
inline void bound_parts(std::vector<RECT>& parts) {
    if (parts.size() <= max_picture_parts) return;
    RECT all = parts.front();
    for (const RECT& r : parts) all = united(all, r);
    parts.assign(1, all);
}

// The boxes a frame's `parts` are painted in, each by itself: parts near each
// other go in one box round them while it holds fewer pixels beyond them than
// a walk of the source's tree costs, so the source walks once for a frame of
// neighbouring changes and not over the whole window for two far apart. A
// source that visits only the subtrees painting inside a box walks little
// more than the path down to it: painting 32K pixels costs about that.
inline std::vector<RECT> paint_boxes(const std::vector<RECT>& parts) {
    constexpr long long kWalkPixels = 32 * 1024;
    // Each box with the pixels of the parts it holds.
    std::vector<std::pair<RECT, long long>> boxes;
    for (const RECT& r : parts) boxes.emplace_back(r, area_of(r));
    for (;;) {
        std::size_t best_a = 0, best_b = 0;
        long long least = kWalkPixels + 1;
        for (std::size_t a = 0; a < boxes.size(); ++a)
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                const long long beyond =
                    area_of(united(boxes[a].first, boxes[b].first)) - boxes[a].second - boxes[b].second;
                if (beyond < least) least = beyond, best_a = a, best_b = b;
            }
        if (least > kWalkPixels) break;
        boxes[best_a] = {united(boxes[best_a].first, boxes[best_b].first), boxes[best_a].second + boxes[best_b].second};
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(best_b));
    }
    std::vector<RECT> out;
    for (const auto& [box, _] : boxes) out.push_back(box);
    return out;
}

// Where the move takes what `parts` name inside its area, added to them: the
// parts still to be drawn or sent again after the picture moved.
inline void move_along(std::vector<RECT>& parts, const PictureMove& move) {
    const std::size_t before = parts.size();
    for (std::size_t i = 0; i < before; ++i) {
        const RECT moved = common(shifted(common(parts[i], move.area), move.dx, move.dy), move.area);
        if (!nothing_in(moved)) parts.push_back(moved);
    }
    bound_parts(parts);
}

// The part of `move.area` the move fills with pixels from within it.
inline RECT filled_by(const PictureMove& move) {
    return common(move.area, shifted(move.area, move.dx, move.dy));
}

}  // namespace yat::platform::win32
