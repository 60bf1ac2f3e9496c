#include "yat/base/white_space.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WhiteSpace, TrimsUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  a b \t\r\n", "a b"},
        {"\xc2\xa0x\xc2\x85", "x"},               // NO-BREAK SPACE, NEXT LINE
        {"\xe3\x80\x80x\xe2\x80\xa9", "x"},       // IDEOGRAPHIC SPACE, PARAGRAPH SEPARATOR
        {"\xe2\x80\x8bx", "\xe2\x80\x8bx"},       // ZERO WIDTH SPACE is not White_Space
        {"\xe1\xa0\x8ex", "\xe1\xa0\x8ex"},       // MONGOLIAN VOWEL SEPARATOR is not either
        {"x\xff ", "x\xff"},                      // invalid bytes stay
        {"\xc2", "\xc2"},                         // a truncated sequence stays
        {" \xe3\x80", "\xe3\x80"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(yat::trim_white_space(c.text), c.trimmed) << c.text;
    EXPECT_FALSE(yat::has_non_white_space(" \xe2\x80\x83\t"));
    EXPECT_TRUE(yat::has_non_white_space(" \xe2\x80\x8b"));
}

}  // namespace
