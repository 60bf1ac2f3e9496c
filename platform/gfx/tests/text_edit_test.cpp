// A layout edited in place is the layout of the edited text laid out anew:
// its lines, their places and every glyph, whatever the edit and the text
// around it (line breaks of every kind, wrapping, right-to-left runs, controls,
// characters of several bytes and broken ones).
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "yat/base/utf8.hpp"
#include "yat/platform/gfx/text.hpp"

namespace gfx = yat::platform::gfx;

namespace {

// What differs between two layouts, or nothing.
std::string difference(const gfx::TextLayout& edited, const gfx::TextLayout& anew) {
    std::ostringstream out;
    if (edited.runs().front().text != anew.runs().front().text) return "the texts differ";
    if (edited.width() != anew.width()) out << "width " << edited.width() << " != " << anew.width() << "; ";
    if (edited.height() != anew.height()) out << "height " << edited.height() << " != " << anew.height() << "; ";
    if (edited.lines().size() != anew.lines().size()) {
        out << edited.lines().size() << " lines != " << anew.lines().size();
        return out.str();
    }
    for (std::size_t i = 0; i < anew.lines().size(); ++i) {
        const auto& a = edited.lines()[i];
        const auto& b = anew.lines()[i];
        if (a.begin != b.begin || a.end != b.end || a.begin_run != b.begin_run || a.end_run != b.end_run)
            out << "line " << i << " spans [" << a.begin << ", " << a.end << ") != [" << b.begin << ", " << b.end << "); ";
        if (a.top != b.top || a.baseline != b.baseline || a.height != b.height || a.width != b.width)
            out << "line " << i << " places differ; ";
        if (a.glyphs.size() != b.glyphs.size()) {
            out << "line " << i << " has " << a.glyphs.size() << " glyphs != " << b.glyphs.size() << "; ";
            continue;
        }
        for (std::size_t g = 0; g < a.glyphs.size(); ++g) {
            const auto& x = a.glyphs[g];
            const auto& y = b.glyphs[g];
            const std::size_t x_at = gfx::glyph_offset(a, x), y_at = gfx::glyph_offset(b, y);
            if (x.code_point != y.code_point || x.index != y.index || x.x != y.x || x.advance != y.advance ||
                x.run != y.run || x_at != y_at || x.icon != y.icon || x.right_to_left != y.right_to_left) {
                out << "line " << i << " glyph " << g << ": U+" << std::hex << x.code_point << " at " << std::dec
                    << x_at << " x " << x.x << (x.right_to_left ? " rtl" : "") << " != U+" << std::hex
                    << y.code_point << " at " << std::dec << y_at << " x " << y.x
                    << (y.right_to_left ? " rtl" : "") << "; ";
                break;
            }
        }
    }
    return out.str();
}

// Whether two lines put the same glyphs in the same places.
bool drawn_alike(const gfx::TextLayout::Line& a, const gfx::TextLayout::Line& b) {
    return a.top == b.top && a.baseline == b.baseline && a.height == b.height &&
           std::ranges::equal(a.glyphs, b.glyphs, [](const auto& x, const auto& y) {
               return x.code_point == y.code_point && x.index == y.index && x.x == y.x && x.advance == y.advance &&
                      x.icon == y.icon && x.right_to_left == y.right_to_left;
           });
}

// The pieces texts are made of.
const std::vector<std::string> pieces = {
    "a", "word", "Hello", "Supercalifragilistic", " ", "  ", "\t", "\r", "\n", "\r\n", "3",
    "\xC3\xA9",                          // é, two bytes
    "\xE2\x82\xAC",                      // €, three
    "\xF0\x9F\x99\x82",                  // an emoji, four
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",  // Hebrew "shalom"
    "\xE2\x81\xA7",                      // U+2067, a right-to-left isolate
    "\xE2\x81\xA9",                      // U+2069, the isolate's end
    "\xE2\x80\x8F",                      // U+200F, a right-to-left mark
    "\xE2\x80\x8B",                      // U+200B, a zero-width space
    "\xC2\xAD",                          // a soft hyphen
    "\xEE\x9C\x90",                      // an icon's code
    "\x80", "\xC3", "\xE2\x82",          // broken sequences
};

std::string text_from(const std::vector<int>& picked) {
    std::string text;
    for (int i : picked) text += pieces[static_cast<std::size_t>(i)];
    return text;
}

rc::Gen<std::vector<int>> some_pieces(int most) {
    return rc::gen::container<std::vector<int>>(
        static_cast<std::size_t>(*rc::gen::inRange(0, most + 1)),
        rc::gen::inRange(0, static_cast<int>(pieces.size())));
}

// Bytes as they read in C++ source.
std::string quoted(const std::string& text) {
    std::ostringstream out;
    out << '"';
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') out << c;
        else out << "\\x" << std::hex << static_cast<int>(c) << std::dec << "\"\"";
    }
    out << '"';
    return out.str();
}

struct Edit {
    std::size_t from = 0, to = 0;
    std::string text;
};

// The text laid out on a thread of its own: in storage no earlier layout kept.
gfx::TextLayout laid_out_afresh(const std::string& text, const gfx::TextOptions& options = {}) {
    std::optional<gfx::TextLayout> layout;
    std::thread([&] { layout.emplace(text, gfx::FontSpec{"Segoe UI", 14}, options); }).join();
    return std::move(*layout);
}

}  // namespace

RC_GTEST_PROP(TextEdit, AnEditedLayoutIsTheLayoutOfTheEditedTextLaidOutAnew, ()) {
    const std::string text = text_from(*some_pieces(40));
    gfx::TextOptions options;
    if (*rc::gen::arbitrary<bool>()) {
        options.wrapping = gfx::TextWrapping::wrap;
        options.max_width = *rc::gen::inRange(1, 300);
    } else if (*rc::gen::arbitrary<bool>()) {
        options.max_width = *rc::gen::inRange(1, 300);  // a bound that does not wrap
    }
    if (*rc::gen::arbitrary<bool>()) options.line_height = 20;
    if (*rc::gen::arbitrary<bool>()) options.character_spacing = 50;
    const gfx::FontSpec font{"Segoe UI", 14};
    RC_LOG() << "text " << quoted(text) << ", width " << options.max_width
             << (options.wrapping == gfx::TextWrapping::wrap ? " wrapped" : "") << ", line height "
             << options.line_height << ", spacing " << options.character_spacing << "\n";
    gfx::TextLayout edited(text, font, options);
    const int edits = *rc::gen::inRange(1, 6);
    for (int i = 0; i < edits; ++i) {
        const std::string& now = edited.runs().front().text;
        Edit edit;
        edit.from = *rc::gen::inRange<std::size_t>(0, now.size() + 1);
        edit.to = edit.from + *rc::gen::inRange<std::size_t>(0, std::min<std::size_t>(now.size() - edit.from, 12) + 1);
        edit.text = text_from(*some_pieces(4));
        RC_LOG() << "replace [" << edit.from << ", " << edit.to << ") with " << quoted(edit.text) << "\n";
        const std::vector<gfx::TextLayout::Line> before = edited.lines();
        const gfx::TextLayout::Relaid relaid = edited.replace(edit.from, edit.to, edit.text);
        gfx::TextLayout anew(edited.runs().front().text, font, options);
        const std::string differs = difference(edited, anew);
        RC_ASSERT(differs == std::string());
        // Carets and hits find the same places, on lines the edit moved too.
        const std::string& edited_text = edited.runs().front().text;
        for (std::size_t at = 0; at <= edited_text.size(); ++at) {
            if (!yat::is_char_boundary(edited_text, at)) continue;
            const gfx::CaretPlace a = gfx::caret_place(edited, at), b = gfx::caret_place(anew, at);
            RC_ASSERT(a.x == b.x && a.top == b.top && a.line == b.line);
        }
        for (const gfx::TextLayout::Line& line : anew.lines())
            for (double x : {-5.0, 3.0, 40.0, 500.0})
                RC_ASSERT(gfx::offset_at_point(edited, x, line.top + 1) == gfx::offset_at_point(anew, x, line.top + 1));
        // Every line it does not name is drawn as before.
        const std::vector<gfx::TextLayout::Line>& after = edited.lines();
        RC_ASSERT(relaid.first + relaid.count <= after.size());
        for (std::size_t i = 0; i < relaid.first; ++i) RC_ASSERT(drawn_alike(before[i], after[i]));
        if (!relaid.moved) {
            RC_ASSERT(after.size() == before.size());
            for (std::size_t i = relaid.first + relaid.count; i < after.size(); ++i)
                RC_ASSERT(drawn_alike(before[i], after[i]));
        }
    }
}

// Rows of typical edits of a long text: one paragraph of many is edited, and
// the result is that of the whole text laid out anew.
TEST(TextEdit, AnEditInOneParagraphOfALongTextLaysOutAsTheWholeTextAnew) {
    std::string text;
    for (int p = 0; p < 200; ++p) {
        for (int w = 0; w < 12; ++w) text += (p + w) % 5 == 0 ? "paragraph " : "word ";
        text += p % 50 == 7 ? "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x81\xA7" "3\xE2\x81\xA9\r" : "\r";
    }
    const std::size_t middle = text.find('\r', text.size() / 2);
    struct Row {
        const char* name;
        std::size_t from, to;
        std::string text;
    } rows[] = {
        {"a letter typed at a paragraph's end", middle, middle, "x"},
        {"a word typed", middle - 5, middle - 5, "inserted "},
        {"a letter deleted", middle - 1, middle, ""},
        {"a paragraph broken in two", middle - 20, middle - 20, "\r"},
        {"two paragraphs joined", middle, middle + 1, ""},
        {"a line break that joins a CR", middle + 1, middle + 1, "\n"},
        {"a word longer than a line", middle - 3, middle - 3, std::string(80, 'm')},
        {"a letter typed at the text's end", text.size(), text.size(), "x"},
        {"the whole text replaced", 0, text.size(), "short"},
    };
    for (gfx::TextOptions options : {gfx::TextOptions{}, gfx::TextOptions{.max_width = 180, .wrapping = gfx::TextWrapping::wrap},
                                     gfx::TextOptions{.max_width = 30, .wrapping = gfx::TextWrapping::wrap}}) {
        gfx::TextLayout edited(text, {"Segoe UI", 14}, options);
        for (const Row& row : rows) {
            edited.replace(row.from, row.to, row.text);
            gfx::TextLayout anew(edited.runs().front().text, {"Segoe UI", 14}, options);
            EXPECT_EQ(difference(edited, anew), "") << row.name << " at width " << options.max_width;
            // Back to the text the next row edits.
            edited = gfx::TextLayout(text, {"Segoe UI", 14}, options);
        }
    }
    // Typing on and on at the end of one long line that does not wrap.
    gfx::TextLayout line(std::string(5000, 'w'), {"Segoe UI", 14});
    for (int i = 0; i < 100; ++i) line.replace(line.runs().front().text.size(), line.runs().front().text.size(), "x ");
    EXPECT_EQ(difference(line, gfx::TextLayout(line.runs().front().text, {"Segoe UI", 14})), "");
}

// The layout's width is its widest line's through edits in turn that cut the
// widest line short, widen another past it, take lines away and add them.
TEST(TextEdit, ALayoutIsAsWideAsItsWidestLineAfterEachEdit) {
    std::string text = "short\rthe widest line of them all\rmiddling line\r";
    for (int line = 0; line < 50; ++line) text += "line\r";
    struct Row {
        const char* name;
        std::size_t from, to;
        std::string text;
    } rows[] = {
        {"the widest cut short", 6, 16, ""},
        {"another widened past it", 0, 0, "a first line wider than every other "},
        {"the widest deleted with its break", 0, 42, ""},
        {"the widest joined to the next", 19, 20, ""},
        {"a wider line typed in a short one's place", 40, 44, "a line typed wider than every other line"},
        {"every line deleted", 0, std::string::npos, ""},
        {"lines typed into nothing", 0, 0, "one\rtwo lines\r"},
    };
    for (gfx::TextOptions options : {gfx::TextOptions{}, gfx::TextOptions{.max_width = 120, .wrapping = gfx::TextWrapping::wrap}}) {
        gfx::TextLayout edited(text, {"Segoe UI", 14}, options);
        for (const Row& row : rows) {
            edited.replace(row.from, std::min(row.to, edited.runs().front().text.size()), row.text);
            gfx::TextLayout anew(edited.runs().front().text, {"Segoe UI", 14}, options);
            EXPECT_EQ(edited.width(), anew.width()) << row.name << " at width " << options.max_width;
            EXPECT_EQ(difference(edited, anew), "") << row.name << " at width " << options.max_width;
        }
    }
}

// A layout of several runs, trimmed or with a line limit is laid out anew whole
// by the same call.
TEST(TextEdit, LayoutsThatCannotBeEditedInPlaceAreLaidOutAnew) {
    gfx::TextOptions trimmed{.max_width = 60, .wrapping = gfx::TextWrapping::wrap,
                             .trimming = gfx::TextTrimming::character_ellipsis, .max_lines = 2};
    gfx::TextLayout one("Hello Hello Hello Hello", {"Segoe UI", 14}, trimmed);
    one.replace(0, 5, "Hi");
    EXPECT_EQ(difference(one, gfx::TextLayout("Hi Hello Hello Hello", {"Segoe UI", 14}, trimmed)), "");
    std::vector<gfx::TextRun> runs{{"Hello ", {"Segoe UI", 14}, std::nullopt, false},
                                   {"bold", {"Segoe UI", 14, 700}, std::nullopt, false}};
    gfx::TextLayout two(runs, {});
    two.replace(0, 5, "Bye");
    runs[0].text = "Bye ";
    gfx::TextLayout anew(runs, {});
    ASSERT_EQ(two.lines().size(), anew.lines().size());
    EXPECT_EQ(two.width(), anew.width());
    EXPECT_EQ(two.lines()[0].glyphs.size(), anew.lines()[0].glyphs.size());
}

// A long line's glyphs go into storage an earlier long line left: what that
// one held is gone from it, and the line is the one laid out afresh.
TEST(TextEdit, ALongLineInStorageAnEarlierOneLeftIsTheLineLaidOutAfresh) {
    struct Row {
        const char* name;
        std::string earlier, later;
    } rows[] = {
        {"a shorter line after a longer", std::string(6000, 'a'), std::string(5000, 'b')},
        {"lines of one length", std::string(5000, 'a'), std::string(5000, 'b')},
        {"a line after lines", "one\r" + std::string(6000, 'a') + "\rthree", "x\r" + std::string(5500, 'b')},
    };
    for (const Row& row : rows) {
        { gfx::TextLayout earlier(row.earlier, {"Segoe UI", 14}); }
        gfx::TextLayout later(row.later, {"Segoe UI", 14});
        EXPECT_EQ(difference(later, laid_out_afresh(row.later)), "") << row.name;
    }
}

// A line that does not wrap holds room for its glyphs; when an edit leaves it
// a few, it gives that room back, and still lays out as the text anew.
TEST(TextEdit, ALongLineCutShortGivesItsRoomBack) {
    constexpr std::size_t kLong = std::size_t{1} << 17;
    const std::string line(kLong, 'w'), between = "short\r" + line + "\rshort";
    struct Row {
        const char* name;
        std::string text;
        std::size_t from, to;
        std::string typed;
        std::size_t line;  // the line cut short
    } rows[] = {
        {"deleted whole", line, 0, kLong, "", 0},
        {"deleted to its end", line, 10, kLong, "", 0},
        {"replaced by a word", line, 0, kLong, "word", 0},
        {"deleted but its end", line, 0, kLong - 100, "", 0},
        {"a line between lines, deleted", between, 6, 6 + kLong, "", 1},
    };
    for (const Row& row : rows) {
        gfx::TextLayout edited(row.text, {"Segoe UI", 14});
        ASSERT_GE(edited.lines()[row.line].glyphs.capacity(), kLong) << row.name;
        edited.replace(row.from, row.to, row.typed);
        EXPECT_LE(edited.lines()[row.line].glyphs.capacity(), 4096u) << row.name;
        EXPECT_EQ(difference(edited, laid_out_afresh(edited.runs().front().text)), "") << row.name;
    }
}
