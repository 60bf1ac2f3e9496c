#include <gtest/gtest.h>

#include "yat/part_http/cookies.hpp"
#include "yat/spec/date.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

using namespace yat::http;
using yat::web::Url;

constexpr std::int64_t now = 1800000000;

Url url(std::string_view text) { return *Url::parse(text); }

// The wall clock of the jar, fixed for the test.
class FixedClock {
public:
    FixedClock() { yat::spec::set_wall_clock_source([]() noexcept { return now * 1000; }); }
    ~FixedClock() { yat::spec::set_wall_clock_source(nullptr); }
};

TEST(SetCookie, ParsesNameValueDomainAndPath) {
    struct Row {
        std::string_view from, header;
        std::optional<Cookie> expected;
    };
    const Row rows[] = {
        {"http://example.com/docs/x.html", "a=b=c", Cookie{"a", "b=c", "example.com", "/docs", {}, false, false, true}},
        {"http://example.com/x", " a = \"q\" ; HttpOnly", Cookie{"a", "\"q\"", "example.com", "/", {}, false, true, true}},
        {"http://example.com", "a=b", Cookie{"a", "b", "example.com", "/", {}, false, false, true}},
        {"http://example.com/a/b", "a=b; Path=x", Cookie{"a", "b", "example.com", "/a", {}, false, false, true}},
        {"http://example.com/a/b", "a=b; Path=/p; path=q", Cookie{"a", "b", "example.com", "/p", {}, false, false, true}},
        {"http://www.Example.com/", "a=b; Domain=..EXAMPLE.com", Cookie{"a", "b", "example.com", "/", {}, false, false, false}},
        {"http://www.example.com/", "a=b; Domain=.", Cookie{"a", "b", "www.example.com", "/", {}, false, false, true}},
        {"http://example.com/", "noequals", std::nullopt},
        {"http://example.com/", "=b", std::nullopt},
        {"http://example.com/", " =b", std::nullopt},
        // public suffixes, unless they are the host itself
        {"http://example.com/", "a=b; Domain=com", std::nullopt},
        {"http://www.example.co.uk/", "a=b; Domain=co.uk", std::nullopt},
        {"http://github.io/", "a=b; Domain=github.io", Cookie{"a", "b", "github.io", "/", {}, false, false, false}},
        // a domain that does not cover the host
        {"http://example.com/", "a=b; Domain=other.com", std::nullopt},
        {"http://badexample.com/", "a=b; Domain=example.com", std::nullopt},
        // IP hosts take only their own address
        {"http://1.2.3.4/", "a=b; Domain=3.4", std::nullopt},
        {"http://1.2.3.4/", "a=b; Domain=1.2.3.4", Cookie{"a", "b", "1.2.3.4", "/", {}, false, false, false}},
        // a trailing dot is refused like its dotless form unless it is the host
        {"http://www.example.co.uk./", "a=b; Domain=co.uk.", std::nullopt},
        {"http://www.example.com./", "a=b; Domain=example.com.",
         Cookie{"a", "b", "example.com.", "/", {}, false, false, false}},
        {"http://example.com./", "a=b; Domain=example.com.", Cookie{"a", "b", "example.com.", "/", {}, false, false, false}},
        // secure cookies need a secure scheme
        {"http://example.com/", "a=b; Secure", std::nullopt},
        {"https://example.com/", "a=b; Secure", Cookie{"a", "b", "example.com", "/", {}, true, false, true}},
        {"wss://example.com/", "a=b; secure", Cookie{"a", "b", "example.com", "/", {}, true, false, true}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parse_set_cookie(url(row.from), row.header, now), row.expected) << row.from << " " << row.header;
    }
}

TEST(SetCookie, WeighsMaxAgeAgainstExpires) {
    struct Row {
        std::string_view header;
        std::optional<std::int64_t> expires;
    };
    const Row rows[] = {
        {"a=b; Expires=Wed, 09 Jun 2021 10:18:14 GMT", 1623233894},
        {"a=b; Expires=Wed, 09-Jun-2021 10:18:14 GMT", 1623233894},  // the old dashed form
        {"a=b; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Expires=soon", std::nullopt},
        {"a=b; Max-Age=60", now + 60},
        {"a=b; Max-Age=+60", now + 60},
        {"a=b; Max-Age=0", 0},
        {"a=b; Max-Age=-5", 0},
        {"a=b; Max-Age=60; Max-Age=6x", std::nullopt},
        {"a=b; Max-Age=+", std::nullopt},
        {"a=b; Max-Age=-", std::nullopt},
        {"a=b; Max-Age=+-5", std::nullopt},
        {"a=b; Max-Age=99999999999999999999", std::nullopt},
        {"a=b; Max-Age=9223372036854775807", std::nullopt},  // past the largest time
        {"a=b; Max-Age=60; Expires=Wed, 09 Jun 2021 10:18:14 GMT", now + 60},
        {"a=b; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Max-Age=60", now + 60},
    };
    for (const Row& row : rows) {
        const auto cookie = parse_set_cookie(url("http://example.com/"), row.header, now);
        ASSERT_TRUE(cookie) << row.header;
        EXPECT_EQ(cookie->expires, row.expires) << row.header;
    }
}

TEST(CookieMatch, FollowsHostSchemeAndPath) {
    const Cookie path_a{"n", "v", "example.com", "/a", {}, false, false, false};
    const Cookie path_a_slash{"n", "v", "example.com", "/a/", {}, false, false, false};
    const auto host = [](std::string_view text) { return *url(text).host(); };
    struct Row {
        const Cookie* cookie;
        std::string_view host, path;
        bool sent;
    };
    const Row rows[] = {
        {&path_a, "http://example.com", "/a", true},   {&path_a, "http://example.com", "/a/", true},
        {&path_a, "http://example.com", "/a/b", true}, {&path_a, "http://example.com", "/ab", false},
        {&path_a, "http://x.example.com", "/a", true}, {&path_a, "http://xexample.com", "/a", false},
        {&path_a_slash, "http://example.com", "/a/b", true}, {&path_a_slash, "http://example.com", "/a", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(cookie_matches(*row.cookie, now, false, host(row.host), row.path), row.sent)
            << row.cookie->path << " to " << row.host << row.path;
    }
    const Cookie host_only{"n", "v", "example.com", "/", {}, true, false, true};
    EXPECT_FALSE(cookie_matches(host_only, now, true, host("http://x.example.com"), "/"));
    EXPECT_FALSE(cookie_matches(host_only, now, false, host("http://example.com"), "/"));
    EXPECT_TRUE(cookie_matches(host_only, now, true, host("http://example.com"), "/"));
    const Cookie expired{"n", "v", "example.com", "/", now, false, false, true};
    EXPECT_FALSE(cookie_matches(expired, now, false, host("http://example.com"), "/"));
}

TEST(CookieJar, SendsLongerPathsFirstThenOlderAndReplacesInPlace) {
    FixedClock clock;
    CookieJar jar;
    jar.update(url("http://example.com/a/b/c"), {{"Set-Cookie", "first=1"}, {"set-cookie", "short=2; Path=/a"}});
    jar.update(url("http://example.com/a/b/c"), {{"SET-COOKIE", "second=3"}, {"Other", "x=y"}});
    EXPECT_EQ(jar.cookie_header(url("http://example.com/a/b/x")), "first=1; second=3; short=2");
    // Replacing "first" keeps its place among equal paths, though it moves to the list's end.
    jar.update(url("http://example.com/a/b/c"), {{"Set-Cookie", "first=new"}});
    EXPECT_EQ(jar.cookie_header(url("http://example.com/a/b/x")), "first=new; second=3; short=2");
    EXPECT_EQ(jar.cookies().back().name, "first");
    EXPECT_EQ(jar.cookie_header(url("http://example.com/")), std::nullopt);
    EXPECT_EQ(jar.cookie_header(url("http://other.com/a/b/x")), std::nullopt);
}

TEST(CookieJar, DeletesWithAPastExpiryAndSendsSecureOnlyOverSecureSchemes) {
    FixedClock clock;
    CookieJar jar;
    jar.update(url("https://example.com/"), {{"Set-Cookie", "a=1"}, {"Set-Cookie", "s=2; Secure"}});
    EXPECT_EQ(jar.cookie_header(url("https://example.com/")), "a=1; s=2");
    EXPECT_EQ(jar.cookie_header(url("wss://example.com/")), "a=1; s=2");
    EXPECT_EQ(jar.cookie_header(url("http://example.com/")), "a=1");
    jar.update(url("https://example.com/"), {{"Set-Cookie", "a=gone; Max-Age=0"}, {"Set-Cookie", "b=never; Max-Age=-1"}});
    EXPECT_EQ(jar.cookie_header(url("https://example.com/")), "s=2");
    EXPECT_EQ(jar.cookies().size(), 1u);
}

TEST(CookieJar, ExportsPersistentCookiesOnly) {
    FixedClock clock;
    yat::testing::TempDir dir;
    auto jar = std::make_shared<CookieJar>(dir.path() / "state" / "jar.txt");
    jar->update(url("https://example.com/"),
                {{"Set-Cookie", "a=b; Max-Age=200000000"},           // persistent, domain cookie below
                 {"Set-Cookie", "session=1"},                        // never written
                 {"Set-Cookie", "tab=x\ty; Max-Age=100"},            // tab in the value: not written
                 {"Set-Cookie", "so=1; Secure; Max-Age=100"},
                 {"Set-Cookie", "all=1; Secure; HttpOnly; Domain=example.com; Max-Age=100"}});
    EXPECT_EQ(dir.read("state/jar.txt"),
              "a\tb\texample.com\t/\t2000000000\to\n"
              "so\t1\texample.com\t/\t1800000100\tso\n"
              "all\t1\texample.com\t/\t1800000100\tsh\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "state" / "jar.partial"));
    EXPECT_EQ(std::filesystem::status(dir.path() / "state" / "jar.txt").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(CookieJar, ExportMatchesTheLineFormat) {
    FixedClock clock;
    yat::testing::TempDir dir;
    CookieJar jar(dir.path() / ".jar");
    jar.update(url("http://example.com/"), {{"Set-Cookie", "a=b; Domain=example.com; Max-Age=200000000; Secure"}});
    EXPECT_EQ(dir.read(".jar"), "");  // the secure cookie over http was refused, nothing else came
    jar.update(url("https://example.com/"), {{"Set-Cookie", "a=b; Max-Age=200000000; Secure"}});
    EXPECT_EQ(dir.read(".jar"), "a\tb\texample.com\t/\t2000000000\tso\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".jar.partial"));
}

TEST(CookieJar, ASaveThatCannotWriteLeavesThePreviousFile) {
    FixedClock clock;
    yat::testing::TempDir dir;
    const auto path = dir.write("jar.txt", "old\n");
    std::filesystem::create_directory(dir.path() / "jar.partial");  // the temporary file cannot be made
    CookieJar jar(path);
    jar.update(url("http://example.com/"), {{"Set-Cookie", "a=b; Max-Age=100"}});
    EXPECT_EQ(dir.read("jar.txt"), "old\n");
}

}  // namespace

namespace {

TEST(SetCookie, RefusesLineBreaksInNameOrValue) {
    const auto from = *yat::web::Url::parse("http://example.com/");
    for (std::string header : {std::string("a=b\r\nX: 1"), std::string("a\nb=c"), std::string("a=b\0c", 5)})
        EXPECT_FALSE(yat::http::parse_set_cookie(from, header, 0)) << header;
}

}  // namespace
