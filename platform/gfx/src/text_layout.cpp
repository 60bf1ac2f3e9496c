#include <unicode/ubidi.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "text_breaking.hpp"
#include "yat/base/utf8.hpp"
#include "yat/platform/gfx/text.hpp"

namespace yat::platform::gfx {

using namespace breaking;

namespace {

constexpr std::uint32_t ellipsis = 0x2026;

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

using detail::BidiControl;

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

namespace breaking {

// A line starting at `pos` of run `r`; one that does not wrap gets room for
// its characters at once, and an eighth more for what is typed into it.
void LineBreaker::start_line(std::size_t r, std::size_t pos) {
    Pending line;
    line.run = line.begin_run = line.end_run = r;
    line.begin = line.end = pos;
    if (!wraps) {
        const std::string& text = runs[r].text;
        std::size_t characters = 0;
        for (std::size_t at = pos; at < text.size() && text[at] != '\r' && text[at] != '\n'; ++at)
            characters += (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
        line.glyphs = glyph_storage(characters + characters / 8);
    }
    lines.push_back(std::move(line));
    last_break = 0;
}

std::size_t LineBreaker::take(std::size_t r, std::size_t pos) {
    const std::string& text = runs[r].text;
    DecodedScalar d = decode_utf8_scalar(text, pos);
    std::uint32_t c = d.length == 0 ? 0xFFFD : d.scalar;
    std::size_t offset = pos;
    pos += d.length == 0 ? 1 : d.length;
    Pending* line = &lines.back();
    line->end_run = r;
    line->end = pos;
    if (is_default_ignorable(c)) {
        if (is_bidi_control(c)) {
            line->breaking.controls.push_back({line->glyphs.size(), offset, c});
            line->breaking.right_to_left = line->breaking.right_to_left || is_right_to_left(c);
        }
        return pos;
    }
    // A text box's Enter types "\r"; "\r\n" is one break.
    if (c == '\n' && pos >= 2 && text[pos - 2] == '\r') return pos;
    if (c == '\r' || c == '\n') {
        line->end = offset;
        std::size_t after = pos;
        if (c == '\r' && after < text.size() && text[after] == '\n') ++after;
        start_line(r, after);
        return pos;
    }
    TextLayout::Glyph g = shaper.glyph(r, c);
    g.offset = offset;
    const auto& glyphs = line->glyphs;
    double end = glyphs.empty() ? 0 : glyphs.back().x + glyphs.back().advance;
    if (wraps && !is_space(c) && !glyphs.empty() && glyphs.size() >= line->breaking.unchecked &&
        end + g.advance > shaper.options.max_width) {
        carry(r, offset);
        line = &lines.back();
        line->end = pos;
    }
    std::vector<TextLayout::Glyph>& target = line->glyphs;
    // Each glyph is placed once, after the one before it: a line costs its length.
    g.x = target.empty() ? 0 : target.back().x + target.back().advance;
    target.push_back(g);
    line->breaking.right_to_left = line->breaking.right_to_left || is_right_to_left(c);
    if (is_space(c)) last_break = target.size();
    return pos;
}

// Words move down whole; a word wider than the line breaks between
// characters. The character at `offset` of run `r` goes down too.
void LineBreaker::carry(std::size_t r, std::size_t offset) {
    Pending& upper = lines.back();
    Pending lower;
    std::size_t kept = upper.glyphs.size();
    if (last_break > 0) {
        lower.glyphs.assign(upper.glyphs.begin() + static_cast<std::ptrdiff_t>(last_break), upper.glyphs.end());
        upper.glyphs.resize(last_break);
        kept = last_break;
    }
    // The controls among the carried glyphs go down with them.
    std::erase_if(upper.breaking.controls, [&](const BidiControl& control) {
        if (control.before <= kept) return false;
        lower.breaking.controls.push_back({control.before - kept, control.offset, control.code_point});
        return true;
    });
    lower.breaking.right_to_left =
        std::ranges::any_of(lower.glyphs, [](const auto& g) { return is_right_to_left(g.code_point); }) ||
        std::ranges::any_of(lower.breaking.controls, [](const auto& c) { return is_right_to_left(c.code_point); });
    lower.breaking.unchecked = lower.glyphs.size() + 1;
    lower.run = lower.end_run = r;
    lower.begin_run = lower.glyphs.empty() ? r : lower.glyphs.front().run;
    lower.begin = lower.end = lower.glyphs.empty() ? offset : lower.glyphs.front().offset;
    upper.end_run = lower.begin_run;
    upper.end = lower.begin;
    place(lower.glyphs);
    lines.push_back(std::move(lower));
    last_break = 0;
}

std::vector<RunMetrics> run_metrics(const std::vector<TextRun>& runs) {
    std::vector<RunMetrics> metrics;
    metrics.reserve(runs.size());
    for (const TextRun& run : runs) {
        const FontSpec& spec = run.font;
        const LoadedFont* font = load_font(spec);
        if (font == nullptr) font = load_font(FontSpec{"DejaVu Sans", spec.size, spec.weight, spec.style});
        const FaceMetrics& m = face_metrics(*font);
        metrics.push_back({m.ascender * spec.size / m.units_per_em, m.descender * spec.size / m.units_per_em});
    }
    return metrics;
}

bool finish_line(TextLayout::Line& line, Pending& pending, const Shaper& shaper, const std::vector<RunMetrics>& metrics,
                 bool last_kept, double top) {
    const TextOptions& options = shaper.options;
    line.glyphs = std::move(pending.glyphs);
    // Glyphs kept from an earlier layout of a right-to-left line stand in
    // reading order: back to logical order before the line is ordered again.
    if (pending.breaking.right_to_left) {
        for (TextLayout::Glyph& g : line.glyphs) g.right_to_left = false;
        place(line.glyphs);
    }
    line.width = ink_width(line.glyphs);
    bool overflows = line.width > options.max_width;
    bool trimmed = options.trimming != TextTrimming::none && (overflows || last_kept);
    if (trimmed) trim_line(line, shaper, pending.run, options.trimming, options.max_width);
    if (pending.breaking.right_to_left) reorder_bidi(line.glyphs, pending.breaking.controls);
    fit_glyph_storage(line.glyphs);
    double ascent = 0, descent = 0;
    auto take = [&](std::size_t run) {
        ascent = std::max(ascent, metrics[run].ascent);
        descent = std::max(descent, metrics[run].descent);
    };
    if (metrics.size() == 1 || line.glyphs.empty()) {
        take(metrics.size() == 1 ? 0 : pending.run);
    } else {
        std::size_t taken = metrics.size();
        for (const TextLayout::Glyph& g : line.glyphs)
            if (g.run != taken) take(taken = g.run);
    }
    double pitch = ascent + descent;
    line.height = options.line_height > 0 ? options.line_height : pitch;
    line.top = top;
    line.begin_run = pending.begin_run;
    line.begin = pending.begin;
    line.end_run = pending.end_run;
    line.end = pending.end;
    // A set line height spreads its extra space evenly above and below the glyphs.
    line.baseline = top + (line.height - pitch) / 2 + ascent;
    return trimmed;
}

bool wraps(const TextOptions& options) {
    return options.wrapping == TextWrapping::wrap && std::isfinite(options.max_width);
}

}  // namespace breaking

LineMetrics line_metrics(const FontSpec& font) {
    auto lock = font_lock();
    const LoadedFont* loaded = load_font(font);
    if (loaded == nullptr) loaded = load_font(FontSpec{"DejaVu Sans", font.size, font.weight, font.style});
    const FaceMetrics& m = face_metrics(*loaded);
    double scale = font.size / m.units_per_em;
    return {m.ascender * scale, m.descender * scale, (m.ascender + m.descender) * scale};
}

TextLayout::TextLayout(std::vector<TextRun> runs, const TextOptions& options)
    : runs_(std::move(runs)), options_(options) {
    if (runs_.empty()) runs_.push_back(TextRun{});
    auto lock = font_lock();
    Shaper shaper(runs_, options_);
    LineBreaker breaker{runs_, shaper, wraps(options_)};
    breaker.start_line(0, 0);
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        breaker.lines.back().run = r;
        for (std::size_t pos = 0; pos < runs_[r].text.size();) pos = breaker.take(r, pos);
    }
    std::vector<Pending>& pending = breaker.lines;

    bool cut = options_.max_lines > 0 && pending.size() > static_cast<std::size_t>(options_.max_lines);
    if (cut) pending.resize(static_cast<std::size_t>(options_.max_lines));
    trimmed_ = cut;

    std::vector<RunMetrics> metrics = run_metrics(runs_);
    lines_.resize(pending.size());
    breaking_.reserve(pending.size());
    double top = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Line& line = lines_[i];
        if (finish_line(line, pending[i], shaper, metrics, cut && i + 1 == pending.size(), top)) trimmed_ = true;
        breaking_.push_back(std::move(pending[i].breaking));
        top += line.height;
        width_ = std::max(width_, line.width);
    }
    height_ = top;
}

TextLayout::~TextLayout() {
    for (Line& line : lines_) give_glyph_storage(std::move(line.glyphs));
}

namespace {

// The byte just past the character a glyph shows.
std::size_t glyph_end(const TextLayout& text, const TextLayout::Line& line, const TextLayout::Glyph& g) {
    const std::string& run = text.runs()[g.run].text;
    const std::size_t offset = glyph_offset(line, g);
    DecodedScalar d = decode_utf8_scalar(run, offset);
    return std::min(run.size(), offset + (d.length == 0 ? 1 : d.length));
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
    if (text.runs().size() == 1) {
        // One run's offsets rise along a line: a long line costs no more than a short one.
        const auto& glyphs = line.glyphs;
        auto by_offset = [&](auto from, std::size_t wanted) {
            return std::ranges::lower_bound(from, glyphs.end(), wanted, {}, &TextLayout::Glyph::offset);
        };
        // The offsets as the glyphs hold them.
        offset = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) - line.shift);
        auto it = by_offset(glyphs.begin(), offset);
        if (it != glyphs.end() && it->offset == offset) {
            place.x = it->right_to_left ? it->x + it->advance : it->x;
            return place;
        }
        if (it != glyphs.begin()) before = &*by_offset(glyphs.begin(), std::prev(it)->offset);
        if (before) place.x = before->right_to_left ? before->x : before->x + before->advance;
        return place;
    }
    for (const TextLayout::Glyph& g : line.glyphs) {
        if (glyph_offset(line, g) == offset) {
            place.x = g.right_to_left ? g.x + g.advance : g.x;
            return place;
        }
        if (glyph_offset(line, g) < offset && (!before || g.offset > before->offset)) before = &g;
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
        return right != g.right_to_left ? glyph_end(text, line, g) : glyph_offset(line, g);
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
        return glyph_offset(line, *rightmost);
    return end;
}

double measure_width(std::string_view text, const FontSpec& font) { return TextLayout(text, font).width(); }

}  // namespace yat::platform::gfx
