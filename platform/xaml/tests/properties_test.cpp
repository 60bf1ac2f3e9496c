/*
 * Checks the property system and the object model under the controls: which value is in effect,
 * when a change is announced, and which error a wrong call gives. Most tests create elements
 * inside run, set values from code and read them back, without a window or a frame. Tests of
 * refused calls catch hresult_error and compare its code, with ADD_FAILURE placed after the call
 * so that a call that succeeds fails the test. Single tests at the end cover object lifetime,
 * resource lookup and asynchronous operations.
 */
#include <cmath>
#include <functional>
#include <thread>

#include "xaml_fixture.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/text_input.hpp"

namespace xaml_tests {
namespace {

using ::xaml::Windows::UI::Xaml::Interop::TypeName;

// Builds a style with a single setter. The target is given by its type name as text, so a test can
// also aim a style at a base class or at a type that doesn't fit the element.
mux::Style style_of(const hstring& target, const mux::DependencyProperty& p, const IInspectable& v) {
    mux::Style s(TypeName{target});
    s.Setters().Append(mux::Setter(p, v));
    return s;
}

TEST(XamlProperties, ValueInEffectFollowsLocalThenStyleThenInheritedThenDefault) {
    run([] {
        struct Row {
            const char* name;
            bool local;
            bool style;
            bool parent;
            double expected;
        };
        // Each row that adds a source keeps the weaker ones below it, so the expected number shows
        // which source won: 10 local, 20 style, 30 parent, 14 default.
        const Row rows[] = {
            {"default only", false, false, false, 14},       {"inherited from parent", false, false, true, 30},
            {"style over inherited", false, true, true, 20}, {"local over style", true, true, true, 10},
            {"local alone", true, false, false, 10},
        };
        // New elements for each row, so that no value set for one row is left over in the next.
        for (const Row& row : rows) {
            muxc::ContentControl parent;
            muxc::TextBlock text;
            // The text becomes the parent's child before the parent's size is set, so the size has
            // to reach a child that is already there.
            parent.Content(text);
            if (row.parent) parent.FontSize(30);
            if (row.style) text.Style(style_of(u"TextBlock", muxc::TextBlock::FontSizeProperty(), box_value(20.0)));
            if (row.local) text.FontSize(10);
            EXPECT_EQ(text.FontSize(), row.expected) << row.name;
        }
        muxc::Button b;
        // A width that was not set is NaN, which stands for automatic sizing. NaN equals nothing,
        // itself included, so isnan is needed here in place of a comparison.
        EXPECT_TRUE(std::isnan(b.Width()));
        EXPECT_TRUE(std::isnan(b.Height()));
        b.Style(style_of(u"Button", mux::FrameworkElement::WidthProperty(), box_value(100.0)));
        EXPECT_EQ(b.Width(), 100);
        b.Width(50);
        EXPECT_EQ(b.Width(), 50);
        // Clearing removes only the local 50. The style's 100 lies below it untouched and takes
        // effect again, not the default NaN.
        b.ClearValue(mux::FrameworkElement::WidthProperty());
        EXPECT_EQ(b.Width(), 100);
        // ReadLocalValue looks at the local value alone. It gives the marker for "not set"
        // although the width in effect is 100.
        EXPECT_EQ(b.ReadLocalValue(mux::FrameworkElement::WidthProperty()), mux::DependencyProperty::UnsetValue());
        // A style for another type does not apply; one for a base class does.
        muxc::TextBox box;
        // A style that doesn't fit is accepted without an error and simply has no effect.
        box.Style(style_of(u"Button", mux::FrameworkElement::WidthProperty(), box_value(100.0)));
        EXPECT_TRUE(std::isnan(box.Width()));
        // The 70 is boxed as an integer, so a setter's value is converted to the property's double
        // just as a value given to SetValue is.
        box.Style(style_of(u"Control", mux::FrameworkElement::WidthProperty(), box_value(70)));
        EXPECT_EQ(box.Width(), 70);
    });
}

TEST(XamlProperties, AnInheritedValueComesFromTheNearestAncestorGivingItByValueOrStyle) {
    run([] {
        // A text block three levels below the window's grid; the ancestors
        // between hold values of their own that are not the font's size.
        struct Row {
            const char* name;
            // Called with the far ancestor, the border between and the near ancestor, in that
            // order from the outside in.
            std::function<void(muxc::ContentControl&, muxc::Border&, muxc::ContentControl&)> give;
            double expected;
        };
        // The size is set through the Control property, while the text block below reads its own
        // FontSize. The value has to pass from the one class to the other through a border, which
        // is not a control.
        const auto sized = [](double size) {
            return style_of(u"ContentControl", muxc::Control::FontSizeProperty(), box_value(size));
        };
        const Row rows[] = {
            {"none", [](auto&, auto&, auto&) {}, 14},
            {"the far one's value", [](auto& far, auto&, auto&) { far.FontSize(30); }, 30},
            {"the far one's style", [&](auto& far, auto&, auto&) { far.Style(sized(24)); }, 24},
            {"a style it is based on",
             [&](auto& far, auto&, auto&) {
                 // The derived style has no setter of its own, so the 22 can come only from the
                 // style it is based on.
                 mux::Style derived(TypeName{u"ContentControl"});
                 derived.BasedOn(sized(22));
                 far.Style(derived);
             },
             22},
            {"the near one's style over the far one's value",
             [&](auto& far, auto&, auto& near) {
                 // The near ancestor's style wins over the far one's local value. Distance decides
                 // first, and the order of local value before style holds only within one element.
                 far.FontSize(30);
                 near.Style(sized(18));
             },
             18},
            {"a style without the size passes it on",
             [&](auto& far, auto&, auto& near) {
                 far.FontSize(30);
                 // The near ancestor does have a style, but one that says nothing about the size.
                 // The search must go on past it to the far one's 30.
                 near.Style(style_of(u"ContentControl", mux::FrameworkElement::WidthProperty(), box_value(50.0)));
             },
             30},
            {"the near one's value cleared", [](auto& far, auto&, auto& near) {
                 far.FontSize(30);
                 // Sets 12 and takes it away again. The text must return to the far one's 30,
                 // neither keeping the 12 nor dropping to the default 14.
                 near.FontSize(12);
                 near.ClearValue(muxc::Control::FontSizeProperty());
             },
             30},
        };
        for (const Row& row : rows) {
            muxc::ContentControl far, near;
            muxc::Border between;
            muxc::TextBlock text;
            far.Content(between);
            between.Child(near);
            near.Content(text);
            // Each ancestor gets a value that has nothing to do with the font. A search that
            // stopped at the first ancestor holding any value at all would give a wrong size here.
            far.Width(300);
            between.Padding({1, 2, 3, 4});
            near.Tag(box_value(7.0));
            // The tree is complete before any size is given, so each row also checks that a later
            // change on an ancestor reaches the text.
            row.give(far, between, near);
            EXPECT_EQ(text.FontSize(), row.expected) << row.name;
        }
    });
}

TEST(XamlProperties, ClassDefaultsGiveTheControlsTheirMetrics) {
    run([] {
        muxc::Button b;
        // The order is left, top, right, bottom: the bottom is 6 against 5 at the top.
        EXPECT_EQ(b.Padding(), (mux::Thickness{11, 5, 11, 6}));
        EXPECT_EQ(b.BorderThickness(), (mux::Thickness{1, 1, 1, 1}));
        EXPECT_EQ(b.MinHeight(), 32);
        prim::ToggleButton t;
        EXPECT_EQ(t.Padding(), (mux::Thickness{11, 5, 11, 6}));
        // IsChecked can also be null, for indeterminate. A new toggle must hold a real false, or
        // Value would have nothing to give.
        EXPECT_FALSE(t.IsChecked().Value());
        muxc::TextBox box;
        EXPECT_EQ(box.MinWidth(), 64);
        EXPECT_EQ(box.MinHeight(), 32);
        // The plain base class has no padding, which shows that the 11, 5, 11, 6 above belong to
        // the buttons and are not a default shared by all content controls.
        muxc::ContentControl c;
        EXPECT_EQ(c.Padding(), mux::Thickness{});
        EXPECT_EQ(c.FontSize(), 14);
    });
}

TEST(XamlProperties, ChangesFromCodeAreAnnouncedAtOnceAndEqualValuesAreNot) {
    run([] {
        muxc::ContentControl parent;
        muxc::TextBlock text;
        parent.Content(text);
        int width_changes = 0, size_changes = 0;
        // The callback must get the element and the property that changed, since one function may
        // be registered for several of either.
        text.RegisterPropertyChangedCallback(
            mux::FrameworkElement::WidthProperty(),
            [&](const mux::DependencyObject& sender, const mux::DependencyProperty& p) {
                EXPECT_EQ(sender, text);
                EXPECT_EQ(p, mux::FrameworkElement::WidthProperty());
                ++width_changes;
            });
        // The token is kept because it is needed, together with the same property, to take the
        // callback off again further down.
        auto token = text.RegisterPropertyChangedCallback(muxc::TextBlock::FontSizeProperty(),
                                                          [&](auto&&, auto&&) { ++size_changes; });
        struct Step {
            const char* name;
            std::function<void()> act;
            int width;
            int size;
        };
        // The counts are running totals, so the order of the rows matters. "NaN again" needs an
        // equality that treats two NaNs as the same, which == does not. Clearing takes the width
        // in effect from 10 to 5 and counts once. The parent's 20 replaces the default 14 and
        // counts, whereas a local 20 on top of it changes nothing in effect.
        const Step steps[] = {
            {"NaN again", [&] { text.Width(NAN); }, 0, 0},
            {"a width", [&] { text.Width(10); }, 1, 0},
            {"the same width", [&] { text.Width(10); }, 1, 0},
            {"a style that the local value hides",
             [&] { text.Style(style_of(u"TextBlock", mux::FrameworkElement::WidthProperty(), box_value(5.0))); }, 1, 0},
            {"clearing uncovers the style", [&] { text.ClearValue(mux::FrameworkElement::WidthProperty()); }, 2, 0},
            {"a parent's inherited size", [&] { parent.FontSize(20); }, 2, 1},
            {"the same size on the parent", [&] { parent.FontSize(20); }, 2, 1},
            {"a local size equal to the inherited", [&] { text.FontSize(20); }, 2, 1},
            {"the parent's change is now hidden", [&] { parent.FontSize(25); }, 2, 1},
        };
        for (const Step& s : steps) {
            s.act();
            // Compared directly after the step, with no frame in between, so a callback that came
            // only later would be missed here. Both counts are checked each time, which also
            // catches a width step that announces a size.
            EXPECT_EQ(width_changes, s.width) << s.name;
            EXPECT_EQ(size_changes, s.size) << s.name;
        }
        text.UnregisterPropertyChangedCallback(muxc::TextBlock::FontSizeProperty(), token);
        // 40 differs from the 20 in effect, so a callback still registered would raise the count
        // to 2.
        text.FontSize(40);
        EXPECT_EQ(size_changes, 1);
    });
}

TEST(XamlProperties, ControlsRaiseTheirOwnChangeEvents) {
    run([] {
        muxc::TextBox box;
        int text_changes = 0;
        // Of the three writes below, the second repeats the text already there, so two events are
        // expected. They must come at once, as the count is read without a frame.
        box.TextChanged([&](auto&&, auto&&) { ++text_changes; });
        box.Text(u"a");
        box.Text(u"a");
        box.Text(u"");
        EXPECT_EQ(text_changes, 2);

        prim::ToggleButton toggle;
        std::vector<std::string> seen;
        // Both handlers write to one list, so the comparison checks the order of the events as
        // well as their number.
        toggle.Checked([&](auto&&, auto&&) { seen.push_back("checked"); });
        toggle.Unchecked([&](auto&&, auto&&) { seen.push_back("unchecked"); });
        toggle.IsChecked(true);
        // Setting true a second time is no change and must not raise Checked again.
        toggle.IsChecked(true);
        toggle.IsChecked(false);
        toggle.IsChecked(nullptr);  // indeterminate: neither event
        EXPECT_EQ(seen, (std::vector<std::string>{"checked", "unchecked"}));
    });
}

TEST(XamlProperties, SetValueTakesBoxesOfTheRightKindOnly) {
    run([] {
        muxc::Button b;
        b.SetValue(mux::FrameworkElement::WidthProperty(), box_value(12));  // an integer widens to the double
        EXPECT_EQ(b.Width(), 12);
        // The value comes back boxed as a double, not as the integer that went in; unboxing is
        // strict about the type, as the text case below shows.
        EXPECT_EQ(unbox_value<double>(b.GetValue(mux::FrameworkElement::WidthProperty())), 12);
        try {
            b.SetValue(mux::FrameworkElement::WidthProperty(), box_value(u"wide"));
            // Reached only if the call above did not throw. Without this line a wrongly accepted
            // value would pass unnoticed.
            ADD_FAILURE() << "a text was taken as a width";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), E_INVALIDARG);
        }
        try {
            // Unboxing converts nothing: a double asked for as a text throws. The size is there
            // only to give the failure message something to print.
            ADD_FAILURE() << unbox_value<hstring>(box_value(1.5)).size();
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), ::xaml::E_NOINTERFACE);
        }
        try {
            // The actual width is a result of layout. Even a value of the right type is refused,
            // with a different code than a value of the wrong type gets.
            b.SetValue(mux::FrameworkElement::ActualWidthProperty(), box_value(1.0));
            ADD_FAILURE() << "a read-only property was written";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), ::xaml::E_ILLEGAL_METHOD_CALL);
        }
    });
}

// An element notes which properties it holds values of in 64 bits, each bit
// standing for many properties, and which properties share a bit follows from
// where they lie in memory. A text box given a value of each of more than 64 of
// its properties holds two that share a bit, whatever the build: clearing any
// one value leaves every other the box holds.
TEST(XamlProperties, ClearingOneValueLeavesEveryOtherValueTheElementHolds) {
    run([] {
        namespace automation = mux::Automation;
        struct Row {
            const char* name;
            mux::DependencyProperty property;
            std::function<void(const muxc::TextBox&)> set;
            // Tells whether the value in effect equals the one that set gave. It must turn false
            // once the value is cleared, so every row needs a value that differs from what the
            // text box has without it.
            std::function<bool(const muxc::TextBox&)> holds;
        };
        // These objects are made once and shared by a row's set and holds. They compare by
        // identity, so an equal brush made anew for the check would not match.
        const media::SolidColorBrush background, foreground, border;
        const media::FontFamily family(u"Serif");
        const media::TranslateTransform transform;
        const media::RectangleGeometry clip;
        const muxc::MenuFlyout flyout;
        const mux::Input::InputScope scope;
        // Objects, not boxes: a box is boxed anew as it is set, and compares by identity.
        const muxc::TextBlock tag, tip;
        // Values with several parts need names, because the commas inside braces would split them
        // into separate arguments of the macros below.
        const mux::Thickness margin{1, 2, 3, 4}, thickness{2, 2, 2, 2}, padding{3, 4, 5, 6};
        const mux::CornerRadius corners{4, 4, 4, 4};
        const ::xaml::Windows::UI::Text::FontWeight bold{700};
        const hstring text = u"text", hint = u"hint", name = u"named", language = u"fr-FR", key = u"K";
// Makes a row from a member's name: the text for messages, the property with "Property" added, and
// the setter and getter, which share that name. The functions refer to the locals above, which
// must therefore outlive the rows.
#define OWN(member, value)                                               \
    Row{#member, muxc::TextBox::member##Property(),                      \
        [&](const muxc::TextBox& b) { b.member(value); },                \
        [&](const muxc::TextBox& b) { return b.member() == (value); }}
// The same for attached properties, whose accessors are static functions of the owner and take the
// element as their first argument. The owner goes into the name, as Name occurs both as an own and
// as an attached property.
#define ATTACHED(owner, member, value)                                   \
    Row{#owner "." #member, owner::member##Property(),                   \
        [&](const muxc::TextBox& b) { owner::Set##member(b, value); },   \
        [&](const muxc::TextBox& b) { return owner::Get##member(b) == (value); }}
        // There are 68 rows, so at most three can be dropped before the count check below fails.
        // IsEnabled false and Visibility collapsed do no harm here, since values are set only from
        // code and nothing is clicked.
        const std::vector<Row> rows{
            OWN(Visibility, mux::Visibility::Collapsed),
            OWN(Opacity, 0.5),
            OWN(IsHitTestVisible, false),
            OWN(AllowFocusOnInteraction, false),
            OWN(RenderTransform, transform),
            OWN(Clip, clip),
            OWN(ContextFlyout, flyout),
            OWN(AccessKey, key),
            OWN(TabFocusNavigation, mux::Input::KeyboardNavigationMode::Cycle),
            OWN(KeyboardAcceleratorPlacementMode, mux::Input::KeyboardAcceleratorPlacementMode::Hidden),
            OWN(CanDrag, true),
            OWN(AllowDrop, true),
            OWN(IsHoldingEnabled, false),
            OWN(Width, 100.0),
            OWN(Height, 50.0),
            OWN(MinWidth, 10.0),
            OWN(MinHeight, 5.0),
            OWN(MaxWidth, 500.0),
            OWN(MaxHeight, 400.0),
            OWN(Margin, margin),
            OWN(HorizontalAlignment, mux::HorizontalAlignment::Center),
            OWN(VerticalAlignment, mux::VerticalAlignment::Bottom),
            OWN(Name, name),
            OWN(Tag, tag),
            OWN(RequestedTheme, mux::ElementTheme::Dark),
            OWN(FlowDirection, mux::FlowDirection::RightToLeft),
            OWN(Language, language),
            OWN(Background, background),
            OWN(Foreground, foreground),
            OWN(BorderBrush, border),
            OWN(BorderThickness, thickness),
            OWN(Padding, padding),
            OWN(CornerRadius, corners),
            OWN(FontSize, 20.0),
            OWN(FontWeight, bold),
            OWN(FontFamily, family),
            OWN(UseSystemFocusVisuals, false),
            OWN(BackgroundSizing, muxc::BackgroundSizing::OuterBorderEdge),
            OWN(IsEnabled, false),
            OWN(IsTabStop, false),
            OWN(TabIndex, 3),
            OWN(HorizontalContentAlignment, mux::HorizontalAlignment::Center),
            OWN(VerticalContentAlignment, mux::VerticalAlignment::Bottom),
            OWN(Text, text),
            OWN(PlaceholderText, hint),
            OWN(IsReadOnly, true),
            OWN(AcceptsReturn, true),
            OWN(MaxLength, 9),
            OWN(IsSpellCheckEnabled, false),
            OWN(TextWrapping, mux::TextWrapping::Wrap),
            OWN(IsTextPredictionEnabled, false),
            OWN(InputScope, scope),
            ATTACHED(muxc::Canvas, Left, 3.0),
            ATTACHED(muxc::Canvas, Top, 4.0),
            ATTACHED(muxc::Canvas, ZIndex, 5),
            ATTACHED(muxc::Grid, Row, 1),
            ATTACHED(muxc::Grid, Column, 2),
            ATTACHED(muxc::Grid, RowSpan, 3),
            ATTACHED(muxc::Grid, ColumnSpan, 4),
            ATTACHED(muxc::ToolTipService, ToolTip, tip),
            ATTACHED(automation::AutomationProperties, Name, name),
            ATTACHED(automation::AutomationProperties, AutomationId, key),
            ATTACHED(automation::AutomationProperties, HelpText, hint),
            ATTACHED(automation::AutomationProperties, ItemStatus, text),
            ATTACHED(automation::AutomationProperties, LocalizedControlType, language),
            ATTACHED(automation::AutomationProperties, HeadingLevel, automation::AutomationHeadingLevel::Level2),
            ATTACHED(automation::AutomationProperties, AccessibilityView, automation::AccessibilityView::Raw),
            ATTACHED(automation::AutomationProperties, LiveSetting, automation::AutomationLiveSetting::Polite),
        };
#undef OWN
#undef ATTACHED
        // With 64 bits, 65 held properties are enough to make two share one, however they lie in
        // memory. A shorter table could pass by luck in a build where no bits coincide.
        ASSERT_GT(rows.size(), 64u) << "more properties than bits, so that two share one";
        muxc::TextBox box;
        for (const Row& row : rows) row.set(box);
        // Checks everything as set before anything is cleared. If one row's value were refused, or
        // overwritten by another row, the loop below would blame the clearing for it.
        for (const Row& row : rows) ASSERT_TRUE(row.holds(box)) << row.name << " as set";
        // For two properties on one bit, clearing the first must not make the box forget the
        // second. Trying each row in turn finds such a pair without knowing which two it is.
        for (const Row& cleared : rows) {
            box.ClearValue(cleared.property);
            EXPECT_FALSE(cleared.holds(box)) << cleared.name << " cleared";
            for (const Row& row : rows) {
                // The cleared row itself is the one exception. It is recognised by its address, as
                // the rows have no other identity.
                if (&row == &cleared) continue;
                EXPECT_TRUE(row.holds(box)) << row.name << " after " << cleared.name << " was cleared";
            }
            // Puts the value back, so that each round starts with the box holding all of them and
            // the shared bits in use again.
            cleared.set(box);
        }
    });
}

// The numbers matter to code that stores an enumeration or casts it to an integer, where a changed
// value would go unnoticed by the compiler. Only constants are compared, so the test needs neither
// elements nor run.
TEST(XamlProperties, EnumerationsKeepTheProjectionsNumbers) {
    struct Row {
        const char* name;
        std::int64_t value;
        std::int64_t expected;
    };
    // Values are cast to one wide integer type so that different enumerations fit into one table.
    // Several don't start where one might expect: NoWrap and Left are 1, not 0. Shift is 4 because
    // the modifiers are single bits that can be combined.
    const Row rows[] = {
        {"Visibility::Collapsed", static_cast<std::int64_t>(mux::Visibility::Collapsed), 1},
        {"HorizontalAlignment::Stretch", static_cast<std::int64_t>(mux::HorizontalAlignment::Stretch), 3},
        {"VerticalAlignment::Center", static_cast<std::int64_t>(mux::VerticalAlignment::Center), 1},
        {"ElementTheme::Dark", static_cast<std::int64_t>(mux::ElementTheme::Dark), 2},
        {"FocusState::Programmatic", static_cast<std::int64_t>(mux::FocusState::Programmatic), 3},
        {"TextWrapping::Wrap", static_cast<std::int64_t>(mux::TextWrapping::Wrap), 2},
        {"TextWrapping::NoWrap", static_cast<std::int64_t>(mux::TextWrapping::NoWrap), 1},
        {"TextAlignment::Left", static_cast<std::int64_t>(mux::TextAlignment::Left), 1},
        {"TextTrimming::CharacterEllipsis", static_cast<std::int64_t>(mux::TextTrimming::CharacterEllipsis), 1},
        {"GridUnitType::Star", static_cast<std::int64_t>(mux::GridUnitType::Star), 2},
        {"Orientation::Horizontal", static_cast<std::int64_t>(muxc::Orientation::Horizontal), 1},
        {"PaneDisplayMode::Left", static_cast<std::int64_t>(muxc::NavigationViewPaneDisplayMode::Left), 1},
        {"PaneDisplayMode::LeftMinimal", static_cast<std::int64_t>(muxc::NavigationViewPaneDisplayMode::LeftMinimal),
         4},
        {"FlyoutPlacementMode::BottomEdgeAlignedLeft",
         static_cast<std::int64_t>(prim::FlyoutPlacementMode::BottomEdgeAlignedLeft), 7},
        {"PointerDeviceType::Mouse", static_cast<std::int64_t>(::xaml::Microsoft::UI::Input::PointerDeviceType::Mouse),
         2},
        {"ScrollMode::Auto", static_cast<std::int64_t>(muxc::ScrollMode::Auto), 2},
        {"ScrollBarVisibility::Hidden", static_cast<std::int64_t>(muxc::ScrollBarVisibility::Hidden), 2},
        {"ScrollBarVisibility::Visible", static_cast<std::int64_t>(muxc::ScrollBarVisibility::Visible), 3},
        {"ZoomMode::Enabled", static_cast<std::int64_t>(muxc::ZoomMode::Enabled), 1},
        {"ListViewSelectionMode::Multiple", static_cast<std::int64_t>(muxc::ListViewSelectionMode::Multiple), 2},
        {"ListViewSelectionMode::Extended", static_cast<std::int64_t>(muxc::ListViewSelectionMode::Extended), 3},
        {"VirtualKey::Enter", static_cast<std::int64_t>(::xaml::Windows::System::VirtualKey::Enter), 13},
        {"VirtualKeyModifiers::Shift", static_cast<std::int64_t>(::xaml::Windows::System::VirtualKeyModifiers::Shift),
         4},
    };
    for (const Row& r : rows) EXPECT_EQ(r.value, r.expected) << r.name;
}

TEST(XamlObjects, HandlesCompareByIdentityAndAnswerInterfaceQueries) {
    run([] {
        muxc::Button b;
        IInspectable as_object = b;
        // Converting a handle to its base makes a second handle to the same object, so the two are
        // equal. Two buttons that merely look alike are not, as the next check shows.
        EXPECT_EQ(as_object, b);
        EXPECT_NE(IInspectable(muxc::Button()), IInspectable(b));
        EXPECT_EQ(as_object.try_as<muxc::ContentControl>(), b);
        // try_as answers a type that doesn't fit with an empty handle, while as, further down,
        // throws for the same question.
        EXPECT_FALSE(as_object.try_as<muxc::TextBox>());
        EXPECT_TRUE(as_object.try_as<prim::ButtonBase>());
        try {
            (void)as_object.as<muxc::TextBox>();
            ADD_FAILURE() << "a button answered as a text box";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), ::xaml::E_NOINTERFACE);
        }
        // A handle made from nullptr is empty and creates no button, unlike one made without
        // arguments.
        EXPECT_FALSE(muxc::Button(nullptr));
        // Goes from UTF-8 to the wide string and back. The accented letters take two bytes each in
        // UTF-8, so a conversion byte by byte would damage them.
        EXPECT_EQ(::xaml::to_string(::xaml::to_hstring("déjà vu").str()), "déjà vu");
    });
}

TEST(XamlObjects, AnotherThreadIsRefusedWithWrongThread) {
    run([] {
        muxc::TextBox box;
        // Starts as success, so a write that goes through leaves S_OK here and fails the
        // comparison.
        HRESULT got = S_OK;
        std::thread other([&] {
            // The error has to be caught inside the thread: an exception that leaves a
            // std::thread's function ends the whole program.
            try {
                box.Text(u"x");
            } catch (const hresult_error& e) {
                got = e.code();
            }
        });
        // The thread must have finished before got is read. Joining also orders its write before
        // the read, so no lock is needed.
        other.join();
        EXPECT_EQ(got, ::xaml::RPC_E_WRONG_THREAD);
        // The refused call must have left no trace, so the error has to come before the text is
        // touched.
        EXPECT_EQ(box.Text(), hstring());
    });
}

TEST(XamlObjects, ChildrenHaveOneParentWhichTheyHoldWeakly) {
    run([] {
        muxc::StackPanel first, second;
        muxc::Button b;
        first.Children().Append(b);
        EXPECT_EQ(b.Parent(), first);
        try {
            // An element must be taken out of its old panel before it can enter another. It is
            // refused here, not moved.
            second.Children().Append(b);
            ADD_FAILURE() << "a child took a second parent";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), ::xaml::E_ELEMENT_HAS_PARENT);
        }
        try {
            // The panel holds one child, so index 1 is the first one past the end.
            first.Children().GetAt(1);
            ADD_FAILURE() << "read past the end";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), ::xaml::E_BOUNDS);
        }
        // After the removal the same append that was refused above succeeds, so the refusal left
        // the button usable.
        first.Children().RemoveAt(0);
        second.Children().Append(b);
        EXPECT_EQ(b.Parent(), second);
        second = nullptr;  // the only reference to the panel
        // The button outlives the panel and gives an empty parent. A strong reference from child
        // to parent would keep the panel alive, and the two would hold each other.
        EXPECT_FALSE(b.Parent());
    });
}

TEST(XamlObjects, ReleasingTheThreadsObjectsBreaksHandlerCycles) {
    // A fresh thread starts without objects of other tests, so the counts below speak only of what
    // is made here.
    yat::testing::on_fresh_thread([] {
        {
            muxc::Button b;
            b.Click([b](auto&&, auto&&) { b.Content(box_value(u"clicked")); });  // the button holds itself
            muxc::StackPanel p;
            p.Children().Append(b);
        }
        // The local handles are gone at the end of the block, yet objects remain: the button holds
        // its handler and the handler holds the button, so their counts can't reach zero by
        // themselves.
        EXPECT_GT(driver::live_objects(), 0u);
        // Called only after the block, when no local handle refers to the objects any more.
        // Releasing the thread's objects has to drop the handlers, which is what breaks the cycle.
        driver::release_thread_objects();
        EXPECT_EQ(driver::live_objects(), 0u);
    });
}

TEST(XamlObjects, FailNextMakesOneCallOfThatMemberFail) {
    run([] {
        muxc::Button b;
        // Arms one call, named by class and member. The name uses the class that declares the
        // member, FrameworkElement, although the call is made on a button. The cast is needed
        // because the literal is an unsigned number too large for the signed HRESULT.
        driver::fail_next("FrameworkElement.Width", static_cast<HRESULT>(0x80070005));
        try {
            b.Width(3);
            ADD_FAILURE() << "the armed call worked";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), static_cast<HRESULT>(0x80070005));
        }
        // The call failed without storing the 3, so the width is still unset.
        EXPECT_TRUE(std::isnan(b.Width()));
        // The same call now works: the failure was used up by the first one and needs no
        // disarming.
        b.Width(3);
        EXPECT_EQ(b.Width(), 3);
        // Adding an event handler can be made to fail too. No code is given here, so only the
        // throw is checked, not its value.
        driver::fail_next("ButtonBase.Click");
        EXPECT_THROW(b.Click([](auto&&, auto&&) {}), hresult_error);
    });
}

TEST(XamlResources, LookupSearchesTheDictionaryMergedOnesAndTheTheme) {
    run([] {
        mux::Application app;
        // Creating the object is enough to make it the current application, and Current gives that
        // very object, not a copy.
        EXPECT_EQ(mux::Application::Current(), app);
        app.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
        auto key = box_value(u"ApplicationPageBackgroundThemeBrush");
        // Looks the brush up again at each call. A brush kept from before the change of theme
        // would not show whether the lookup follows the theme.
        auto colour = [&] { return app.Resources().Lookup(key).as<media::SolidColorBrush>().Color(); };
        EXPECT_EQ(colour(), argb(0xFFF3F3F3));
        // Changing the theme on the application is enough. The dictionaries are not touched, yet
        // the same key now gives the dark colour.
        app.RequestedTheme(mux::ApplicationTheme::Dark);
        EXPECT_EQ(colour(), argb(0xFF202020));
        // Only the presence and kind of these entries are checked, not their colours.
        for (const char16_t* k : {u"CardBackgroundFillColorDefaultBrush", u"DividerStrokeColorDefaultBrush",
                                  u"SystemControlHighlightAccentBrush", u"SystemControlHighlightAltChromeWhiteBrush"})
            EXPECT_TRUE(app.Resources().Lookup(box_value(k)).try_as<media::Brush>()) << ::xaml::to_string(k);
        EXPECT_TRUE(app.Resources().Lookup(box_value(u"AccentButtonStyle")).try_as<mux::Style>());
        // The merged dictionary still holds a brush under this key. The entry inserted here hides
        // it and may be of another type, so code that looks a key up can't rely on getting a
        // brush.
        app.Resources().Insert(key, box_value(u"mine"));  // the dictionary's own entry comes first
        EXPECT_EQ(unbox_value<hstring>(app.Resources().Lookup(key)), hstring(u"mine"));
        // HasKey answers for a missing key without an error, while Lookup throws. Code that isn't
        // sure of a key has to ask first.
        EXPECT_FALSE(app.Resources().HasKey(box_value(u"Nothing")));
        try {
            app.Resources().Lookup(box_value(u"Nothing"));
            ADD_FAILURE() << "a missing key was found";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), ::xaml::E_BOUNDS);
        }
    });
}

TEST(XamlAsync, AnOperationCompletesOnItsThreadAndALateHandlerRunsAtOnce) {
    using ::xaml::Windows::Foundation::AsyncStatus;
    using ::xaml::Windows::Foundation::IAsyncOperation;
    run([] {
        // Makes the two ends together: the operation, which is watched and read, and the
        // completer, which finishes it.
        auto [op, completer] = IAsyncOperation<int>::make();
        EXPECT_EQ(op.Status(), AsyncStatus::Started);
        // Asking for the result while the operation is still running throws and doesn't wait.
        EXPECT_THROW(op.GetResults(), hresult_error);
        HRESULT off_thread = S_OK;
        // The completer is copied into the thread's function, and the copy finishes the same
        // operation. As above, the error is caught inside the thread.
        std::thread other([&, c = completer] {
            try {
                c.complete(1);
            } catch (const hresult_error& e) {
                off_thread = e.code();
            }
        });
        other.join();
        EXPECT_EQ(off_thread, ::xaml::RPC_E_WRONG_THREAD);
        // This completion counts, which shows that the refused call from the other thread left the
        // operation as it was. Had the 1 been taken, the result below would be 1.
        completer.complete(7);
        completer.complete(8);  // only the first completion counts
        int seen = 0;
        // The operation is already complete here, so the handler runs inside this call. That is
        // why seen can be compared right after it, without a frame or a wait.
        op.Completed([&](const IAsyncOperation<int>& o, AsyncStatus s) {
            EXPECT_EQ(s, AsyncStatus::Completed);
            seen = o.GetResults();
        });
        EXPECT_EQ(seen, 7);
        // An operation takes one handler in its life. A second one is refused even though the
        // first has already run.
        EXPECT_THROW(op.Completed([](auto&&, auto) {}), hresult_error);
    });
}

}  // namespace
}  // namespace xaml_tests
