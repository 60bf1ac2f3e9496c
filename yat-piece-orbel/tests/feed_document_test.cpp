/*
 * Checks how feed text becomes apps and announcements, working from whole documents down to single
 * rules. Small builders paste JSON text together, and tables of cases pair each text with the
 * outcome expected. Whole documents go through parse_feed, which either gives a feed or an error
 * text; single entries are first read as JSON and then handed to the parser for their kind, which
 * gives an empty optional for a refused entry. The last tests leave parsing behind and ask what
 * the parsed values answer: which translation, whether an announcement is live, whether an app is
 * the running one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yat/base/json_value.hpp"
#include "yat/piece_orbel/feed/feed_document.hpp"

namespace yat::piece_orbel {
namespace {

// A valid app entry, with `extra` members in front of the defaults (a later key
// wins, so `extra` cannot replace them; write a whole entry for that).
std::string app_entry(std::string_view token) {
    // The token is pasted in without escaping, so it must not hold a quote or a backslash.
    return std::string(R"({"token":")") + std::string(token) +
           R"(","name":{"en":"App"},"page":"https://apps.orbel.example/a"})";
}

// "t00" .. "t69": names whose byte order is their number's order.
std::string fmt_tag(int i) { return std::string("\"t") + (i < 10 ? "0" : "") + std::to_string(i) + "\""; }

std::string repeated(std::string_view entry, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + std::string(entry);
    return out;
}

std::string document(std::string_view apps, std::string_view announcements = "[]") {
    return std::string(R"({"schema":1,"apps":[)") + std::string(apps) + R"(],"announcements":)" +
           std::string(announcements) + "}";
}

// `extra` lands directly in front of the id member, so a non-empty one has to end with its own
// comma.
std::string announcement(std::string_view id, std::string_view extra = "") {
    return std::string(R"({)") + std::string(extra) + R"("id":")" + std::string(id) + R"(","title":{"en":"Hi"}})";
}

TEST(FeedDocument, RefusalsAndLimits) {
    struct Case {
        std::string name;
        std::string text;
        std::string error;  // empty: parses
        std::size_t apps = 0;
        std::size_t announcements = 0;
    };
    const std::string valid = app_entry("a");
    const std::string invalid = R"({"token":"  ","name":{"en":"x"},"page":"https://e.example/"})";
    // The schema is checked before the apps, which is why {} reports the schema and not the
    // missing array. Only a plain integer is named in the error: 2 gives Some(2), while 1.0, 1e0
    // and -0 read as None. Byte positions count from zero: document("") is 41 bytes long, so an
    // added x sits at byte 41, and 128 open brackets are accepted before the one at byte 128 is
    // refused. The limit of 200 counts accepted apps: 10 invalid and 200 valid entries still give
    // 200, not 190.
    const std::vector<Case> cases = {
        {"schema 1.0", R"({"schema":1.0,"apps":[]})", "schema None, expected 1"},
        {"schema 1e0", R"({"schema":1e0,"apps":[]})", "schema None, expected 1"},
        {"schema -0", R"({"schema":-0,"apps":[]})", "schema None, expected 1"},
        {"schema string", R"({"schema":"1","apps":[]})", "schema None, expected 1"},
        {"schema 2", R"({"schema":2,"apps":[]})", "schema Some(2), expected 1"},
        {"top-level array", R"([1])", "schema None, expected 1"},
        {"neither schema nor apps", R"({})", "schema None, expected 1"},
        {"apps missing", R"({"schema":1})", "no apps array"},
        {"apps object", R"({"schema":1,"apps":{}})", "no apps array"},
        {"trailing letter", document("") + "x", "not JSON: trailing characters at byte 41"},
        {"trailing blank lines", document("") + "\n\r\n\t ", "", 0},
        {"empty apps", document(""), "", 0},
        {"250 apps keep 200", document(repeated(valid, 250)), "", 200},
        {"invalid apps do not count", document(repeated(invalid, 10) + "," + repeated(valid, 200)), "", 200},
        {"12 announcements keep 10", document("", "[" + repeated(announcement("n"), 12) + "]"), "", 0, 10},
        {"announcements not an array", document("", "{}"), "", 0, 0},
        {"too deep", std::string(200, '[') + std::string(200, ']'), "not JSON: nesting too deep at byte 128"},
    };
    for (const Case& c : cases) {
        auto feed = parse_feed(c.text);
        if (!c.error.empty()) {
            // This must stop the test on failure, because the next line reads the error, which a
            // parsed feed does not have.
            ASSERT_FALSE(feed) << c.name;
            EXPECT_EQ(feed.error(), c.error) << c.name;
            continue;
        }
        ASSERT_TRUE(feed) << c.name << ": " << feed.error();
        EXPECT_EQ(feed->apps.size(), c.apps) << c.name;
        EXPECT_EQ(feed->announcements.size(), c.announcements) << c.name;
    }
}

// Tells broken test input from a refused entry. Both return an empty optional, but text that is
// not JSON also fails the expectation here, so a typo in a case that expects a refusal cannot pass
// unnoticed.
std::optional<FeedApp> app_from(std::string_view entry) {
    json::Reader reader(entry);
    auto value = json::read_value(reader);
    EXPECT_TRUE(value) << entry;
    return value ? parse_app(*value) : std::nullopt;
}

std::optional<FeedAnnouncement> announcement_from(std::string_view entry) {
    json::Reader reader(entry);
    auto value = json::read_value(reader);
    EXPECT_TRUE(value) << entry;
    return value ? parse_announcement(*value) : std::nullopt;
}

TEST(FeedDocument, AppEntries) {
    const std::string page = R"("page":"https://e.example/p")";
    struct Case {
        std::string name;
        std::string entry;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"blank token", R"({"token":"  ","name":{"en":"A"},)" + page + "}", false},
        {"missing token", R"({"name":{"en":"A"},)" + page + "}", false},
        {"number token", R"({"token":7,"name":{"en":"A"},)" + page + "}", false},
        {"blank name", R"({"token":"t","name":{"en":"   "},)" + page + "}", false},
        {"not an object", R"("t")", false},
        {"icon but no link", R"({"token":"t","name":{"en":"A"},"icon":"https://e.example/i.png"})", false},
        {"store link without store", R"({"token":"t","name":{"en":"A"},"ios":{"id":"x"}})", false},
        {"http store", R"({"token":"t","name":{"en":"A"},"android":{"store":"http://e.example/"}})", false},
        {"ios store only", R"({"token":"t","name":{"en":"A"},"ios":{"store":"https://e.example/s"}})", true},
    };
    for (const Case& c : cases) EXPECT_EQ(app_from(c.entry).has_value(), c.valid) << c.name;

    // One bad member does not cost the whole app. The number under "de" is dropped, the blank
    // locale becomes "en", and token and name are trimmed. The icon address is not trimmed: its
    // leading space makes it fail the URL rule, so the app is kept without an icon.
    auto app = app_from(R"({"token":" t ","name":{"en":" Word ","de":5},"locale":"  ",)"
                        R"("ios":{"store":"https://e.example/s"},"icon":" https://e.example/i"})");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->token, "t");
    EXPECT_EQ(app->name, (LocalizedMap{{"en", "Word"}}));
    EXPECT_EQ(app->locale, "en");
    EXPECT_EQ(app->ios, (StoreLink{"https://e.example/s", std::nullopt}));
    EXPECT_FALSE(app->icon);

    // 300 characters (two bytes each) keep their first 240.
    std::string long_name;
    for (int i = 0; i < 300; ++i) long_name += "\xC3\xA9";
    app = app_from(R"({"token":"t","name":{"en":")" + long_name + R"("},)" + page + "}");
    ASSERT_TRUE(app);
    // The limit counts characters and not bytes: 240 characters of two bytes are 480 bytes, and no
    // character is cut in half.
    EXPECT_EQ(app->name.at("en"), long_name.substr(0, 480));

    // 70 usable translations keep the 64 smallest tags, whatever the order written.
    std::string names;
    // Written from t69 down to t00, so keeping the first 64 entries met would leave t06 to t69
    // instead of t00 to t63.
    for (int i = 69; i >= 0; --i) names += (i == 69 ? "" : ",") + fmt_tag(i) + R"(:"x")";
    app = app_from(R"({"token":"t","name":{)" + names + "}," + page + "}");
    ASSERT_TRUE(app);
    ASSERT_EQ(app->name.size(), 64u);
    EXPECT_EQ(app->name.rbegin()->first, "t63");
    EXPECT_EQ(app->name.begin()->first, "t00");
}

TEST(FeedDocument, UrlRule) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://e.example/i.png", true},
        {"https://e.example", true},
        {"https://e", true},
        {"http://e.example/i.png", false},
        {"HTTPS://e.example/", false},
        {"https://user@e.example/", false},
        {"https:///path", false},
        {"https://?q", false},
        {"https://e.example/a b", false},
        {" https://e.example/", false},
        {"https://e.example/\u00a0", false},
        {"https://e.example/\u0085", false},
        {"https://e.example/" + std::string(2048 - 18, 'a'), true},
        {"https://e.example/" + std::string(2048 - 17, 'a'), false},
        {"https://", false},
    };
    for (const auto& [url, ok] : cases) {
        const json::Value value(url);
        EXPECT_EQ(parse_https_url(&value).has_value(), ok) << url;
    }
    // A value that is not a string and a null pointer both give no address, so neither needs a
    // check before the call.
    const json::Value number(std::uint64_t{5});
    EXPECT_FALSE(parse_https_url(&number));
    EXPECT_FALSE(parse_https_url(nullptr));
}

TEST(FeedDocument, AnnouncementEntries) {
    // A null date counts as no date and the announcement stays; the malformed dates below refuse
    // the whole announcement.
    EXPECT_FALSE(announcement_from(R"({"id":"a","from":null,"title":{"en":"T"}})")->from);
    for (std::string_view bad : {R"("2025-3-01")", R"("2025-03-1")", "20250301", R"("  ")", "{}"})
        EXPECT_FALSE(announcement_from(R"({"id":"a","title":{"en":"T"},"from":)" + std::string(bad) + "}")) << bad;
    // Dates are checked for shape only, so 2025-99-99 passes once trimmed. Unusable platforms are
    // dropped one by one, the others keep their spelling, and a refused url leaves an announcement
    // without a link.
    auto a = announcement_from(R"({"id":" n ","title":{"en":"T"},"until":" 2025-99-99 ",)"
                               R"("platforms":["ios"," ",3,"Windows"],"url":"ftp://x"})");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, "n");
    EXPECT_EQ(a->until, "2025-99-99");
    EXPECT_EQ(a->platforms, (std::vector<std::string>{"ios", "Windows"}));
    EXPECT_FALSE(a->url);
    EXPECT_FALSE(announcement_from(R"({"id":"  ","title":{"en":"T"}})"));
    EXPECT_FALSE(announcement_from(R"({"id":"a","title":{}})"));
}

TEST(FeedDocument, LocalizedText) {
    const LocalizedMap de_en{{"de", "Hallo"}, {"en", "Hello"}};
    EXPECT_EQ(localized_text(de_en, "de-AT", "en"), "Hallo");
    EXPECT_EQ(localized_text(de_en, "fr", "en"), "Hello");
    EXPECT_EQ(localized_text(de_en, "fr", "de"), "Hallo");
    EXPECT_EQ(localized_text(de_en, "EN", "de"), "Hello");
    // With neither the locale nor the fallback present, the first tag in the map's order answers.
    EXPECT_EQ(localized_text(LocalizedMap{{"ja", "J"}, {"ko", "K"}}, "fr", "en"), "J");
    // Only the language part is compared, without regard to case and with - and _ both ending it.
    // Both tags match "de", and DE_ch wins because capitals sort before small letters.
    EXPECT_EQ(localized_text(LocalizedMap{{"DE_ch", "1"}, {"de-DE", "2"}}, "de-AT", "en"), "1");
    EXPECT_EQ(localized_text(LocalizedMap{{"pt-BR", "b"}, {"pt-PT", "p"}}, "pt", "en"), "b");
    // An empty locale has no language part: the fallback answers.
    EXPECT_EQ(localized_text(LocalizedMap{{"-x", "dash"}, {"fr", "f"}}, "", "fr"), "f");
    EXPECT_FALSE(localized_text({}, "en", "en"));
}

TEST(FeedDocument, LiveAnnouncementsAndRunningApp) {
    FeedAnnouncement a;
    a.platforms = {"WINDOWS"};
    a.from = "2025-03-01";
    a.until = "2025-03-31";
    // Both end dates belong to the live period: 03-01 and 03-31 are live, the days just outside
    // are not.
    EXPECT_TRUE(a.is_live("windows", "2025-03-01"));
    EXPECT_TRUE(a.is_live("windows", "2025-03-31"));
    EXPECT_FALSE(a.is_live("windows", "2025-02-28"));
    EXPECT_FALSE(a.is_live("windows", "2025-04-01"));
    EXPECT_FALSE(a.is_live("ios", "2025-03-02"));
    // An empty platform list sets no limit.
    a.platforms.clear();
    EXPECT_TRUE(a.is_live("ios", "2025-03-02"));

    FeedApp app;
    app.token = "planner";
    // Both ids reduce to "comexampleappmain", so the first check matches through the store id. The
    // second can only match through the token.
    app.ios = StoreLink{"https://e.example/", "com.Example-App.main"};
    EXPECT_TRUE(app.is_running_app("COM.example_app.MAIN"));
    EXPECT_TRUE(app.is_running_app("example.orbel.planner"));
    EXPECT_FALSE(app.is_running_app("com.example.other"));
    // The literal is split because a hex escape takes as many hex digits as follow: joined, \xA9
    // and 9 would read as \xA99. Bytes outside ASCII are dropped along with the separators.
    EXPECT_EQ(normalize_app_id("A.b-c_\xC3\xA9" "9"), "abc9");
}

}  // namespace
}  // namespace yat::piece_orbel
