// Breaking a text into lines, shared by a new layout (text_layout.cpp) and a
// layout after an edit (text_edit.cpp): both run the same breaker, so an
// edit's lines are those a new layout makes. Everything here runs under the
// font lock; the glyph storage kept for the next layout is the thread's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fonts.hpp"
#include "yat/platform/gfx/text.hpp"

namespace yat::platform::gfx::breaking {

// The glyph of a character in its run's font.
struct Shaper {
    const std::vector<TextRun>& runs;
    const TextOptions& options;
    std::vector<const LoadedFont*> fonts;  // one per run; none for an icon font

    Shaper(const std::vector<TextRun>& r, const TextOptions& o) : runs(r), options(o) {
        for (const TextRun& run : runs) fonts.push_back(load_font(run.font));
    }

    TextLayout::Glyph glyph(std::size_t run, std::uint32_t c) const {
        const FontSpec& spec = runs[run].font;
        const LoadedFont* font = fonts[run];
        TextLayout::Glyph g{c, 0, 0, 0, run, 0, font == nullptr || is_private_use(c)};
        if (g.icon) {
            g.index = icon_glyph(c).index;
            g.advance = spec.size;
        } else {
            g.index = glyph_index(*font, c);
            g.advance = glyph_advance(*font, g.index) * spec.size / face_metrics(*font).units_per_em;
        }
        g.advance += options.character_spacing * spec.size / 1000;
        return g;
    }
};

// A line as it is broken: its glyphs in logical order, placed from its left.
struct Pending {
    std::vector<TextLayout::Glyph> glyphs;
    std::size_t run = 0;  // where the line ended, for an empty line's height
    std::size_t begin_run = 0, begin = 0;
    std::size_t end_run = 0, end = 0;
    detail::LineBreaking breaking;
};

// Breaks a text into lines a character at a time: at line breaks and, when
// wrapping, before the word that overflows.
struct LineBreaker {
    const std::vector<TextRun>& runs;
    const Shaper& shaper;
    bool wraps = false;
    std::vector<Pending> lines;
    std::size_t last_break = 0;  // glyphs before it may end the line; 0: none

    LineBreaker(const std::vector<TextRun>& r, const Shaper& s, bool w) : runs(r), shaper(s), wraps(w) {}

    // A line starting at `pos` of run `r`.
    void start_line(std::size_t r, std::size_t pos);
    // Lays out the character at `pos` of run `r`; answers where the next one starts.
    std::size_t take(std::size_t r, std::size_t pos);

private:
    void carry(std::size_t r, std::size_t offset);
};

// Whether the options wrap lines at all.
bool wraps(const TextOptions& options);

// A run's font's ascent and descent, in pixels.
struct RunMetrics {
    double ascent = 0, descent = 0;
};
std::vector<RunMetrics> run_metrics(const std::vector<TextRun>& runs);

// Ends a broken line at `top`: its width, its ellipsis when it must be trimmed
// (`last_kept`: the last line a line limit keeps), its glyphs' places in
// reading order and its height. Answers whether it was trimmed.
bool finish_line(TextLayout::Line& line, Pending& pending, const Shaper& shaper, const std::vector<RunMetrics>& metrics,
                 bool last_kept, double top);

// Empty storage with room for `glyphs`, kept from an earlier layout of the
// thread when it is long; and the storage of a line that goes, kept when it is.
std::vector<TextLayout::Glyph> glyph_storage(std::size_t glyphs);
void give_glyph_storage(std::vector<TextLayout::Glyph>&& storage);
// A line's glyphs in storage of their size when they fill a quarter of theirs
// or less (an edit took most of them, or trimming did): a long line deleted
// gives its room back.
void fit_glyph_storage(std::vector<TextLayout::Glyph>& glyphs);

}  // namespace yat::platform::gfx::breaking
