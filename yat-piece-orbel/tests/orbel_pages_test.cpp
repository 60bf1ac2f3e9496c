// The Orbel group and its sections from a feed read out of a cache folder, the
// catalogue, and what the lifecycle handlers record.
#include <gtest/gtest.h>

#include <chrono>

#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization/translate.hpp"
#include "yat/piece_orbel/feed/feed_state.hpp"
#include "yat/piece_orbel/orbel_catalog.hpp"
#include "yat/piece_orbel/orbel_pages.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/spec/app_paths.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::piece_orbel {
namespace {

using piece_settings::SettingsRow;
using piece_settings::SettingsSection;
namespace kind = piece_settings::kind;

// The text is looked up at the moment of the call, in the locale then set, so a group built once
// can be read again after a locale change.
std::string text(const pieces::TextSource& source) { return pieces::read(source); }
// The marker keeps an absent text apart from an empty one.
std::string text(const std::optional<pieces::TextSource>& source) { return source ? text(*source) : "<none>"; }

// A row of another kind gives a marker that matches no address, so a wrong kind shows up as a
// failed comparison and not as an exception.
std::string address(const SettingsRow& row) {
    const auto* link = std::get_if<kind::Link>(&row.kind);
    return link ? link->url : "<no link>";
}
std::string id_of(const SettingsRow& row) { return row.element_id ? row.element_id->text : "<none>"; }

// Counts in whole days of 86400 seconds from the current time and uses the same date_text() that
// is tested at the end, so the dates have the form the feed compares.
std::string date_in_days(int days) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return date_text(std::chrono::duration_cast<std::chrono::seconds>(now).count() + days * 86400);
}

class OrbelPagesTest : public reactive::testing::LoopTest {
public:
    yat::testing::TempDir cache{"yat-orbel-pages"};
    // Has to run before the first read of the feed, because the state comes from the file written
    // here. The clock can stand still at zero, since failed fetches are retried without any
    // spacing.
    void use_feed(const std::string& document) {
        cache.write("orbel/apps.json", document);
        FeedSurroundings s;
        // Nothing listens there: each page build's fetch fails at once and changes nothing.
        s.endpoint = "https://127.0.0.1:1/api/v1/apps.json";
        s.cache_folder = [folder = cache.path() / "orbel"] { return std::optional(folder); };
        s.seconds_now = [] { return 0.0; };
        set_feed_surroundings(std::move(s));
    }
};

// Building the sections starts a fetch. Waiting for its end keeps it from running on into the next
// step or past the end of the test.
void settle(reactive::testing::ManualLoop& loop) {
    loop.run_until([] { return !feed_fetch_running(); });
}

YAT_LOOP_TEST(OrbelPagesTest, TheGroupAndItsStaticSections) {
    const auto group = orbel_group();
    EXPECT_EQ(group.id, "orbel");
    EXPECT_EQ(text(group.title), "Orbel");
    EXPECT_EQ(text(group.subtitle), "About, more apps, donate");
    EXPECT_EQ(std::get<spec::SymbolIcon>(group.symbol).index, 13);
    ASSERT_TRUE(group.image);
    const auto& mark = std::get<core::image_source::SharedBytes>(*group.image).bytes;
    // A PNG file starts with the byte 0x89 and then the letters PNG, so the second byte tells that
    // the mark really is one.
    ASSERT_TRUE(mark && mark->size() > 8);
    EXPECT_EQ((*mark)[1], 'P');
    ASSERT_EQ(group.sections.size(), 2u);
    const SettingsSection& about = group.sections[0];
    EXPECT_EQ(text(about.header), "About the Orbel");
    ASSERT_EQ(about.rows.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<kind::Note>(about.rows[0].kind));
    EXPECT_EQ(id_of(about.rows[0]), "orbel_mission");
    EXPECT_EQ(id_of(about.rows[1]), "orbel_promise");
    EXPECT_EQ(address(about.rows[2]), "https://orbel.example/");
    EXPECT_EQ(text(about.rows[2].label), "Orbel website");
    const SettingsSection& support = group.sections[1];
    EXPECT_EQ(text(support.footer), "The Orbel Project is a US 501(c)(3) nonprofit charity, funded by donations and grants.");
    ASSERT_EQ(support.rows.size(), 1u);
    EXPECT_EQ(address(support.rows[0]), "https://orbel.example/donate/");
    EXPECT_EQ(text(support.rows[0].detail), "Opens orbel.example in your browser");
    EXPECT_EQ(id_of(support.rows[0]), "orbel_donate");
    ASSERT_TRUE(group.dynamic_sections);

    // The texts follow the locale; one the catalogue lacks reads as English.
    localization::set_locale("pt-BR");
    EXPECT_EQ(text(group.title), "Orbel");
    EXPECT_EQ(text(about.header), "Sobre a Orbel");
    localization::set_locale("sv");
    EXPECT_EQ(text(about.header), "About the Orbel");
}

YAT_LOOP_TEST(OrbelPagesTest, SectionsFollowTheFeed) {
    const std::string today = date_in_days(0);
    const std::string tomorrow = date_in_days(1);
    const std::string running = spec::app_dir_name();
    std::string running_variant;  // the same id in capitals with dashes for dots
    // The cast is needed because toupper() is undefined for negative values, which a plain char
    // can hold.
    for (char c : running) running_variant += c == '.' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Three of the five announcements should remain. The ios one is for another platform and the
    // one from tomorrow has not begun, while the one until today still counts on its last day.
    // WINDOWS in capitals has to match as well.
    self.use_feed(R"({"schema":1,"announcements":[)"
                  R"({"id":"plain","title":{"en":"Hello","de":"Hallo"},"body":{"en":"Body"}},)"
                  R"({"id":"linked","title":{"en":"Linked"},"url":"https://orbel.example/n","platforms":["WINDOWS"]},)"
                  R"({"id":"ios","title":{"en":"iOS only"},"platforms":["ios"]},)"
                  R"({"id":"ends","title":{"en":"Ends today"},"until":")" + today + R"("},)"
                  R"({"id":"later","title":{"en":"Tomorrow"},"from":")" + tomorrow + R"("}],)"
                  R"("apps":[)"
                  R"({"token":"a b/ç","name":{"en":"Droid"},"android":{"store":"https://play.example/d"}},)"
                  R"({"token":"paged","name":{"ja":"J","ko":"K"},"locale":"es","page":"https://orbel.example/p",)"
                  R"("ios":{"store":"https://store.example/p"},"summary":{"en":"Sum"}},)"
                  R"({"token":"self","name":{"en":"Me"},"ios":{"store":"https://store.example/s","id":")" +
                  running_variant + R"("}}]})");
    const auto sections = orbel_sections();
    settle(loop);
    ASSERT_EQ(sections.size(), 2u);
    const SettingsSection& news = sections[0];
    EXPECT_EQ(text(news.header), "News");
    ASSERT_EQ(news.rows.size(), 3u);
    EXPECT_EQ(text(news.rows[0].label), "Hello");
    EXPECT_EQ(text(news.rows[0].detail), "Body");
    // Without an address an announcement becomes a value row with an empty value that cannot be
    // copied, so only its label and detail say anything. With one it becomes a link.
    const auto* value = std::get_if<kind::Value>(&news.rows[0].kind);
    ASSERT_TRUE(value);
    EXPECT_EQ(text(value->text), "");
    EXPECT_FALSE(value->copyable);
    EXPECT_EQ(id_of(news.rows[0]), "orbel_news:plain");
    EXPECT_EQ(address(news.rows[1]), "https://orbel.example/n");
    EXPECT_EQ(text(news.rows[2].label), "Ends today");

    const SettingsSection& apps = sections[1];
    EXPECT_EQ(text(apps.footer), "Each app opens on apps.orbel.example.");
    ASSERT_EQ(apps.rows.size(), 3u);  // the running app is not listed
    // This app has only an Android store, so the row opens that. The next app has both a page and
    // a store, and its page wins.
    EXPECT_EQ(address(apps.rows[0]), "https://play.example/d");
    // The token is percent-encoded byte by byte: the space becomes %20, the slash %2F, and ç, two
    // bytes in UTF-8, becomes %C3%A7.
    EXPECT_EQ(id_of(apps.rows[0]), "orbel_app:a%20b%2F%C3%A7");
    ASSERT_TRUE(apps.rows[0].icon);  // no cached icon: the mark
    EXPECT_TRUE(std::holds_alternative<core::image_source::SharedBytes>(*apps.rows[0].icon));
    // Neither the reader's language nor the app's own locale "es" is among ja and ko.
    EXPECT_EQ(text(apps.rows[1].label), "J");  // no match at all: the first tag
    EXPECT_EQ(address(apps.rows[1]), "https://orbel.example/p");
    EXPECT_EQ(text(apps.rows[1].detail), "Sum");
    EXPECT_EQ(address(apps.rows[2]), "https://apps.orbel.example/");
    EXPECT_EQ(id_of(apps.rows[2]), "orbel_all_apps");

    // A locale change re-runs a reader of the sections.
    std::vector<std::string> titles;
    (void)reactive::create_effect([&] { titles.push_back(text(orbel_sections()[0].rows[0].label)); });
    settle(loop);
    localization::set_locale("de-AT");
    // Runs the effect that the locale change queued. That run builds the sections again and so
    // starts another fetch, which the next line waits for.
    loop.run_pending();
    settle(loop);
    EXPECT_EQ(titles, (std::vector<std::string>{"Hello", "Hallo"}));
}

YAT_LOOP_TEST(OrbelPagesTest, AnEmptyFeedListsOnlyTheAllAppsRow) {
    self.use_feed(R"({"schema":1,"apps":[]})");
    const auto sections = orbel_sections();
    settle(loop);
    // Without announcements there is no News section at all, not an empty one; the apps section
    // stays for its closing row.
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].rows.size(), 1u);
    EXPECT_EQ(id_of(sections[0].rows[0]), "orbel_all_apps");
}

TEST(OrbelCatalog, ThirteenLocalesOfSixteenMessages) {
    // The order counts: line i + 1 of each locale's text has to begin with entry i.
    const std::vector<std::string> ids = {"title", "subtitle", "about_header", "about_mission", "about_promise",
                                          "website", "support_header", "donate", "donate_caption", "support_footer",
                                          "news_header", "apps_header", "apps_footer_ios", "apps_footer_android",
                                          "apps_footer_other", "all_apps"};
    EXPECT_EQ(ORBEL_CATALOG.namespace_name, "yat_piece_orbel");
    ASSERT_EQ(ORBEL_CATALOG.locales.size(), 13u);
    for (const auto& locale : ORBEL_CATALOG.locales) {
        // A comment line, then one line per message in the table's order: nothing else.
        std::vector<std::string> lines;
        std::string_view rest = locale.ftl;
        while (!rest.empty()) {
            lines.emplace_back(rest.substr(0, rest.find('\n')));
            // The last line may lack a newline; its length plus one would then exceed what is
            // left, and remove_prefix() past the end is undefined. For "a\nb" the first step
            // removes 2 bytes and the second is held to 1. A newline at the very end adds no extra
            // line.
            rest.remove_prefix(std::min(rest.size(), lines.back().size() + 1));
        }
        // One comment line and sixteen messages.
        ASSERT_EQ(lines.size(), 17u) << locale.tag;
        EXPECT_TRUE(lines[0].starts_with("# ")) << locale.tag;
        for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_TRUE(lines[i + 1].starts_with(ids[i] + " = ")) << locale.tag;
        // The address has to survive in each translation, whatever the words around it.
        const std::string footer = localization::translate_in_catalog(ORBEL_CATALOG, locale.tag, "apps_footer_other", {});
        EXPECT_NE(footer.find("apps.orbel.example"), std::string::npos) << locale.tag;
        EXPECT_NE(localization::translate_in_catalog(ORBEL_CATALOG, locale.tag, "donate_caption", {}).find("orbel.example"),
                  std::string::npos)
            << locale.tag;
        EXPECT_EQ(localization::translate_in_catalog(ORBEL_CATALOG, locale.tag, "title", {}), "Orbel") << locale.tag;
    }
}

class OrbelLifecycleTest : public core::testing::CoreTest {};

YAT_CORE_TEST(OrbelLifecycleTest, HandlersOfTheLatestInstallCount) {
    yat::testing::LogCapture log{LogLevel::debug};
    // A backend that never delivers Background gets no handler for it, and no warning.
    self.host->answers.lifecycle_phase_supported = [](core::LifecyclePhase phase) {
        return phase != core::LifecyclePhase::DidEnterBackground;
    };
    orbel_install();
    // The second install takes the place of the first: with both sets active, the single
    // foreground event below would be logged twice.
    orbel_install();
    core::run_lifecycle_handlers(core::LifecyclePhase::WillEnterForeground);
    core::run_lifecycle_handlers(core::LifecyclePhase::DidLaunch);
    // A launch counts once however often the phase is run, so both the record and the log stay at
    // one.
    core::run_lifecycle_handlers(core::LifecyclePhase::DidLaunch);
    EXPECT_EQ(heard_signal().get_untracked(), (LifecycleHeard{1, 0, 1}));
    EXPECT_EQ(log.count("yat_piece_orbel: Orbel module heard Foreground (yat-piece-orbel/0.1.2)"), 1u);
    EXPECT_EQ(log.count("Orbel module heard Launch (yat-piece-orbel/0.1.2)"), 1u);
    EXPECT_TRUE(core::lifecycle_handlers_for(core::LifecyclePhase::DidEnterBackground).empty());
    EXPECT_EQ(log.count("handler was registered"), 0u);
}

TEST(OrbelDates, WholeDaysSinceTheEpoch) {
    // Times before 1970 are held at the first day: -5 gives 1970-01-01, not the last day of 1969.
    // 86399 is the last second of that day and 86400 the first of the next. 2000 has a leap day
    // although it is a century year, and the last case is the final second that fits a four-digit
    // year, far beyond 32 bits.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "1970-01-01"}, {-5, "1970-01-01"}, {86399, "1970-01-01"}, {86400, "1970-01-02"},
        {951782400, "2000-02-29"}, {1740787200, "2025-03-01"}, {253402300799, "9999-12-31"},
    };
    for (const auto& [seconds, expected] : cases) EXPECT_EQ(date_text(seconds), expected) << seconds;
}

}  // namespace
}  // namespace yat::piece_orbel
