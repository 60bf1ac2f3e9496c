/*
 * Checks how the client turns text into URLs it may use, and which URLs in a reply it accepts. An
 * endpoint is parsed and normalised first, paths below it are built from raw segments, hrefs from
 * a reply are resolved against the request's URL and confined to the endpoint, and a listing is
 * then held to the requested target and depth. Two small helpers reduce each result to a string,
 * so a table can name either the expected URL or the error code in one column.
 */
#include <gtest/gtest.h>

#include "yat/webdav/endpoint.hpp"
#include "yat/webdav/multistatus.hpp"

namespace {

using namespace yat::webdav;

// The value and the error code share one string. They cannot be confused, because the codes begin
// with "dav." and no expected value does.
std::string outcome(const std::expected<Endpoint, DavError>& e) { return e ? e->text : std::string(e.error().code()); }
std::string outcome(const std::expected<std::string, DavError>& e) { return e ? *e : std::string(e.error().code()); }

TEST(ParseEndpoint, AcceptsHttpsAndNormalisesIt) {
    struct Case {
        const char* text;
        // Allows plain http, but just for a literal loopback address: "localhost" and the short
        // form 127.1 are refused even when this is true.
        bool loopback;
        const char* expected;
    };
    // Normalising lowers the host's case, drops port 443, adds the final slash, decodes escapes of
    // unreserved characters (%7E to ~, %41 to A) and puts the others in upper case. A wrong
    // scheme, user info, query or fragment, even an empty one, is invalid_endpoint; a bad path is
    // unsafe_href. Dot segments are refused and not resolved, also when escaped.
    const Case cases[] = {
        {"https://DAV.Example.COM:443/Remote", false, "https://dav.example.com/Remote/"},
        {"https://e.com", false, "https://e.com/"},
        {"https://e.com/a/%7Ebob/", false, "https://e.com/a/~bob/"},
        {"https://e.com/a%41/%c3%a9/", false, "https://e.com/aA/%C3%A9/"},
        {"https://e.com/a%20b", false, "https://e.com/a%20b/"},
        {"https://e.com:8443/dav/", false, "https://e.com:8443/dav/"},
        {"http://e.com/dav/", false, "dav.invalid_endpoint"},
        {"ftp://e.com/dav/", false, "dav.invalid_endpoint"},
        {"https://user@e.com/dav/", false, "dav.invalid_endpoint"},
        {"https://u:p@e.com/dav/", false, "dav.invalid_endpoint"},
        {"https://e.com/dav/?", false, "dav.invalid_endpoint"},
        {"https://e.com/dav/?a=1", false, "dav.invalid_endpoint"},
        {"https://e.com/dav/#", false, "dav.invalid_endpoint"},
        {"e.com/dav/", false, "dav.invalid_endpoint"},
        {"https:///dav/", false, "https://dav/"},  // the URL parser takes "dav" as the host
        {"mailto:a@e.com", false, "dav.invalid_endpoint"},
        {"https://e.com/a/../b/", false, "dav.unsafe_href"},
        {"https://e.com/a/./b/", false, "dav.unsafe_href"},
        {"https://e.com/a/%2e%2E/b/", false, "dav.unsafe_href"},
        {"https://e.com/a/%2E/b/", false, "dav.unsafe_href"},
        {"https://e.com/a\tb/", false, "dav.unsafe_href"},
        {"https://e.com/a\\b/", false, "dav.unsafe_href"},
        {"https://e.com/a\xc2\x85/", false, "dav.unsafe_href"},
        {"https://e.com/a%2Fb/", false, "dav.unsafe_href"},
        {"https://e.com/a%5Cb/", false, "dav.unsafe_href"},
        {"https://e.com/a%01b/", false, "dav.unsafe_href"},
        {"https://e.com/a%zzb/", false, "dav.unsafe_href"},
        {"https://e.com/a%ff/", false, "dav.unsafe_href"},
        {"http://127.0.0.1:8080/dav", true, "http://127.0.0.1:8080/dav/"},
        {"http://[::1]:8080/dav/", true, "http://[::1]:8080/dav/"},
        {"http://localhost:8080/dav/", true, "dav.invalid_endpoint"},
        {"http://127.1:8080/dav/", true, "dav.invalid_endpoint"},
        {"http://127.0.0.1:8080/dav", false, "dav.invalid_endpoint"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(parse_endpoint(c.text, c.loopback)), c.expected) << c.text;
}

TEST(RelativePath, EncodesAndRefusesSegments) {
    using V = std::vector<std::string>;
    struct Case {
        V segments;
        bool collection;
        const char* expected;
    };
    // Segments are raw text, so "100%" becomes "100%25". An empty list stands for the endpoint
    // itself and gets no slash even as a collection. A slash or backslash inside a segment is
    // refused, not escaped, in line with parse_endpoint, which rejects %2F and %5C. Control
    // characters are refused up to the two-byte ones such as C2 9F.
    const Case cases[] = {
        {{}, false, ""},
        {{}, true, ""},
        {{"notes", "a b.json"}, false, "notes/a%20b.json"},
        {{"c"}, true, "c/"},
        {{"a", "b"}, true, "a/b/"},
        {{"caf\xc3\xa9", "100%", "q?#", "x^`{}<>\""}, false, "caf%C3%A9/100%25/q%3F%23/x%5E%60%7B%7D%3C%3E%22"},
        {{"~tilde", "a:b@c"}, false, "~tilde/a:b@c"},
        {{""}, false, "dav.invalid_path"},
        {{"", "b"}, false, "dav.invalid_path"},
        {{"."}, false, "dav.invalid_path"},
        {{"a", ".."}, true, "dav.invalid_path"},
        {{"x/y"}, false, "dav.invalid_path"},
        {{"x\\y"}, false, "dav.invalid_path"},
        {{"x\ny"}, false, "dav.invalid_path"},
        {{"x\x7fy"}, false, "dav.invalid_path"},
        {{"x\xc2\x9fy"}, false, "dav.invalid_path"},
        {{"\xff"}, false, "dav.invalid_path"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(relative_path(c.segments, c.collection)), c.expected) << (c.segments.empty() ? "" : c.segments[0]);
    const std::vector<std::string> rest{"b", "c"};
    // The optional first part is put in front of the rest, and without it the rest comes back
    // unchanged.
    EXPECT_EQ(path_segments("a", rest), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(path_segments(std::nullopt, rest), rest);
}

TEST(ResolveHref, ConfinesHrefsToTheEndpoint) {
    const Endpoint base = *parse_endpoint("https://e.com/dav/", false);
    // The request lies one level below the endpoint, which separates the two roles: relative names
    // resolve against the request, while the endpoint sets the border. "/dav/" is therefore
    // accepted although it is above the request.
    const std::string request = "https://e.com/dav/c/";
    struct Case {
        const char* href;
        const char* expected;
    };
    // Confinement works on whole segments, so "/davx/c" is outside while "/dav" without its slash
    // is inside. Scheme, host and port must match after normalising. "../c/note.json" is refused
    // although it would lead back inside, and an empty href means the request's own URL.
    const Case cases[] = {
        {"note.json", "https://e.com/dav/c/note.json"},
        {"/dav/c/no%74e.json", "https://e.com/dav/c/note.json"},
        {"https://E.com:443/dav/c/note.json", "https://e.com/dav/c/note.json"},
        {"/dav/c/a%20b", "https://e.com/dav/c/a%20b"},
        {"/dav/c/a b", "https://e.com/dav/c/a%20b"},
        {"/dav/c/%c3%a9", "https://e.com/dav/c/%C3%A9"},
        {"/dav/c/sub/", "https://e.com/dav/c/sub/"},
        {"/dav/", "https://e.com/dav/"},
        {"/dav", "https://e.com/dav"},
        {"", "https://e.com/dav/c/"},
        {"/other/c/note.json", "dav.unsafe_href"},
        {"/davx/c", "dav.unsafe_href"},
        {"https://evil.com/dav/c/note.json", "dav.unsafe_href"},
        {"http://e.com/dav/c/note.json", "dav.unsafe_href"},
        {"https://e.com:8443/dav/c/note.json", "dav.unsafe_href"},
        {"https://u@e.com/dav/c/note.json", "dav.unsafe_href"},
        {"note.json?x=1", "dav.unsafe_href"},
        {"note.json?", "dav.unsafe_href"},
        {"note.json#top", "dav.unsafe_href"},
        {"../c/note.json", "dav.unsafe_href"},
        {"%2e%2e/x", "dav.unsafe_href"},
        {"a%2Fb", "dav.unsafe_href"},
        {"a%00b", "dav.unsafe_href"},
        {"a\\b", "dav.unsafe_href"},
        {"mailto:x@e.com", "dav.unsafe_href"},
        {"//evil.com/dav/", "dav.unsafe_href"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(resolve_href(base, request, c.href)), c.expected) << c.href;
    // A request URL that does not parse gives the same code as an href that leads outside.
    EXPECT_EQ(outcome(resolve_href(base, "not a url", "x")), "dav.unsafe_href");
}

MultiStatus listing(std::initializer_list<const char*> hrefs) {
    MultiStatus m;
    // The hrefs are what varies between the cases; the other two fields are the same for each
    // resource.
    for (const char* h : hrefs) m.resources.push_back(Resource{h, 200, {}});
    return m;
}

std::string membership(const MultiStatus& m, std::string_view url, std::uint8_t depth) {
    const auto r = check_membership(m, url, depth);
    return r ? "ok" : std::string(r.error().code());
}

TEST(CheckMembership, HoldsAReplyToTheTargetAndItsDirectMembers) {
    const char* u = "https://e.com/dav/c/";
    // The target may come back without its final slash, and a member may be a document or a
    // collection.
    EXPECT_EQ(membership(listing({"https://e.com/dav/c", "https://e.com/dav/c/doc", "https://e.com/dav/c/sub/"}), u, 1),
              "ok");
    // At depth 1 a member's member is one level too deep.
    EXPECT_EQ(membership(listing({"https://e.com/dav/c/sub/doc"}), u, 1), "dav.unsafe_href");
    EXPECT_EQ(membership(listing({"https://e.com/dav/d/"}), u, 1), "dav.unsafe_href");
    // "cx" begins like the target without its slash, so the comparison has to include the slash.
    EXPECT_EQ(membership(listing({"https://e.com/dav/cx"}), u, 1), "dav.unsafe_href");
    // A sibling whose name starts with the target's and is long enough to pass for a member.
    EXPECT_EQ(membership(listing({"https://e.com/dav/cal"}), u, 1), "dav.unsafe_href");
    EXPECT_EQ(membership(listing({"https://e.com/dav/c/"}), u, 0), "ok");
    EXPECT_EQ(membership(listing({"https://e.com/dav/c"}), u, 0), "ok");
    // One href out of place fails the whole reply, even though the first entry is the target
    // itself.
    EXPECT_EQ(membership(listing({"https://e.com/dav/c/", "https://e.com/dav/c/doc"}), u, 0), "dav.unsafe_href");
    EXPECT_EQ(membership(listing({}), u, 1), "ok");
    // A URL that does not parse is a protocol error, not an unsafe href. The target is checked as
    // well, even when the listing is empty.
    EXPECT_EQ(membership(listing({"not a url"}), u, 1), "dav.protocol");
    EXPECT_EQ(membership(listing({}), "not a url", 1), "dav.protocol");
    // A whole-tree reply may go any depth below the target, and nowhere else.
    EXPECT_EQ(membership(listing({"https://e.com/dav/c/", "https://e.com/dav/c/sub/", "https://e.com/dav/c/sub/doc"}), u,
                         depth_infinity),
              "ok");
    // Infinite depth lifts the limit on levels but not the border: a sibling's member and the
    // target's parent are still refused.
    EXPECT_EQ(membership(listing({"https://e.com/dav/cal/doc"}), u, depth_infinity), "dav.unsafe_href");
    EXPECT_EQ(membership(listing({"https://e.com/dav/"}), u, depth_infinity), "dav.unsafe_href");
}

}  // namespace
