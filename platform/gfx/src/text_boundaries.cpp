#include "yat/platform/gfx/text_boundaries.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>

namespace yat::platform::gfx {

namespace {

// The rules look only this far around a position (a cluster or word longer
// than this is cut there), so a step through a long text stays local.
constexpr std::size_t kContext = 256;

struct Window {
    std::u16string_view text;  // the part of the whole the iterator sees
    std::size_t from = 0;      // its offset in the whole
};

// Never starts or ends between the halves of a surrogate pair.
Window window_around(std::u16string_view text, std::size_t at) {
    std::size_t from = at > kContext ? at - kContext : 0;
    std::size_t to = std::min(text.size(), at + kContext);
    if (from > 0 && U16_IS_TRAIL(text[from])) --from;
    if (to < text.size() && U16_IS_TRAIL(text[to])) ++to;
    return {text.substr(from, to - from), from};
}

using Breaks = std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)>;

Breaks open(UBreakIteratorType type, const Window& w) {
    UErrorCode error = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(type, "", reinterpret_cast<const UChar*>(w.text.data()),
                                   static_cast<int32_t>(w.text.size()), &error);
    if (U_FAILURE(error)) it = nullptr;
    return Breaks(it, [](UBreakIterator* b) {
        if (b) ubrk_close(b);
    });
}

// A position of the window back in the whole text; a window's cut ends are
// no boundaries of their own, so they answer the text's ends only when they are.
std::size_t in_whole(const Window& w, int32_t at, std::size_t fallback) {
    return at == UBRK_DONE ? fallback : w.from + static_cast<std::size_t>(at);
}

// White space by the Unicode property; ASCII's answered without a look-up.
bool is_blank(UChar32 c) { return c < 0x80 ? c == ' ' || (c >= 0x09 && c <= 0x0D) : u_isUWhiteSpace(c) != 0; }

bool is_blank(std::u16string_view text, std::size_t at) {
    UChar32 c;
    std::size_t i = at;
    U16_NEXT(text.data(), i, text.size(), c);
    return is_blank(c);
}

// Past the blank code points from `at` on, and back over those before `at`:
// one scan, with no break iterator.
std::size_t after_blanks(std::u16string_view text, std::size_t at) {
    while (at < text.size()) {
        UChar32 c;
        std::size_t i = at;
        U16_NEXT(text.data(), i, text.size(), c);
        if (!is_blank(c)) break;
        at = i;
    }
    return at;
}
std::size_t before_blanks(std::u16string_view text, std::size_t at) {
    while (at > 0) {
        UChar32 c;
        std::size_t i = at;
        U16_PREV(text.data(), 0, i, c);
        if (!is_blank(c)) break;
        at = i;
    }
    return at;
}

}  // namespace

std::size_t next_caret_stop(std::u16string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    Window w = window_around(text, at);
    Breaks b = open(UBRK_CHARACTER, w);
    if (!b) return std::min(text.size(), at + (U16_IS_LEAD(text[at]) ? 2 : 1));
    return in_whole(w, ubrk_following(b.get(), static_cast<int32_t>(at - w.from)), text.size());
}

std::size_t previous_caret_stop(std::u16string_view text, std::size_t at) {
    at = std::min(at, text.size());
    if (at == 0) return 0;
    Window w = window_around(text, at);
    Breaks b = open(UBRK_CHARACTER, w);
    if (!b) return at - (at >= 2 && U16_IS_TRAIL(text[at - 1]) ? 2 : 1);
    return in_whole(w, ubrk_preceding(b.get(), static_cast<int32_t>(at - w.from)), 0);
}

bool is_caret_stop(std::u16string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return at <= text.size();
    Window w = window_around(text, at);
    Breaks b = open(UBRK_CHARACTER, w);
    if (!b) return !U16_IS_TRAIL(text[at]);
    return ubrk_isBoundary(b.get(), static_cast<int32_t>(at - w.from)) != 0;
}

std::size_t next_word_start(std::u16string_view text, std::size_t at) {
    // Past this word (or punctuation), then past the characters that start
    // with a blank after it. Every caret stop inside a run of blank code
    // points starts with a blank, so a run is passed in one scan; where it
    // ends inside a character (a blank with a mark), that character is passed too.
    std::size_t end = word_around(text, at).second;
    while (end < text.size() && is_blank(text, end)) {
        std::size_t past = after_blanks(text, end);
        end = past == text.size() || is_caret_stop(text, past) ? past : next_caret_stop(text, past);
    }
    return end;
}

std::size_t previous_word_start(std::u16string_view text, std::size_t at) {
    at = std::min(at, text.size());
    while (at > 0) {
        // Back to the first caret stop of the run of blank code points before
        // `at`: the stops after it all start with a blank.
        std::size_t run = before_blanks(text, at);
        std::size_t stop = run == 0 || is_caret_stop(text, run) ? run : next_caret_stop(text, run);
        if (stop < at) {
            at = stop;
            continue;
        }
        std::size_t before = previous_caret_stop(text, at);
        if (!is_blank(text, before)) break;
        at = before;
    }
    if (at == 0) return 0;
    return word_around(text, previous_caret_stop(text, at)).first;
}

std::pair<std::size_t, std::size_t> word_around(std::u16string_view text, std::size_t at) {
    if (text.empty()) return {0, 0};
    at = std::min(at, text.size() - 1);
    Window w = window_around(text, at);
    Breaks b = open(UBRK_WORD, w);
    if (!b) return {at, next_caret_stop(text, at)};
    auto local = static_cast<int32_t>(at - w.from);
    int32_t start = ubrk_isBoundary(b.get(), local) ? local : ubrk_preceding(b.get(), local);
    int32_t end = ubrk_following(b.get(), local);
    // The rules keep a run of blanks, or a punctuation mark, as a unit of its
    // own: that is what a double click on one picks.
    return {in_whole(w, start, 0), in_whole(w, end, text.size())};
}

}  // namespace yat::platform::gfx
