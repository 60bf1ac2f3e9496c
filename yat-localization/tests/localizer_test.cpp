// The Localizer: its first locale, catalogue registration, installation of the
// application's catalogue with the locale choice, and negotiation.
#include <gtest/gtest.h>

#include "localizer/localizer.hpp"
#include "localizer/record.hpp"
#include "localization_test.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::localization {
namespace {

using testing::LocalizationTest;
using yat::testing::EnvGuard;

// Drives the Localizer from outside, through YAT_LOCALE, the available locales, catalogue
// registration and installation, and set_locale, and checks the current locale signal and the
// translated texts. Table tests on the fixture call run once per case, so no case sees the
// Localizer of the one before. Negotiation and bundle choice depend only on their arguments, so
// they are plain tests over bundle sets made by bundles_of.
class LocalizerTest : public LocalizationTest {};

TEST_F(LocalizerTest, FirstLocaleComesFromTheEnvironment) {
    struct Case {
        std::optional<std::string> env;
        const char* expected;
    };
    // Unset and empty differ: unset falls back to "en", while an empty value gives the empty
    // locale.
    const Case cases[] = {{std::nullopt, "en"}, {"pt_BR", "pt-BR"}, {"", ""}, {"de-CH", "de-CH"}};
    for (const Case& c : cases) {
        // Set before run, because the Localizer made inside takes its first locale from the
        // variable.
        EnvGuard env("YAT_LOCALE", c.env);
        run([&](auto&) { EXPECT_EQ(current_locale_signal().get_untracked(), c.expected) << c.env.value_or("unset"); });
    }
}

constexpr CatalogLocale broken_texts[] = {
    {"en", "title = Apps\n"},
    {"fr", "title = Applications\nbad\nnews = Nouvelles\nworse = {\n"},
};
constexpr Catalog broken{"yat_piece_orbel", "en", broken_texts};
constexpr Catalog broken_twin{"yat_piece_orbel", "en", broken_texts};

YAT_LOOP_TEST(LocalizerTest, CatalogsRegisterOncePerIdentityAndSurviveSyntaxErrors) {
    yat::testing::LogCapture log(LogLevel::warn);
    register_catalog(broken);
    register_catalog(broken);
    EXPECT_EQ(log.count("yat-localization: fr: 2 syntax error(s)"), 1u);
    // One line in all: the repeated registration logs nothing, nor does the en text, which has no
    // errors.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ((*read_localizer())->catalogs.size(), 1u);
    register_catalog(broken_twin);  // equal contents, another catalogue
    EXPECT_EQ((*read_localizer())->catalogs.size(), 2u);
    // news stands after the broken line bad and is still found. Below, "fr-CA" has no text of its
    // own and uses that of fr, and worse, absent from en too, gives the bracketed catalogue name
    // and key.
    EXPECT_EQ(translate_in_catalog(broken, "fr", "news", {}), "Nouvelles");
    EXPECT_EQ(translate_in_catalog(broken, "fr-CA", "title", {}), "Applications");
    EXPECT_EQ(translate_in_catalog(broken, "fr", "worse", {}), "\u27E8yat_piece_orbel::worse\u27E9");
}

YAT_LOOP_TEST(LocalizerTest, AvailableLocalesKeepFirstOccurrences) {
    const std::string first[] = {"fr", "fr", "de"};
    add_available_locales(first);
    EXPECT_EQ(available_locales(), (std::vector<std::string>{"fr", "de"}));
    const std::string second[] = {"de", "it"};
    add_available_locales(second);
    EXPECT_EQ(available_locales(), (std::vector<std::string>{"fr", "de", "it"}));
    EXPECT_EQ(*record().localizer.read(), nullptr);  // no Localizer was made for it
}

// The single message is filler, since the callers compare tags only.
BundleSet bundles_of(std::initializer_list<const char*> tags) {
    std::vector<CatalogLocale> locales;
    for (const char* tag : tags) locales.push_back({tag, "m = x"});
    return build_bundles(locales);
}

TEST(LocaleNegotiation, MatchesWantedTagsAgainstBundleKeys) {
    const BundleSet app = bundles_of({"en", "fr", "zh-TW"});
    const BundleSet core = bundles_of({"en", "fr", "es", "de", "ja", "zh", "ar"});
    struct Case {
        std::vector<std::string> wanted;
        bool with_app;
        std::optional<std::string> expected;
    };
    // The result is the wanted tag written with hyphens, not the key that matched: "fr_CA" matches
    // fr and gives "fr-CA". Once the application has bundles, core no longer counts, so "de" is
    // passed over. A tag ending in "-XA" needs no bundle. Letter case matters: "ja-xa" and "EN"
    // match nothing.
    const Case cases[] = {
        {{"de", "fr_CA"}, true, "fr-CA"},
        {{"zh-TW"}, true, "zh-TW"},
        {{"en-u-nu-latn"}, true, "en-u-nu-latn"},
        {{"ja-XA"}, true, "ja-XA"},
        {{"ja-xa"}, true, std::nullopt},
        {{"EN"}, true, std::nullopt},
        {{}, true, std::nullopt},
        {{"", "_", "-XA"}, true, "-XA"},
        {{"de-AT"}, false, "de-AT"},
        {{"zh-Hant-TW"}, false, "zh-Hant-TW"},
    };
    const BundleSet none;
    for (const Case& c : cases) {
        EXPECT_EQ(negotiate_locale(c.wanted, c.with_app ? app : none, core), c.expected)
            << ::testing::PrintToString(c.wanted);
    }
}

TEST(BundleChoice, ExactThenWithoutExtensionThenLanguageThenChineseMapping) {
    struct Case {
        std::initializer_list<const char*> set;
        const char* tag;
        const char* expected;  // the tag of the bundle found, or empty
    };
    // "de-CH-u-co-phonebk" is tried whole, then as "de-CH", then as "de". The language step
    // precedes the Chinese mapping, so "zh-Hant" takes zh although zh-TW is present. A bare
    // language never widens: "pt" does not find pt-BR.
    const Case cases[] = {
        {{"de"}, "de", "de"},
        {{"de"}, "de-AT", "de"},
        {{"de"}, "de-CH-u-co-phonebk", "de"},
        {{"de"}, "de_AT", ""},
        {{"de-CH"}, "de-CH-u-co-phonebk", "de-CH"},
        {{"zh-CN", "zh-TW"}, "zh-Hant-TW", "zh-TW"},
        {{"zh-CN", "zh-TW"}, "zh-SG", "zh-CN"},
        {{"zh-CN", "zh-TW"}, "zh-Hans-CN-u-nu-hanidec", "zh-CN"},
        {{"zh-CN", "zh-TW"}, "zh-HK", ""},
        {{"zh-CN", "zh-TW"}, "zh", ""},
        {{"zh", "zh-TW"}, "zh-Hant", "zh"},
        {{"pt-BR"}, "pt-BR-u-ca-gregory", "pt-BR"},
        {{"pt-BR"}, "pt", ""},
        {{}, "en", ""},
    };
    for (const Case& c : cases) {
        const BundleSet set = bundles_of(c.set);
        const fluent::Bundle* found = choose_bundle(set, c.tag);
        std::string key;
        // The result points into `set`, so its tag is recovered by address. The loop must bind by
        // reference, because a copied bundle has another address. A null result leaves key empty.
        for (const auto& [tag, bundle] : set)
            if (&bundle == found) key = tag;
        EXPECT_EQ(key, c.expected) << c.tag;
    }
}

constexpr CatalogLocale app_en_only[] = {{"en", "app_title = Tavrin\n"}};
constexpr CatalogLocale app_en_fr_ar[] = {
    {"en", "app_title = Tavrin\n"}, {"fr", "app_title = Tavrin FR\n"}, {"ar", "app_title = Tavrin AR\n"}};

TEST_F(LocalizerTest, InstallationChoosesTheLocale) {
    struct Case {
        std::optional<std::string> env;
        std::vector<std::string> available;
        std::span<const CatalogLocale> app;
        const char* default_locale;
        const char* expected;
    };
    // "fr" finds no bundle in app_en_only, so the default "en" stands. From "de" and "fr_CH" the
    // first is passed over and the second is chosen through fr.
    const Case cases[] = {
        {std::nullopt, {}, app_en_only, "en", "en"},
        {std::nullopt, {}, app_en_fr_ar, "fr", "fr"},
        {"fr", {}, app_en_only, "en", "en"},
        {"en_GB", {}, app_en_only, "en", "en-GB"},
        {"en-XA", {}, app_en_only, "en", "en-XA"},
        {"ar-EG", {}, app_en_fr_ar, "en", "ar-EG"},
        {std::nullopt, {"de", "fr_CH"}, app_en_fr_ar, "en", "fr-CH"},
        {std::nullopt, {"de"}, app_en_fr_ar, "ar", "ar"},
        {std::nullopt, {"de"}, {}, "en", "de"},  // no application bundles: the framework's decide
        {"de", {"fr"}, app_en_fr_ar, "en", "en"},  // YAT_LOCALE replaces the available locales
    };
    for (const Case& c : cases) {
        EnvGuard env("YAT_LOCALE", c.env);
        run([&](auto&) {
            add_available_locales(c.available);
            install_app_catalog(c.default_locale, c.app);
            EXPECT_EQ(current_locale_signal().get_untracked(), c.expected)
                << c.env.value_or("unset") << " " << c.default_locale;
            // The base locale is the default even where another one is current, as with "fr-CH"
            // over "en".
            EXPECT_EQ((*read_localizer())->base_locale, c.default_locale);
        });
    }
}

YAT_LOOP_TEST(LocalizerTest, SetLocaleReRunsReadersAtTheNextDrain) {
    std::vector<std::string> seen;
    // The effect runs once on creation, and its translate call makes it depend on the locale.
    reactive::create_effect([&] { seen.push_back(translate("yat_cancel")); });
    // The signal changes at once, but the effect waits for run_pending, so seen still holds one
    // text.
    set_locale("zh_TW");
    EXPECT_EQ(current_locale_signal().get_untracked(), "zh-TW");
    EXPECT_EQ(seen, (std::vector<std::string>{"Cancel"}));
    loop.run_pending();
    EXPECT_EQ(seen, (std::vector<std::string>{"Cancel", "取消"}));
    set_locale("zh-TW");  // the same tag still notifies
    loop.run_pending();
    EXPECT_EQ(seen.size(), 3u);
}

YAT_LOOP_TEST(LocalizerTest, LookupWhileTheLocalizerIsWrittenPanics) {
    // The guard needs a name to last until the end of the test; a temporary would be gone before
    // translate ran.
    const auto writer = write_localizer();
    EXPECT_THROW(translate("yat_ok"), Panic);
}

}  // namespace
}  // namespace yat::localization
