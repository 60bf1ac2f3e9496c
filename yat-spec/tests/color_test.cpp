/*
 * Pins how theme slots, colors and paints resolve, down to exact channel values. A thread's theme
 * comes from its own installed override, or else from YAT_THEME, so the tests that read the
 * current theme do so on fresh threads. A color turns into channels only when it is resolved
 * against a theme, and a paint depends on the theme when its color or a gradient stop does. The
 * expected values are compared with exact equality.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "yat/testing/env_guard.hpp"
#include "yat/spec/color.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace {

using namespace yat::spec;
using yat::testing::EnvGuard;

// Divides by 255.0 so that each channel is the same double the palette holds: 63 becomes 63.0 /
// 255.0, with no tolerance needed in the comparisons. Alpha is already a fraction and passes
// through.
Rgba rgb255(int r, int g, int b, double a) { return Rgba{r / 255.0, g / 255.0, b / 255.0, a}; }

TEST(Theme, PaletteFollowsTheEnvironmentWithoutOverride) {
    yat::testing::on_fresh_thread([] {
        // Made once, before the variable changes, so the loop shows that resolve_current looks the
        // theme up at each call and not when the color is built.
        const Color accent = Color::themed(ThemeColor::Accent);
        // Only the exact text "dark" selects the dark theme. Upper case, a leading space, other
        // words and an unset variable all give the light one.
        struct Case {
            std::optional<std::string> env;
            bool dark;
        } cases[] = {{std::nullopt, false}, {"dark", true}, {"DARK", false}, {" dark", false}, {"light", false}};
        for (const Case& c : cases) {
            EnvGuard guard("YAT_THEME", c.env);
            const Theme theme = Theme::current();
            EXPECT_EQ(theme.dark, c.dark) << c.env.value_or("<unset>");
            EXPECT_EQ(theme, Theme::make(c.dark));
            EXPECT_EQ(accent.resolve_current(), c.dark ? rgb255(63, 131, 255, 1.0) : rgb255(10, 102, 255, 1.0));
        }
        EnvGuard guard("YAT_THEME", "dark");
        EXPECT_EQ(Theme::current()[ThemeColor::PrimaryText], rgb255(245, 245, 247, 1.0));
        EXPECT_EQ(Theme::current()[ThemeColor::Accent].red, 63.0 / 255.0);
    });
}

TEST(Theme, InstalledOverrideWinsOnItsThreadOnly) {
    // The environment belongs to the whole process, so both the thread with the override and the
    // one nested in it see "dark".
    EnvGuard guard("YAT_THEME", "dark");
    yat::testing::on_fresh_thread([] {
        Theme custom = Theme::make(false);
        // One changed slot makes this theme differ from Theme::make(false), so the equality below
        // shows that the palette was kept too, not just the flag.
        custom.palette[0] = Rgba{0.5, 0.5, 0.5, 1};
        Theme::set_current(custom);
        EXPECT_EQ(Theme::current(), custom);
        EXPECT_FALSE(Theme::current().dark);
        // A thread started from the overriding one inherits nothing: it falls back to the
        // environment and gets dark.
        yat::testing::on_fresh_thread([] { EXPECT_TRUE(Theme::current().dark); });
    });
}

TEST(Theme, SlotValuesKeepTheirDistinctAlphas) {
    const Theme light = Theme::make(false);
    EXPECT_EQ(light[ThemeColor::TertiaryText], light[ThemeColor::PlaceholderText]);
    // 0.29 and 0.3 lie close together but belong to different slots, so neither may be rounded or
    // shared.
    EXPECT_EQ(light[ThemeColor::Separator].alpha, 0.29);
    EXPECT_EQ(light[ThemeColor::TertiaryText].alpha, 0.3);
    EXPECT_EQ(Theme::make(true)[ThemeColor::Selection], rgb255(63, 131, 255, 0.35));
    EXPECT_EQ(light[ThemeColor::Caution], rgb255(255, 149, 0, 1.0));
}

TEST(Color, ResolvesEachVariant) {
    const Theme dark = Theme::make(true);
    const Theme light = Theme::make(false);
    // An explicit alpha replaces the slot's own. Multiplying would give 1.0 * 0.6 = 0.6 here,
    // which is what the next line expects when no alpha is given.
    EXPECT_EQ(Color::themed(ThemeColor::Separator, 1.0).resolve(dark), rgb255(84, 84, 88, 1.0));
    EXPECT_EQ(Color::themed(ThemeColor::Separator).resolve(dark), rgb255(84, 84, 88, 0.6));

    // The pair is chosen by the theme's flag alone, never by its palette.
    const Color pair = Color::adaptive(Rgba{1, 0, 0, 1}, Rgba{0, 0, 1, 1});
    Theme dark_flag_light_palette = light;
    dark_flag_light_palette.dark = true;
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_EQ(pair.resolve(light), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(pair.resolve(dark_flag_light_palette), (Rgba{0, 0, 1, 1}));
    EXPECT_EQ(Color::rgba(0.1, 0.2, 0.3, 0.4).resolve(dark), (Rgba{0.1, 0.2, 0.3, 0.4}));
}

TEST(Color, EqualityIsNumericSoNaNNeverMatches) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A bytewise comparison would fail both this line and the next: it would match two identical
    // NaNs and tell 0.0 from -0.0.
    EXPECT_NE(Color::rgba(nan, 0, 0), Color::rgba(nan, 0, 0));
    EXPECT_EQ(Color::rgba(0.0, 0, 0), Color::rgba(-0.0, 0, 0));
    EXPECT_EQ(Color::themed(ThemeColor::Link, 0.5), Color::themed(ThemeColor::Link, 0.5));
    EXPECT_NE(Color::themed(ThemeColor::Link, 0.5), Color::themed(ThemeColor::Link));
    // The kind of color counts as well: a pair holding white twice still differs from a literal
    // white.
    EXPECT_NE(Color::rgba(1, 1, 1), Color::adaptive(Rgba{1, 1, 1, 1}, Rgba{1, 1, 1, 1}));
}

TEST(Paint, ThemeDependence) {
    const Color literal = Color::rgba(1, 0, 0);
    // Dependence is judged by form, not by outcome: an adaptive pair with two equal halves still
    // depends on the theme. One such stop is enough for a gradient, and a gradient without stops
    // has nothing to depend on.
    struct Case {
        const char* name;
        Paint paint;
        bool depends;
    } cases[] = {
        {"literal", Paint(literal), false},
        {"themed", Paint(Color::themed(ThemeColor::Accent)), true},
        {"adaptive", Paint(Color::adaptive({}, {})), true},
        {"linear of literals", Paint(LinearGradient{{{0, literal}, {1, literal}}, 0, 0, 1, 1}), false},
        {"linear with adaptive stop",
         Paint(LinearGradient{{{0, literal}, {1, Color::adaptive({}, {})}}, 0, 0, 1, 1}), true},
        {"radial without stops", Paint(RadialGradient{{}, 0.5, 0.5, 0.5}), false},
        {"sweep with themed stop", Paint(SweepGradient{{{0, Color::themed(ThemeColor::Link)}}, 0.5, 0.5, 0}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.paint.depends_on_theme(), c.depends) << c.name;
    EXPECT_EQ(Paint(Color::themed(ThemeColor::Accent)).kind(), 2);
    EXPECT_EQ(Paint(SweepGradient{}).kind(), 5);
}

TEST(ContrastingTextColor, PicksTheStrongerContrast) {
    const Rgba black{0, 0, 0, 1}, white{1, 1, 1, 1};
    const Theme light = Theme::make(false);
    EXPECT_EQ(contrasting_text_color(light[ThemeColor::Accent]), white);
    EXPECT_EQ(contrasting_text_color(light[ThemeColor::Caution]), black);
    // Alpha does not enter the choice: black channels ask for white text even when fully
    // transparent.
    EXPECT_EQ(contrasting_text_color(Rgba{0, 0, 0, 0}), white);
    EXPECT_EQ(contrasting_text_color(Rgba{2, 2, 2, 1}), black);  // clamped to white first
}

}  // namespace
