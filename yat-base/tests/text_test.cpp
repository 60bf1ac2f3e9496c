/*
 * Covers the text helpers and the hashing pieces beside them: lossy UTF-8 decoding, lower-casing,
 * FNV-1a and random SipHash keys. The inputs are written as raw bytes, so results do not depend on
 * the source file's encoding.
 */
#include <string>

#include <gtest/gtest.h>

#include "yat/base/fnv.hpp"
#include "yat/base/siphash.hpp"
#include "yat/base/text_case.hpp"
#include "yat/base/utf8.hpp"

namespace {

TEST(DecodeUtf8Lossy, OneReplacementPerMaximalSubpart) {
    // U+FFFD in UTF-8. In the table, literals such as "\xFF" "b" are split because a hex escape
    // takes in all hex digits that follow, and b would be one of them.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"a\xFF" "b", "a" + fffd + "b"},
        {"\xE2\x82", fffd},                           // truncated three-byte sequence
        {"\xE2\x82" "A", fffd + "A"},
        {"\xF0\x9F\x98", fffd},                       // truncated four-byte sequence
        {"\xC0\xAF", fffd + fffd},                    // overlong lead, then a lone continuation
        {"\xED\xA0\x80", fffd + fffd + fffd},         // surrogate: E D cannot take A0
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
        {"\x80\x80", fffd + fffd},
    };
    for (const auto& c : cases) EXPECT_EQ(yat::decode_utf8_lossy(c.in), c.out) << c.in;
}

// Lower-casing may depend on position and may change the length: a sigma at the end of a word gets
// its final form, and one character can become two. Invalid bytes come out as U+FFFD.
TEST(LowerCase, FullMappingInTheRootLocale) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"ABC xyz", "abc xyz"},
        {"\xC3\x80" "B", "\xC3\xA0" "b"},                       // ÀB -> àb
        {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},               // ΟΣ -> ος (final sigma)
        {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},               // ΣΟ -> σο
        {"I", "i"},                                             // no Turkish dotless i
        {"\xC4\xB0", "i\xCC\x87"},                              // İ -> i + combining dot
        {"A\xFF", "a\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(yat::lower_case(c.in), c.out) << c.in;
}

TEST(Fnv1a64, KnownValues) {
    // Compiles only while fnv1a64 can be evaluated at compile time.
    static_assert(yat::fnv1a64("") == 0xcbf29ce484222325ull);
    EXPECT_EQ(yat::fnv1a64("title"), 0xda31296c0c1b6029ull);
    // Bytes added in pieces must hash like the whole, so no length or separator may be mixed in
    // per call.
    yat::Fnv1a64 split;
    split.add_bytes("ti");
    split.add_bytes("tle");
    EXPECT_EQ(split.value(), yat::fnv1a64("title"));
}

TEST(SipKey, RandomKeysDiffer) {
    auto a = yat::SipKey::random();
    auto b = yat::SipKey::random();
    // Fails only if both halves match; one equal half is allowed.
    EXPECT_FALSE(a.k0 == b.k0 && a.k1 == b.k1);
}

}  // namespace
