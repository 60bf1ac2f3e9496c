// Wire colours, shim texts, glyphs, the system palette and theme observers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "winui_test_support.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/spec/canvas.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/theme_observers.hpp"

namespace yat::winui {
namespace {

using testing::on_ui_thread;
namespace mux = ::xaml::Microsoft::UI::Xaml;

// Checks how colours, texts and symbol numbers become values for the shim, and how theme observers
// are kept and run. The conversions are compared with exact bytes and strings. The palette test
// starts with the built-in colours and then adds application resources that take their place. The
// observer tests register functions under an element handle and a slot, let
// refresh_theme_observers call them with a theme, and also change the registrations from inside
// such a call.
TEST(WinuiColors, ChannelsAreClampedScaledAndTruncated) {
    // Scaled values are cut, not rounded: 0.999 times 255 is 254.745 and gives 254, and 0.5 gives
    // 127. Values outside 0 to 1 are clamped first. NaN needs a rule of its own, here 0, because
    // converting it to an integer is undefined in C++.
    const std::pair<double, std::uint32_t> channels[] = {
        {1.0, 255}, {0.999, 254}, {0.5, 127}, {-0.2, 0}, {1.7, 255}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    const spec::Theme theme = spec::Theme::make(false);
    for (const auto& [value, byte] : channels) {
        // Red sits in bits 16 to 23 under a full alpha byte, so 0.5 gives 0xFF7F0000. The next
        // line tests alpha alone, in the top byte.
        EXPECT_EQ(to_argb(spec::Color::rgba(value, 0, 0, 1), theme), 0xFF000000u | byte << 16) << value;
        EXPECT_EQ(to_argb(spec::Color::rgba(0, 0, 0, value), theme), byte << 24) << value;
    }
    // No colour is sent as 0, which is also fully transparent black.
    EXPECT_EQ(to_argb(std::optional<spec::Color>(), theme), 0u);
    EXPECT_EQ(to_argb(spec::Color::themed(spec::ThemeColor::Accent), theme),
              spec::pack_color(theme[spec::ThemeColor::Accent]));
}

TEST(WinuiColors, ShimTextsDropNulBytesInsteadOfEndingThere) {
    using namespace std::string_literals;
    // The s suffix keeps all four characters, zero bytes included; a plain literal converted to a
    // string would stop after the a.
    EXPECT_EQ(to_c_string("a\0b\0"s).str(), "ab");
    EXPECT_STREQ(to_c_string("plain").c_str(), "plain");
}

TEST(WinuiColors, SymbolGlyphsFollowTheIconFontAndGapsHaveNone) {
    EXPECT_EQ(symbol_glyph(0), "E710");
    EXPECT_EQ(symbol_glyph(35), "E7A7");
    EXPECT_EQ(symbol_glyph(57), "E81C");
    // The first five numbers are gaps below 57, the highest number with a glyph checked here; 58
    // and 255 lie beyond it. The cast makes a failure print the number, since a std::uint8_t would
    // be streamed as a character.
    for (std::uint8_t none : {34, 48, 49, 52, 53, 58, 255}) EXPECT_EQ(symbol_glyph(none), "") << int(none);
}

TEST(WinuiColors, PaletteSlotsFallBackOrScaleTheFoundAlpha) {
    on_ui_thread([] {
        // There is no application yet, so these are the built-in colours. Slot 12 has an alpha of
        // 0.25 here, unlike the 0.35 expected once a resource is found.
        EXPECT_EQ(system_palette_color(0, false), (spec::Rgba{10 / 255.0, 102 / 255.0, 1.0, 1.0}));
        EXPECT_EQ(system_palette_color(0, true), (spec::Rgba{63 / 255.0, 131 / 255.0, 1.0, 1.0}));
        EXPECT_EQ(system_palette_color(12, false).alpha, 0.25);

        mux::Application application;
        mux::ResourceDictionary resources;
        application.Resources(resources);
        mux::ResourceDictionary light;
        // Inserted after the resources were attached, which works because both variables refer to
        // the same shared objects. The lookups with false below read this "Light" dictionary.
        resources.ThemeDictionaries().Insert(::xaml::box_value(u"Light"), light);
        // The first key of the selection slot is missing; the second one is found.
        light.Insert(::xaml::box_value(u"AccentFillColorDefaultBrush"),
                     mux::Media::SolidColorBrush({0xFF, 0x33, 0x66, 0x99}));
        // The red, green and blue come from the brush, and its full alpha is scaled by the slot's
        // 0.35. An alpha of 0.25 here would mean that the built-in colour was still used.
        const spec::Rgba found = system_palette_color(12, false);
        EXPECT_EQ(found, (spec::Rgba{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 0.35}));
        EXPECT_EQ(system_palette_color(0, false).alpha, 1.0);
        // Released by hand with the application first; at the end of the scope the locals would go
        // in the reverse order, dictionaries before the application that uses them.
        application = nullptr;
        resources = nullptr;
        light = nullptr;
    });
}

TEST(WinuiThemeObservers, ARegistrationReplacesTheSlotsObserverAndRemovalEndsIt) {
    on_ui_thread([] {
        std::vector<std::string> calls;
        // The function holds calls by reference, so its registrations must be gone before this
        // body ends; forget_element_styles below sees to that.
        auto observer = [&](const char* name) {
            return std::make_shared<const std::function<void(NativeHandle, const spec::Theme&)>>(
                [&calls, name](NativeHandle element, const spec::Theme& theme) {
                    calls.push_back(std::string(name) + " " + std::to_string(element) + (theme.dark ? " dark" : " light"));
                });
        };
        void* element = yat_xaml_container_new();
        const NativeHandle el = testing::handle_of(element);
        const std::string name = std::to_string(el);
        register_theme_observer(el, ThemeSlot::background, observer("first"));
        register_theme_observer(el, ThemeSlot::background, observer("second"));
        register_theme_observer(el, ThemeSlot::label_color, observer("label"));
        // Taken from the element itself, so the comparison also shows that observers are given the
        // theme of their own element.
        const std::string side = yat_xaml_element_is_dark(element) ? " dark" : " light";
        refresh_theme_observers();
        // Sorted because the test does not depend on the order in which the slots are visited.
        std::ranges::sort(calls);
        EXPECT_EQ(calls, (std::vector<std::string>{"label " + name + side, "second " + name + side}));

        calls.clear();
        unregister_theme_observer(el, ThemeSlot::background);
        unregister_theme_observer(el, ThemeSlot::background);  // absent: nothing
        EXPECT_FALSE(has_theme_observer(el, ThemeSlot::background));
        // The label colour observer is still registered at this point, so the empty list below
        // proves that this call clears the remaining slot.
        forget_element_styles(el);
        refresh_theme_observers();
        EXPECT_TRUE(calls.empty());
        yat_xaml_destroy(element);
    });
}

TEST(WinuiThemeObservers, AnObserverMayRegisterAndRemoveWhileTheRefreshRuns) {
    on_ui_thread([] {
        int runs = 0;
        void* element = yat_xaml_container_new();
        register_theme_observer(testing::handle_of(element), ThemeSlot::button,
                                std::make_shared<const std::function<void(NativeHandle, const spec::Theme&)>>(
                                    [&](NativeHandle element, const spec::Theme&) {
                                        ++runs;
                                        // Removes the very function that is running. The refresh
                                        // has to keep it alive until it returns and must cope with
                                        // its list changing underneath.
                                        unregister_theme_observer(element, ThemeSlot::button);
                                        // Adds an entry in the middle of the refresh. Its observer
                                        // is null, so the running refresh must not call it.
                                        register_theme_observer(9, ThemeSlot::button, nullptr);
                                    }));
        refresh_theme_observers();
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(has_theme_observer(testing::handle_of(element), ThemeSlot::button));
        // Takes the null observer out again, so that no later refresh comes across it.
        unregister_theme_observer(9, ThemeSlot::button);
        yat_xaml_destroy(element);
    });
}

}  // namespace
}  // namespace yat::winui
