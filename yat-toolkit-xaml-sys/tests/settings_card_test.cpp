// The settings card over the XAML stand-in: its two forms, texts, symbol,
// measuring and placing, its chrome styles and their fallback colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/handles.hpp"
#include "settings/card_styles.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/xaml/yat_xaml.h"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace automation = ::xaml::Microsoft::UI::Xaml::Automation;
namespace driver = ::yat::platform::xaml::testing;
using yat::xaml::settings::CardStyle;
using yat::xaml::settings::CardStyles;

// Keeps ASCII and turns every other UTF-16 unit into one '?', so a surrogate pair becomes two.
// Expected texts compared through it have to be ASCII.
std::string utf8(const ::xaml::hstring& text) {
    std::string out;
    for (char16_t c : std::u16string_view(text)) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A card's parts as the entry points find them.
struct Card {
    void* handle;
    mux::UIElement root;
    muxc::Grid grid{nullptr};
    muxc::TextBlock title{nullptr};
    muxc::TextBlock subtitle{nullptr};
    muxc::FontIcon symbol{nullptr};

    explicit Card(void* h) : handle(h), root(yat::xaml::element_of(h)) {
        // A clickable card is a Button with the grid as its content. A passive one is a Canvas
        // whose child 0 is the background border and whose child 1 is the grid.
        if (auto button = root.try_as<muxc::Button>())
            grid = button.Content().as<muxc::Grid>();
        else
            grid = root.as<muxc::Canvas>().Children().GetAt(1).as<muxc::Grid>();
        auto text = grid.Children().GetAt(0).as<muxc::StackPanel>();
        title = text.Children().GetAt(0).as<muxc::TextBlock>();
        subtitle = text.Children().GetAt(1).as<muxc::TextBlock>();
        // A card without a symbol has only the text panel in its grid. `symbol` then stays null,
        // and tests can check it as a bool.
        if (grid.Children().Size() > 1) symbol = grid.Children().GetAt(1).as<muxc::FontIcon>();
    }
    ~Card() { yat_xaml_destroy(handle); }
    bool shows(const muxc::TextBlock& line) const { return line.Visibility() == mux::Visibility::Visible; }
};

// The application's controls resources, as the shim's start-up installs them.
template <class F>
void with_controls_resources(F&& body) {
    yat::testing::on_fresh_thread([&] {
        mux::Application application;
        application.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
        body();
        application = nullptr;
        driver::release_thread_objects();
    });
}

// The callback is a plain function that can capture nothing, so clicks are gathered at file scope.
// A test that counts them has to clear the list first.
std::vector<std::uint64_t> clicks;
void record_click(std::uint64_t context) { clicks.push_back(context); }

TEST(SettingsCard, TextsNameAndSymbolOfBothForms) {
    yat::testing::on_fresh_thread([] {
        struct Case {
            // `name` and `help` are the automation texts expected on a button card. With an empty
            // title the subtitle becomes the name and the help text stays empty; with both present
            // the subtitle is the help text.
            const char* title;
            const char* subtitle;
            std::uint32_t glyph;
            const char* name;
            const char* help;
            double symbol_size;  // 0: no symbol
        };
        const Case cases[] = {
            {"Title", "", 0, "Title", "", 0},
            {"", "Only the subtitle", 0xE8A7, "Only the subtitle", "", 16},
            {"Title", "Sub", 0xE974, "Title", "Sub", 12},
            // The low 16 bits: U+1E974 draws as U+E974, at the size of every other code.
            {"Title", "Sub", 0x1E974, "Title", "Sub", 16},
        };
        for (const Case& c : cases) {
            for (int clickable : {0, 1}) {
                SCOPED_TRACE(std::string(c.title) + "/" + c.subtitle + (clickable ? " button" : " canvas"));
                Card card(yat_settings_xaml_card_new(c.title, c.subtitle, c.glyph, clickable, 0, 7, nullptr));
                // Both text blocks exist in every card. An empty line is hidden rather than left
                // out of the panel, which is why the positions used by Card hold in all cases.
                EXPECT_EQ(card.shows(card.title), *c.title != '\0');
                EXPECT_EQ(card.shows(card.subtitle), *c.subtitle != '\0');
                EXPECT_EQ(card.subtitle.FontSize(), 12);
                // The content takes no pointer hits itself, so on a button card they fall to the
                // button around it.
                EXPECT_FALSE(card.grid.IsHitTestVisible());
                if (c.symbol_size == 0) {
                    EXPECT_FALSE(card.symbol);
                } else {
                    ASSERT_TRUE(card.symbol);
                    EXPECT_EQ(card.symbol.FontSize(), c.symbol_size);
                    // The glyph is cut to 16 bits but the size is chosen from the whole code:
                    // 0x1E974 draws as 0xE974, yet gets 16 instead of 12 because the full number
                    // differs.
                    EXPECT_EQ(std::u16string_view(card.symbol.Glyph()),
                              std::u16string(1, static_cast<char16_t>(c.glyph & 0xFFFF)));
                    EXPECT_EQ(muxc::Grid::GetColumn(card.symbol), 1);
                }
                if (clickable) {
                    EXPECT_EQ(utf8(automation::AutomationProperties::GetName(card.root)), c.name);
                    EXPECT_EQ(utf8(automation::AutomationProperties::GetHelpText(card.root)), c.help);
                    EXPECT_EQ(card.grid.Margin(), (mux::Thickness{15, 0, 15, 0}));
                } else {
                    auto canvas = card.root.as<muxc::Canvas>();
                    EXPECT_EQ(canvas.Children().GetAt(0).as<muxc::Border>().CornerRadius(),
                              mux::CornerRadiusHelper_FromUniformRadius(4));
                    EXPECT_EQ(muxc::Canvas::GetLeft(card.grid), 16);
                }
            }
        }
    });
}

TEST(SettingsCard, AButtonCardReportsEachClickWithItsContext) {
    yat::testing::on_fresh_thread([] {
        clicks.clear();
        driver::Driver window;
        Card card(yat_settings_xaml_card_new("Open", "", 0xE974, 1, 0, 42, &record_click));
        window.root().Children().Append(card.root);
        window.frame();
        window.click(card.root);
        window.click(card.root);
        // The context given at creation, 42, comes back unchanged with each of the two clicks.
        EXPECT_EQ(clicks, (std::vector<std::uint64_t>{42, 42}));
        // No callback: clicks go nowhere.
        Card quiet(yat_settings_xaml_card_new("Open", "", 0, 1, 0, 43, nullptr));
        window.root().Children().Append(quiet.root);
        window.frame();
        window.click(quiet.root);
        // Still the two clicks from the first card; 43 was never recorded.
        EXPECT_EQ(clicks.size(), 2u);
        // Takes the cards out of the window before their destructors run at the end of the scope.
        window.root().Children().Clear();
    });
}

TEST(SettingsCard, UpdateReplacesChangedLinesAndNameOnly) {
    yat::testing::on_fresh_thread([] {
        Card card(yat_settings_xaml_card_new("Title", "Sub", 0, 1, 0, 0, nullptr));
        // Emptying the title does more than hide its line: the accessible name passes to the
        // subtitle, and the help text is cleared because the subtitle now serves as the name.
        yat_settings_xaml_card_update(card.handle, "", "New sub");
        EXPECT_FALSE(card.shows(card.title));
        EXPECT_EQ(utf8(card.subtitle.Text()), "New sub");
        EXPECT_EQ(utf8(automation::AutomationProperties::GetName(card.root)), "New sub");
        EXPECT_EQ(utf8(automation::AutomationProperties::GetHelpText(card.root)), "");
        yat_settings_xaml_card_update(card.handle, "Back", "New sub");
        EXPECT_TRUE(card.shows(card.title));
        EXPECT_EQ(utf8(card.title.Text()), "Back");
        // An unchanged line is not written: the fault waiting on a write is still there after.
        driver::fail_next("TextBlock.Text");
        yat_settings_xaml_card_update(card.handle, "Back", "New sub");
        EXPECT_THROW(card.title.Text(u"x"), ::xaml::hresult_error);
        driver::clear_faults();
        // Handles that are no card are left alone.
        void* label = yat::xaml::box_element(muxc::TextBlock());
        yat_settings_xaml_card_update(label, "x", "y");
        yat_settings_xaml_card_update(nullptr, "x", "y");
        yat_xaml_destroy(label);
    });
}

TEST(SettingsCard, MeasureAndLayoutOfBothForms) {
    yat::testing::on_fresh_thread([] {
        const char* long_title = "A title long enough to wrap onto more than one line when narrow";
        for (int clickable : {0, 1}) {
            SCOPED_TRACE(clickable ? "button" : "canvas");
            Card card(yat_settings_xaml_card_new(long_title, "Sub", 0, clickable, 0, 0, nullptr));
            // -5 is no possible size, so a value left over from here would show that measuring
            // wrote nothing.
            double natural_width = -5, natural_height = -5;
            // A negative width means no limit: the title stays on one line, and this height is the
            // baseline for the wrapped one.
            yat_settings_xaml_card_measure(card.handle, -1, &natural_width, &natural_height);
            EXPECT_GT(natural_width, 100);
            EXPECT_GT(natural_height, 0);
            double width = -5, height = -5;
            yat_settings_xaml_card_measure(card.handle, 120, &width, &height);
            EXPECT_LE(width, 120);
            EXPECT_GT(height, natural_height) << "wrapped onto more lines";
            // Only a canvas card keeps the proposed width on its text.
            if (clickable)
                EXPECT_TRUE(std::isnan(card.grid.Width()));
            else
                EXPECT_EQ(card.grid.Width(), 120);

            yat_settings_xaml_card_layout(card.handle, 16, 20, 200, 50);
            if (clickable) {
                EXPECT_TRUE(std::isnan(card.grid.Height()));
            } else {
                EXPECT_EQ(muxc::Canvas::GetLeft(card.grid), 16);
                EXPECT_EQ(muxc::Canvas::GetTop(card.grid), 20);
                EXPECT_EQ(card.grid.Width(), 200);
                EXPECT_EQ(card.grid.Height(), 50);
                // A set height survives measuring.
                yat_settings_xaml_card_measure(card.handle, -1, &width, &height);
                EXPECT_EQ(card.grid.Height(), 50);
            }
        }
        double width = -5, height = -5;
        // With no card the results are still written, as 0 by 0, so a caller never reads its own
        // uninitialised values.
        yat_settings_xaml_card_measure(nullptr, 100, &width, &height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        yat_settings_xaml_card_layout(nullptr, 1, 2, 3, 4);
    });
}

TEST(SettingsCard, APassiveCardKeepsItsBackgroundAsLargeAsItself) {
    yat::testing::on_fresh_thread([] {
        driver::Driver window;
        Card card(yat_settings_xaml_card_new("Title", "", 0, 0, 0, 0, nullptr));
        auto canvas = card.root.as<muxc::Canvas>();
        auto border = canvas.Children().GetAt(0).as<muxc::Border>();
        // A Canvas does not stretch its children, so the border starts at 0 and has to be given
        // the card's size. That has happened by the time the frame below has run.
        EXPECT_EQ(border.Width(), 0);
        canvas.Width(300);
        canvas.Height(70);
        window.root().Children().Append(canvas);
        window.frame();
        EXPECT_EQ(border.Width(), 300);
        EXPECT_EQ(border.Height(), 70);
        window.root().Children().Clear();
    });
}

// A platform failure while building a card answers no card at all, and the
// other entries take that answer quietly.
TEST(SettingsCard, AFailedCreationAnswersNull) {
    yat::testing::on_fresh_thread([] {
        // Each name is a property whose next write is made to fail. The first is written for both
        // forms; the second only for a canvas card, so a button card must still be created.
        for (const char* member : {"UIElement.IsHitTestVisible", "Canvas.Left"}) {
            for (int clickable : {0, 1}) {
                SCOPED_TRACE(member);
                driver::fail_next(member);
                void* card = yat_settings_xaml_card_new("Title", "Sub", 0xE974, clickable, 1, 0, &record_click);
                // Needed for the button with "Canvas.Left": its fault was never used up and would
                // otherwise hit a later pass of the loop.
                driver::clear_faults();
                if (clickable && std::string_view(member) == "Canvas.Left") {
                    // A button card sets no canvas position.
                    EXPECT_NE(card, nullptr);
                } else {
                    EXPECT_EQ(card, nullptr);
                }
                double width = -5, height = -5;
                // These calls run on the null answer and also on the one card that was created,
                // which the destroy at the end then frees.
                yat_settings_xaml_card_measure(card, 100, &width, &height);
                yat_settings_xaml_card_layout(card, 0, 0, 10, 10);
                yat_settings_xaml_card_update(card, "a", "b");
                yat_xaml_destroy(card);
            }
        }
    });
}

::xaml::Windows::UI::Color colour_of(const mux::Media::Brush& brush) {
    return brush.as<mux::Media::SolidColorBrush>().Color();
}
// Splits 0xAARRGGBB into the order of Color's fields, each cast keeping the low eight bits.
// 0xFFC42B1C gives alpha FF, red C4, green 2B and blue 1C.
constexpr ::xaml::Windows::UI::Color argb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

TEST(SettingsCardStyles, StyleAndSetterTexts) {
    EXPECT_EQ(yat::xaml::settings::theme_setter("Foreground", "K"),
              "<Setter Property=\"Foreground\" Value=\"{ThemeResource K}\"/>");
    with_controls_resources([] {
        mux::Style style = yat::xaml::settings::build_style(
            "Button", yat::xaml::settings::theme_setter("Background", "CardBackgroundFillColorDefaultBrush"));
        ASSERT_TRUE(style);
        EXPECT_EQ(utf8(style.TargetType().Name), "Button");
        EXPECT_EQ(style.Setters().Size(), 1u);
        // A text that is not a Style, or not XAML at all, gives none.
        EXPECT_FALSE(yat::xaml::settings::build_style("Button", "<Button/>"));
        EXPECT_FALSE(yat::xaml::settings::build_style("Button\"", ""));
    });
}

TEST(SettingsCardStyles, EachSlotLoadsOnceAndIsShared) {
    with_controls_resources([] {
        CardStyles styles;
        muxc::Button first, second;
        styles.apply_card_button(first);
        styles.apply_card_button(second);
        ASSERT_TRUE(first.Style());
        // Compares the Style objects themselves: the second button gets the very one loaded for
        // the first, which is why the count below is 1.
        EXPECT_EQ(first.Style(), second.Style());
        EXPECT_EQ(first.CornerRadius(), mux::CornerRadiusHelper_FromUniformRadius(4));
        EXPECT_EQ(styles.loads(), 1);
        muxc::TextBlock a, b;
        styles.critical_text(a);
        styles.secondary_text(b);
        EXPECT_NE(a.Style(), b.Style());
        // One load for the button slot and one for each of the two text slots, which do not share
        // a style.
        EXPECT_EQ(styles.loads(), 3);
        // The critical colour comes from the theme's resource.
        EXPECT_EQ(colour_of(a.Foreground()), argb(0xFFC42B1C));
    });
}


TEST(SettingsCardStyles, FailedStylesFallBackToFixedColoursOnce) {
    // Runs without the controls' resources. The fallback colours are fixed numbers and need none.
    yat::testing::on_fresh_thread([] {
        yat_xaml_set_appearance(1);
        CardStyles styles;
        muxc::Button button;
        muxc::Border border;
        muxc::TextBlock critical;
        // The fault covers a single load. If the second button tried again, that load would not
        // meet this fault, so its null style and a count still at 1 show that the failure is
        // remembered.
        driver::fail_next("XamlReader.Load");
        styles.apply_card_button(button);
        EXPECT_FALSE(button.Style());
        // The light card fill: white at alpha B3, which is 179 of 255 or about 70 percent.
        EXPECT_EQ(colour_of(button.Background()), argb(0xB3FFFFFF));
        EXPECT_EQ(colour_of(button.BorderBrush()), argb(0x0F000000));
        // The failed slot is not tried again: a second button falls back too.
        muxc::Button again;
        styles.apply_card_button(again);
        EXPECT_FALSE(again.Style());
        EXPECT_EQ(styles.loads(), 1);

        // The earlier fault is spent and the critical text has a slot of its own, so its load has
        // to be made to fail separately.
        driver::fail_next("XamlReader.Load");
        styles.critical_text(critical);
        EXPECT_EQ(colour_of(critical.Foreground()), argb(0xFFC42B1C));

        // Dark mode: the card colours follow the theme change, the text keeps its colour.
        yat_xaml_set_appearance(2);
        button.RequestedTheme(mux::ElementTheme::Dark);
        critical.RequestedTheme(mux::ElementTheme::Dark);
        EXPECT_EQ(colour_of(button.Background()), argb(0x0FFFFFFF));
        EXPECT_EQ(colour_of(button.BorderBrush()), argb(0x19000000));
        EXPECT_EQ(colour_of(critical.Foreground()), argb(0xFFC42B1C));

        driver::fail_next("XamlReader.Load");
        // This border is first styled when the appearance is already dark, so it must take the
        // dark fill at once, with no theme change to prompt it.
        styles.apply_chrome(border);
        EXPECT_EQ(colour_of(border.Background()), argb(0x0FFFFFFF));
        yat_xaml_set_appearance(0);
    });
}

}  // namespace
