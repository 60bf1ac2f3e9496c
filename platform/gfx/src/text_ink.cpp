/*
 * Unites the ink boxes of a layout's glyphs into one rectangle in the layout's own coordinates.
 * Icons get their box from place_icon, other glyphs from their font, and the font lock is held
 * throughout.
 */
#include <algorithm>
#include <limits>

#include "fonts.hpp"
#include "yat/platform/gfx/text.hpp"

namespace yat::platform::gfx {

Rect ink_bounds(const TextLayout& text) {
    constexpr double far = std::numeric_limits<double>::infinity();
    // Inverted infinities let the first box taken set all four sides; if none is taken, left stays
    // above right and a default Rect is returned.
    double left = far, top = far, right = -far, bottom = -far;
    auto take = [&](double x0, double y0, double x1, double y1) {
        left = std::min(left, x0);
        top = std::min(top, y0);
        right = std::max(right, x1);
        bottom = std::max(bottom, y1);
    };
    auto lock = font_lock();
    for (const TextLayout::Line& line : text.lines()) {
        for (const TextLayout::Glyph& g : line.glyphs) {
            const FontSpec& spec = text.runs()[g.run].font;
            if (g.icon) {
                if (auto placed = place_icon(g.code_point, spec.size, g.advance, line.height))
                    take(g.x + placed->ink.x, line.top + placed->ink.y, g.x + placed->ink.x + placed->ink.width,
                         line.top + placed->ink.y + placed->ink.height);
                continue;
            }
            const LoadedFont* font = load_font(spec);
            if (font == nullptr) continue;
            std::optional<GlyphBox> box = glyph_box(*font, g.index);
            if (!box) continue;
            double scale = spec.size / face_metrics(*font).units_per_em;
            // Font units count y upward, so y_max gives the top edge: 700 of 1000 units at size 20
            // lies 14 above the baseline.
            take(g.x + box->x_min * scale, line.baseline - box->y_max * scale, g.x + box->x_max * scale,
                 line.baseline - box->y_min * scale);
        }
    }
    if (left > right || top > bottom) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace yat::platform::gfx
