// Text as a TextBlock lays it out: fonts by family from files (never through a
// system font matcher), lines by word wrapping, trimming and line limits.
//
// Families resolve to files: "Consolas" and "monospace" (and "DejaVu Sans Mono")
// to DejaVu Sans Mono, the application's own fonts by their family name, the
// icon fonts to none, everything else to DejaVu Sans. Advances are the font's
// unhinted ones, without kerning, so a measure is the same at every size and on
// every machine; painting uses the same faces and the same positions, so what is
// measured is what is painted. Code points of the private use area, and any text
// in an icon font, are icons one em wide: the system icon font's symbols drawn
// from the Material Icons font, centred in their cell; an unmapped code draws
// nothing. Default-ignorable code points (joiners, direction marks and
// isolates, the soft hyphen, variation selectors) take no room and draw nothing.
//
// Fonts live for the process and are shared by every thread under one lock.
// A layout edited with `replace` lays out again only the lines the edit
// touches; the storage of a long line's glyphs is kept for the thread's next
// layout when its layout goes, and a line an edit leaves with a quarter of its
// room or less gives the room back.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/platform/gfx/geometry.hpp"

namespace yat::platform::gfx {

enum class FontStyle { normal, italic };

struct FontSpec {
    std::string family = "Segoe UI";
    double size = 14;   // pixels per em
    int weight = 400;   // 600 and above take the bold face
    FontStyle style = FontStyle::normal;
};

// A family's file; nothing for the icon fonts, whose text paints as icons.
std::optional<std::string> font_file_for(const FontSpec& font);

struct LineMetrics {
    double ascent = 0;   // the baseline's distance below the line's top: BaselineOffset
    double descent = 0;
    double pitch = 0;    // ascent + descent: a line's height
};
LineMetrics line_metrics(const FontSpec& font);

// One styled piece of a text: a Run, or the text of a Bold, Italic or Hyperlink.
struct TextRun {
    std::string text;  // UTF-8; "\n", "\r" and "\r\n" break the line
    FontSpec font;
    std::optional<Color> foreground;
    bool underline = false;
};

enum class TextWrapping { no_wrap, wrap };
enum class TextTrimming { none, character_ellipsis, word_ellipsis };

struct TextOptions {
    double max_width = std::numeric_limits<double>::infinity();
    TextWrapping wrapping = TextWrapping::no_wrap;
    TextTrimming trimming = TextTrimming::none;
    int max_lines = 0;              // 0: no limit
    double character_spacing = 0;   // in thousandths of an em, added after each character
    double line_height = 0;         // 0: each line's own pitch
};

namespace detail {
// How a line was broken, beyond its glyphs: what TextLayout::replace needs to
// break it again as a new layout would. Not for callers.
struct BidiControl {
    std::size_t before = 0;  // glyphs of its line before it
    std::size_t offset = 0;  // of its UTF-8 sequence in its run's text
    std::uint32_t code_point = 0;
};
struct LineBreaking {
    // Leading glyphs never checked against the width: the word a wrap carried
    // down and the character that carried it.
    std::size_t unchecked = 0;
    bool right_to_left = false;  // whether anything in it may read right to left
    std::vector<BidiControl> controls;
};
}  // namespace detail

// A text broken into positioned glyphs, ready to measure and paint.
class TextLayout {
public:
    struct Glyph {
        std::uint32_t code_point = 0;
        std::uint32_t index = 0;    // in its face; an icon's in the icon font, 0: nothing drawn
        double x = 0;               // from the line's left
        double advance = 0;
        std::size_t run = 0;
        std::size_t offset = 0;     // of its UTF-8 sequence in the run's text, for selections,
                                    // less its line's `shift` (`glyph_offset`); an ellipsis:
                                    // of the first character it hides
        bool icon = false;          // drawn from the icon font, centred in its cell
        bool right_to_left = false; // in a right-to-left run: its leading edge is on the right
    };
    struct Line {
        std::vector<Glyph> glyphs;
        double width = 0;           // to the last glyph's advance, trailing spaces left out
        double top = 0;
        double baseline = 0;        // from the layout's top
        double height = 0;
        // Where the line's text starts and ends (before a line break), as a run
        // and a byte offset in its text: an empty line has its own place too.
        std::size_t begin_run = 0, begin = 0;
        std::size_t end_run = 0, end = 0;
        // How far the line moved in its run's text since its glyphs were
        // placed: an edit before it moves it without rewriting every glyph
        // after it. 0 but in a layout edited by `replace`.
        std::ptrdiff_t shift = 0;
    };

    TextLayout(std::vector<TextRun> runs, const TextOptions& options);
    TextLayout(std::string_view text, const FontSpec& font, const TextOptions& options = {})
        : TextLayout(std::vector<TextRun>{TextRun{std::string(text), font, std::nullopt, false}}, options) {}
    TextLayout(const TextLayout&) = default;
    TextLayout(TextLayout&&) noexcept = default;
    TextLayout& operator=(const TextLayout&) = default;
    TextLayout& operator=(TextLayout&&) noexcept = default;
    ~TextLayout();  // keeps a long line's glyph storage for the thread's next layout

    // Replaces the bytes [from, to) of the first run's text with `text` and
    // lays out again what that changes (a character the edit cuts into, whole):
    // the lines before the edit stay, and so do those after it once the line
    // breaks fall as before, moved by the edit's length; a line that does not
    // wrap keeps its glyphs before the edit and after it. The result is the
    // layout of the edited text laid out anew. A layout of several runs,
    // trimmed or with a line limit is laid out anew whole. Answers which lines
    // may look otherwise: those laid out again, and all after them when they
    // moved.
    struct Relaid {
        std::size_t first = 0, count = 0;  // of the lines now
        bool moved = false;                // the lines after them stand elsewhere
    };
    Relaid replace(std::size_t from, std::size_t to, std::string_view text);

    const std::vector<TextRun>& runs() const { return runs_; }
    const std::vector<Line>& lines() const { return lines_; }
    // The widest line and the lines' heights: a TextBlock's desired size.
    double width() const { return width_; }
    double height() const { return height_; }
    // Whether a line limit or trimming left text out.
    bool trimmed() const { return trimmed_; }

private:
    // Puts the lines from `first` up to `end` on below those before it (a
    // layout of one run); the lines from `end` on stay where they are.
    void stack_lines(std::size_t first, std::size_t end);

    std::vector<TextRun> runs_;
    TextOptions options_;
    std::vector<Line> lines_;
    std::vector<detail::LineBreaking> breaking_;  // one per line
    double width_ = 0;
    double height_ = 0;
    bool trimmed_ = false;
};

// Where a glyph's UTF-8 sequence starts in its run's text.
inline std::size_t glyph_offset(const TextLayout::Line& line, const TextLayout::Glyph& glyph) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(glyph.offset) + line.shift);
}

// Caret places in a laid-out text of one run, a text box's: positions are byte
// offsets into the run's text, at character boundaries.
struct CaretPlace {
    double x = 0;       // from the layout's left
    double top = 0;
    double height = 0;
    std::size_t line = 0;
};
// Where the caret before the character at `offset` stands: the leading edge of
// that character (its right edge in right-to-left text), or at a line's end the
// trailing edge of the character before. A position where a line wraps belongs
// to the line that starts there.
CaretPlace caret_place(const TextLayout& text, std::size_t offset);
// The character boundary nearest a point: the line under `y` (the first or
// last line beyond them), then the nearer edge of the character under `x`; left
// or right of a line's glyphs, the boundary at that side, so a point past a
// line's end is the line's end.
std::size_t offset_at_point(const TextLayout& text, double x, double y);

// The single-line advance width of `text`: a measure with unbounded space.
double measure_width(std::string_view text, const FontSpec& font);

// The box the text's ink covers, from the layout's top left: the union of its
// glyphs' outline boxes (icons included) where painting puts them. A text
// without ink answers an empty box at (0, 0).
Rect ink_bounds(const TextLayout& text);

}  // namespace yat::platform::gfx
