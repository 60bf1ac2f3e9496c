#include <chrono>
#include <string>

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

// Runs of unmatched mixed delimiters used to double the work every few
// characters; they must finish at once, shown as plain text, and ordinary
// markup around them still works.
TEST(Markdown, UnmatchedDelimiterRunsAreBounded) {
    std::string hostile;
    for (int i = 0; i < 60; ++i) hostile += "~~__~`*___";
    std::string nested;
    for (int i = 0; i < 500; ++i) nested += "[";
    nested += "x](y)";
    for (const std::string& source : {hostile, nested, "**ok** " + hostile, std::string(20000, '[') + "](x)"}) {
        const auto start = std::chrono::steady_clock::now();
        const StyledText out = parse_markdown_inline(source, Font{});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(validate_text_runs(out.text, out.runs), std::nullopt);
    }
    const StyledText mixed = parse_markdown_inline("**ok** " + hostile, Font{});
    EXPECT_EQ(mixed.text.substr(0, 3), "ok ");
    ASSERT_FALSE(mixed.runs.empty());
    EXPECT_EQ(describe(mixed.runs.front()), "0..2 bold");
}

}  // namespace
