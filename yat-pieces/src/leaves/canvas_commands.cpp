/*
 * Appends a stroke command with its colour settled at the call: a literal colour is taken as it
 * is, another is resolved against the theme, so the stored command no longer follows it.
 */
#include "yat/pieces/leaves/canvas_commands.hpp"

#include <utility>

#include "yat/core/appearance/appearance.hpp"

namespace yat::pieces {

void stroke_shape(std::vector<spec::CanvasCommand>& commands, spec::CanvasShape shape, const spec::Color& color,
                  double width) {
    const spec::Rgba rgba =
        color.is_literal() ? std::get<spec::Rgba>(color.value()) : color.resolve(core::theme_signal());
    spec::StrokeStyle style;
    style.width = width;
    style.miter_limit = 10.0;
    commands.push_back({spec::CanvasCommand::Stroke{std::move(shape), std::move(style), spec::Paint(spec::Color(rgba))}});
}

}  // namespace yat::pieces
