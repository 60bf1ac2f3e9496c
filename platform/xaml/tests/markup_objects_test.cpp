/*
 * Loads short pieces of XAML markup and checks the objects they turn into. Each piece goes through
 * read(), which adds the default namespace to the root element before XamlReader::Load parses it,
 * so the cases can leave it out. The first test pairs each markup with a check of the resulting
 * tree: which collection or property the child elements, bare text and attributes ended up in. The
 * second gives parents a child they do not accept and expects the parse error. Cases share no
 * objects, so one can be added or moved without touching the others.
 */
#include <functional>

#include "xaml_fixture.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/dialogs.hpp"
#include "yat/platform/xaml/documents.hpp"

namespace xaml_tests {
namespace {

namespace docs = mux::Documents;
using mux::Markup::XamlReader;

// The leading space lets this be spliced in directly behind an element name.
constexpr std::u16string_view kSpace = u" xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\"";

// The namespace goes on the root element, after its name.
IInspectable read(std::u16string body) {
    // The first space, slash or closing bracket ends the root's name. In the MenuBar case that is
    // the bracket at index 8, in the AutoSuggestBox case the space at index 15, and the attribute
    // goes in just before it. A body with none of the three would make insert throw out_of_range,
    // because the search then returns npos.
    body.insert(body.find_first_of(u" />"), kSpace);
    return XamlReader::Load(body);
}

TEST(MarkupObjectsTest, RichTextMenusCommandsAndDialogsReadFromMarkup) {
    run([] {
        struct Case {
            const char16_t* markup;
            std::function<void(const IInspectable&)> check;
        };
        // Every check takes the root as a plain IInspectable and casts it itself, so one table can
        // hold roots of different types. A root of the wrong type makes as() throw.
        const Case cases[] = {
            {u"<TextBlock>Plain</TextBlock>",
             [](const IInspectable& o) { EXPECT_EQ(o.as<muxc::TextBlock>().Text(), hstring(u"Plain")); }},
            {u"<TextBlock><Run Text=\"a\"/><LineBreak/><Bold>b<Italic><Underline>c</Underline></Italic></Bold>"
             u"<Hyperlink>d</Hyperlink><Span><Run>e</Run></Span></TextBlock>",
             [](const IInspectable& o) {
                 auto inlines = o.as<muxc::TextBlock>().Inlines();
                 // Run, LineBreak, Bold, Hyperlink and Span make five; what is nested inside them
                 // is counted in their own Inlines. ASSERT keeps the GetAt calls below from
                 // running past the end, and it returns from this lambda only, so later cases
                 // still run.
                 ASSERT_EQ(inlines.Size(), 5u);
                 EXPECT_EQ(inlines.GetAt(0).as<docs::Run>().Text(), hstring(u"a"));
                 EXPECT_TRUE(inlines.GetAt(1).try_as<docs::LineBreak>());
                 auto bold = inlines.GetAt(2).as<docs::Bold>();
                 // The bare letter b becomes a Run of its own ahead of the Italic, which makes
                 // two.
                 ASSERT_EQ(bold.Inlines().Size(), 2u);
                 EXPECT_EQ(bold.Inlines().GetAt(0).as<docs::Run>().Text(), hstring(u"b"));
                 auto underline = bold.Inlines().GetAt(1).as<docs::Italic>().Inlines().GetAt(0).as<docs::Underline>();
                 EXPECT_EQ(underline.Inlines().GetAt(0).as<docs::Run>().Text(), hstring(u"c"));
                 EXPECT_EQ(inlines.GetAt(3).as<docs::Hyperlink>().Inlines().GetAt(0).as<docs::Run>().Text(),
                           hstring(u"d"));
                 EXPECT_EQ(inlines.GetAt(4).as<docs::Span>().Inlines().GetAt(0).as<docs::Run>().Text(), hstring(u"e"));
             }},
            {u"<TextBlock><TextBlock.Inlines><Run Text=\"x\"/></TextBlock.Inlines></TextBlock>",
             [](const IInspectable& o) { EXPECT_EQ(o.as<muxc::TextBlock>().Inlines().Size(), 1u); }},
            {u"<Button><Button.Flyout><MenuFlyout><MenuFlyoutItem Text=\"Open\"/><MenuFlyoutSeparator/>"
             u"<ToggleMenuFlyoutItem Text=\"Pin\" IsChecked=\"True\"/>"
             u"<MenuFlyoutSubItem Text=\"More\"><MenuFlyoutItem Text=\"Deep\"/></MenuFlyoutSubItem>"
             u"</MenuFlyout></Button.Flyout></Button>",
             [](const IInspectable& o) {
                 auto items = o.as<muxc::Button>().Flyout().as<muxc::MenuFlyout>().Items();
                 // Item, separator, toggle and sub-item: Deep belongs to the sub-item's own Items
                 // and is not counted here.
                 ASSERT_EQ(items.Size(), 4u);
                 EXPECT_EQ(items.GetAt(0).as<muxc::MenuFlyoutItem>().Text(), hstring(u"Open"));
                 EXPECT_TRUE(items.GetAt(1).try_as<muxc::MenuFlyoutSeparator>());
                 // The attribute text "True" has to arrive converted to a bool.
                 EXPECT_TRUE(items.GetAt(2).as<muxc::ToggleMenuFlyoutItem>().IsChecked());
                 auto sub = items.GetAt(3).as<muxc::MenuFlyoutSubItem>();
                 EXPECT_EQ(sub.Text(), hstring(u"More"));
                 EXPECT_EQ(sub.Items().GetAt(0).as<muxc::MenuFlyoutItem>().Text(), hstring(u"Deep"));
             }},
            {u"<Border><Border.ContextFlyout><Flyout><TextBlock Text=\"inside\"/></Flyout></Border.ContextFlyout>"
             u"</Border>",
             [](const IInspectable& o) {
                 auto flyout = o.as<muxc::Border>().ContextFlyout().as<muxc::Flyout>();
                 EXPECT_EQ(flyout.Content().as<muxc::TextBlock>().Text(), hstring(u"inside"));
             }},
            {u"<MenuBar><MenuBarItem Title=\"File\"><MenuFlyoutItem Text=\"Quit\"/></MenuBarItem>"
             u"<MenuBarItem Title=\"Edit\"><MenuBarItem.Items><MenuFlyoutItem/></MenuBarItem.Items></MenuBarItem>"
             u"</MenuBar>",
             [](const IInspectable& o) {
                 auto items = o.as<muxc::MenuBar>().Items();
                 // File gets its item as a direct child, Edit through an explicit
                 // MenuBarItem.Items element. Both spellings must fill the same collection.
                 ASSERT_EQ(items.Size(), 2u);
                 EXPECT_EQ(items.GetAt(0).Title(), hstring(u"File"));
                 EXPECT_EQ(items.GetAt(0).Items().GetAt(0).as<muxc::MenuFlyoutItem>().Text(), hstring(u"Quit"));
                 EXPECT_EQ(items.GetAt(1).Items().Size(), 1u);
             }},
            {u"<CommandBar><AppBarButton Label=\"Add\"/><AppBarToggleButton Label=\"Bold\"/><AppBarSeparator/>"
             u"<AppBarElementContainer><TextBox/></AppBarElementContainer>"
             u"<CommandBar.SecondaryCommands><AppBarButton Label=\"Settings\"/></CommandBar.SecondaryCommands>"
             u"<CommandBar.Content><TextBlock Text=\"Title\"/></CommandBar.Content></CommandBar>",
             [](const IInspectable& o) {
                 auto bar = o.as<muxc::CommandBar>();
                 auto primary = bar.PrimaryCommands();
                 // Direct children of the bar become primary commands. The property elements for
                 // SecondaryCommands and Content stand among them in the markup but must not be
                 // counted, which leaves four.
                 ASSERT_EQ(primary.Size(), 4u);
                 EXPECT_EQ(primary.GetAt(0).as<muxc::AppBarButton>().Label(), hstring(u"Add"));
                 EXPECT_EQ(primary.GetAt(1).as<muxc::AppBarToggleButton>().Label(), hstring(u"Bold"));
                 EXPECT_TRUE(primary.GetAt(2).try_as<muxc::AppBarSeparator>());
                 EXPECT_TRUE(primary.GetAt(3).as<muxc::AppBarElementContainer>().Content().try_as<muxc::TextBox>());
                 ASSERT_EQ(bar.SecondaryCommands().Size(), 1u);
                 EXPECT_EQ(bar.SecondaryCommands().GetAt(0).as<muxc::AppBarButton>().Label(), hstring(u"Settings"));
                 EXPECT_EQ(bar.Content().as<muxc::TextBlock>().Text(), hstring(u"Title"));
             }},
            {u"<AutoSuggestBox PlaceholderText=\"Search\" Text=\"q\"/>",
             [](const IInspectable& o) {
                 auto box = o.as<muxc::AutoSuggestBox>();
                 EXPECT_EQ(box.PlaceholderText(), hstring(u"Search"));
                 EXPECT_EQ(box.Text(), hstring(u"q"));
             }},
            {u"<ContentDialog Title=\"Delete?\" PrimaryButtonText=\"Delete\" CloseButtonText=\"Keep\">"
             u"<TextBlock Text=\"For good\"/></ContentDialog>",
             [](const IInspectable& o) {
                 auto dialog = o.as<muxc::ContentDialog>();
                 // Title holds any object, so the attribute's string comes back boxed, unlike the
                 // button texts below, which are plain strings.
                 EXPECT_EQ(unbox_value<hstring>(dialog.Title()), hstring(u"Delete?"));
                 EXPECT_EQ(dialog.PrimaryButtonText(), hstring(u"Delete"));
                 EXPECT_EQ(dialog.CloseButtonText(), hstring(u"Keep"));
                 EXPECT_EQ(dialog.Content().as<muxc::TextBlock>().Text(), hstring(u"For good"));
             }},
        };
        for (const Case& c : cases) {
            // Names the markup in any failure reported by the check, since the checks themselves
            // do not say which case they belong to.
            SCOPED_TRACE(::xaml::to_string(c.markup));
            c.check(read(c.markup));
        }
    });
}

TEST(MarkupObjectsTest, ChildrenThatDoNotBelongThrowTheParseError) {
    run([] {
        // Four of these put an element of the wrong type into a collection; the last puts bare
        // text into an item that takes its text from an attribute.
        const char16_t* cases[] = {
            u"<CommandBar><Button/></CommandBar>",
            u"<MenuFlyout><Button/></MenuFlyout>",
            u"<MenuBar><MenuFlyoutItem/></MenuBar>",
            u"<TextBlock><Button/></TextBlock>",
            u"<MenuFlyoutItem>text</MenuFlyoutItem>",
        };
        for (const char16_t* c : cases) {
            try {
                read(c);
                // Reached only if the markup was accepted. It records the failure without leaving
                // the loop, so the remaining cases are still tried.
                ADD_FAILURE() << "read: " << ::xaml::to_string(c);
            } catch (const hresult_error& e) {
                // The code is compared as well as the type, because an hresult_error can carry
                // other failures too.
                EXPECT_EQ(e.code(), ::xaml::E_XAMLPARSEFAILED) << ::xaml::to_string(c);
            }
        }
    });
}

}  // namespace
}  // namespace xaml_tests
