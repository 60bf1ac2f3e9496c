#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "yat/spec/markdown.hpp"

namespace {

using namespace yat::spec;

// A compact picture of a run: its range and which styles it carries.
std::string describe(const TextRun& r) {
    std::string s = std::to_string(r.start) + ".." + std::to_string(r.end);
    if (r.style.weight == FontWeight::Bold) s += " bold";
    if (r.style.italic) s += " italic";
    if (r.style.monospaced) s += " code";
    if (r.strikethrough) s += " strike";
    if (r.link) s += " link=" + *r.link;
    return s;
}

std::vector<std::string> describe(const std::vector<TextRun>& runs) {
    std::vector<std::string> out;
    for (const TextRun& r : runs) out.push_back(describe(r));
    return out;
}

TEST(Markdown, Table) {
    struct Case {
        const char* source;
        const char* text;
        std::vector<std::string> runs;
    } cases[] = {
        {"a **bold** word", "a bold word", {"2..6 bold"}},
        {"*one* and _two_", "one and two", {"0..3 italic", "8..11 italic"}},
        {"lone ** here", "lone ** here", {}},
        {"open `code", "open `code", {}},
        {"***both***", "both", {"0..4 bold italic"}},
        {"`a*b_c`", "a*b_c", {"0..5 code"}},
        {"~~gone~~ ~kept~", "gone ~kept~", {"0..4 strike"}},
        {"see [the docs](  https://x.test/a  ) now", "see the docs now", {"4..12 link=https://x.test/a"}},
        {"[a] (b)", "[a] (b)", {}},
        {"[a](b", "[a](b", {}},
        {"\\*not\\* a\\b", "*not* a\\b", {}},
        {"``", "", {}},
        {"**a *b* c**", "a b c", {"0..2 bold", "2..3 bold italic", "3..5 bold"}},
        {"[**x**](t)", "x", {"0..1 bold link=t"}},
        // The outer text closes at another bracket than the one before "(i)".
        {"[a [b](i) c](o)", "[a b c](o)", {"3..4 link=i"}},
        {"[a\\](b) c](d)", "[a](b) c](d)", {}},
        {"[[x](y)", "[x", {"1..2 link=y"}},
        {"`\\``", "`", {"0..1 code"}},
        {"caf\xC3\xA9 *\xC3\xA9t\xC3\xA9*", "caf\xC3\xA9 \xC3\xA9t\xC3\xA9", {"6..11 italic"}},
    };
    for (const Case& c : cases) {
        const StyledText out = parse_markdown_inline(c.source, Font::text_style(6));
        EXPECT_EQ(out.text, c.text) << c.source;
        EXPECT_EQ(describe(out.runs), c.runs) << c.source;
        EXPECT_EQ(validate_text_runs(out.text, out.runs), std::nullopt) << c.source;
    }
}

TEST(Markdown, RunsCarryTheBaseFontAndLinkStyle) {
    const Font base = Font::custom("Serif", 17);
    const StyledText out = parse_markdown_inline("[x](y) *z*", base);
    ASSERT_EQ(out.runs.size(), 2u);
    for (const TextRun& r : out.runs) {
        EXPECT_EQ(r.style.font, base);
        EXPECT_EQ(r.style.scale, 1.0);
        EXPECT_FALSE(r.style.small_caps || r.style.old_style_digits || r.style.monospaced_digits);
        EXPECT_EQ(r.background, std::nullopt);
    }
    EXPECT_EQ(out.runs[0].foreground, Color::themed(ThemeColor::Link));
    EXPECT_EQ(out.runs[0].underline, Decoration{});
    EXPECT_EQ(out.runs[1].foreground, std::nullopt);
    EXPECT_EQ(out.runs[1].underline, std::nullopt);
    EXPECT_EQ(out.runs[1].style.weight, std::nullopt);
}

std::string repeat(std::string_view piece, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// Hostile labels of growing size: unmatched mixed delimiters (which once doubled the
// work every few characters), deep and unclosed brackets, alternating open
// delimiters that leave many runs to place, and many runs inside one long link. The
// steps taken grow with the source: four times the source, at most about four
// times the steps.
TEST(Markdown, WorkGrowsWithTheSource) {
    struct Case {
        const char* name;
        std::string (*make)(std::size_t);
    } cases[] = {
        {"mixed", [](std::size_t n) { return repeat("~~__~`*___", n); }},
        {"nested links", [](std::size_t n) { return repeat("[", n) + "x](y)"; }},
        {"unclosed brackets", [](std::size_t n) { return repeat("[", n) + "](x)"; }},
        {"alternating", [](std::size_t n) { return repeat("_a*b", n); }},
        {"runs in a link", [](std::size_t n) { return "[" + repeat("*a* ", n) + "](" + std::string(4 * n, 'x') + ")"; }},
        {"runs in nested emphasis", [](std::size_t n) { return "*p _q " + repeat("**a** ", n) + "_ r*"; }},
    };
    for (const Case& c : cases) {
        std::size_t previous = 0;
        for (std::size_t n = 64; n <= 4096; n *= 4) {
            const std::string source = c.make(n);
            std::size_t steps = 0;
            const StyledText out = parse_markdown_inline(source, Font{}, steps);
            EXPECT_EQ(validate_text_runs(out.text, out.runs), std::nullopt) << c.name << ' ' << n;
            EXPECT_LE(steps, 64 * source.size() + 4096) << c.name << ' ' << n;
            // Each run of a link holds a copy of its target: the copies too stay
            // proportional to the source.
            std::size_t link_bytes = 0;
            for (const TextRun& r : out.runs) link_bytes += r.link ? r.link->size() : 0;
            EXPECT_LE(link_bytes, 64 * source.size()) << c.name << ' ' << n;
            if (previous) {
                EXPECT_LE(steps, 4 * previous + previous / 4 + 4096) << c.name << ' ' << n;
            }
            previous = steps;
        }
    }
}

// Once the budget is spent, later delimiters are plain text; before it, the same
// markup is styled, and markup ahead of the hostile part keeps its runs.
TEST(Markdown, MarkupPastTheBudgetIsPlainText) {
    const StyledText small = parse_markdown_inline(repeat("[", 8) + "] **b**", Font{});
    EXPECT_EQ(small.text, repeat("[", 8) + "] b");
    EXPECT_EQ(describe(small.runs), std::vector<std::string>{"10..11 bold"});
    const StyledText spent = parse_markdown_inline(repeat("[", 20000) + "] **b**", Font{});
    EXPECT_EQ(spent.text, repeat("[", 20000) + "] **b**");
    EXPECT_TRUE(spent.runs.empty());
    const StyledText mixed = parse_markdown_inline("**ok** " + repeat("~~__~`*___", 60), Font{});
    EXPECT_EQ(mixed.text.substr(0, 3), "ok ");
    ASSERT_FALSE(mixed.runs.empty());
    EXPECT_EQ(describe(mixed.runs.front()), "0..2 bold");
    EXPECT_EQ(validate_text_runs(mixed.text, mixed.runs), std::nullopt);
}

}  // namespace
