/*
 * Draws a finished layout at an origin without measuring again: positions come from the layout,
 * and the clip decides which lines and glyphs are sent to cairo. Within a line, icons are drawn
 * one at a time, while neighbouring glyphs of the same run go out as one batch, followed by their
 * underline. The font lock is held for the whole call, and the cairo state is saved first and
 * restored at the end.
 */
#include "text_paint.hpp"

#include <vector>

#include "cairo_draw.hpp"
#include "fonts.hpp"

namespace yat::platform::gfx {

void paint_text(cairo_t* cr, const TextLayout& text, Point origin, const Brush& brush) {
    // Brushes get the box of the whole text, not of a run or line, so each run is coloured against
    // the same rectangle.
    Rect box{origin.x, origin.y, text.width(), text.height()};
    auto lock = font_lock();
    cairo_save(cr);
    // No hinting anywhere: glyphs sit where the unhinted measure put them.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    // Cairo copied the options when they were set, so they can go at once.
    cairo_font_options_destroy(options);

    auto source_for = [&](const TextRun& run) {
        if (run.foreground)
            set_source(cr, *run.foreground, box);
        else
            set_source(cr, brush, box);
    };
    // Only the lines the clip shows are drawn, and of a line only the glyphs
    // it shows (an em of room on each side for ink past a glyph's cell): a long
    // text in a small box costs what it shows.
    double clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
    cairo_clip_extents(cr, &clip_x0, &clip_y0, &clip_x1, &clip_y1);
    auto shown = [&](const TextLayout::Glyph& g) {
        double room = text.runs()[g.run].font.size;
        // A glyph at x 100 with advance 8 and size 16 counts as shown while the clip reaches into
        // 84 to 124, measured from the origin.
        return origin.x + g.x + g.advance + room >= clip_x0 && origin.x + g.x - room <= clip_x1;
    };
    std::vector<cairo_glyph_t> batch;
    for (const TextLayout::Line& line : text.lines()) {
        if (origin.y + line.top + line.height < clip_y0 || origin.y + line.top > clip_y1) continue;
        double baseline = origin.y + line.baseline;
        const auto& glyphs = line.glyphs;
        for (std::size_t i = 0; i < glyphs.size();) {
            const TextRun& run = text.runs()[glyphs[i].run];
            const LoadedFont* font = load_font(run.font);
            if (glyphs[i].icon) {
                const TextLayout::Glyph& g = glyphs[i];
                if (!shown(g)) {
                    ++i;
                    continue;
                }
                if (auto placed = place_icon(g.code_point, run.font.size, g.advance, line.height)) {
                    source_for(run);
                    cairo_set_font_face(cr, cairo_face(*icon_glyph(g.code_point).font));
                    cairo_set_font_size(cr, run.font.size);
                    // An icon hangs from the line's top by its own baseline, not from the text's.
                    cairo_glyph_t one{g.index, origin.x + g.x + placed->pen_x, origin.y + line.top + placed->baseline};
                    cairo_show_glyphs(cr, &one, 1);
                }
                ++i;
                continue;
            }
            std::size_t end = i;
            batch.clear();
            // The glyph at i passes this test itself, so end moves at least one on: the outer loop
            // advances and glyphs[end - 1] exists. Hidden glyphs are left out without ending the
            // stretch.
            while (end < glyphs.size() && glyphs[end].run == glyphs[i].run && !glyphs[end].icon) {
                if (shown(glyphs[end])) batch.push_back({glyphs[end].index, origin.x + glyphs[end].x, baseline});
                ++end;
            }
            // Set even when the batch is empty, since the underline is filled with it too.
            source_for(run);
            if (!batch.empty()) {
                cairo_set_font_face(cr, cairo_face(*font));
                cairo_set_font_size(cr, run.font.size);
                cairo_show_glyphs(cr, batch.data(), static_cast<int>(batch.size()));
            }
            if (run.underline) {
                const FaceMetrics& m = face_metrics(*font);
                double scale = run.font.size / m.units_per_em;
                double thickness = std::max(1.0, m.underline_thickness * scale);
                double x0 = origin.x + glyphs[i].x, x1 = origin.x + glyphs[end - 1].x + glyphs[end - 1].advance;
                // The position is the bar's centre, counted upward from the baseline: -100 of 1000
                // units at size 20 puts it 2 below, so a bar 1 thick runs from 1.5 to 2.5 below.
                cairo_rectangle(cr, x0, baseline - m.underline_position * scale - thickness / 2, x1 - x0, thickness);
                cairo_fill(cr);
            }
            i = end;
        }
    }
    cairo_restore(cr);
}

}  // namespace yat::platform::gfx
