#include "yat/pieces/nav/nav_row_fraction.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "yat/pieces/leaves/canvas.hpp"

namespace yat::pieces {

double nav_row_fraction(const std::vector<NavRowBadge>& entries, const std::string& key) {
    for (const NavRowBadge& entry : entries) {
        if (entry.key.value_or(std::string()) != key) continue;
        // As in the sidebar's own progress, a number that is not finite is no value;
        // a NaN would otherwise reach the toolkit as a sweep it cannot draw.
        if (!entry.has_value || !std::isfinite(entry.value)) return 0.0;
        return std::clamp(entry.value, 0.0, 1.0);
    }
    return 0.0;
}

core::BoxedPiece nav_row_fraction_canvas(reactive::Signal<std::string> key, NavBadges fractions,
                                         reactive::Signal<std::optional<spec::Color>> tint, NavFractionDraw draw,
                                         core::Size size) {
    return canvas(size, [key, fractions = std::move(fractions), tint,
                         draw = std::move(draw)](std::optional<core::Size> frame) {
        const core::Size inner = frame ? core::Size{std::max(frame->width - 2.0, 0.0), std::max(frame->height - 2.0, 0.0)}
                                       : core::Size{0.0, 0.0};
        const std::string row = key.get();
        const double fraction = fractions ? nav_row_fraction((*fractions)(), row) : 0.0;
        return draw(inner, fraction, tint.get());
    });
}

}  // namespace yat::pieces
