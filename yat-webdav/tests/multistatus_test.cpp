/*
 * Feeds XML text to parse_status_line and parse_multistatus and checks the values or the error
 * code that come back. Small builders make the input: ok_response writes one response element and
 * doc wraps its argument in a root that binds the D prefix. Both parse and code run the reader
 * against one fixed endpoint and request URL, so expected hrefs follow from those two. Tests that
 * look at values call parse; tests that need just the verdict call code. The last test applies
 * random edits to a valid body and checks an invariant of whatever is still accepted.
 */
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <sys/stat.h>

#include "yat/testing/temp_dir.hpp"
#include "yat/webdav/endpoint.hpp"
#include "yat/webdav/multistatus.hpp"

namespace {

using namespace yat::webdav;

// Built on first use and kept until exit, so the returned reference stays valid across tests. The
// literal has to parse, because the result is dereferenced without a check.
const Endpoint& listing_base() {
    static const Endpoint e = *parse_endpoint("https://e.com/dav/", false);
    return e;
}
constexpr std::string_view request_url = "https://e.com/dav/c/";

std::expected<MultiStatus, DavError> parse(std::string_view body, const MultiStatusLimits& limits = {}) {
    // The bytes are viewed in place and the length travels with them, so bodies may hold invalid
    // UTF-8 and need no terminator.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    return parse_multistatus({bytes, body.size()}, listing_base(), request_url, limits);
}

// Folds the result into one string, so a table can hold successes and failures alike and a
// mismatch prints the code that was returned.
std::string code(std::string_view body, const MultiStatusLimits& limits = {}) {
    const auto r = parse(body, limits);
    return r ? "ok" : std::string(r.error().code());
}

// The href and props go in unescaped, so callers pass text that is already valid XML, unless the
// fault is what they test. By default the resource has an empty resourcetype, which makes it no
// collection.
std::string ok_response(std::string_view href, std::string_view props = "<D:resourcetype/>") {
    return "<D:response><D:href>" + std::string(href) + "</D:href><D:propstat><D:prop>" + std::string(props) +
           "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
}

// Binds no prefix but D. Inner text that uses another one, such as x:response, has to declare it
// itself.
std::string doc(std::string_view inner) {
    return "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">" + std::string(inner) + "</D:multistatus>";
}

TEST(ParseStatusLine, ReadsTheCodeOfAStatusLine) {
    struct Case {
        const char* text;
        int expected;  // -1: Xml
    };
    // Accepted codes run from 100 to 599 with exactly three digits: 099, 600 and 2000 fail. White
    // space may surround the line, and tabs, line feeds and form feeds separate its parts as a
    // space does. The protocol name is case-sensitive, and the reason phrase may be missing.
    const Case cases[] = {
        {"HTTP/1.1 200 OK", 200},   {"HTTP/1.1 200", 200},      {"  HTTP/2\t207  ", 207},
        {"HTTP/1.0 599 x y", 599},  {"HTTP/2.0 100", 100},     {"HTTP/3 200 OK", -1},
        {"http/1.1 200 OK", -1},    {"HTTP/1.1 2000 OK", -1},  {"HTTP/1.1 099 Early", -1},
        {"HTTP/1.1 600 Other", -1}, {"HTTP/1.1", -1},          {"", -1},
        {"HTTP/1.1 +99", -1},       {"HTTP/1.1 2x0", -1},      {"HTTP/1.1\n\f\r404", 404},
    };
    for (const Case& c : cases) {
        const auto r = parse_status_line(c.text);
        // The -1 cannot be mistaken for a parsed code, since those start at 100.
        EXPECT_EQ(r ? *r : -1, c.expected) << c.text;
        if (!r) {
            EXPECT_TRUE(r.error().is<dav_error::Xml>()) << c.text;
        }
    }
}

TEST(ParseMultistatus, ReadsResourcesPropertiesAndTheirSource) {
    // The line breaks and indents matter: they come back unchanged in the text and xml values
    // expected below, so reformatting this body breaks those checks.
    const std::string body =
        "<?xml version=\"1.0\"?>\n<D:multistatus xmlns:D=\"DAV:\" xmlns:x=\"urn:x\">\n"
        "<D:response>\n  <D:href>\n /dav/c/ \n</D:href>\n  <D:propstat>\n    <D:prop>\n"
        "      <D:resourcetype>\n        <D:collection/>\n      </D:resourcetype>\n"
        "      <x:color>re<!-- c -->d<x:b>&amp;b</x:b><![CDATA[<c>]]></x:color>\n"
        "      <D:getetag> \"t1\" </D:getetag>\n"
        "    </D:prop>\n    <D:status>HTTP/1.1 200 OK</D:status>\n  </D:propstat>\n"
        "  <D:propstat><D:prop><D:getcontentlength/></D:prop><D:status>HTTP/1.1 404 Not Found</D:status>"
        "</D:propstat>\n</D:response>\n"
        "<D:response><D:href>a%20b</D:href><D:status>HTTP/1.1 404 Not Found</D:status></D:response>\n"
        "<D:sync-token> tok </D:sync-token><D:sync-token>second</D:sync-token>\n"
        "</D:multistatus>";
    const auto r = parse(body);
    ASSERT_TRUE(r) << r.error().debug();
    ASSERT_EQ(r->resources.size(), 2u);
    const Resource& c = r->resources[0];
    EXPECT_EQ(c.href, "https://e.com/dav/c/");
    // A response holds either a status of its own or propstat groups. This one has groups, so its
    // own status stays unset.
    EXPECT_FALSE(c.status);
    ASSERT_EQ(c.properties.size(), 2u);
    EXPECT_EQ(c.properties[0].status, 200);
    EXPECT_EQ(c.properties[1].status, 404);
    const auto& props = c.properties[0].properties;
    ASSERT_EQ(props.size(), 3u);
    EXPECT_EQ(props[0].name, (PropertyName{"DAV:", "resourcetype"}));
    EXPECT_EQ(props[0].children, (std::vector<PropertyName>{{"DAV:", "collection"}}));
    // Text directly inside the element is kept, white space included: a line feed and eight spaces
    // before the child, a line feed and six after it.
    EXPECT_EQ(props[0].text, "\n        \n      ");
    EXPECT_EQ(props[0].xml, "<D:resourcetype>\n        <D:collection/>\n      </D:resourcetype>");
    EXPECT_EQ(props[1].name, (PropertyName{"urn:x", "color"}));
    // Built from "re", "d", the decoded "&b" inside x:b and the CDATA content "<c>". The comment
    // adds nothing but does not end the text either, and text of nested elements counts.
    EXPECT_EQ(props[1].text, "red&b<c>");
    EXPECT_EQ(props[1].children, (std::vector<PropertyName>{{"urn:x", "b"}}));
    // The xml value is the source as sent, with the comment, the entity and the CDATA markers
    // still in place, unlike the decoded text.
    EXPECT_EQ(props[1].xml, "<x:color>re<!-- c -->d<x:b>&amp;b</x:b><![CDATA[<c>]]></x:color>");
    EXPECT_TRUE(c.is_collection());
    // The spaces around the tag are trimmed, while the quotes stay because they belong to an
    // entity tag.
    EXPECT_EQ(c.etag(), "\"t1\"");
    const Resource& missing = r->resources[1];
    // The percent escape is kept as sent and not decoded to a space.
    EXPECT_EQ(missing.href, "https://e.com/dav/c/a%20b");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.properties.empty());
    EXPECT_FALSE(missing.is_collection());
    EXPECT_EQ(missing.etag(), std::nullopt);
    // The first sync-token decides and keeps its spaces; the second is ignored without an error.
    EXPECT_EQ(r->sync_token, " tok ");
}

TEST(ParseMultistatus, MatchesNamesByNamespaceNotPrefix) {
    const std::string inner = "<response><href>x</href><status>HTTP/1.1 200 OK</status></response>";
    EXPECT_EQ(code("<multistatus xmlns=\"DAV:\">" + inner + "</multistatus>"), "ok");
    EXPECT_EQ(code("<q:multistatus xmlns:q=\"DAV:\"><q:response><q:href>x</q:href><q:status>HTTP/1.1 200 OK"
                   "</q:status></q:response></q:multistatus>"),
              "ok");
    // Without a namespace the right local name is not enough. Namespace names are also compared
    // case-sensitively, so "dav:" fails below, while a correct root with no responses is accepted.
    EXPECT_EQ(code("<multistatus/>"), "dav.invalid_xml");
    EXPECT_EQ(code("<multistatus xmlns=\"dav:\"/>"), "dav.invalid_xml");
    EXPECT_EQ(code("<D:multistatus xmlns:D=\"DAV:\"/>"), "ok");
    EXPECT_EQ(code("<D:propfind xmlns:D=\"DAV:\"/>"), "dav.invalid_xml");
    // A response in another namespace is skipped, not read.
    const auto r = parse(doc("<x:response xmlns:x=\"urn:x\"><x:href>y</x:href></x:response>"));
    ASSERT_TRUE(r);
    // Had the foreign element been read, its href without a status or propstat would have made the
    // whole body fail.
    EXPECT_TRUE(r->resources.empty());
    EXPECT_EQ(r->sync_token, std::nullopt);
}

TEST(ParseMultistatus, RefusesBodiesOffShape) {
    const auto status = [](const char* s) { return std::string("<D:status>") + s + "</D:status>"; };
    const std::string ok_status = status("HTTP/1.1 200 OK");
    struct Case {
        std::string inner;
        const char* expected;
    };
    // A response needs exactly one non-empty href and either one status or propstat groups, not
    // both. A propstat needs exactly one prop and one status. A comment ahead of the text of an
    // href or status is refused. Hrefs are compared after resolution, so "a" and "/dav/c/a" count
    // as duplicates.
    const Case cases[] = {
        {"<D:response>" + ok_status + "</D:response>", "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href><D:href>b</D:href>" + ok_status + "</D:response>", "dav.invalid_xml"},
        {"<D:response><D:href></D:href>" + ok_status + "</D:response>", "dav.invalid_xml"},
        {"<D:response><D:href><!--c-->a</D:href>" + ok_status + "</D:response>", "dav.invalid_xml"},
        {"<D:response><D:href>/elsewhere/</D:href>" + ok_status + "</D:response>", "dav.unsafe_href"},
        {ok_response("a") + ok_response("/dav/c/a"), "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href>" + ok_status + ok_status + "</D:response>", "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href>" + status("HTTP/9 200") + "</D:response>", "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href><D:status/></D:response>", "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href></D:response>", "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href>" + ok_status +
             "<D:propstat><D:prop/><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>",
         "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href><D:propstat><D:prop/></D:propstat></D:response>", "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href><D:propstat><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>",
         "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href><D:propstat><D:prop/><D:prop/>" + ok_status + "</D:propstat></D:response>",
         "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href><D:propstat><D:prop/>" + ok_status + ok_status +
             "</D:propstat></D:response>",
         "dav.invalid_xml"},
        {"<D:response><D:href>a</D:href><D:propstat><D:prop/><D:status><!--x-->HTTP/1.1 200</D:status>"
         "</D:propstat></D:response>",
         "dav.invalid_xml"},
    };
    for (const Case& c : cases) EXPECT_EQ(code(doc(c.inner)), c.expected) << c.inner;
    // The first fault in document order decides.
    EXPECT_EQ(code(doc(ok_response("/elsewhere") + "<D:response/>")), "dav.unsafe_href");
    EXPECT_EQ(code(doc("<D:response/>" + ok_response("/elsewhere"))), "dav.invalid_xml");
    // White space around the href is not part of it; a prop of white space is empty.
    const auto r = parse(doc("<D:response><D:href>\n\t a \r\n</D:href><D:propstat><D:prop>\n </D:prop>" + ok_status +
                             "</D:propstat></D:response>"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->resources[0].href, "https://e.com/dav/c/a");
    // The group itself is kept with its status, so properties[0] exists even though its list is
    // empty.
    EXPECT_TRUE(r->resources[0].properties[0].properties.empty());
}

TEST(ParseMultistatus, RefusesWhatIsNotWellFormedXml) {
    // Among these are an unbound prefix, a second root and a byte that is not UTF-8. A bare
    // DOCTYPE is refused too, even though it declares no entity.
    const char* bodies[] = {
        "",
        "not xml",
        "<D:multistatus xmlns:D=\"DAV:\">",
        "<D:multistatus xmlns:D=\"DAV:\"></D:multistatus><x/>",
        "<D:multistatus xmlns:D=\"DAV:\">&undeclared;</D:multistatus>",
        "<E:multistatus/>",
        "<!DOCTYPE m><D:multistatus xmlns:D=\"DAV:\"/>",
        "<D:multistatus xmlns:D=\"DAV:\">\xff</D:multistatus>",
    };
    for (const char* body : bodies) EXPECT_EQ(code(body), "dav.invalid_xml") << body;
}

TEST(ParseMultistatus, RefusesEntitiesWithoutExpandingOrOpeningThem) {
    // Each entity names the one before it ten times, so l1 stands for 10 copies of "ha" and l9 for
    // 10^9, about 2 GB if expanded.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY l0 \"ha\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><D:multistatus xmlns:D=\"DAV:\">&l9;</D:multistatus>";
    EXPECT_EQ(code(laughs), "dav.invalid_xml");

    // An external entity on a FIFO: opening it would block the test for good.
    const yat::testing::TempDir folder("yat-webdav-fifo");
    const std::string fifo = (folder.path() / "entity").string();
    // Asserted because a missing file could be refused without blocking, and the test would then
    // pass without proving that nothing was opened.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY e SYSTEM \"file://" + fifo +
                                 "\">]><D:multistatus xmlns:D=\"DAV:\">&e;</D:multistatus>";
    EXPECT_EQ(code(external), "dav.invalid_xml");
    // Here the FIFO is the external DTD itself. The body refers to no entity, so loading the DTD
    // would be the one reason to open it.
    const std::string parameter = "<?xml version=\"1.0\"?><!DOCTYPE m SYSTEM \"file://" + fifo +
                                  "\"><D:multistatus xmlns:D=\"DAV:\"/>";
    EXPECT_EQ(code(parameter), "dav.invalid_xml");
}

TEST(ParseMultistatus, HoldsTheBodyLengthBound) {
    const std::string small = doc("");
    std::string exact = small;
    // The padding goes in front of the end tag, where it is ordinary text, so the body stays well
    // formed at exactly 8 MiB (8 * 1024 * 1024 bytes).
    exact.insert(exact.size() - std::string_view("</D:multistatus>").size(),
                 std::string(8388608 - small.size(), ' '));
    ASSERT_EQ(exact.size(), 8388608u);
    EXPECT_EQ(code(exact), "ok");
    // A space after the root is legal XML, so nothing but the length can refuse this body.
    EXPECT_EQ(code(exact + " "), "dav.limit");
    EXPECT_EQ(code(std::string(8388609, '\xff')), "dav.limit");  // before any other test
    // 0xC3 starts a two-byte UTF-8 sequence that "<" cannot continue. The body is short, so the
    // verdict is about its content and not its length.
    EXPECT_EQ(code(std::string("<D:multistatus xmlns:D=\"DAV:\">\xc3</D:multistatus>")), "dav.invalid_xml");
}

// A document of exactly `nodes` nodes: the document node, the root, then
// elements, comments, instructions and text runs.
std::string document_of(std::uint32_t nodes) {
    std::string inner;
    // Starts at 2 for the document node and the root, so a call with 5 adds an element, a comment
    // and an instruction. Callers pass 2 or more.
    std::uint32_t count = 2;
    int kind = 0;
    while (count < nodes) {
        // Rotating through the kinds keeps two text runs from meeting; neighbours would merge into
        // one node and make the count wrong.
        switch (kind++ % 4) {
            case 0: inner += "<x/>"; break;
            case 1: inner += "<!--c-->"; break;
            case 2: inner += "<?p?>"; break;
            case 3: inner += "t<![CDATA[u]]>&amp;"; break;  // one text node
        }
        ++count;
    }
    return "<D:multistatus xmlns:D=\"DAV:\">" + inner + "</D:multistatus>";
}

TEST(ParseMultistatus, HoldsTheNodeDepthAndResponseBounds) {
    EXPECT_EQ(code(document_of(400000)), "ok");
    EXPECT_EQ(code(document_of(400001)), "dav.limit");
    // Three nodes are the document, the root and one comment; a second comment is the fourth.
    const MultiStatusLimits small{.max_nodes = 3};
    EXPECT_EQ(code("<D:multistatus xmlns:D=\"DAV:\"><!--a--></D:multistatus>", small), "ok");
    EXPECT_EQ(code("<D:multistatus xmlns:D=\"DAV:\"><!--a--><!--b--></D:multistatus>", small), "dav.limit");
    // The limit is met before the end tag is missed: Limit, not Xml.
    EXPECT_EQ(code("<D:multistatus xmlns:D=\"DAV:\"><!--a--><!--b-->", small), "dav.limit");

    // The root is level 1 and the loops start at 2, so depth 64 gives the root plus 63 nested
    // elements.
    const auto nested = [](int depth, std::string_view content) {
        std::string s = "<D:multistatus xmlns:D=\"DAV:\">";
        for (int i = 2; i <= depth; ++i) s += "<a>";
        s += content;
        for (int i = 2; i <= depth; ++i) s += "</a>";
        return s + "</D:multistatus>";
    };
    EXPECT_EQ(code(nested(64, "")), "ok");
    // The text node counts as a level too: inside the 64th element it stands at level 65.
    EXPECT_EQ(code(nested(64, "text")), "dav.limit");
    EXPECT_EQ(code(nested(65, "")), "dav.limit");
    EXPECT_EQ(code(nested(200000, "")), "dav.limit");  // no recursion over a deep document
    // A parse error comes before the depth test.
    const std::string deep = nested(100, "");
    // Cutting five characters leaves the root's end tag unfinished. The document is also too deep,
    // so the XML error shows which test comes first.
    EXPECT_EQ(code(deep.substr(0, deep.size() - 5)), "dav.invalid_xml");

    std::string many;
    // The hrefs must differ, as duplicates are refused. Each response adds 8 nodes, so 10000 of
    // them make about 80000, far below the node limit, and the response bound alone decides.
    for (int i = 0; i < 10000; ++i) many += ok_response("m" + std::to_string(i));
    const auto r = parse(doc(many));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->resources.size(), 10000u);
    EXPECT_EQ(code(doc(many + ok_response("one-more"))), "dav.limit");
}

TEST(ParseMultistatus, ReadsCollectionAndTagFromTheFirstSuccessfulGroup) {
    // Returns a copy, since the parsed result dies with the call. After a failed parse it returns
    // an empty Resource, so the remaining checks still run.
    const auto first = [](std::string_view inner) {
        auto r = parse(doc("<D:response><D:href>a</D:href>" + std::string(inner) + "</D:response>"));
        EXPECT_TRUE(r) << inner;
        return r ? r->resources.at(0) : Resource{};
    };
    const auto group = [](const char* status, std::string_view props) {
        return "<D:propstat><D:prop>" + std::string(props) + "</D:prop><D:status>HTTP/1.1 " + status +
               "</D:status></D:propstat>";
    };
    EXPECT_FALSE(first(group("404 x", "<D:resourcetype><D:collection/></D:resourcetype>")).is_collection());
    // Within a group the first resourcetype decides, so the collection in the second one does not
    // count.
    EXPECT_FALSE(first(group("200 OK", "<D:resourcetype/><D:resourcetype><D:collection/></D:resourcetype>"))
                     .is_collection());
    // The 404 group is passed over and 207 counts as success. The collection child from another
    // namespace is skipped in favour of the one in DAV:.
    EXPECT_TRUE(first(group("404 x", "<D:resourcetype/>") +
                      group("207 x", "<D:resourcetype><x:collection xmlns:x=\"urn:x\"/><D:collection/>"
                                     "</D:resourcetype>"))
                    .is_collection());
    EXPECT_FALSE(first(group("200 OK", "<D:getetag/>")).is_collection());
    // The leading bytes are U+2003, an em space: trimming covers Unicode white space and not just
    // ASCII. The weak prefix W/ is kept.
    EXPECT_EQ(first(group("200 OK", "<D:getetag>\xe2\x80\x83W/\"x\"\n</D:getetag>")).etag(), "W/\"x\"");
    EXPECT_EQ(first(group("404 x", "<D:getetag>\"x\"</D:getetag>")).etag(), std::nullopt);
    // A prefix declared on the root stays as written in a property's source.
    EXPECT_EQ(first(group("200 OK", "<D:getetag>\"x\"</D:getetag>")).properties[0].properties[0].xml,
              "<D:getetag>\"x\"</D:getetag>");
}

TEST(ParseMultistatus, ReadsSyncTokensAsWritten) {
    EXPECT_EQ(parse(doc("<D:sync-token/>"))->sync_token, std::nullopt);
    // A comment ahead of the text leaves the token unset, yet the body is accepted. The same shape
    // in an href fails the whole parse.
    EXPECT_EQ(parse(doc("<D:sync-token><!--x-->t</D:sync-token>"))->sync_token, std::nullopt);
    EXPECT_EQ(parse(doc("<D:sync-token>\n a \n</D:sync-token>"))->sync_token, "\n a \n");
    // An empty first token still counts as the first, so the second is not used in its place.
    EXPECT_EQ(parse(doc("<D:sync-token/><D:sync-token>b</D:sync-token>"))->sync_token, std::nullopt);
}

// Random edits of a valid body never crash the reader, and what it accepts
// keeps its invariants.
RC_GTEST_PROP(ParseMultistatus, MutatedBodiesNeverCrash, ()) {
    std::string body = doc(ok_response("a", "<D:resourcetype><D:collection/></D:resourcetype><D:getetag>\"e\"</D:getetag>") +
                           "<D:response><D:href>b</D:href><D:status>HTTP/1.1 404 x</D:status></D:response>"
                           "<D:sync-token>s</D:sync-token>");
    // Each edit is a position of any size, a kind from 0 to 2 (the upper bound 3 is excluded) and
    // a byte.
    const auto edits = *rc::gen::container<std::vector<std::tuple<std::size_t, int, char>>>(
        rc::gen::tuple(rc::gen::arbitrary<std::size_t>(), rc::gen::inRange(0, 3), rc::gen::arbitrary<char>()));
    for (const auto& [where, what, byte] : edits) {
        // Reduced by the current size, because earlier edits may have changed it. An empty body
        // would mean a division by zero, so it uses position 0, where an insert is still valid.
        const std::size_t at = body.empty() ? 0 : where % body.size();
        if (what == 0 && !body.empty()) body.erase(at, 1);
        if (what == 1) body.insert(at, 1, byte);
        if (what == 2 && !body.empty()) body[at] = byte;
    }
    // The unedited body is six levels deep and far below 200 nodes, so it passes these limits,
    // while some edits can still reach them.
    const auto r = parse(body, MultiStatusLimits{.max_depth = 8, .max_nodes = 200});
    // A resource has its own status exactly when it has no property groups. Refused bodies need no
    // check beyond having returned.
    if (r)
        for (const Resource& resource : r->resources) RC_ASSERT(resource.status.has_value() == resource.properties.empty());
}

}  // namespace
