/*
 * Draws a 20 by 20 progress ring on a canvas. The draw callback calls the sources, looks up the
 * fraction for the current text and strokes an arc over that share of the circle, so each draw
 * uses the values of its own moment.
 */
#include "tavrin/views/progress_ring.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "yat/pieces/leaves/canvas.hpp"
#include "yat/pieces/leaves/canvas_commands.hpp"

namespace tavrin {

// The first entry with the text decides, even if it carries no fraction; a missing text, an empty
// function or no match gives 0.
double ring_fraction(const std::optional<std::string>& text, const std::function<std::vector<RingEntry>()>& entries) {
    if (!text || !entries) return 0.0;
    for (const RingEntry& entry : entries())
        if (entry.text == *text) return entry.fraction.value_or(0.0);
    return 0.0;
}

std::vector<yat::spec::CanvasCommand> ring_commands(std::optional<yat::core::Size> frame, double fraction,
                                                    const yat::spec::Color& color) {
    // The inset of 1 on each side leaves room for the stroke of 2: a frame 20 wide gives an arc 18
    // wide, and one under 2 gives 0, not a negative width.
    const double width = frame ? std::max(frame->width - 2.0, 0.0) : 0.0;
    const double height = frame ? std::max(frame->height - 2.0, 0.0) : 0.0;
    // NaN would reach the toolkit as a sweep; it shows nothing, as 0 does.
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    std::vector<yat::spec::CanvasCommand> commands;
    // The arc starts at -90 degrees; a fraction of 0.25 sweeps 90.
    yat::pieces::stroke_shape(commands, {yat::spec::CanvasShape::Arc{-90.0, clamped * 360.0, 1.0, 1.0, width, height}},
                              color, 2.0);
    return commands;
}

yat::core::BoxedPiece progress_ring(RingSources sources) {
    return yat::pieces::canvas({20.0, 20.0}, [sources = std::move(sources)](std::optional<yat::core::Size> frame) {
        const double fraction = ring_fraction(sources.text ? sources.text() : std::nullopt, sources.entries);
        std::optional<yat::spec::Color> color = sources.color ? sources.color() : std::nullopt;
        return ring_commands(frame, fraction, color.value_or(yat::spec::Color::themed(yat::spec::ThemeColor::Accent)));
    });
}

}  // namespace tavrin
