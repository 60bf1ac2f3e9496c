// Progress fractions of navigation rows: the entries a split view sends its
// sidebar, and the small canvas a row draws its own entry on.
//
// A row's canvas finds its fraction by the row's key among the entries (the first
// entry of the key wins) and hands the draw step the canvas's size less 2 each way
// (never below 0; 0 by 0 before the first layout), the fraction in 0..1 (0 where
// the row has no entry or the entry no value) and the row's tint. It redraws when
// the canvas is resized or the key, the tint or what the entries read change, and
// the toolkit hears only drawings that differ from the last one.
//
//     accessory.build = [=](const std::string&) {
//         return nav_row_fraction_canvas(key, fractions, tint, ring);
//     };
//
// The one trap: the canvas reads the key and tint signals tracked; disposing them
// while it is shown is the runtime's read-of-disposed failure. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/spec/canvas.hpp"
#include "yat/spec/color.hpp"

namespace yat::pieces {

// One row's progress; a row is named by its key (none: the empty key).
struct NavRowBadge {
    std::optional<std::string> key;
    bool has_value = false;
    double value = 0.0;
};
using NavBadges = std::shared_ptr<const std::function<std::vector<NavRowBadge>()>>;

// The fraction a row of `key` draws: 0 without an entry, a value or a finite
// number; above 1 counts as 1 and below 0 as 0.
double nav_row_fraction(const std::vector<NavRowBadge>& entries, const std::string& key);

using NavFractionDraw = std::function<std::vector<spec::CanvasCommand>(core::Size inner, double fraction,
                                                                       const std::optional<spec::Color>& tint)>;

// A canvas of `size` drawing the fraction of the row `key` names.
core::BoxedPiece nav_row_fraction_canvas(reactive::Signal<std::string> key, NavBadges fractions,
                                         reactive::Signal<std::optional<spec::Color>> tint, NavFractionDraw draw,
                                         core::Size size = {20.0, 20.0});

}  // namespace yat::pieces
