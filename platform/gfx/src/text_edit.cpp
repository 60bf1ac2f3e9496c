// A layout edited in place: TextLayout::replace lays out again the lines an
// edit touches and keeps the others.
#include <algorithm>
#include <iterator>

#include "text_breaking.hpp"
#include "yat/base/utf8.hpp"

namespace yat::platform::gfx {

using namespace breaking;
using detail::BidiControl;

namespace {

// A line's glyphs at their offsets in the text, before the edit takes them.
void settle_glyphs(TextLayout::Line& line) {
    if (line.shift == 0) return;
    for (TextLayout::Glyph& g : line.glyphs) g.offset = glyph_offset(line, g);
    line.shift = 0;
}

}  // namespace

TextLayout::Relaid TextLayout::replace(std::size_t from, std::size_t to, std::string_view text) {
    std::string& whole = runs_.front().text;
    to = std::min(to, whole.size());
    from = std::min(from, to);
    // Whole characters: [f, e) in the text before, `inserted` in its place.
    std::size_t f = from, e = to;
    while (f > 0 && !is_char_boundary(whole, f)) --f;
    while (!is_char_boundary(whole, e)) ++e;
    std::string inserted = whole.substr(f, from - f);
    inserted += text;
    inserted.append(whole, to, e - to);
    // Bytes that continue a sequence may join the character before: it goes
    // too, from the last byte that starts one.
    if (f > 0 && !is_char_boundary(inserted, 0)) {
        std::size_t back = f - 1;
        while (back > 0 && !is_char_boundary(whole, back)) --back;
        inserted.insert(0, whole, back, f - back);
        f = back;
    }
    whole.replace(f, e - f, inserted);
    if (runs_.size() != 1 || options_.trimming != TextTrimming::none || options_.max_lines > 0) {
        *this = TextLayout(std::move(runs_), options_);
        return {0, lines_.size(), true};
    }

    auto lock = font_lock();
    Shaper shaper(runs_, options_);
    LineBreaker breaker{runs_, shaper, wraps(options_)};
    const auto delta = static_cast<std::ptrdiff_t>(inserted.size()) - static_cast<std::ptrdiff_t>(e - f);
    const std::size_t changed_end = f + inserted.size();  // in the edited text
    auto old_line_of = [&](std::size_t offset) {
        auto after = std::ranges::upper_bound(lines_, offset, {}, &Line::begin);
        return after == lines_.begin() ? 0 : static_cast<std::size_t>(after - lines_.begin()) - 1;
    };
    // "\r\n" is one break: an edit just after a CR starts at it.
    std::size_t start = f > 0 && whole[f - 1] == '\r' ? f - 1 : f;
    std::size_t at = old_line_of(start);
    std::size_t first = at;  // the first line laid out again
    std::size_t pos = 0;
    // A line that does not wrap keeps its glyphs before the edit, and those
    // after it are taken back from `tail`.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t stolen = none;
    std::vector<Glyph> tail;
    std::vector<BidiControl> tail_controls;
    std::size_t tail_base = 0;  // the stolen line's glyphs before the tail
    if (breaker.wraps) {
        // The line before may take back a word that fits again.
        if (at > 0 && breaking_[at].unchecked > 0) first = at - 1;
        pos = lines_[first].begin;
        Pending line;
        line.begin = line.end = pos;
        line.breaking.unchecked = breaking_[first].unchecked;
        breaker.lines.push_back(std::move(line));
    } else {
        stolen = at;
        Line& old = lines_[at];
        settle_glyphs(old);
        pos = std::min(start, old.end);
        auto cut = std::ranges::lower_bound(old.glyphs, pos, {}, &Glyph::offset);
        // Only the glyphs after the edit may be taken back: an edit to the
        // line's end erases in place and copies nothing.
        auto after = std::ranges::lower_bound(cut, old.glyphs.end(), e, {}, &Glyph::offset);
        tail_base = static_cast<std::size_t>(after - old.glyphs.begin());
        if (after != old.glyphs.end()) {
            tail = glyph_storage(static_cast<std::size_t>(old.glyphs.end() - after));
            tail.assign(after, old.glyphs.end());
        }
        old.glyphs.erase(cut, old.glyphs.end());
        Pending line;
        line.glyphs = std::move(old.glyphs);
        line.begin = old.begin;
        line.end = pos;
        line.breaking.right_to_left = breaking_[at].right_to_left;
        for (const BidiControl& control : breaking_[at].controls)
            (control.offset < pos ? line.breaking.controls : tail_controls).push_back(control);
        breaker.lines.push_back(std::move(line));
    }

    std::size_t resume = lines_.size();  // the old lines that follow the ones laid out again
    while (pos < whole.size()) {
        // Past the edit (and not where "\r" + "\n" may have joined), the text is the old one.
        if (pos >= changed_end && (static_cast<std::ptrdiff_t>(pos) - delta > static_cast<std::ptrdiff_t>(e) ||
                                   whole[pos] != '\n')) {
            const auto old_pos = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pos) - delta);
            Pending& line = breaker.lines.back();
            // A line starts after the edit as an old one started: it and the
            // lines after it break as they did.
            if (line.glyphs.size() == line.breaking.unchecked && line.begin >= changed_end) {
                const auto old_begin = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line.begin) - delta);
                std::size_t k = old_line_of(old_begin);
                if (k != stolen && lines_[k].begin == old_begin && breaking_[k].unchecked == line.breaking.unchecked) {
                    breaker.lines.pop_back();
                    resume = k;
                    break;
                }
            }
            // A line that does not wrap goes on as the old one went on from here.
            if (!breaker.wraps) {
                std::size_t k = old_line_of(old_pos);
                if (old_pos <= lines_[k].end) {
                    if (k != stolen) settle_glyphs(lines_[k]);
                    const std::vector<Glyph>& glyphs = k == stolen ? tail : lines_[k].glyphs;
                    const std::vector<BidiControl>& controls = k == stolen ? tail_controls : breaking_[k].controls;
                    std::size_t base = k == stolen ? tail_base : 0;
                    auto next = std::ranges::lower_bound(glyphs, old_pos, {}, &Glyph::offset);
                    std::size_t old_before = base + static_cast<std::size_t>(next - glyphs.begin());
                    std::size_t new_before = line.glyphs.size();
                    for (const BidiControl& control : controls)
                        if (control.offset >= old_pos)
                            line.breaking.controls.push_back(
                                {control.before - old_before + new_before,
                                 static_cast<std::size_t>(static_cast<std::ptrdiff_t>(control.offset) + delta),
                                 control.code_point});
                    double x = line.glyphs.empty() ? 0 : line.glyphs.back().x + line.glyphs.back().advance;
                    for (; next != glyphs.end(); ++next) {
                        Glyph g = *next;
                        g.offset = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(g.offset) + delta);
                        g.x = x;
                        x += g.advance;
                        line.glyphs.push_back(g);
                    }
                    line.breaking.right_to_left = line.breaking.right_to_left || breaking_[k].right_to_left;
                    line.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(lines_[k].end) + delta);
                    resume = k + 1;
                    break;
                }
            }
        }
        pos = breaker.take(0, pos);
    }

    std::vector<RunMetrics> metrics = run_metrics(runs_);
    std::vector<Line> laid(breaker.lines.size());
    std::vector<detail::LineBreaking> broken;
    broken.reserve(laid.size());
    for (std::size_t i = 0; i < laid.size(); ++i) {
        finish_line(laid[i], breaker.lines[i], shaper, metrics, false, 0);
        broken.push_back(std::move(breaker.lines[i].breaking));
    }
    give_glyph_storage(std::move(tail));
    // The widest line may be among those that go: only then are the others
    // measured again for the layout's width.
    bool widest_went = false;
    for (std::size_t i = first; i < resume; ++i) {
        widest_went = widest_went || (width_ > 0 && lines_[i].width >= width_);
        give_glyph_storage(std::move(lines_[i].glyphs));
    }
    // The new lines take the places of the old ones first: only a change in
    // their count moves the lines after it in the vectors.
    const std::size_t in_place = std::min(laid.size(), resume - first);
    for (std::size_t i = 0; i < in_place; ++i) {
        lines_[first + i] = std::move(laid[i]);
        breaking_[first + i] = std::move(broken[i]);
    }
    auto place_at = static_cast<std::ptrdiff_t>(first + in_place), resume_at = static_cast<std::ptrdiff_t>(resume);
    auto rest = static_cast<std::ptrdiff_t>(in_place);
    lines_.erase(lines_.begin() + place_at, lines_.begin() + resume_at);
    lines_.insert(lines_.begin() + place_at, std::make_move_iterator(laid.begin() + rest),
                  std::make_move_iterator(laid.end()));
    breaking_.erase(breaking_.begin() + place_at, breaking_.begin() + resume_at);
    breaking_.insert(breaking_.begin() + place_at, std::make_move_iterator(broken.begin() + rest),
                     std::make_move_iterator(broken.end()));
    // The old lines after the edit keep their glyphs, moved by its length:
    // their glyphs' offsets are left as they are, short by the line's shift.
    if (delta != 0) {
        auto move = [&](std::size_t& offset) {
            offset = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + delta);
        };
        for (std::size_t i = first + laid.size(); i < lines_.size(); ++i) {
            move(lines_[i].begin);
            move(lines_[i].end);
            lines_[i].shift += delta;
            for (BidiControl& control : breaking_[i].controls) move(control.offset);
        }
    }
    // Lines are of one height: those after stay in place while their count does.
    const bool moved = laid.size() != resume - first;
    stack_lines(first, moved ? lines_.size() : first + laid.size());
    if (widest_went) {
        width_ = 0;
        for (const Line& line : lines_) width_ = std::max(width_, line.width);
    } else {
        for (std::size_t i = first; i < first + laid.size(); ++i) width_ = std::max(width_, lines_[i].width);
    }
    return {first, laid.size(), moved};
}

void TextLayout::stack_lines(std::size_t first, std::size_t end) {
    std::vector<RunMetrics> metrics = run_metrics(runs_);
    double ascent = metrics.front().ascent, pitch = ascent + metrics.front().descent;
    double height = options_.line_height > 0 ? options_.line_height : pitch;
    double top = first == 0 ? 0 : lines_[first - 1].top + lines_[first - 1].height;
    for (std::size_t i = first; i < end; ++i) {
        Line& line = lines_[i];
        line.height = height;
        line.top = top;
        line.baseline = top + (line.height - pitch) / 2 + ascent;
        top += line.height;
    }
    if (end == lines_.size()) height_ = top;
}

}  // namespace yat::platform::gfx
