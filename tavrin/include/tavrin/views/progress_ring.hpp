// The planner's progress ring: a 20 by 20 canvas showing, as an arc from the
// top, the fraction of the entry its item names, in the item's colour.
// UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/spec/canvas.hpp"
#include "yat/spec/color.hpp"

namespace tavrin {

struct RingEntry {
    std::string text;
    std::optional<double> fraction;
};

struct RingSources {
    // The item's text that names its entry; read tracked.
    std::function<std::optional<std::string>()> text;
    // The item's colour, none for the accent; read tracked.
    std::function<std::optional<yat::spec::Color>()> color;
    // The entries to look the text up in; none draws an empty ring.
    std::function<std::vector<RingEntry>()> entries;
};

// The fraction the item's text names: the first entry with that text, when it
// has a fraction; 0 otherwise.
double ring_fraction(const std::optional<std::string>& text, const std::function<std::vector<RingEntry>()>& entries);

// The ring drawn inside a canvas of `frame` (none: a zero-size rectangle).
std::vector<yat::spec::CanvasCommand> ring_commands(std::optional<yat::core::Size> frame, double fraction,
                                                    const yat::spec::Color& color);

yat::core::BoxedPiece progress_ring(RingSources sources);

}  // namespace tavrin
