// The platform's theme, dark mode, text scale, reduced motion and the layout
// direction, read through the tree and degrading without it.
#include <gtest/gtest.h>

#include "core_state.hpp"
#include "yat/core/appearance/appearance.hpp"
#include "yat/core/appearance/layout_direction.hpp"
#include "yat/core/appearance/motion.hpp"
#include "yat/core/appearance/signal_cells.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::core {
namespace {

class PlatformLook : public testing::CoreTest {};

// A platform whose palette says which theme it is in.
void script_platform(testing::RecordingTreeHost& host, const bool& dark) {
    // Captured by reference: the test flips its own variable and the next refresh sees the new
    // value, so that variable must outlive the calls.
    host.answers.prefers_dark = [&] { return dark; };
    // The slot number ends up in the green channel, so a palette entry shows both its theme and
    // the slot it was asked for: slot 3 in the dark is {0.1, 3, 0, 1}.
    host.answers.semantic_color = [&](std::uint8_t slot) {
        return Color{dark ? 0.1 : 0.9, static_cast<double>(slot), 0, 1};
    };
}

YAT_CORE_TEST(PlatformLook, FollowingTheSystemIntoDarkMode) {
    bool dark = false;
    script_platform(*self.host, dark);
    // Reads the light platform before the effect exists, so the effect's first run already sees
    // scripted colours.
    refresh_theme();
    int runs = 0;
    reactive::create_effect([&] {
        (void)theme_signal();
        (void)is_dark_mode();
        ++runs;
    });
    reactive::drain_effects();
    EXPECT_FALSE(is_dark_mode());
    EXPECT_EQ(theme_signal().palette[3].red, 0.9);

    // Empties the log, so the sequence below can be met only by calls that `set_appearance_public`
    // makes.
    self.host->clear_calls();
    set_appearance_public(Appearance::System);
    // The choice must reach the platform first; the dark flag and the palette are read after it. A
    // mismatch adds a test failure by itself, so the result is not used.
    self.host->expect_sequence({TreeOp::set_appearance, TreeOp::prefers_dark, TreeOp::semantic_color});
    dark = true;
    refresh_theme();
    // Readers re-run at the drain, so the count checked at the end needs this call.
    reactive::drain_effects();
    EXPECT_TRUE(is_dark_mode());
    const spec::Theme theme = theme_signal();
    EXPECT_TRUE(theme.dark);
    EXPECT_EQ(theme.palette[3], (Color{0.1, 3, 0, 1}));
    EXPECT_EQ(spec::Theme::current(), theme) << "the thread's theme for colour resolution";
    // A lower bound: the test does not fix how many runs the two signals cause together.
    EXPECT_GT(runs, 1) << "readers re-ran";
}

YAT_CORE_TEST(PlatformLook, ARefreshWhileTheTreeIsBusyChangesNothing) {
    bool dark = true;
    script_platform(*self.host, dark);
    const bool before = dark_appearance_signal().get_untracked();
    // The outer `with_tree` holds the tree, so the nested refresh cannot ask the platform and has
    // to keep the old value, though the script now says dark.
    with_tree([](TreeHost&) { refresh_theme(); });
    EXPECT_EQ(dark_appearance_signal().get_untracked(), before);

    self.host->answers.reduce_motion = [] { return true; };
    // Taken after the answer is scripted but before any refresh, so it is the value a skipped
    // refresh must leave in place.
    const std::optional<bool> motion_before = motion_reduced();
    with_tree([](TreeHost&) { refresh_reduce_motion(); });
    EXPECT_FALSE(appearance_group().reduce_motion);
    EXPECT_EQ(motion_reduced(), motion_before);
    // The same call outside the access goes through, which shows that the busy tree was what held
    // it back.
    refresh_reduce_motion();
    EXPECT_TRUE(appearance_group().reduce_motion);
    EXPECT_TRUE(reduced_motion_active());
    EXPECT_EQ(motion_reduced(), true);
    self.host->answers.reduce_motion = [] { return false; };
    refresh_reduce_motion();
    EXPECT_EQ(motion_reduced(), false) << "read as false is known";
}

YAT_CORE_TEST(PlatformLook, TextScaleChangesReachReadersAndRelayout) {
    // Called before anything has read the scale: the trigger that readers subscribe to does not
    // exist yet, and a change must not create it.
    text_scale_changed();
    EXPECT_FALSE(appearance_group().environment_trigger.filled()) << "no reader yet: nothing to bump";
    EXPECT_EQ(self.host->count(TreeOp::invalidate_all_layout), 1u);
    EXPECT_EQ(self.host->count(TreeOp::layout_if_needed), 1u) << "laid out again all the same";

    self.host->answers.text_scale_factor = [] { return 1.5; };
    double seen = 0;
    reactive::create_effect([&] { seen = text_scale_for(); });
    reactive::drain_effects();
    EXPECT_EQ(seen, 1.5);
    self.host->answers.text_scale_factor = [] { return 2.0; };
    // Changing the script alone tells nobody; this call makes the effect run again and pick up
    // 2.0.
    text_scale_changed();
    reactive::drain_effects();
    EXPECT_EQ(seen, 2.0);
    // The platform would answer 2.0, but the tree is held, so the reader gets the neutral factor.
    with_tree([](TreeHost&) { EXPECT_EQ(text_scale_for(), 1.0) << "busy: 1"; });
}

TEST(AppearanceWithoutATree, DegradesToTheBuiltInTheme) {
    // A thread of its own starts with fresh records, so nothing an earlier test cached can answer
    // here.
    yat::testing::on_fresh_thread([] {
        EXPECT_EQ(text_scale_for(), 1.0);
        refresh_theme();
        refresh_reduce_motion();
        EXPECT_EQ(motion_reduced(), std::nullopt) << "never read: unknown, not false";
        // The signal is created on demand, and a refresh that finds no tree must not create it.
        EXPECT_FALSE(appearance_group().dark_appearance.filled()) << "refreshes change nothing";
        EXPECT_EQ(theme_signal(), spec::Theme::current());
    });
}

TEST(LayoutDirection, RightToLeftLanguages) {
    // The language part is compared without regard to case and ends at either separator, so
    // "AR_eg" counts as "ar".
    for (const char* tag : {"he-IL", "AR_eg", "FA-ir", "fa", "ku", "iw"}) EXPECT_TRUE(is_rtl_language(tag)) << tag;
    // The whole language part has to match: "arb" and "ar1" merely begin with "ar", and "-ar" has
    // nothing before its separator.
    for (const char* tag : {"arb", "en-US", "ar1", "ckb", "", "-ar", "a"}) EXPECT_FALSE(is_rtl_language(tag)) << tag;
}

TEST(LayoutDirection, DecidedOnceFromTheLocale) {
    struct Case {
        std::optional<std::string> locale;
        bool rtl;
    };
    // An unset locale and one that is not valid text both count as left to right.
    for (const auto& c : {Case{"ar", true}, Case{"he_IL", true}, Case{"FA-ir", true}, Case{"ckb", false},
                          Case{"en", false}, Case{"arc", false}, Case{std::nullopt, false},
                          Case{std::string("\xff\xfe"), false}}) {
        // The decision is kept per thread, so each case needs a new one.
        yat::testing::on_fresh_thread([&] {
            yat::testing::EnvGuard guard("YAT_LOCALE", c.locale);
            EXPECT_EQ(locale_is_rtl(), c.rtl) << c.locale.value_or("(unset)");
            ::setenv("YAT_LOCALE", c.rtl ? "en" : "ar", 1);
            // The variable now names a language of the opposite direction, so a second read of it
            // would change the result.
            EXPECT_EQ(locale_is_rtl(), c.rtl) << "not read again on this thread";
            // Sets the opposite of the kept answer, so the check below passes only if the explicit
            // setting wins.
            set_layout_rtl(!c.rtl);
            EXPECT_EQ(locale_is_rtl(), !c.rtl) << "localization decides over it";
        });
    }
}

}  // namespace
}  // namespace yat::core
