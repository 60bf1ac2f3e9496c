#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "yat/platform/gfx/text.hpp"
#include "yat/platform/gfx/text_boundaries.hpp"

namespace gfx = yat::platform::gfx;

namespace {

gfx::FontSpec body() { return {"Segoe UI", 14}; }

// Every caret place of a one-line text: its x for each character boundary, by byte offset.
std::vector<double> caret_xs(const gfx::TextLayout& laid, const std::string& text) {
    std::vector<double> xs;
    for (std::size_t at = 0; at <= text.size(); ++at)
        if (at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            xs.push_back(gfx::caret_place(laid, at).x);
    return xs;
}

TEST(TextCaret, APointAnswersTheNearestBoundaryAndTheCaretStandsThere) {
    // Left-to-right: each boundary's caret lies at the glyph edges; a point
    // answers the boundary whose caret is nearest, past the end the end.
    const std::string ltr = "Hello";
    gfx::TextLayout laid(ltr, body());
    std::vector<double> xs = caret_xs(laid, ltr);
    ASSERT_EQ(xs.size(), 6u);
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]) << "boundary " << i;
    double y = laid.lines()[0].height / 2;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_EQ(gfx::offset_at_point(laid, xs[i] + 0.4, y), i) << "just right of boundary " << i;
        EXPECT_EQ(gfx::offset_at_point(laid, xs[i] - 0.4, y), i) << "just left of boundary " << i;
    }
    EXPECT_EQ(gfx::offset_at_point(laid, -50, y), 0u);
    EXPECT_EQ(gfx::offset_at_point(laid, 500, y), 5u);
    EXPECT_EQ(gfx::offset_at_point(laid, 500, -40), 5u) << "above the text: its first line";

    // Right-to-left: the first character stands at the right, so the caret
    // before it is the right edge, and a point past the left end is the end.
    const std::string rtl = "\u05E9\u05DC\u05D5\u05DD";  // shalom
    gfx::TextLayout hebrew(rtl, body());
    std::vector<double> rxs = caret_xs(hebrew, rtl);
    ASSERT_EQ(rxs.size(), 5u);
    for (std::size_t i = 1; i < rxs.size(); ++i) EXPECT_LT(rxs[i], rxs[i - 1]) << "boundary " << i;
    EXPECT_EQ(gfx::offset_at_point(hebrew, rxs[0] + 30, y), 0u);
    EXPECT_EQ(gfx::offset_at_point(hebrew, -30, y), rtl.size());
    EXPECT_EQ(gfx::offset_at_point(hebrew, rxs[2] + 0.4, y), 4u) << "the second letter's trailing edge, in bytes";
}

TEST(TextCaret, LinesKeepTheirOwnPlacesAndAPointPastALineEndStaysOnIt) {
    // A hard break, an empty line, and a line that wraps after a space.
    const std::string text = "one\r\rtwo three four";
    gfx::TextOptions wrapped;
    wrapped.wrapping = gfx::TextWrapping::wrap;
    wrapped.max_width = gfx::measure_width("two three ", body()) + 1;
    gfx::TextLayout laid(text, body(), wrapped);
    ASSERT_EQ(laid.lines().size(), 4u);
    struct Row {
        std::size_t begin, end;
    } rows[] = {{0, 3}, {4, 4}, {5, 15}, {15, 19}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(laid.lines()[i].begin, rows[i].begin) << "line " << i;
        EXPECT_EQ(laid.lines()[i].end, rows[i].end) << "line " << i;
    }
    auto middle = [&](std::size_t line) { return laid.lines()[line].top + laid.lines()[line].height / 2; };
    EXPECT_EQ(gfx::offset_at_point(laid, 900, middle(0)), 3u) << "past the first line's end: before its break";
    EXPECT_EQ(gfx::offset_at_point(laid, 900, middle(1)), 4u) << "an empty line";
    EXPECT_EQ(gfx::offset_at_point(laid, 900, middle(2)), 14u) << "a wrapped line: before its trailing space";
    EXPECT_EQ(gfx::offset_at_point(laid, 900, 1e6), text.size()) << "below the text: the end";
    // The caret at a wrap belongs to the line that starts there, at its left.
    gfx::CaretPlace wrap = gfx::caret_place(laid, 15);
    EXPECT_EQ(wrap.line, 3u);
    EXPECT_EQ(wrap.x, 0);
    EXPECT_EQ(gfx::caret_place(laid, 4).line, 1u);
    EXPECT_EQ(gfx::caret_place(laid, 3).x, gfx::measure_width("one", body()));
}

TEST(TextCaret, CaretStopsAndWordsFollowUserPerceivedCharacters) {
    struct Row {
        const char* name;
        std::u16string text;
        std::vector<std::size_t> stops;  // every caret stop from the start
    } rows[] = {
        {"ascii", u"ab", {0, 1, 2}},
        {"combining marks stay with their letter", u"e\u0301\u0327x", {0, 3, 4}},
        {"a surrogate pair is one character", u"a\U0001F642b", {0, 1, 3, 4}},
        {"an emoji sequence joined by ZWJ", u"\U0001F469\u200D\U0001F4BB!", {0, 5, 6}},
        {"a flag of two regional indicators", u"\U0001F1E9\U0001F1EA.", {0, 4, 5}},
        {"right-to-left letters", u"\u05E9\u05DC", {0, 1, 2}},
        {"CR LF is one", u"a\r\nb", {0, 1, 3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::size_t> forward{0};
        while (forward.back() < row.text.size()) forward.push_back(gfx::next_caret_stop(row.text, forward.back()));
        EXPECT_EQ(forward, row.stops);
        std::vector<std::size_t> backward{row.text.size()};
        while (backward.back() > 0) backward.push_back(gfx::previous_caret_stop(row.text, backward.back()));
        EXPECT_EQ(std::vector<std::size_t>(backward.rbegin(), backward.rend()), row.stops);
        for (std::size_t at = 0; at <= row.text.size(); ++at)
            EXPECT_EQ(gfx::is_caret_stop(row.text, at), std::ranges::count(row.stops, at) == 1) << at;
    }

    const std::u16string words = u"Call the  dentist, today";
    EXPECT_EQ(gfx::next_word_start(words, 0), 5u);
    EXPECT_EQ(gfx::next_word_start(words, 5), 10u) << "over a run of two blanks";
    EXPECT_EQ(gfx::next_word_start(words, 10), 17u) << "the comma is a stop of its own";
    EXPECT_EQ(gfx::next_word_start(words, words.size()), words.size());
    EXPECT_EQ(gfx::previous_word_start(words, words.size()), 19u);
    EXPECT_EQ(gfx::previous_word_start(words, 10), 5u);
    EXPECT_EQ(gfx::previous_word_start(words, 7), 5u) << "inside a word: its start";
    EXPECT_EQ(gfx::previous_word_start(words, 0), 0u);
    EXPECT_EQ(gfx::word_around(words, 12), (std::pair<std::size_t, std::size_t>{10, 17}));
    EXPECT_EQ(gfx::word_around(words, 8), (std::pair<std::size_t, std::size_t>{8, 10})) << "a run of blanks";
    EXPECT_EQ(gfx::word_around(words, words.size()), (std::pair<std::size_t, std::size_t>{19, 24}));
    EXPECT_EQ(gfx::word_around(u"", 0), (std::pair<std::size_t, std::size_t>{0, 0}));
}

// The word steps taken a caret stop at a time: past a word, then past each
// character that starts with a blank (and back alike).
bool blank_at(std::u16string_view text, std::size_t at) {
    UChar32 c;
    U16_NEXT(text.data(), at, text.size(), c);
    return u_isUWhiteSpace(c);
}
std::size_t next_word_start_by_stops(std::u16string_view text, std::size_t at) {
    std::size_t end = gfx::word_around(text, at).second;
    while (end < text.size() && blank_at(text, end)) end = gfx::next_caret_stop(text, end);
    return end;
}
std::size_t previous_word_start_by_stops(std::u16string_view text, std::size_t at) {
    at = std::min(at, text.size());
    while (at > 0) {
        std::size_t before = gfx::previous_caret_stop(text, at);
        if (!blank_at(text, before)) break;
        at = before;
    }
    return at == 0 ? 0 : gfx::word_around(text, gfx::previous_caret_stop(text, at)).first;
}

// Blanks of every kind, and the characters that join a blank or follow it: a
// mark, a prepended sign, a joiner, pairs, CR LF.
const std::vector<std::u16string> word_pieces = {
    u" ", u"   ", u"\t", u"\u3000", u"\u00A0", u"\u2029", u"\r", u"\n", u"\r\n", u"a", u"word", u",", u"\u0301",
    u"\u0600", u"\u200D", u"\U0001F642", u"\U0001F1E9", u"\u05E9", u"\xD83D", u"\xDE42",
};

}  // namespace

RC_GTEST_PROP(TextCaret, WordStepsPassARunOfBlanksAsTheyWouldStopByStop, ()) {
    const auto picked = *rc::gen::container<std::vector<int>>(rc::gen::inRange(0, static_cast<int>(word_pieces.size())));
    std::u16string text;
    for (int i : picked) text += word_pieces[static_cast<std::size_t>(i)];
    for (std::size_t at = 0; at <= text.size(); ++at) {
        RC_ASSERT(gfx::next_word_start(text, at) == next_word_start_by_stops(text, at));
        RC_ASSERT(gfx::previous_word_start(text, at) == previous_word_start_by_stops(text, at));
    }
}

TEST(TextCaret, AWordStepPassesAMillionBlanks) {
    const std::u16string blanks(1'000'000, u' ');
    const std::u16string text = u"word" + blanks + u"\u0301word" + blanks;
    const std::size_t second = 4 + 1'000'000 + 1;  // after the blanks and the mark that joins the last of them
    EXPECT_EQ(gfx::next_word_start(text, 0), second);
    EXPECT_EQ(gfx::next_word_start(text, second), text.size());
    EXPECT_EQ(gfx::previous_word_start(text, text.size()), second);
    EXPECT_EQ(gfx::previous_word_start(text, second), 0u);
}
