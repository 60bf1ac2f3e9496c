#include <unicode/ubidi.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "fonts.hpp"
#include "yat/base/utf8.hpp"
#include "yat/platform/gfx/text.hpp"

namespace yat::platform::gfx {

namespace {

constexpr std::uint32_t ellipsis = 0x2026;

// Under the font lock.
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

// Format characters a renderer shapes away: they never show, not even as a box.
bool is_default_ignorable(std::uint32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5) ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
           (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// The format characters the bidirectional algorithm reads: marks, embeddings,
// overrides and isolates. Like every default-ignorable they take no room.
bool is_bidi_control(std::uint32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_right_to_left(std::uint32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B ||
           c == 0x202E || c == 0x2067;
}

// A bidi control inside a line: how many glyphs stand before it.
struct BidiControl {
    std::size_t before = 0;
    std::uint32_t code_point = 0;
};

// Places a line's glyphs in visual order: right-to-left text reads from the
// right, and isolates keep a name and the number beside it apart. The glyphs
// stay in logical order (offsets rise), only their x moves; a line with
// nothing right-to-left is left as it is.
void reorder_bidi(std::vector<TextLayout::Glyph>& glyphs, const std::vector<BidiControl>& controls) {
    bool any = std::ranges::any_of(glyphs, [](const auto& g) { return is_right_to_left(g.code_point); }) ||
               std::ranges::any_of(controls, [](const BidiControl& c) { return is_right_to_left(c.code_point); });
    if (!any) return;
    std::u16string text;
    std::vector<std::ptrdiff_t> glyph_of;  // per UTF-16 unit: the glyph it starts, or -1
    auto append = [&](std::uint32_t c, std::ptrdiff_t glyph) {
        if (c > 0xFFFF) {
            text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            glyph_of.push_back(glyph);
            glyph_of.push_back(-1);
        } else {
            text.push_back(static_cast<char16_t>(c));
            glyph_of.push_back(glyph);
        }
    };
    std::size_t next_control = 0;
    for (std::size_t i = 0; i <= glyphs.size(); ++i) {
        while (next_control < controls.size() && controls[next_control].before == i)
            append(controls[next_control++].code_point, -1);
        if (i < glyphs.size()) append(glyphs[i].code_point, static_cast<std::ptrdiff_t>(i));
    }
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_openSized(static_cast<int32_t>(text.size()), 0, &error),
                                                 &ubidi_close);
    if (U_FAILURE(error)) return;
    ubidi_setPara(bidi.get(), text.data(), static_cast<int32_t>(text.size()), UBIDI_DEFAULT_LTR, nullptr, &error);
    if (U_FAILURE(error)) return;
    std::vector<int32_t> logical(text.size());
    ubidi_getVisualMap(bidi.get(), logical.data(), &error);
    if (U_FAILURE(error)) return;
    double x = 0;
    for (int32_t unit : logical) {
        if (unit < 0 || static_cast<std::size_t>(unit) >= glyph_of.size() || glyph_of[unit] < 0) continue;
        TextLayout::Glyph& g = glyphs[static_cast<std::size_t>(glyph_of[unit])];
        g.x = x;
        g.right_to_left = (ubidi_getLevelAt(bidi.get(), unit) & 1) != 0;
        x += g.advance;
    }
}

bool is_space(std::uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

double ink_width(const std::vector<TextLayout::Glyph>& glyphs) {
    for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it)
        if (!is_space(it->code_point)) return it->x + it->advance;
    return 0;
}

void place(std::vector<TextLayout::Glyph>& glyphs) {
    double x = 0;
    for (auto& g : glyphs) {
        g.x = x;
        x += g.advance;
    }
}

// Ends the line with an ellipsis within `max_width`, dropping characters (or
// whole words) from its end until it fits.
void trim_line(TextLayout::Line& line, const Shaper& shaper, std::size_t fallback_run, TextTrimming trimming,
               double max_width) {
    std::size_t run = line.glyphs.empty() ? fallback_run : line.glyphs.back().run;
    TextLayout::Glyph dots = shaper.glyph(run, ellipsis);
    // The ellipsis stands for the first character it hides; when it hides none
    // of this line, for the line's last.
    dots.offset = line.glyphs.empty() ? 0 : line.glyphs.back().offset;
    auto drop = [&] {
        dots.offset = line.glyphs.back().offset;
        line.glyphs.pop_back();
    };
    auto strip_spaces = [&] {
        while (!line.glyphs.empty() && is_space(line.glyphs.back().code_point)) drop();
    };
    strip_spaces();
    while (!line.glyphs.empty() && ink_width(line.glyphs) + dots.advance > max_width) {
        drop();
        if (trimming == TextTrimming::word_ellipsis)
            while (!line.glyphs.empty() && !is_space(line.glyphs.back().code_point)) drop();
        strip_spaces();
    }
    dots.x = ink_width(line.glyphs);
    line.glyphs.push_back(dots);
    line.width = dots.x + dots.advance;
}

}  // namespace

LineMetrics line_metrics(const FontSpec& font) {
    auto lock = font_lock();
    const LoadedFont* loaded = load_font(font);
    if (loaded == nullptr) loaded = load_font(FontSpec{"DejaVu Sans", font.size, font.weight, font.style});
    const FaceMetrics& m = face_metrics(*loaded);
    double scale = font.size / m.units_per_em;
    return {m.ascender * scale, m.descender * scale, (m.ascender + m.descender) * scale};
}

TextLayout::TextLayout(std::vector<TextRun> runs, const TextOptions& options) : runs_(std::move(runs)) {
    if (runs_.empty()) runs_.push_back(TextRun{});
    auto lock = font_lock();
    Shaper shaper(runs_, options);
    bool wraps = options.wrapping == TextWrapping::wrap && std::isfinite(options.max_width);

    struct Pending {
        std::vector<Glyph> glyphs;
        std::size_t run = 0;  // where the line ended, for an empty line's height
        std::vector<BidiControl> controls;
        std::size_t begin_run = 0, begin = 0;
        std::size_t end_run = 0, end = 0;
    };
    std::vector<Pending> pending(1);
    {
        std::size_t last_break = 0;  // glyphs before it may end the line; 0: none
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const std::string& text = runs_[r].text;
            pending.back().run = r;
            for (std::size_t pos = 0; pos < text.size();) {
                DecodedScalar d = decode_utf8_scalar(text, pos);
                std::uint32_t c = d.length == 0 ? 0xFFFD : d.scalar;
                std::size_t offset = pos;
                pos += d.length == 0 ? 1 : d.length;
                pending.back().end_run = r;
                pending.back().end = pos;
                if (is_default_ignorable(c)) {
                    if (is_bidi_control(c)) pending.back().controls.push_back({pending.back().glyphs.size(), c});
                    continue;
                }
                // A text box's Enter types "\r"; "\r\n" is one break.
                if (c == '\n' && pos >= 2 && text[pos - 2] == '\r') continue;
                if (c == '\r' || c == '\n') {
                    pending.back().end_run = r;
                    pending.back().end = offset;
                    std::size_t after = pos;
                    if (c == '\r' && after < text.size() && text[after] == '\n') ++after;
                    pending.push_back(Pending{{}, r, {}, r, after, r, after});
                    last_break = 0;
                    continue;
                }
                Glyph g = shaper.glyph(r, c);
                g.offset = offset;
                std::vector<Glyph>& line = pending.back().glyphs;
                double end = (line.empty() ? 0 : line.back().x + line.back().advance);
                if (wraps && !is_space(c) && !line.empty() && end + g.advance > options.max_width) {
                    // Words move down whole; a word wider than the line breaks between characters.
                    std::vector<Glyph> carried;
                    std::size_t kept = line.size();
                    if (last_break > 0) {
                        carried.assign(line.begin() + static_cast<std::ptrdiff_t>(last_break), line.end());
                        line.resize(last_break);
                        kept = last_break;
                    }
                    // The controls among the carried glyphs go down with them.
                    std::vector<BidiControl> carried_controls;
                    std::erase_if(pending.back().controls, [&](const BidiControl& control) {
                        if (control.before <= kept) return false;
                        carried_controls.push_back({control.before - kept, control.code_point});
                        return true;
                    });
                    std::size_t wrap_run = carried.empty() ? r : carried.front().run;
                    std::size_t wrap_at = carried.empty() ? offset : carried.front().offset;
                    pending.back().end_run = wrap_run;
                    pending.back().end = wrap_at;
                    place(carried);
                    pending.push_back(
                        Pending{std::move(carried), r, std::move(carried_controls), wrap_run, wrap_at, r, wrap_at});
                    last_break = 0;
                }
                std::vector<Glyph>& target = pending.back().glyphs;
                // Each glyph is placed once, after the one before it: a line costs its length.
                g.x = target.empty() ? 0 : target.back().x + target.back().advance;
                target.push_back(g);
                if (is_space(c)) last_break = target.size();
            }
        }
    }

    bool cut = options.max_lines > 0 && pending.size() > static_cast<std::size_t>(options.max_lines);
    if (cut) pending.resize(static_cast<std::size_t>(options.max_lines));
    trimmed_ = cut;

    double top = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Line line;
        line.glyphs = std::move(pending[i].glyphs);
        line.width = ink_width(line.glyphs);
        bool overflows = line.width > options.max_width;
        if (options.trimming != TextTrimming::none && (overflows || (cut && i + 1 == pending.size()))) {
            trim_line(line, shaper, pending[i].run, options.trimming, options.max_width);
            trimmed_ = true;
        }
        reorder_bidi(line.glyphs, pending[i].controls);
        double ascent = 0, descent = 0;
        auto take = [&](std::size_t run) {
            const FontSpec& spec = runs_[run].font;
            const LoadedFont* font = load_font(spec);
            if (font == nullptr) font = load_font(FontSpec{"DejaVu Sans", spec.size, spec.weight, spec.style});
            const FaceMetrics& m = face_metrics(*font);
            ascent = std::max(ascent, m.ascender * spec.size / m.units_per_em);
            descent = std::max(descent, m.descender * spec.size / m.units_per_em);
        };
        if (line.glyphs.empty()) take(pending[i].run);
        std::size_t taken = runs_.size();
        for (const Glyph& g : line.glyphs)
            if (g.run != taken) take(taken = g.run);
        double pitch = ascent + descent;
        line.height = options.line_height > 0 ? options.line_height : pitch;
        line.top = top;
        line.begin_run = pending[i].begin_run;
        line.begin = pending[i].begin;
        line.end_run = pending[i].end_run;
        line.end = pending[i].end;
        // A set line height spreads its extra space evenly above and below the glyphs.
        line.baseline = top + (line.height - pitch) / 2 + ascent;
        top += line.height;
        width_ = std::max(width_, line.width);
        lines_.push_back(std::move(line));
    }
    height_ = top;
}

namespace {

// The byte just past the character a glyph shows.
std::size_t glyph_end(const TextLayout& text, const TextLayout::Glyph& g) {
    const std::string& run = text.runs()[g.run].text;
    DecodedScalar d = decode_utf8_scalar(run, g.offset);
    return std::min(run.size(), g.offset + (d.length == 0 ? 1 : d.length));
}

// The line a position belongs to: the last one starting at or before it.
std::size_t line_of(const TextLayout& text, std::size_t offset) {
    const auto& lines = text.lines();
    auto after = std::ranges::upper_bound(lines, offset, {}, [](const TextLayout::Line& l) { return l.begin; });
    return after == lines.begin() ? 0 : static_cast<std::size_t>(after - lines.begin()) - 1;
}

}  // namespace

CaretPlace caret_place(const TextLayout& text, std::size_t offset) {
    const auto& lines = text.lines();
    if (lines.empty()) return {};
    std::size_t at = line_of(text, offset);
    const TextLayout::Line& line = lines[at];
    CaretPlace place{0, line.top, line.height, at};
    const TextLayout::Glyph* before = nullptr;  // the last glyph starting before the offset
    for (const TextLayout::Glyph& g : line.glyphs) {
        if (g.offset == offset) {
            place.x = g.right_to_left ? g.x + g.advance : g.x;
            return place;
        }
        if (g.offset < offset && (!before || g.offset > before->offset)) before = &g;
    }
    if (before) place.x = before->right_to_left ? before->x : before->x + before->advance;
    return place;
}

std::size_t offset_at_point(const TextLayout& text, double x, double y) {
    const auto& lines = text.lines();
    if (lines.empty()) return 0;
    std::size_t at = 0;
    while (at + 1 < lines.size() && y >= lines[at].top + lines[at].height) ++at;
    const TextLayout::Line& line = lines[at];
    if (line.glyphs.empty()) return line.begin;
    // A glyph's two edges: where the caret before it and after it stands.
    auto edge = [&](const TextLayout::Glyph& g, bool right) {
        return right != g.right_to_left ? glyph_end(text, g) : g.offset;
    };
    const TextLayout::Glyph* leftmost = &line.glyphs.front();
    const TextLayout::Glyph* rightmost = leftmost;
    for (const TextLayout::Glyph& g : line.glyphs) {
        if (x >= g.x && x < g.x + g.advance) return edge(g, x >= g.x + g.advance / 2);
        if (g.x < leftmost->x) leftmost = &g;
        if (g.x + g.advance > rightmost->x + rightmost->advance) rightmost = &g;
    }
    if (x < leftmost->x) return edge(*leftmost, false);
    std::size_t end = edge(*rightmost, true);
    // Past the end of a line that wraps after a space: before the space, so the
    // caret stays on this line and not at the start of the next.
    if (end == line.end && at + 1 < lines.size() && lines[at + 1].begin == end && is_space(rightmost->code_point) &&
        !rightmost->right_to_left)
        return rightmost->offset;
    return end;
}

double measure_width(std::string_view text, const FontSpec& font) { return TextLayout(text, font).width(); }

}  // namespace yat::platform::gfx
