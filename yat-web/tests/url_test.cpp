#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "yat/web/url.hpp"

namespace {

using yat::web::HostKind;
using yat::web::Url;

std::string kind_name(const Url& url) {
    if (!url.host()) return "none";
    switch (url.host()->kind) {
        case HostKind::Domain: return "domain";
        case HostKind::Ipv4: return "ipv4";
        case HostKind::Ipv6: return "ipv6";
        case HostKind::Opaque: return "opaque";
        case HostKind::Empty: return "empty";
    }
    return "?";
}

// The table was written by a browser-grade parser; every row must come out alike.
TEST(Url, MatchesTheOracleTable) {
    std::ifstream in(YAT_WEB_URL_TABLE);
    ASSERT_TRUE(in) << YAT_WEB_URL_TABLE;
    const nlohmann::json rows = nlohmann::json::parse(in);
    ASSERT_GT(rows.size(), 100u);
    for (const auto& row : rows) {
        const std::string input = row["input"];
        std::optional<Url> base;
        if (!row["base"].is_null()) {
            base = Url::parse(row["base"].get<std::string>());
            ASSERT_TRUE(base) << row["base"];
        }
        const auto url = Url::parse(input, base ? &*base : nullptr);
        const std::string label = nlohmann::json(input).dump() + " against " + row["base"].dump();
        if (row["href"].is_null()) {
            EXPECT_FALSE(url) << label << " gave " << url->href();
            continue;
        }
        ASSERT_TRUE(url) << label;
        EXPECT_EQ(url->href(), row["href"].get<std::string>()) << label;
        EXPECT_EQ(kind_name(*url), row["host"].get<std::string>()) << label;
        EXPECT_EQ(url->origin(), row["origin"].get<std::string>()) << label;
    }
}

TEST(Url, GivesTheHostsValueAndTheComponents) {
    const auto v4 = Url::parse("http://0x7f.1/");
    ASSERT_TRUE(v4);
    EXPECT_EQ(v4->host()->ipv4, 0x7f000001u);
    const auto v6 = Url::parse("https://u:p@[::1]:8443/a/b?q#f");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host()->ipv6, (std::array<std::uint16_t, 8>{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(v6->username(), "u");
    EXPECT_EQ(v6->password(), "p");
    EXPECT_EQ(v6->port(), 8443);
    EXPECT_EQ(v6->path(), "/a/b");
    EXPECT_EQ(v6->query(), "q");
    EXPECT_EQ(v6->fragment(), "f");
    EXPECT_EQ(Url::parse("https://x/")->port_or_default(), 443);
    EXPECT_EQ(Url::parse("foo://x/")->port_or_default(), std::nullopt);
}

TEST(Url, ReadsBrokenUtf8AsReplacementCharacters) {
    const auto url = Url::parse("http://example.com/a\xff" "b");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), "http://example.com/a%EF%BF%BDb");
}

}  // namespace

namespace {

TEST(Url, ShowsUserinfoAsStars) {
    struct Row {
        std::string_view text, shown;
    };
    const Row rows[] = {
        {"https://ana:hunter2@host/a@b?c@d#e@f", "https://***@host/a@b?c@d#e@f"},
        {"https://ana@host", "https://***@host"},
        {"https://a@b:pw@host:8443/", "https://***@host:8443/"},
        {"  HTTPS:\\\\ana:pw@host ", "HTTPS:\\\\***@host"},
        {"https:ana:pw@host/", "https:***@host/"},
        {"ana:pw@host/x", "***@host/x"},  // "ana" is no scheme the client takes
        {"mailto:ana@host", "***@host"},
        {"https://host/path", "https://host/path"},
        {"https://host?q=a@b", "https://host?q=a@b"},
        // an "@" only in the query or the fragment is data, also after a path
        {"https://host/p?to=ana@example.org", "https://host/p?to=ana@example.org"},
        {"https://host/p#ana@example.org", "https://host/p#ana@example.org"},
        {"foo://host/p#a@b", "foo://host/p#a@b"},
        // tabs and line breaks are dropped by the parser wherever they are
        {"https:\t//ana:hunter2@127.0.0.1:9/x", "https://***@127.0.0.1:9/x"},
        {"ht\ttps://ana:hunter2@127.0.0.1:9/x", "https://***@127.0.0.1:9/x"},
        {"https:/\n/ana:hunter2@127.0.0.1:9/x", "https://***@127.0.0.1:9/x"},
        {"https\r://ana:hunter2@127.0.0.1:9/x", "https://***@127.0.0.1:9/x"},
        {"https://ana:hun\tter2@host/", "https://***@host/"},
        {"\x01https://ana:hunter2@host/\x7f", "https://***@host/\x7f"},
        // what does not parse shows its scheme at most
        {"https://ana:hunter2@exa mple.com/", "https:***"},
        {"https://ana:hunter2@[::1/", "https:***"},
        {"file://ana:hunter2@host/", "file:***"},
        {"//ana:pw@host/", "***"},
        {"ana:pw@ho st", "***@ho st"},  // an opaque path takes spaces
        {"not a url", "not a url"},  // without "@" nothing is hidden
        {" https://host:65536/\t", " https://host:65536/\t"},
        {"not a url@", "***"},
        // A space or a backslash among the slashes makes the rest a path that still holds the password.
        {"file: \\ana:hunter2@h/a@b", "file:***"},
        // Outside the special schemes a backslash is no slash: it can stand in the
        // user name, with the password after it.
        {"dav://ana@example.com:hun\\ter2@dav.example.org/x", "dav://***@dav.example.org/x"},
        {"foo://a@b\\:hunter2@h/", "foo://***@h/"},
        {"foo:a@b\\:hunter2@h/", "***@h/"},
        {"foo:\\\x1f\\ana:hunter2@exa mple/", "foo:***@exa mple/"},
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(yat::web::without_userinfo(row.text), row.shown) << row.text;
}

// Wherever "@", "\\" and ":" stand in the user information, of whatever scheme and
// whatever slashes, a password or user name the parser reads is not shown; nor is
// anything of a text the parser refuses. Each case checks a batch of spellings: the
// ones that leak are rare among all the spellings of every scheme.
RC_GTEST_PROP(Url, NoShownTextHoldsAUserinfoTheParserReads, ()) {
    const std::string secret =
        "Zq" + *rc::gen::container<std::string>(*rc::gen::inRange(6, 12), rc::gen::inRange('A', 'Z'));
    const auto userinfo_text = [] {
        return *rc::gen::container<std::string>(*rc::gen::inRange(0, 8),
                                                rc::gen::element('a', '@', '\\', ':', '.', '%'));
    };
    const auto spelling = rc::gen::exec([&] {
        const std::string scheme = *rc::gen::element<std::string>("http", "HTTPS", "ws", "wss", "ftp", "file", "dav",
                                                                  "foo", "web+demo", "mailto", "");
        const std::string slashes = *rc::gen::element<std::string>("//", "", "/", "///", "\\\\", "/\\", "\\/");
        const std::string user = userinfo_text();
        const std::string before = userinfo_text();
        const std::string after = userinfo_text();
        const std::string tail =
            *rc::gen::element<std::string>("example.org/x", "127.0.0.1:9/x", "[::1]/", "h?q@r", "h#f@g", "h", "");
        return (scheme.empty() ? "" : scheme + ":") + slashes + user + ":" + before + secret + after + "@" + tail;
    });
    for (const std::string& text : *rc::gen::container<std::vector<std::string>>(32, spelling)) {
        const std::optional<Url> parsed = Url::parse(text);
        const bool read_as_userinfo = !parsed || parsed->username().find(secret) != std::string::npos ||
                                      parsed->password().find(secret) != std::string::npos;
        if (read_as_userinfo) RC_ASSERT(yat::web::without_userinfo(text).find(secret) == std::string::npos);
    }
}

}  // namespace
