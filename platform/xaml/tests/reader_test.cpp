/*
 * Parses XAML strings with XamlReader::Load and checks the object tree that comes back, or the
 * error thrown. The tests that expect a tree pass their markup through load(), which adds the
 * namespace declarations to the root tag, and then cast the result to the root's type. From there
 * they reach elements by name with FindName or by position in Children. The two resource tests
 * create an Application first, as their markup names brushes that come from its merged
 * dictionaries. Each test body is a lambda handed to run().
 */
#include "xaml_fixture.hpp"

namespace xaml_tests {
namespace {

using mux::Markup::XamlReader;

// Two adjacent literals joined into one string. The space that ends the first keeps the two
// attributes apart; there is none at either end, so load() supplies the one in front.
constexpr const char16_t* kNamespaces =
    u"xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
    u"xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\"";

// Loads markup written without namespace declarations by putting them into the root tag. The
// string is taken by value, so the insertion changes a local copy. The body must begin with the
// root tag and hold a space or a '>', as the place to insert is found from these.
IInspectable load(std::u16string body) {
    auto space = body.find(u' ');
    auto close = body.find(u'>');
    // The root's name ends at the first space or '>', whichever comes sooner: 5 for "<Grid
    // RowSpacing=...", 11 for "<StackPanel>". If the character before is a slash, as in "<Grid/>",
    // the place moves back one, so that the declarations go before "/>" and not between its two
    // characters.
    auto at = std::min(space, close) - (body[std::min(space, close) - 1] == u'/' ? 1 : 0);
    body.insert(at, std::u16string(u" ") + kNamespaces);
    return XamlReader::Load(body);
}

TEST(XamlReaderTest, BuildsTreesWithPropertiesAttachedPropertiesAndPropertyElements) {
    run([] {
        auto root =
            load(
                u"<Grid RowSpacing=\"4\">"
                u"<Grid.RowDefinitions><RowDefinition Height=\"Auto\"/><RowDefinition "
                u"Height=\"2*\"/></Grid.RowDefinitions>"
                u"<StackPanel x:Name=\"stack\" Grid.Row=\"1\" Orientation=\"Horizontal\" Margin=\"1,2\" "
                u"Spacing=\"3.5\">"
                u"<Button x:Name=\"go\" Content=\"Go\" Padding=\"1,2,3,4\" IsEnabled=\"False\"/>"
                u"<TextBlock TextWrapping=\"Wrap\" FontWeight=\"Bold\" FontFamily=\"Consolas\">Hello</TextBlock>"
                u"<Border><Border.Background><SolidColorBrush Color=\"#80FF3366\"/></Border.Background></Border>"
                u"<Rectangle Fill=\"#FF3366\" Width=\"Auto\" Visibility=\"Collapsed\"/>"
                u"</StackPanel></Grid>")
                .as<muxc::Grid>();
        EXPECT_EQ(root.RowSpacing(), 4);
        ASSERT_EQ(root.RowDefinitions().Size(), 2u);
        // "2*" is a star length of weight 2, not two pixels; the unit type is compared along with
        // the number.
        EXPECT_EQ(root.RowDefinitions().GetAt(1).Height(), (mux::GridLength{2, mux::GridUnitType::Star}));
        auto stack = root.FindName(u"stack").as<muxc::StackPanel>();
        EXPECT_EQ(muxc::Grid::GetRow(stack), 1);
        EXPECT_EQ(stack.Orientation(), muxc::Orientation::Horizontal);
        // Two numbers stand for four sides: the first is left and right, the second top and
        // bottom.
        EXPECT_EQ(stack.Margin(), (mux::Thickness{1, 2, 1, 2}));
        EXPECT_EQ(stack.Spacing(), 3.5);
        auto go = root.FindName(u"go").as<muxc::Button>();
        // Content holds any object, so the attribute's text arrives boxed and has to be unboxed
        // before it is compared.
        EXPECT_EQ(unbox_value<hstring>(go.Content()), hstring(u"Go"));
        EXPECT_EQ(go.Padding(), (mux::Thickness{1, 2, 3, 4}));
        EXPECT_FALSE(go.IsEnabled());
        auto text = stack.Children().GetAt(1).as<muxc::TextBlock>();
        // The text between the tags, with no attribute naming it, becomes the Text property.
        EXPECT_EQ(text.Text(), hstring(u"Hello"));
        EXPECT_EQ(text.TextWrapping(), mux::TextWrapping::Wrap);
        EXPECT_EQ(text.FontWeight().Weight, 700);
        EXPECT_EQ(text.FontFamily().Source(), hstring(u"Consolas"));
        // Eight hex digits put alpha first: 80 is the alpha here and FF3366 the colour. The
        // six-digit fill below has no alpha and is read as opaque.
        EXPECT_EQ(stack.Children().GetAt(2).as<muxc::Border>().Background().as<media::SolidColorBrush>().Color(),
                  argb(0x80FF3366));
        auto rect = stack.Children().GetAt(3).as<shapes::Rectangle>();
        EXPECT_EQ(rect.Fill().as<media::SolidColorBrush>().Color(), argb(0xFFFF3366));
        EXPECT_EQ(rect.Visibility(), mux::Visibility::Collapsed);
    });
}

TEST(XamlReaderTest, StylesAndResourcesComeFromTheMarkupAndTheApplication) {
    run([] {
        // The application and its control resources have to be in place before load(), since the
        // root's own tree does not define ApplicationPageBackgroundThemeBrush.
        mux::Application app;
        app.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
        auto root = load(
                        u"<StackPanel Background=\"{ThemeResource ApplicationPageBackgroundThemeBrush}\">"
                        u"<StackPanel.Resources>"
                        u"<Style x:Key=\"wide\" TargetType=\"Button\"><Setter Property=\"Width\" Value=\"120\"/>"
                        u"<Setter Property=\"Grid.Column\" Value=\"2\"/></Style>"
                        u"<Style x:Key=\"wider\" TargetType=\"Button\" BasedOn=\"{StaticResource wide}\">"
                        u"<Setter Property=\"Height\" Value=\"40\"/></Style>"
                        u"</StackPanel.Resources>"
                        u"<Button Style=\"{StaticResource wider}\" Tag=\"{x:Null}\"/>"
                        u"</StackPanel>")
                        .as<muxc::StackPanel>();
        EXPECT_EQ(root.Background().as<media::SolidColorBrush>().Color(), argb(0xFFF3F3F3));
        auto button = root.Children().GetAt(0).as<muxc::Button>();
        // The button names only "wider", which sets Height. Width 120 and column 2 come through
        // BasedOn from "wide", so these three checks cover the inherited setters, one of them for
        // an attached property.
        EXPECT_EQ(button.Width(), 120);
        EXPECT_EQ(button.Height(), 40);
        EXPECT_EQ(muxc::Grid::GetColumn(button), 2);
        // The theme resource follows the element's theme.
        int theme_changes = 0;
        root.ActualThemeChanged([&](auto&&, auto&&) { ++theme_changes; });
        root.RequestedTheme(mux::ElementTheme::Dark);
        EXPECT_EQ(root.Background().as<media::SolidColorBrush>().Color(), argb(0xFF202020));
        EXPECT_EQ(theme_changes, 1);
        // Asking for Dark a second time changes nothing and must not raise the event: the count
        // stays 1 here and reaches 2 with the switch to Light.
        root.RequestedTheme(mux::ElementTheme::Dark);
        root.RequestedTheme(mux::ElementTheme::Light);
        EXPECT_EQ(root.Background().as<media::SolidColorBrush>().Color(), argb(0xFFF3F3F3));
        EXPECT_EQ(theme_changes, 2);
    });
}

// A style's theme resource is looked up as it is read: a dictionary changed
// after an element has shown it gives the element the new value, the
// application's and then an ancestor's own.
TEST(XamlReaderTest, AStylesThemeResourceFollowsTheDictionariesAsTheyChange) {
    run([] {
        mux::Application app;
        app.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
        auto root = load(u"<StackPanel><StackPanel.Resources>"
                         u"<Style x:Key=\"card\" TargetType=\"Border\">"
                         u"<Setter Property=\"Background\" Value=\"{ThemeResource CardBackgroundFillColorDefaultBrush}\"/>"
                         u"</Style></StackPanel.Resources>"
                         u"<Border Style=\"{StaticResource card}\"/></StackPanel>")
                        .as<muxc::StackPanel>();
        auto card = root.Children().GetAt(0).as<muxc::Border>();
        // Reads Background afresh at each call. A brush kept from the first read would not show
        // whether the style's resource is looked up again.
        auto colour = [&] { return card.Background().as<media::SolidColorBrush>().Color(); };
        EXPECT_EQ(colour(), argb(0xB3FFFFFF));
        EXPECT_EQ(colour(), argb(0xB3FFFFFF)) << "asked again";
        const auto key = box_value(u"CardBackgroundFillColorDefaultBrush");
        // The same key is still in the merged control resources. The new entry goes into the
        // application's own dictionary, which is searched before its merged ones.
        app.Resources().Insert(key, media::SolidColorBrush(argb(0xFF112233)));
        EXPECT_EQ(colour(), argb(0xFF112233)) << "the application's own entry comes first";
        root.Resources().Insert(key, media::SolidColorBrush(argb(0xFF445566)));
        EXPECT_EQ(colour(), argb(0xFF445566)) << "an ancestor's dictionary comes before the application's";
    });
}

TEST(XamlReaderTest, MarkupItCannotReadThrowsTheParseError) {
    run([] {
        const char16_t* cases[] = {
            u"<Unknown/>",
            u"<Button Nonsense=\"1\"/>",
            u"<Button Width=\"wide\"/>",
            u"<Button Visibility=\"Hidden\"/>",
            u"<Button Click=\"OnClick\"/>",
            u"<Button Width=\"{Binding W}\"/>",
            u"<Button Style=\"{StaticResource missing}\"/>",
            u"<Rectangle>text</Rectangle>",
            u"<Grid><Grid.Nothing/></Grid>",
            u"<Button",
        };
        for (const char16_t* c : cases) {
            try {
                XamlReader::Load(c);
                // Reached only if Load returned. The failure is recorded without leaving the loop,
                // so the remaining cases still run, and the message carries the markup that was
                // accepted.
                ADD_FAILURE() << "read: " << ::xaml::to_string(c);
            } catch (const hresult_error& e) {
                EXPECT_EQ(e.code(), ::xaml::E_XAMLPARSEFAILED) << ::xaml::to_string(c);
            }
        }
    });
}

}  // namespace
}  // namespace xaml_tests
