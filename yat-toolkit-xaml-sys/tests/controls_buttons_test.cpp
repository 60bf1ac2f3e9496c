// Buttons: clicks, content with item icons, the style kinds, padding and
// prominence, and the guard.
#include <functional>
#include <optional>

#include "controls_fixture.hpp"
#include "host/handles.hpp"
#include "system/system_queries.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/imagery.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace controls_tests {
namespace {

using Automation = mux::Automation::AutomationProperties;
using ::xaml::box_value;
using ::xaml::hstring;

// Packs the colour as 0xAARRGGBB, so {0xFF, 0, 0x78, 0xD4} becomes 0xFF0078D4. A brush of another
// kind gives no value, which differs from a transparent black brush, whose value is 0.
std::optional<std::uint32_t> brush_argb(const mux::Media::Brush& brush) {
    auto solid = brush.try_as<mux::Media::SolidColorBrush>();
    if (!solid) return std::nullopt;
    auto c = solid.Color();
    // Alpha, red and green are widened before the shift: 0xFF moved up by 24 bits does not fit in
    // a signed int.
    return (std::uint32_t{c.A} << 24) | (std::uint32_t{c.R} << 16) | (std::uint32_t{c.G} << 8) | c.B;
}

// Reading the property itself would also give values that come from a style or a default.
// ReadLocalValue tells a property that was cleared from one set to the same value by hand.
bool has_local(const mux::DependencyObject& object, const mux::DependencyProperty& property) {
    return object.ReadLocalValue(property) != mux::DependencyProperty::UnsetValue();
}

// The application's accent resources, as the theme would hold them.
void install_accent_resources(const mux::Application& application) {
    mux::ResourceDictionary resources;
    resources.Insert(box_value(u"SystemControlHighlightAccentBrush"), mux::Media::SolidColorBrush({0xFF, 0, 0x78, 0xD4}));
    // The last byte is 0xFE, one off pure white, so that the accent's text colour can be told from
    // the 0xFFFFFFFF a test passes as its own foreground.
    resources.Insert(box_value(u"SystemControlHighlightAltChromeWhiteBrush"),
                     mux::Media::SolidColorBrush({0xFF, 0xFF, 0xFF, 0xFE}));
    // An empty style is enough, because the test compares which object the button holds and not
    // how it looks.
    resources.Insert(box_value(u"AccentButtonStyle"), mux::Style());
    application.Resources(resources);
}

TEST(ControlsButtons, ClickReportsTheContext) {
    with_driver([](Driver& d) {
        void* button = yat_xaml_button_new("Go", 7, &report_context);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(::xaml::unbox_value<hstring>(element_as<muxc::Button>(button).Content()), hstring(u"Go"));
        show(d, button);
        d.click(element(button));
        // The whole list is compared, so a click reported twice fails as surely as one that is
        // lost.
        EXPECT_EQ(take_reports(), std::vector<std::string>{"click(7)"});
        yat_xaml_destroy(button);
    });
}

// What a button's content shows after one `set_content`.
struct Shown {
    std::function<bool(const mux::UIElement&)> icon;  // null: no icon
    bool label;
    // In the cases below the tooltip appears exactly when the label is hidden, so the text can be
    // reached either way.
    bool tooltip;
};

TEST(ControlsButtons, ContentShowsItsIconAndLabel) {
    // The font is checked along with the code point, since the same code point can be another
    // picture or none in another font.
    auto font_glyph = [](const mux::UIElement& e) {
        auto icon = e.try_as<muxc::FontIcon>();
        return icon && icon.Glyph() == hstring(u"\uE74D") &&
               icon.FontFamily().Source() == ::xaml::to_hstring(yat::xaml::icon_font_face());
    };
    // A bare file name such as star.png is expected to come out as a URI under the application's
    // images folder, drawn in one colour.
    auto bitmap = [](const mux::UIElement& e) {
        auto icon = e.try_as<muxc::BitmapIcon>();
        return icon && icon.UriSource().AbsoluteUri() == hstring(u"ms-appx:///images/star.png") &&
               icon.ShowAsMonochrome();
    };
    struct Case {
        const char* name;
        const char* glyph;
        const char* image;
        int32_t icon_only;
        Shown shown;
    };
    // Glyphs are hexadecimal in either letter case, and their low 16 bits count. 1E74D therefore
    // shows E74D, while 10000 leaves 0, which is no glyph, so the image is used. With neither
    // glyph nor image the label is shown even when icon only was asked for.
    const Case cases[] = {
        {"glyph, icon only", "E74D", "", 1, {font_glyph, false, true}},
        {"glyph beside its label", "e74d", "", 0, {font_glyph, true, false}},
        {"glyph wins over the image", "1E74D", "star.png", 1, {font_glyph, false, true}},
        {"image when the glyph's low bits are 0", "10000", "star.png", 1, {bitmap, false, true}},
        {"icon only without an icon shows the label", "", "", 1, {nullptr, true, false}},
        {"an unreadable glyph is no icon", "zz", "", 1, {nullptr, true, false}},
    };
    with_driver([&](Driver&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            void* button = yat_xaml_button_new("old", 1, &report_context);
            yat_xaml_button_set_content(button, "Save", c.glyph, c.image, "", c.icon_only);
            auto b = element_as<muxc::Button>(button);
            auto panel = b.Content().try_as<muxc::StackPanel>();
            // This has to stop the test on failure, because the lines below use the panel.
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel.Orientation(), muxc::Orientation::Horizontal);
            EXPECT_EQ(panel.Spacing(), 6);
            // Counts the children found so far, the icon before the label. At the end it must
            // equal the panel's size, so a child too many fails as well.
            std::uint32_t at = 0;
            if (c.shown.icon) {
                EXPECT_TRUE(c.shown.icon(panel.Children().GetAt(at++)));
            }
            if (c.shown.label) {
                ASSERT_LT(at, panel.Children().Size());
                auto text = panel.Children().GetAt(at++).try_as<muxc::TextBlock>();
                ASSERT_TRUE(text);
                EXPECT_EQ(text.Text(), hstring(u"Save"));
            }
            EXPECT_EQ(panel.Children().Size(), at);
            // The name is checked in each case, also where no label is visible, since assistive
            // technology has no other text for an icon.
            EXPECT_EQ(Automation::GetName(b), hstring(u"Save"));
            auto tooltip = muxc::ToolTipService::GetToolTip(b);
            EXPECT_EQ(static_cast<bool>(tooltip), c.shown.tooltip);
            if (tooltip) {
                EXPECT_EQ(::xaml::unbox_value<hstring>(tooltip), hstring(u"Save"));
            }
            yat_xaml_destroy(button);
        }
    });
}

TEST(ControlsButtons, VectorMarkupIsUnescapedAndFallsThroughUntilItMakesAnIcon) {
    namespace scripted = yat::xaml::testing::scripted;
    with_driver([](Driver&) {
        void* button = yat_xaml_button_new("old", 1, &report_context);
        // The vector builder answers no icon element yet: the image is used.
        yat_xaml_button_set_content(button, "Pen", "", "pen.png", "M0 0\x1FL1 1\x1E", 1);
        auto panel = element_as<muxc::Button>(button).Content().as<muxc::StackPanel>();
        EXPECT_TRUE(panel.Children().GetAt(0).try_as<muxc::BitmapIcon>());

        std::string given;
        double size = 0;
        scripted::yat_xaml_vector_icon = [&](const char* text, uint32_t, int32_t has_color, double icon_size) -> void* {
            given = text;
            size = icon_size;
            EXPECT_EQ(has_color, 0);
            return yat::xaml::box_element(muxc::PathIcon());
        };
        yat_xaml_button_set_content(button, "Pen", "", "pen.png", "M0 0\x1FL1 1\x1E", 1);
        scripted::yat_xaml_vector_icon = nullptr;
        // The markup arrives with its two control characters replaced: 0x1F became a line break
        // and 0x1E a tab.
        EXPECT_EQ(given, "M0 0\nL1 1\t");
        EXPECT_EQ(size, 16);
        panel = element_as<muxc::Button>(button).Content().as<muxc::StackPanel>();
        EXPECT_TRUE(panel.Children().GetAt(0).try_as<muxc::PathIcon>());
        yat_xaml_destroy(button);
    });
}

TEST(ControlsButtons, AnAccessibilityLabelOfItsOwnIsKept) {
    with_driver([](Driver&) {
        void* button = yat_xaml_button_new("old", 1, &report_context);
        Automation::SetName(element(button), u"Own");
        // This flag is what protects the name. Without it `yat_xaml_button_set_content` writes the
        // label as the name, as the content test above expects.
        static_cast<yat::xaml::ElementHandle*>(button)->has_accessibility_label = true;
        yat_xaml_button_set_content(button, "Save", "E74D", "", "", 0);
        EXPECT_EQ(Automation::GetName(element(button)), hstring(u"Own"));
        yat_xaml_destroy(button);
    });
}

// The tight padding needs both conditions, plain style and icon only content. The test sets them
// one after the other and then drops each in turn.
TEST(ControlsButtons, PlainIconOnlyButtonsAreTightAndTextGivesThePaddingBack) {
    with_driver([](Driver&) {
        void* button = yat_xaml_button_new("old", 1, &report_context);
        auto b = element_as<muxc::Button>(button);
        yat_xaml_button_set_style(button, 4, 0, 0);
        EXPECT_FALSE(has_local(b, muxc::Control::PaddingProperty())) << "plain but not icon only";
        yat_xaml_button_set_content(button, "Save", "E74D", "", "", 1);
        // Plain came first and icon only second, so the padding is worked out again when the
        // content changes and not just when the style does.
        EXPECT_EQ(b.Padding(), (mux::Thickness{3, 3, 3, 3}));
        yat_xaml_button_set_text(button, "Save");
        // The local value has to be gone, not set to some number: only then does the padding of
        // the control's own style apply again.
        EXPECT_FALSE(has_local(b, muxc::Control::PaddingProperty()));
        EXPECT_EQ(::xaml::unbox_value<hstring>(b.Content()), hstring(u"Save"));
        yat_xaml_button_set_content(button, "Save", "E74D", "", "", 1);
        yat_xaml_button_set_style(button, 0, 0, 0);
        EXPECT_FALSE(has_local(b, muxc::Control::PaddingProperty())) << "icon only but no longer plain";
        yat_xaml_destroy(button);
    });
}

TEST(ControlsButtons, StylesAndProminence) {
    constexpr std::uint32_t accent = 0xFF0078D4, accent_text = 0xFFFFFFFE;
    const char16_t* overrides[] = {u"ButtonBackgroundDisabled", u"ButtonBorderBrushDisabled",
                                   u"ButtonBorderBrushPointerOver", u"ButtonBorderBrushPressed"};
    with_driver([&](Driver&) {
        // The accent brushes and the accent style are looked up in the application's resources, so
        // these must be in place before a style or prominence is set.
        mux::Application application;
        install_accent_resources(application);
        void* button = yat_xaml_button_new("Go", 1, &report_context);
        auto b = element_as<muxc::Button>(button);

        // Tinted, then prominent on top, then the tint comes back.
        yat_xaml_button_set_style(button, 3, 0xFF0063B1, 0xFFFFFFFF);
        EXPECT_EQ(brush_argb(b.Background()), 0xFF0063B1u);
        EXPECT_EQ(brush_argb(b.Foreground()), 0xFFFFFFFFu);
        yat_xaml_button_set_prominent(button, 1);
        // Prominence lies over the tint without replacing it: the button must remember 0xFF0063B1
        // and its white text to bring them back when prominence ends.
        EXPECT_EQ(brush_argb(b.Background()), accent);
        EXPECT_EQ(brush_argb(b.Foreground()), accent_text);
        yat_xaml_button_set_prominent(button, 0);
        EXPECT_EQ(brush_argb(b.Background()), 0xFF0063B1u);
        EXPECT_EQ(brush_argb(b.Foreground()), 0xFFFFFFFFu);

        // A style change keeps prominence on top.
        yat_xaml_button_set_prominent(button, 1);
        yat_xaml_button_set_style(button, 4, 0, 0);
        EXPECT_EQ(brush_argb(b.Background()), accent);
        // The overrides of the plain style are fully transparent brushes, hence 0, kept in the
        // button's own resources. They are there even while prominence covers the background.
        for (const char16_t* key : overrides) EXPECT_EQ(brush_argb(b.Resources().Lookup(box_value(key)).as<mux::Media::Brush>()), 0u);
        yat_xaml_button_set_prominent(button, 0);
        EXPECT_EQ(brush_argb(b.Background()), 0u) << "plain stays transparent";
        // The tint from the start must not come back here. The plain style replaced it and leaves
        // the text colour to the control's style.
        EXPECT_FALSE(has_local(b, muxc::Control::ForegroundProperty()));

        // Back to the default look: the overrides and local brushes go.
        yat_xaml_button_set_style(button, 0, 0, 0);
        for (const char16_t* key : overrides) EXPECT_FALSE(b.Resources().HasKey(box_value(key)));
        EXPECT_FALSE(has_local(b, muxc::Control::BackgroundProperty()));
        EXPECT_FALSE(has_local(b, muxc::Control::BorderBrushProperty()));

        yat_xaml_button_set_style(button, 2, 0, 0);
        // Compares identity: the button has to hold the very style object found in the resources.
        EXPECT_EQ(b.Style(), application.Resources().Lookup(box_value(u"AccentButtonStyle")).as<mux::Style>());
        yat_xaml_button_set_style(button, 0, 0, 0);
        EXPECT_FALSE(has_local(b, mux::FrameworkElement::StyleProperty()));
        yat_xaml_destroy(button);
    });
}

TEST(ControlsButtons, ProminenceChecksAToggleButtonAndOtherElementsAreLeftAlone) {
    with_driver([](Driver&) {
        void* toggle = yat::xaml::box_element(muxc::Primitives::ToggleButton());
        yat_xaml_button_set_prominent(toggle, 1);
        // IsChecked is a nullable value, where null means the third, undecided state, so it is
        // tested before it is read.
        auto checked = element_as<muxc::Primitives::ToggleButton>(toggle).IsChecked();
        EXPECT_TRUE(checked && checked.Value());
        yat_xaml_destroy(toggle);

        // A text field is a valid handle of the wrong kind. The four button setters must leave its
        // text, background and resources untouched.
        void* field = yat_xaml_text_field_new("keep", "", 1, nullptr);
        yat_xaml_button_set_text(field, "x");
        yat_xaml_button_set_content(field, "x", "E74D", "", "", 1);
        yat_xaml_button_set_style(field, 4, 0, 0);
        yat_xaml_button_set_prominent(field, 1);
        auto box = element_as<muxc::TextBox>(field);
        EXPECT_EQ(box.Text(), hstring(u"keep"));
        EXPECT_FALSE(has_local(box, muxc::Control::BackgroundProperty()));
        EXPECT_EQ(box.Resources().Size(), 0u);
        yat_xaml_destroy(field);
    });
}

TEST(ControlsButtons, PlatformFailuresStayInside) {
    with_driver([](Driver&) {
        // The failure strikes while the click handler is being attached, and a button that could
        // not report clicks is not handed out.
        driver::fail_next("Button.Click");
        EXPECT_EQ(yat_xaml_button_new("Go", 1, &report_context), nullptr);

        void* button = yat_xaml_button_new("Go", 1, &report_context);
        // Fails while the new panel is still being built. The button keeps its old content because
        // the panel is not assigned until it is complete.
        driver::fail_next("StackPanel.Spacing");
        yat_xaml_button_set_content(button, "Save", "E74D", "", "", 1);
        EXPECT_EQ(::xaml::unbox_value<hstring>(element_as<muxc::Button>(button).Content()), hstring(u"Go"))
            << "a failed content leaves the old one";
        // No expectation follows this call or the two after it: what is tested is that they
        // return, with the platform's error kept from crossing the C interface.
        driver::fail_next("Control.Padding");
        yat_xaml_button_set_text(button, "Later");
        driver::fail_next("Control.Foreground");
        yat_xaml_button_set_style(button, 3, 0xFF000001, 0xFF000002);
        driver::fail_next("Control.Background");
        yat_xaml_button_set_prominent(button, 0);
        yat_xaml_destroy(button);
    });
}

}  // namespace
}  // namespace controls_tests
