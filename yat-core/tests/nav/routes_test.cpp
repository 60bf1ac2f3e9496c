// Route text: parsing, joining and escaping of route parts.
#include <gtest/gtest.h>

#include "yat/core/nav/routes.hpp"

namespace yat::core {
namespace {

// A route splits at its first '?', then the path at '/' with empty pieces dropped, and the query
// at '&' and each pair's first '='. Unescaping comes last, so "?a%3Db=%26" gives the one pair
// "a=b" and "&".
TEST(RouteText, ParsesSegmentsAndQuery) {
    struct Case {
        std::string route;
        std::vector<std::string> segments;
        RouteQuery query;
    };
    const Case cases[] = {
        {"", {}, {}},
        {"/", {}, {}},
        {"/a//b/", {"a", "b"}, {}},
        {"a%2Fb", {"a/b"}, {}},  // unescaped after splitting: one segment
        {"a%2fb/c", {"a/b", "c"}, {}},
        {"%41", {"A"}, {}},
        {"%zz", {"%zz"}, {}},
        {"x%4", {"x%4"}, {}},
        {"50%", {"50%"}, {}},
        {"%ff", {"\xEF\xBF\xBD"}, {}},  // not UTF-8: U+FFFD
        {"%E2%82%AC", {"\xE2\x82\xAC"}, {}},
        {"a+b", {"a+b"}, {}},
        {"lists/1?k=v=w&&x", {"lists", "1"}, {{"k", "v=w"}, {"x", ""}}},
        {"?a%3Db=%26", {}, {{"a=b", "&"}}},
        {"a?b?c", {"a"}, {{"b?c", ""}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_route(c.route), (ParsedRoute{c.segments, c.query})) << '"' << c.route << '"';
        // Without a '?', find gives npos and substr keeps the whole route.
        EXPECT_EQ(route_segments(c.route.substr(0, c.route.find('?'))), c.segments) << '"' << c.route << '"';
    }
}

TEST(RouteText, JoinsEscapedParts) {
    struct Case {
        std::vector<std::string> segments;
        RouteQuery query;
        std::string route;
    };
    const Case cases[] = {
        {{"a/b", "c"}, {}, "a%2Fb/c"},
        {{"\xC3\xBC" "ber"}, {}, "\xC3\xBC" "ber"},  // outside ASCII: unchanged
        {{}, {}, ""},
        {{"100%", "a?b"}, {{"k&", "v=?"}, {"x", ""}}, "100%25/a%3Fb?k%26=v%3D%3F&x="},
        {{}, {{"k", "v"}}, "?k=v"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(join_route(c.segments, c.query), c.route);
        // Reading back works because no row has an empty segment, which parsing would drop.
        EXPECT_EQ(parse_route(c.route), (ParsedRoute{c.segments, c.query})) << "read back: " << c.route;
    }
    // Encoding keeps one output per input, the empty segment included.
    EXPECT_EQ(encode_route_segments({"a/b", "=", ""}), (std::vector<std::string>{"a%2Fb", "%3D", ""}));
}

TEST(RouteText, EscapingThenUnescapingGivesTheTextBack) {
    // '%' must itself be escaped: "%41" becomes "%2541", and one decoding pass gives "%41" again,
    // not "A".
    for (std::string text : {"%41", "%%2F", "a&b=c?d/e", "%zz", "plain", ""}) {
        EXPECT_EQ(percent_decode(percent_encode_segment(text)), text);
    }
    std::string every_byte;
    // Starts at NUL, which std::string holds like any other character, and stops before 128, since
    // a lone higher byte is not valid UTF-8.
    for (int byte = 0; byte < 128; ++byte) every_byte += static_cast<char>(byte);
    EXPECT_EQ(percent_decode(percent_encode_segment(every_byte)), every_byte);
}

}  // namespace
}  // namespace yat::core
