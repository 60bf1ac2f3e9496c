// Localized labels: resolution in the current locale, re-runs on locale changes,
// arguments, catalogue-bound texts and the typed accessors.
#include <gtest/gtest.h>

#include "yat/localization/localizer.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/res/str.hpp"
#include "yat/testing/env_guard.hpp"

namespace yat::localization {
namespace {

class LocalizedTextTest : public reactive::testing::LoopTest {
protected:
    yat::testing::EnvGuard locale_env_{"YAT_LOCALE", std::nullopt};
};

// Wraps the text in the Unicode isolate marks that surround a formatted argument, so expected
// strings match the resolved ones exactly.
std::string isolated(std::string_view s) { return "\u2068" + std::string(s) + "\u2069"; }

YAT_LOOP_TEST(LocalizedTextTest, FollowsTheLocaleAtTheNextDrain) {
    const LocalizedText done = res::str::yat_settings_done();
    std::vector<std::string> seen;
    // The effect runs once on creation, which records the first "Done".
    reactive::create_effect([&] { seen.push_back(done.resolve()); });
    set_locale("fr");
    // Changing the locale only schedules the effect; nothing new is recorded until the loop runs.
    EXPECT_EQ(seen, (std::vector<std::string>{"Done"}));
    loop.run_pending();
    EXPECT_EQ(seen, (std::vector<std::string>{"Done", "OK"}));
    EXPECT_EQ(done.resolve(), "OK") << "read outside an effect, in the new locale";
}

YAT_LOOP_TEST(LocalizedTextTest, ArgumentsAppendAndTheLaterNameWins) {
    set_locale("de");
    // Called on a temporary, so the text is moved through and not copied.
    const auto version = LocalizedText("yat_about_version").arg("version", std::string("1.0.2"));
    EXPECT_EQ(version.resolve(), "Version " + isolated("1.0.2"));
    // The source is const, so this call extends a copy. That copy holds both version arguments,
    // 1.0.2 and then 2.0, and resolves with the second.
    const auto twice = version.arg("version", std::string("2.0"));
    EXPECT_EQ(twice.resolve(), "Version " + isolated("2.0"));
    EXPECT_EQ(version.arguments().size(), 1u);  // the copy was extended, not the original
    EXPECT_EQ(twice.key(), "yat_about_version");
}

YAT_LOOP_TEST(LocalizedTextTest, SignalArgumentsReRunTheReader) {
    const auto app = reactive::create_signal(std::string("Tavrin"));
    // The signal itself is passed, not its present value, so resolving inside the effect
    // subscribes to it.
    const auto text = res::str::yat_quit_app().arg("app", app);
    std::vector<std::string> seen;
    reactive::create_effect([&] { seen.push_back(text.resolve()); });
    app.set("Planner");
    loop.run_pending();
    EXPECT_EQ(seen, (std::vector<std::string>{"Quit " + isolated("Tavrin"), "Quit " + isolated("Planner")}));
}

constexpr CatalogLocale orbel_texts[] = {{"en", "apps = Apps\n"}};
constexpr Catalog orbel{"yat_piece_orbel", "en", orbel_texts};
// The application has about_title and orbel does not, so a lookup that left the bound catalogue
// would give "Ours".
constexpr CatalogLocale app_texts[] = {{"en", "about_title = Ours\n"}};

YAT_LOOP_TEST(LocalizedTextTest, CatalogBoundTextsStayInTheirCatalogue) {
    install_app_catalog("en", app_texts);
    const auto bound = LocalizedText::in_catalog(orbel, "about_title");
    EXPECT_EQ(bound.catalog(), &orbel);
    // The missing text is reported with its catalogue's name before the key, even though the text
    // was made with the bare key.
    EXPECT_EQ(bound.resolve(), "\u27E8yat_piece_orbel::about_title\u27E9");
    EXPECT_EQ(LocalizedText::in_catalog(orbel, "apps").resolve(), "Apps");
    // An unbound text reaches another catalogue by putting its name and two colons before the key.
    // This relies on the in_catalog calls above having run first.
    EXPECT_EQ(LocalizedText("yat_piece_orbel::apps").resolve(), "Apps");  // registered by in_catalog
}

TEST(ResStr, AccessorsNameTheirKeys) {
    EXPECT_EQ(res::str::yat_ok().key(), "yat_ok");
    EXPECT_EQ(res::str::yat_about_website().key(), key::yat_about_website);
    // Accessor texts are unbound, so they resolve through the general lookup.
    EXPECT_EQ(res::str::yat_theme_system().catalog(), nullptr);
}

}  // namespace
}  // namespace yat::localization
