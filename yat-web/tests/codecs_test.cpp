#include <gtest/gtest.h>

#include <set>

#include "yat/web/codecs.hpp"
#include "yat/web/public_suffix.hpp"

namespace {

using namespace yat::web;

TEST(Base64, EncodesWithPadding) {
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}, {"\xff\xfe", "//4="},
    };
    for (auto [in, out] : rows) EXPECT_EQ(base64_encode(in), out) << in;
}

std::string decoded(std::string_view text) {
    const auto bytes = base64_decode_lenient(text);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Base64, DecodesLeniently) {
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"YWJj", "abc"}, {"YQ==", "a"}, {"YWI=", "ab"}, {"", ""},
        {"YWJjZA", "abc"},                                 // a partial group is dropped
        {"YW\r\nJj\n", "abc"},                               // line breaks anywhere
        {"Y=I=", "`"},                                     // "=" counts wherever it stands
        {"*WJj", std::string_view("\x01\x62\x63", 3)},     // a bad character is zero bits
        {"A===", std::string_view("\0", 1)},
    };
    for (auto [in, out] : rows) EXPECT_EQ(decoded(in), out) << in;

    // An encoding wrapped at 76 columns with CR LF, as mail does, decodes whole.
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
    const std::string encoded = base64_encode(bytes);
    std::string wrapped;
    for (std::size_t at = 0; at < encoded.size(); at += 76) wrapped += encoded.substr(at, 76) + "\r\n";
    EXPECT_EQ(decoded(wrapped), bytes);
}

TEST(Digest, MatchesKnownVectors) {
    EXPECT_EQ(hex_lower(digest(DigestKind::Md5, "")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex_lower(digest(DigestKind::Md5, "abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex_lower(digest(DigestKind::Sha1, "abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex_lower(digest(DigestKind::Sha256, "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Fed in pieces, the same bytes give the same digest.
    EXPECT_EQ(Digester(DigestKind::Sha256).update("a").update("").update("bc").finish(),
              digest(DigestKind::Sha256, "abc"));
}

TEST(Uuid, IsRandomVersionFour) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string id = random_uuid();
        ASSERT_EQ(id.size(), 36u);
        for (std::size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[dash], '-') << id;
        EXPECT_EQ(id[14], '4') << id;                                   // version
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;  // variant 10xx
        EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(PublicSuffix, KnowsTheList) {
    for (const char* name : {"com", "co.uk", "github.io", "unknowntld"}) EXPECT_TRUE(is_public_suffix(name)) << name;
    for (const char* name : {"example.com", "example.co.uk", "user.github.io", "a.unknowntld"}) {
        EXPECT_FALSE(is_public_suffix(name)) << name;
    }
}

}  // namespace
