// A text box's text laid out once per change, for measure, painting and every
// hit test, and the positions of the text in it.
#include "text/text_box_state.hpp"

#include <algorithm>
#include <limits>

#include "layout/layout.hpp"
#include "render/render.hpp"
#include "yat/platform/gfx/text_boundaries.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;

// UTF-16 positions and the UTF-8 byte offsets of the laid-out text.
std::size_t utf8_offset(std::u16string_view text, std::size_t at) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text.size() && i < at; ++i) {
        char16_t c = text[i];
        if (c < 0x80) bytes += 1;
        else if (c < 0x800) bytes += 2;
        else if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) bytes += 4, ++i;
        else bytes += 3;  // a lone surrogate is laid out as U+FFFD
    }
    return bytes;
}

namespace {

std::size_t utf16_offset(std::u16string_view text, std::size_t byte) {
    std::size_t bytes = 0, i = 0;
    while (i < text.size() && bytes < byte) {
        char16_t c = text[i];
        bool pair = is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1]);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : pair ? 4 : 3;
        i += pair ? 2 : 1;
    }
    return i;
}

bool same_font(const gfx::FontSpec& a, const gfx::FontSpec& b) {
    return a.family == b.family && a.size == b.size && a.weight == b.weight && a.style == b.style;
}

// The byte offset in the laid-out text of a position of the shown text,
// counted from the nearest place known: its ends, or the position asked for
// last (the caret's, in the middle of a long text as at its end).
std::size_t byte_of(const LaidOut& l, std::size_t at) {
    std::u16string_view shown = l.shown;
    at = std::min(at, shown.size());
    const auto [known, known_byte] = l.known_byte;
    const std::size_t to_end = shown.size() - at, to_known = at > known ? at - known : known - at;
    std::size_t byte = 0;
    if (at <= to_known && at <= to_end) byte = utf8_offset(shown, at);
    else if (to_end <= to_known) byte = l.layout->runs().front().text.size() - utf8_offset(shown.substr(at), to_end);
    else if (at >= known) byte = known_byte + utf8_offset(shown.substr(known), to_known);
    else byte = known_byte - utf8_offset(shown.substr(at), to_known);
    // Never between the halves of a pair, which count as one character from either side.
    if (at == 0 || !is_high_surrogate(shown[at - 1])) l.known_byte = {at, byte};
    return byte;
}

// Lays out again only what changed from the text laid out to `shown`: the edit
// the box was told of when it is the one change since, else the part between
// what both start with and what both end with.
gfx::TextLayout::Relaid lay_out_change(LaidOut& l, std::u16string_view shown, const std::optional<ToldEdit>& told) {
    std::u16string_view before = l.shown;
    std::size_t head = 0, tail = 0;
    if (told && told->version == l.version + 1 && told->at + told->removed <= before.size() &&
        before.size() - told->removed + told->inserted == shown.size()) {
        head = told->at;
        tail = before.size() - told->at - told->removed;
    } else {
        std::size_t common = std::min(before.size(), shown.size());
        head = static_cast<std::size_t>(
            std::mismatch(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(common), shown.begin()).first -
            before.begin());
        while (tail < common - head && before[before.size() - 1 - tail] == shown[shown.size() - 1 - tail]) ++tail;
    }
    // Never between the halves of a surrogate pair.
    if (head > 0 && is_high_surrogate(shown[head - 1])) --head;
    if (tail > 0 && is_low_surrogate(shown[shown.size() - tail])) --tail;
    std::u16string_view removed = before.substr(head, before.size() - tail - head);
    std::u16string_view inserted = shown.substr(head, shown.size() - tail - head);
    std::size_t from = byte_of(l, head);
    gfx::TextLayout::Relaid relaid =
        l.layout->replace(from, from + utf8_offset(removed, removed.size()), to_string(inserted));
    l.shown.replace(head, removed.size(), inserted);
    // What comes before the edit is as it was.
    l.known_byte = {head, from};
    return relaid;
}

// The lines a change laid out again in the text the box shows, for the frame
// that draws them: their tops and bottoms, to the end when the lines after moved.
void note_lines_laid_out(ShownBefore& shown, const gfx::TextLayout& layout, gfx::TextLayout::Relaid relaid) {
    if (!shown.noted || shown.whole) return;
    if (relaid.count == 0 || shown.lines.size() >= 16) {
        shown.whole = true;
        return;
    }
    const auto& first = layout.lines()[relaid.first];
    const auto& last = layout.lines()[relaid.first + relaid.count - 1];
    shown.lines.emplace_back(first.top, relaid.moved ? std::numeric_limits<double>::infinity() : last.top + last.height);
}

}  // namespace

// Laid out when the text, the font or (for a box that wraps) the width changed
// since the last time: measure, painting and every hit test share it. A change
// of the text alone lays out again only the lines it touches.
const LaidOut& laid_out(const Node& box, double width) {
    TextBoxState& s = box_state(box);
    gfx::FontSpec font = font_of(box);
    bool wrap = wraps(box);
    for (std::size_t i = 0; i < s.laid.size(); ++i) {
        const LaidOut& l = s.laid[i];
        if (l.layout && l.version == s.version && same_font(l.font, font) && l.wrap == wrap &&
            (!wrap || l.width == width)) {
            s.last_laid = i;
            return l;
        }
    }
    // The box shows the text laid out at its content's width.
    const bool shown_here = !wrap || width == content_of(box).width;
    const Value text = text_value(box);
    std::u16string password_shown = is_password(box) ? shown_of(box, std::u16string(text_in(text))) : std::u16string();
    std::u16string_view shown = is_password(box) ? std::u16string_view(password_shown) : text_in(text);
    for (std::size_t i = 0; i < s.laid.size(); ++i) {
        LaidOut& l = s.laid[i];
        if (l.layout && same_font(l.font, font) && l.wrap == wrap && (!wrap || l.width == width)) {
            // Told only of the latest change; a password box shows other
            // characters than it holds, at other places.
            const bool told = s.told && s.told->version == s.version && !is_password(box);
            gfx::TextLayout::Relaid relaid = lay_out_change(l, shown, told ? s.told : std::nullopt);
            if (shown_here) note_lines_laid_out(s.shown, *l.layout, relaid);
            l.version = s.version;
            s.last_laid = i;
            return l;
        }
    }
    if (shown_here && s.shown.noted) s.shown.whole = true;
    s.last_laid = (s.last_laid + 1) % s.laid.size();
    LaidOut& l = s.laid[s.last_laid];
    gfx::TextOptions options;
    if (wrap) {
        options.wrapping = gfx::TextWrapping::wrap;
        options.max_width = width;
    }
    l.shown = shown;
    l.known_byte = {0, 0};
    l.layout.emplace(to_string(l.shown), font, options);
    l.version = s.version;
    l.font = std::move(font);
    l.wrap = wrap;
    l.width = width;
    return l;
}

gfx::Rect content_of(const Node& box) {
    mux::Thickness b = get_as<mux::Thickness>(box, P_Control_BorderThickness);
    mux::Thickness p = get_as<mux::Thickness>(box, P_Control_Padding);
    double left = b.Left + p.Left, top = b.Top + p.Top;
    return {left, top, std::max(0.0, box.layout.w - left - b.Right - p.Right),
            std::max(0.0, box.layout.h - top - b.Bottom - p.Bottom)};
}

// Where the caret of the text position `at` stands in the laid-out text.
gfx::CaretPlace caret_of(const Node& box, const LaidOut& l, std::int32_t at) {
    // Only a password box shows another text than its own.
    std::size_t shown = is_password(box) ? to_shown(box, text_of(box), at) : static_cast<std::size_t>(at);
    return gfx::caret_place(*l.layout, byte_of(l, shown));
}

// The text position a caret stands at for a byte offset of the laid-out text
// found at the layout's x. The layout knows code points; a caret stops only
// between whole characters: the cluster's edge nearer x.
std::int32_t caret_stop_at(const Node& box, const LaidOut& l, std::size_t byte, double x) {
    std::size_t shown = utf16_offset(l.shown, byte);
    const Value held = text_value(box);
    const std::u16string_view text = text_in(held);
    auto at = static_cast<std::size_t>(from_shown(box, text, shown));
    if (gfx::is_caret_stop(text, at)) return static_cast<std::int32_t>(at);
    std::size_t before = gfx::previous_caret_stop(text, at), after = gfx::next_caret_stop(text, before);
    double to_before = std::abs(caret_of(box, l, static_cast<std::int32_t>(before)).x - x);
    double to_after = std::abs(caret_of(box, l, static_cast<std::int32_t>(after)).x - x);
    return static_cast<std::int32_t>(to_before <= to_after ? before : after);
}

void text_box_shown_changed(Node& box) {
    ++box_state(box).version;
    note_picture_change_in(box);
}

std::size_t text_box_glyph_room(Node& box) {
    std::size_t room = 0;
    for (const LaidOut& l : box_state(box).laid)
        if (l.layout)
            for (const gfx::TextLayout::Line& line : l.layout->lines()) room += line.glyphs.capacity();
    return room;
}

TextSize text_box_measure(Node& box, double available_width) {
    const LaidOut& l = laid_out(box, available_width);
    if (!l.shown.empty()) return {l.layout->width(), l.layout->height()};
    const PropertyInfo& placeholder = is_password(box) ? P_PasswordBox_PlaceholderText : P_TextBox_PlaceholderText;
    return measure_text(get_as<hstring>(box, placeholder).str(), font_of(box), wraps(box), available_width);
}

}  // namespace xaml::impl
