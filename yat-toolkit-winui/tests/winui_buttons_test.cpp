// Button looks and content, image tints and label fonts.
#include <gtest/gtest.h>

#include "winui_test_support.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"
#include "yat/spec/text_run.hpp"
#include "yat/winui/styles/buttons.hpp"
#include "yat/winui/styles/theme_observers.hpp"

namespace yat::winui {
namespace {

using testing::on_ui_thread;

// Checks how button styles, button content, image tints and label fonts turn into the values the
// shim receives. Plain mappings are compared with tables; calls that reach the shim run in
// on_ui_thread with a trace, and the recorded lines are compared as text, with #1 standing for the
// button. Styles and tints also have a side effect on theme observers: a colour that depends on
// the theme leaves an observer in its slot, and a later literal or missing colour takes it away
// again.
TEST(WinuiButtons, LooksSendTheirCodeAndOnlyThemedTintsAreObserved) {
    // Plain styles 3 and 9 fall back to 0. Code 3 belongs to tinted buttons, so a plain style must
    // not send it without a tint.
    const std::pair<core::ButtonStyle, std::int32_t> codes[] = {
        {core::ButtonStyle::plain(0), 0}, {core::ButtonStyle::plain(1), 1}, {core::ButtonStyle::plain(2), 2},
        {core::ButtonStyle::plain(3), 0}, {core::ButtonStyle::plain(4), 4}, {core::ButtonStyle::plain(9), 0},
        {core::ButtonStyle::tinted(spec::Color::rgba(0, 0, 0)), 3},
    };
    for (const auto& [style, code] : codes) EXPECT_EQ(button_style_code(style), code);

    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        const NativeHandle button = testing::handle_of(yat_xaml_button_new("", 0, nullptr));
        // The accent colour comes from the theme, so this call registers an observer. Its trace
        // line is trace[0], which is counted but not compared, since its colours depend on the
        // theme.
        apply_button_style(button, core::ButtonStyle::tinted(spec::Color::themed(spec::ThemeColor::Accent)));
        EXPECT_TRUE(has_theme_observer(button, ThemeSlot::button));
        apply_button_style(button, core::ButtonStyle::tinted(spec::Color::rgba(1, 1, 1)));
        EXPECT_FALSE(has_theme_observer(button, ThemeSlot::button));
        apply_button_style(button, core::ButtonStyle::plain(1));
        // Adds no trace line of its own, which the count of three below relies on.
        forget_element_styles(button);
        yat_xaml_destroy(shim_element(button));
    });
    trace.erase(trace.begin());  // the button's creation
    trace.pop_back();            // and its end
    // One line for each apply_button_style call. The check is fatal because the lines below index
    // into the trace.
    ASSERT_EQ(trace.size(), 3u);
    // White on white gets black text; a transparent background, the contrast of black.
    EXPECT_EQ(trace[1], "yat_xaml_button_set_style(#1, 3, 4294967295, 4278190080)");
    // Style 1 has no tint, so the background is 0 and the text colour 4294967295, which is
    // 0xFFFFFFFF, opaque white. In the line before, 4278190080 is 0xFF000000, opaque black.
    EXPECT_EQ(trace[2], "yat_xaml_button_set_style(#1, 1, 0, 4294967295)");
}

TEST(WinuiButtons, ContentCarriesASymbolsGlyphOrAnIconsName) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        void* button = yat_xaml_button_new("", 0, nullptr);
        // A symbol is sent as its glyph code, "E710" for symbol 0, and a named image as its name
        // in the next argument. Without an image both stay empty, so nothing of the earlier
        // "folder" remains.
        set_button_content(testing::handle_of(button), "Add", spec::MenuImage::symbol(0), false);
        set_button_content(testing::handle_of(button), "Open", spec::MenuImage::named("folder"), true);
        set_button_content(testing::handle_of(button), "Plain", std::nullopt, false);
        yat_xaml_destroy(button);
    });
    // Leaves out the first and last lines, the button's creation and end, so that only the content
    // calls are compared.
    EXPECT_EQ(std::vector<std::string>(trace.begin() + 1, trace.end() - 1),
              (std::vector<std::string>{
                  "yat_xaml_button_set_content(#1, \"Add\", \"E710\", \"\", \"\", 0)",
                  "yat_xaml_button_set_content(#1, \"Open\", \"\", \"folder\", \"\", 1)",
                  "yat_xaml_button_set_content(#1, \"Plain\", \"\", \"\", \"\", 0)",
              }));
}

TEST(WinuiButtons, ImageTintsFollowTheThemeOnlyWhenNotLiteral) {
    on_ui_thread([] {
        // An adaptive colour holds two variants and must be sent again when the theme changes,
        // hence the observer. Passing no tint removes it, so none is left behind under handle 4.
        apply_image_tint(4, spec::Color::adaptive({0, 0, 0, 1}, {1, 1, 1, 1}));
        EXPECT_TRUE(has_theme_observer(4, ThemeSlot::image_tint));
        apply_image_tint(4, std::nullopt);
        EXPECT_FALSE(has_theme_observer(4, ThemeSlot::image_tint));
    });
}

TEST(WinuiButtons, LabelFontsTakeThePresetOrTheirOwnSize) {
    auto style = [](spec::Font font, std::optional<spec::FontWeight> weight = std::nullopt) {
        spec::TextStyle s;
        s.font = std::move(font);
        s.weight = weight;
        return s;
    };
    // A preset brings size and weight, such as 28 and 600 for style 0. An explicit weight replaces
    // only the weight, so the same preset with Thin is 28 and 100. Custom fonts keep their own
    // size and use 400 unless a weight is given.
    const std::pair<spec::TextStyle, LabelFont> cases[] = {
        {style(spec::Font::text_style(0)), {28, 600}},
        {style(spec::Font::text_style(6)), {14, 400}},
        {style(spec::Font::text_style(10)), {11, 400}},
        {style(spec::Font::custom_size(17)), {17, 400}},
        {style(spec::Font::custom("Inter", 9), spec::FontWeight::Bold), {9, 700}},
        {style(spec::Font::text_style(0), spec::FontWeight::UltraLight), {28, 200}},
        {style(spec::Font::text_style(0), spec::FontWeight::Thin), {28, 100}},
    };
    for (const auto& [s, font] : cases) EXPECT_EQ(label_font(s), font) << int(s.font.style);
}

}  // namespace
}  // namespace yat::winui
