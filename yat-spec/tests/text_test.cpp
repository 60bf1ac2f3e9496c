#include <gtest/gtest.h>

#include "yat/spec/font.hpp"
#include "yat/spec/text_run.hpp"

namespace {

using namespace yat::spec;

TextRun run(std::uint64_t start, std::uint64_t end) {
    TextRun r;
    r.start = start;
    r.end = end;
    return r;
}

TEST(ValidateTextRuns, FirstFailingCheckInOrder) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
        std::optional<std::string> error;
    } cases[] = {
        {"hello world", {}, std::nullopt},
        {"hello world", {run(0, 5), run(5, 9)}, std::nullopt},
        {"hello world", {run(0, 5), run(4, 9)},
         "run 1 starts at 4 but the previous run ends at 5 \u2014 runs must be ascending and non-overlapping"},
        {"hello", {run(2, 2), run(2, 5)}, std::nullopt},
        {"\xC3\xA9", {run(0, 1)}, "run 0 range 0..1 splits a multi-byte character"},
        {"\xC3\xA9", {run(1, 2)}, "run 0 range 1..2 splits a multi-byte character"},
        {"\xC3\xA9", {run(0, 2)}, std::nullopt},
        {"\xC3\xA9", {run(0, 3)}, "run 0 ends at 3 but the text is 2 bytes"},
        {"hello", {run(3, 9)}, "run 0 ends at 9 but the text is 5 bytes"},
        {"hello", {run(9, 3)}, "run 0 has an inverted range 9..3"},
        {"hello", {run(4, 3)}, "run 0 has an inverted range 4..3"},
        {"", {run(0, 0)}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(validate_text_runs(c.text, c.runs), c.error) << c.text;
}

TEST(ClampTextRange, CountsCharactersNotBytes) {
    EXPECT_EQ(clamp_text_range(9, 2, "hello"), (std::pair<std::uint64_t, std::uint64_t>{2, 5}));
    EXPECT_EQ(clamp_text_range(1, 9, "\xC3\xA9\xC3\xA9"), (std::pair<std::uint64_t, std::uint64_t>{1, 2}));
    EXPECT_EQ(clamp_text_range(0, 0, ""), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
}

TEST(FontWeight, NamesAndNumbers) {
    EXPECT_EQ(font_face_name(FontWeight::Bold, true), "Bold Italic");
    EXPECT_EQ(font_face_name(FontWeight::UltraLight, false), "Ultra Light");
    EXPECT_EQ(font_weight_number(FontWeight::Black), 900);
    EXPECT_EQ(font_weight_number(FontWeight::UltraLight), 100);
    EXPECT_EQ(font_weight_number(std::nullopt), 0);
}

TEST(ParseFontFamilies, Table) {
    const auto face = [](std::string name, FontWeight w, bool italic = false) { return FontFace{name, italic, w}; };
    struct Case {
        const char* name;
        std::string text;
        std::vector<FontFamily> families;
    } cases[] = {
        {"unnamed face", "Alpha\x1F\x1F" "700\x1F" "0", {{"Alpha", {face("Bold", FontWeight::Bold)}}}},
        {"plus sign", "A\x1F R \x1F+400\x1F" "1", {{"A", {face("R", FontWeight::Regular, true)}}}},
        {"clamping", "A\x1F\x1F" "50\x1F" "0\x1F\x1F" "1000\x1F" "0",
         {{"A", {face("Ultra Light", FontWeight::UltraLight), face("Black", FontWeight::Black)}}}},
        {"rounding", "A\x1F\x1F" "150\x1Ftrue\x1F\x1F" "149\x1F" "0\x1F\x1F" "850\x1F" "0",
         {{"A", {face("Thin Italic", FontWeight::Thin, true), face("Ultra Light", FontWeight::UltraLight),
                 face("Black", FontWeight::Black)}}}},
        {"bad weights skip the face",
         "A\x1Fx\x1F" "bold\x1F" "0\x1Fy\x1F-400\x1F" "0\x1Fz\x1F+\x1F" "0\x1Fw\x1F" "70000\x1F" "0\x1Fv\x1F 300 \x1F 1 ",
         {{"A", {face("v", FontWeight::Light, true)}}}},
        {"duplicates keep the first", "A\x1Fone\x1F" "400\x1F" "0\x1Ftwo\x1F" "420\x1F" "0",
         {{"A", {face("one", FontWeight::Regular)}}}},
        {"capital True is false", "A\x1F\x1F" "400\x1FTrue", {{"A", {face("Regular", FontWeight::Regular)}}}},
        {"name only and blank name", "Solo\x1E  \x1F\x1F" "400\x1F" "0\x1E\x1E" " Beta ",
         {{"Solo", {}}, {"Beta", {}}}},
        {"incomplete group ignored", "A\x1Fx\x1F" "400", {{"A", {}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_font_families(c.text), c.families) << c.name;
}

}  // namespace
