/*
 * Checks cookies from the Set-Cookie text to the saved file. parse_set_cookie turns a header and
 * its source address into a Cookie or refuses it, cookie_matches decides whether a cookie goes
 * with a request, and CookieJar joins the two and writes its persistent cookies to a file. Saving
 * is deferred: an update hands a save to a scheduler, which the tests run by hand through
 * QueuedSaves or a ManualLoop. FixedClock and CountedWrites install process-wide hooks and remove
 * them when destroyed, so they are declared before the jar, whose destructor may still save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "yat/base/private_files.hpp"
#include "yat/part_http/cookies.hpp"
#include "yat/reactive/testing/manual_loop.hpp"
#include "yat/spec/date.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

using namespace yat::http;
using yat::web::Url;

// In seconds. Expected expiry times are counted from here: Max-Age=100 gives 1800000100 and
// Max-Age=200000000 gives 2000000000.
constexpr std::int64_t now = 1800000000;

// For addresses known to parse; there is no path for failure.
Url url(std::string_view text) { return *Url::parse(text); }

// The wall clock of the jar, fixed for the test.
class FixedClock {
public:
    // The clock source counts in milliseconds, hence the factor.
    FixedClock() { yat::spec::set_wall_clock_source([]() noexcept { return now * 1000; }); }
    // Removes the fixed source, so the tests that follow don't run on this time.
    ~FixedClock() { yat::spec::set_wall_clock_source(nullptr); }
};

TEST(SetCookie, ParsesNameValueDomainAndPath) {
    struct Row {
        std::string_view from, header;
        std::optional<Cookie> expected;
    };
    // The fields of Cookie are given by position: name, value, domain, path, expiry, secure,
    // HttpOnly, host-only. The pair splits at the first equals sign, so "a=b=c" has the value
    // "b=c". Without a usable Path the directory of the address counts: /docs for /docs/x.html, /
    // for /x. A Path that doesn't start with a slash is ignored and doesn't undo an earlier good
    // one. The host-only mark is cleared by a Domain that is accepted, except where the host is
    // itself a public suffix.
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
        // a host that is a public suffix keeps the cookie to itself
        {"http://github.io/", "a=b; Domain=github.io", Cookie{"a", "b", "github.io", "/", {}, false, false, true}},
        {"http://github.io/", "a=b; Domain=.GitHub.io", Cookie{"a", "b", "github.io", "/", {}, false, false, true}},
        {"http://ana.github.io/", "a=b; Domain=github.io", std::nullopt},
        {"http://com/", "a=b; Domain=com", Cookie{"a", "b", "com", "/", {}, false, false, true}},
        {"http://ana.github.io/", "a=b; Domain=ana.github.io",
         Cookie{"a", "b", "ana.github.io", "/", {}, false, false, false}},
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
        // Whole cookies are compared, so a row also fails on a flag or expiry it wasn't written
        // for. A refused header gives nullopt.
        EXPECT_EQ(parse_set_cookie(url(row.from), row.header, now), row.expected) << row.from << " " << row.header;
    }
}

TEST(SetCookie, WeighsMaxAgeAgainstExpires) {
    struct Row {
        std::string_view header;
        std::optional<std::int64_t> expires;
    };
    // A valid Max-Age beats Expires in either order. Unlike Path, a later bad value does cancel an
    // earlier good one of the same attribute: "Max-Age=60; Max-Age=6x" leaves no expiry. Zero and
    // negative ages become time 0, which is long past, while a number too large to add to the
    // present time leaves no expiry at all.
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
        // A malformed expiry never costs the cookie itself, which stays as a session cookie.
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
    // The cookie's path must end at a slash boundary in the request path: /a covers /a/b but not
    // /ab. A cookie for /a/ is not sent to /a. The same goes for hosts, where a subdomain must be
    // set off by a dot.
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
    // Both host-only and secure. The first check below fails on the subdomain, the second on the
    // scheme, and the third meets both conditions.
    const Cookie host_only{"n", "v", "example.com", "/", {}, true, false, true};
    EXPECT_FALSE(cookie_matches(host_only, now, true, host("http://x.example.com"), "/"));
    EXPECT_FALSE(cookie_matches(host_only, now, false, host("http://example.com"), "/"));
    EXPECT_TRUE(cookie_matches(host_only, now, true, host("http://example.com"), "/"));
    // Expires exactly at the present second, which already counts as expired.
    const Cookie expired{"n", "v", "example.com", "/", now, false, false, true};
    EXPECT_FALSE(cookie_matches(expired, now, false, host("http://example.com"), "/"));
}

TEST(CookieJar, SendsLongerPathsFirstThenOlderAndReplacesInPlace) {
    FixedClock clock;
    CookieJar jar;
    // The first cookie has no Path and takes /a/b from the address, so it is more specific than
    // the second with /a. The header name matches in any case.
    jar.update(url("http://example.com/a/b/c"), {{"Set-Cookie", "first=1"}, {"set-cookie", "short=2; Path=/a"}});
    jar.update(url("http://example.com/a/b/c"), {{"SET-COOKIE", "second=3"}, {"Other", "x=y"}});
    EXPECT_EQ(jar.cookie_header(url("http://example.com/a/b/x")), "first=1; second=3; short=2");
    // Replacing "first" keeps its place among equal paths, though it moves to the list's end.
    jar.update(url("http://example.com/a/b/c"), {{"Set-Cookie", "first=new"}});
    EXPECT_EQ(jar.cookie_header(url("http://example.com/a/b/x")), "first=new; second=3; short=2");
    // The jar keeps two orders apart: cookies() lists by the last time a cookie was set, while the
    // sent header goes by path length and then by when the cookie was first set.
    EXPECT_EQ(jar.cookies().back().name, "first");
    // With nothing to send the result is nullopt, so no empty Cookie header arises.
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
    // An expiry in the past removes the stored cookie of that name. For "b", which wasn't stored,
    // it adds nothing.
    jar.update(url("https://example.com/"), {{"Set-Cookie", "a=gone; Max-Age=0"}, {"Set-Cookie", "b=never; Max-Age=-1"}});
    EXPECT_EQ(jar.cookie_header(url("https://example.com/")), "s=2");
    EXPECT_EQ(jar.cookies().size(), 1u);
}

// Saves a jar scheduled, run when the test says: one turn of a UI loop.
struct QueuedSaves {
    std::vector<std::move_only_function<void()>> queued;
    // The scheduler points back to this object, so the object must outlive the jar that holds it.
    CookieJar::SaveScheduler scheduler() {
        return [this](std::move_only_function<void()> save) { queued.push_back(std::move(save)); };
    }
    void run() {
        // The queue is moved out before it is run. A save that schedules another one then adds to
        // the fresh queue, for the next turn, and doesn't change the vector being walked.
        auto now = std::move(queued);
        queued.clear();
        for (auto& save : now) save();
    }
};

// Counts the files `yat::replace_file` writes, and fails them while `fail` is set.
struct CountedWrites {
    // Static, because the hook is a lambda without captures and can't reach an instance.
    static inline std::atomic<int> writes{0};
    static inline std::atomic<bool> fail{false};
    CountedWrites() {
        // Static values outlast a test, so each one starts by resetting them.
        writes = 0;
        fail = false;
        yat::set_replace_fault_hook([](yat::ReplaceStep step) noexcept {
            // The count goes up before the result is decided, so an attempt made to fail counts as
            // well. While fail is set, each step reports EIO; zero lets the step go ahead.
            if (step == yat::ReplaceStep::Write) ++writes;
            return fail ? EIO : 0;
        });
    }
    ~CountedWrites() { yat::set_replace_fault_hook(nullptr); }
};

TEST(CookieJar, ExportsPersistentCookiesOnly) {
    FixedClock clock;
    yat::testing::TempDir dir;
    QueuedSaves saves;
    // The folder "state" isn't created by the test; the save has to make it.
    auto jar = std::make_shared<CookieJar>(dir.path() / "state" / "jar.txt", saves.scheduler());
    jar->update(url("https://example.com/"),
                {{"Set-Cookie", "a=b; Max-Age=200000000"},           // persistent, domain cookie below
                 {"Set-Cookie", "session=1"},                        // never written
                 {"Set-Cookie", "tab=x\ty; Max-Age=100"},            // tab in the value: not written
                 {"Set-Cookie", "so=1; Secure; Max-Age=100"},
                 {"Set-Cookie", "all=1; Secure; HttpOnly; Domain=example.com; Max-Age=100"}});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "state" / "jar.txt"));  // not before the loop turns
    saves.run();
    // One line per cookie, tab-separated: name, value, domain, path, expiry, flags. The flags are
    // s for secure, h for HttpOnly and o for host-only. The last cookie named a Domain, so it has
    // "sh" without the o. A tab inside a value would shift the columns, which is why that cookie
    // is left out.
    EXPECT_EQ(dir.read("state/jar.txt"),
              "a\tb\texample.com\t/\t2000000000\to\n"
              "so\t1\texample.com\t/\t1800000100\tso\n"
              "all\t1\texample.com\t/\t1800000100\tsh\n");
    EXPECT_EQ(std::filesystem::status(dir.path() / "state" / "jar.txt").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(CookieJar, ExportMatchesTheLineFormat) {
    FixedClock clock;
    yat::testing::TempDir dir;
    QueuedSaves saves;
    CookieJar jar(dir.path() / ".jar", saves.scheduler());
    jar.update(url("http://example.com/"), {{"Set-Cookie", "a=b; Domain=example.com; Max-Age=200000000; Secure"}});
    EXPECT_TRUE(saves.queued.empty());  // the secure cookie over http was refused, nothing else came
    jar.update(url("https://example.com/"), {{"Set-Cookie", "a=b; Max-Age=200000000; Secure"}});
    saves.run();
    EXPECT_EQ(dir.read(".jar"), "a\tb\texample.com\t/\t2000000000\tso\n");
    // The export file is the one entry left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary file left
}

TEST(CookieJar, ASaveThatCannotWriteLeavesThePreviousFileAndTheNextOneWrites) {
    FixedClock clock;
    CountedWrites counted;
    yat::testing::TempDir dir;
    const auto path = dir.write("jar.txt", "old\n");
    QueuedSaves saves;
    CookieJar jar(path, saves.scheduler());
    // Fails each step of the first save, so the old file must still be whole afterwards.
    CountedWrites::fail = true;
    jar.update(url("http://example.com/"), {{"Set-Cookie", "a=b; Max-Age=100"}});
    saves.run();
    EXPECT_EQ(dir.read("jar.txt"), "old\n");
    CountedWrites::fail = false;
    jar.update(url("http://example.com/"), {{"Set-Cookie", "c=d; Max-Age=100"}});
    saves.run();
    // A save writes the whole jar, not just the latest change. The cookie from the failed save is
    // therefore still in memory and reaches the file with the next one.
    EXPECT_EQ(dir.read("jar.txt"), "a\tb\texample.com\t/\t1800000100\to\nc\td\texample.com\t/\t1800000100\to\n");
}

// Nothing planted beside the export file or in its place makes the jar write
// elsewhere or leave the cookies readable by others.
TEST(CookieJar, NeverWritesThroughALinkAndMakesTheFileTheUsersAlone) {
    FixedClock clock;
    yat::testing::TempDir dir;
    const auto elsewhere = dir.write("elsewhere.txt", "keep\n");
    // Three cases are set up: a link beside jar.txt under the name jar.partial, a link in the
    // place of the export file itself, and a leftover loose.partial that everyone may read and
    // write.
    std::filesystem::create_symlink(elsewhere, dir.path() / "jar.partial");
    std::filesystem::create_symlink(elsewhere, dir.path() / "linked.txt");
    const auto loose = dir.write("loose.partial", "old\n");
    std::filesystem::permissions(loose, std::filesystem::perms::all);
    for (const char* name : {"jar.txt", "linked.txt", "loose.txt"}) {
        QueuedSaves saves;
        CookieJar jar(dir.path() / name, saves.scheduler());
        jar.update(url("http://example.com/"), {{"Set-Cookie", "a=b; Max-Age=100"}});
        saves.run();
    }
    EXPECT_EQ(dir.read("elsewhere.txt"), "keep\n");
    // For the planted link the save gives up: the link is neither followed nor replaced, and its
    // target keeps its text.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "linked.txt"));
    // For the other two the export succeeds as a regular file that its owner alone can read and
    // write, whatever lay beside it.
    for (const char* name : {"jar.txt", "loose.txt"}) {
        EXPECT_EQ(dir.read(name), "a\tb\texample.com\t/\t1800000100\to\n") << name;
        EXPECT_EQ(std::filesystem::status(dir.path() / name).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
    }
}

TEST(CookieJar, ABurstOfUpdatesIsSavedOnceAndAPendingSaveWhenTheJarGoes) {
    FixedClock clock;
    CountedWrites counted;
    yat::testing::TempDir dir;
    QueuedSaves saves;
    {
        CookieJar jar(dir.path() / "jar.txt", saves.scheduler());
        for (int i = 0; i < 2000; ++i)
            jar.update(url("http://example.com/"), {{"Set-Cookie", "n=" + std::to_string(i) + "; Max-Age=100"}});
        // While one save is pending, further updates don't schedule another. The save reads the
        // jar when it runs, so the file ends up with the last value, 1999.
        EXPECT_EQ(saves.queued.size(), 1u);
        EXPECT_EQ(CountedWrites::writes, 0);
        saves.run();
        EXPECT_EQ(CountedWrites::writes, 1);
        EXPECT_EQ(dir.read("jar.txt"), "n\t1999\texample.com\t/\t1800000100\to\n");
        // A save scheduled but not run when the jar goes is written by its destructor,
        // and the queued one then finds no jar.
        jar.update(url("http://example.com/"), {{"Set-Cookie", "last=1; Max-Age=100"}});
    }
    // The second write came from the destructor, at the end of the block above.
    EXPECT_EQ(CountedWrites::writes, 2);
    // The queued function outlives the jar and must notice that it is gone. The count stays at
    // two.
    saves.run();
    EXPECT_EQ(CountedWrites::writes, 2);
    EXPECT_NE(dir.read("jar.txt").find("last\t1"), std::string::npos);
}

// Through the UI loop: updates within one turn share one save.
TEST(CookieJar, SavesOncePerTurnOfTheUiLoop) {
    FixedClock clock;
    CountedWrites counted;
    yat::reactive::testing::install_test_posters();
    yat::reactive::testing::ManualLoop loop;
    yat::testing::TempDir dir;
    // Without a scheduler argument the jar posts its saves to the UI loop, which is the ManualLoop
    // here.
    CookieJar jar(dir.path() / "jar.txt");
    for (int turn = 1; turn <= 3; ++turn) {
        for (int i = 0; i < 100; ++i)
            jar.update(url("http://example.com/"), {{"Set-Cookie", "n=" + std::to_string(i) + "; Max-Age=100"}});
        loop.run_pending();
        // The count is never reset between turns, so equality with the turn number means exactly
        // one write for each hundred updates.
        EXPECT_EQ(CountedWrites::writes, turn);
    }
}

}  // namespace

namespace {

TEST(SetCookie, RefusesControlBytesAndOversizedPairsAndDropsOversizedAttributes) {
    const auto from = *yat::web::Url::parse("http://example.com/");
    struct Row {
        // Owns its text, as several rows are joined at run time and one holds a NUL byte, which
        // needs an explicit length.
        std::string header;
        bool kept;
    };
    const std::string long_domain(1025, 'x');
    // Name and value together may take 4096 bytes, the equals sign not counted. One byte of name
    // with 4095 of value just fits; 1 + 4096 and 4096 + 1 are both one too many.
    const Row rows[] = {
        {"a=b\r\nX: 1", false},
        {"a\nb=c", false},
        {std::string("a=b\0c", 5), false},
        {"a=b\x01", false},
        {"a\x08=b", false},
        {"a=b\x1F", false},
        {"a=b\x7F", false},
        {"a=b\tc", true},          // a tab is text
        {"a=caf\xC3\xA9", true},  // so are bytes past ASCII
        {"a=" + std::string(4095, 'v'), true},
        {"a=" + std::string(4096, 'v'), false},
        {std::string(4096, 'n') + "=v", false},
    };
    for (const Row& row : rows) {
        // Prints the first 20 bytes and the size, to keep the long rows out of the output.
        EXPECT_EQ(yat::http::parse_set_cookie(from, row.header, 0).has_value(), row.kept)
            << row.header.substr(0, 20) << " (" << row.header.size() << " bytes)";
    }
    // An attribute value over 1024 bytes is ignored; the cookie stays, as do other attributes.
    const auto cookie = yat::http::parse_set_cookie(from, "a=b; Domain=" + long_domain + "; Path=/p", 0);
    ASSERT_TRUE(cookie);
    // With the Domain ignored, the cookie falls back to the host and is host-only, as if none had
    // been given.
    EXPECT_EQ(cookie->domain, "example.com");
    EXPECT_TRUE(cookie->host_only);
    EXPECT_EQ(cookie->path, "/p");
    // The slash counts towards the limit: with 1024 more bytes the path is 1025 long and is
    // ignored in favour of the default. With 1023 it is exactly 1024 and is kept.
    EXPECT_EQ(yat::http::parse_set_cookie(from, "a=b; Path=/" + std::string(1024, 'p'), 0)->path, "/");
    EXPECT_EQ(yat::http::parse_set_cookie(from, "a=b; Path=/" + std::string(1023, 'p'), 0)->path.size(), 1024u);
}

TEST(CookieJar, KeepsFiftyCookiesPerDomainAndThreeThousandInAllDroppingTheOldest) {
    FixedClock clock;
    yat::http::CookieJar jar;
    // Each number gives a host of its own, so each has its own limit of 50.
    const auto from = [](int site) { return *yat::web::Url::parse("http://s" + std::to_string(site) + ".example/"); };
    const auto set = [](int n) { return yat::http::HeaderList{{"Set-Cookie", "c" + std::to_string(n) + "=v"}}; };
    // One domain: the 51st drops the first set; re-setting one makes it the newest.
    for (int n = 0; n < 50; ++n) jar.update(from(0), set(n));
    // Setting c0 again moves it behind c49, which leaves c1 as the oldest. Adding c50 then drops
    // c1, so the list runs from c2 to c49, followed by c0 and c50.
    jar.update(from(0), set(0));
    jar.update(from(0), set(50));
    auto names = jar.cookies();
    ASSERT_EQ(names.size(), 50u);
    EXPECT_EQ(names.front().name, "c2");
    EXPECT_EQ(names.back().name, "c50");
    EXPECT_EQ(names[names.size() - 2].name, "c0");
    // Other domains do not count against it; the whole jar drops its oldest past 3000.
    for (int site = 1; site <= 60; ++site)
        for (int n = 0; n < 50; ++n) jar.update(from(site), set(n));
    // Sixty sites with 50 cookies each fill the jar by themselves. The 50 of s0 made 3050 in all,
    // so exactly those had to go.
    names = jar.cookies();
    ASSERT_EQ(names.size(), 3000u);
    EXPECT_EQ(names.front().domain, "s1.example");  // the whole of s0 went first
    EXPECT_EQ(names.back().domain, "s60.example");
    EXPECT_EQ(jar.cookie_header(from(0)), std::nullopt);
    // One response over the domain's limit keeps its last 50.
    yat::http::HeaderList many;
    for (int n = 0; n < 70; ++n) many.emplace_back("Set-Cookie", "m" + std::to_string(n) + "=v");
    jar.update(from(61), many);
    names = jar.cookies();
    // The 50 cookies that stay from this response take the place of 50 older ones, so the jar
    // remains full. The 20 surplus ones must not cost other domains a cookie, or the total would
    // fall below 3000.
    EXPECT_EQ(names.size(), 3000u);
    EXPECT_EQ(names.back().name, "m69");
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const auto& c) { return c.domain == "s61.example"; }), 50);
    // Of m0 to m69 the last 50 are m20 to m69, which makes m19 the newest one dropped.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const auto& c) { return c.name == "m19"; }), 0);
}

}  // namespace
