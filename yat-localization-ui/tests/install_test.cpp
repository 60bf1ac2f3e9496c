// Start-up installation: the locale chosen for the application's catalogue sets the
// layout direction; later locale changes do not.
#include <gtest/gtest.h>

#include "yat/core/appearance/layout_direction.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization_ui/install.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"

namespace yat::localization {
namespace {

class InstallTest : public reactive::testing::LoopTest {
protected:
    // Keeps the variable unset around each test, so a developer's own setting cannot choose the
    // locale; the cases below override it in turn.
    yat::testing::EnvGuard locale_env_{"YAT_LOCALE", std::nullopt};
};

constexpr CatalogLocale en_ar[] = {{"en", "app_title = Tavrin\n"}, {"ar", "app_title = تافرين\n"}};
constexpr CatalogLocale en_only[] = {{"en", "app_title = Tavrin\n"}};

TEST_F(InstallTest, DirectionFollowsTheChosenLocale) {
    struct Case {
        std::optional<std::string> env;
        std::span<const CatalogLocale> app;
        const char* locale;
        bool rtl;
    };
    // The direction follows the locale that was chosen, not the one asked for: he_IL with only
    // English texts ends as en, left to right. With Arabic texts present, ar-EG keeps its region
    // although the catalogue is just ar.
    const Case cases[] = {
        {"ar-EG", en_ar, "ar-EG", true},
        {"ar", en_only, "en", false},
        {"he_IL", en_only, "en", false},
        {std::nullopt, en_ar, "en", false},
    };
    for (const Case& c : cases) {
        // Set before the run starts, because the environment is consulted inside it.
        yat::testing::EnvGuard env("YAT_LOCALE", c.env);
        run([&](auto&) {
            install_app_localization("en", c.app);
            EXPECT_EQ(current_locale_signal().get_untracked(), c.locale) << c.env.value_or("unset");
            EXPECT_EQ(core::locale_is_rtl(), c.rtl) << c.env.value_or("unset");
            // Switches to a language of the opposite direction, so a direction that followed the
            // locale would fail the next check.
            set_locale(c.rtl ? "en" : "ar");
            EXPECT_EQ(core::locale_is_rtl(), c.rtl) << "set_locale changed the direction";
        });
    }
}

TEST_F(InstallTest, DirectionBeforeInstallationComesFromTheEnvironment) {
    struct Case {
        std::optional<std::string> env;
        bool rtl;
    };
    // Nothing is installed in these runs, so fa_IR alone makes the layout right to left.
    const Case cases[] = {{"fa_IR", true}, {"en", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        yat::testing::EnvGuard env("YAT_LOCALE", c.env);
        run([&](auto&) { EXPECT_EQ(core::locale_is_rtl(), c.rtl) << c.env.value_or("unset"); });
    }
}

TEST(RtlLanguage, ByLanguageSubtag) {
    struct Case {
        const char* tag;
        bool rtl;
    };
    // The whole first subtag must match, in either case and with either separator: AR_eg counts,
    // while arb and ar1 merely begin with ar. In -ar the first subtag is empty, so the ar after it
    // does not count.
    const Case cases[] = {{"ar", true},   {"he-IL", true}, {"AR_eg", true}, {"FA-ir", true}, {"iw", true},
                          {"ur", true},   {"ps", true},    {"sd", true},    {"ug", true},    {"yi", true},
                          {"dv", true},   {"ku", true},    {"arb", false},  {"ar1", false},  {"ckb", false},
                          {"", false},    {"en", false},   {"-ar", false},  {"zh-Hant", false}};
    for (const Case& c : cases) EXPECT_EQ(core::is_rtl_language(c.tag), c.rtl) << c.tag;
}

}  // namespace
}  // namespace yat::localization
