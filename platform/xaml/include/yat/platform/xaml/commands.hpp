// Command bars and the search box of the XAML stand-in: CommandBar with
// AppBarButton, AppBarToggleButton, AppBarSeparator and AppBarElementContainer,
// and AutoSuggestBox.
//
// A CommandBar (at least 48 high) shows its Content on the left and its primary
// commands on the right, then a "more" button when anything is in its
// overflow menu: its secondary commands, and the primary commands that do not
// fit. Those leave the row in DynamicOverflowOrder, lowest first, commands of
// one order together; commands without an order leave after them, the last
// first. The row is settled on each layout, so an overflow shows on the frame
// after a change of width or of commands.
// An AutoSuggestBox is a text box with a query button and a list of
// suggestions (its ItemsSource, shown while it has focus and text). TextChanged
// tells why the text changed: the user typed, code wrote Text
// (ProgrammaticChange), or a suggestion was chosen (SuggestionChosen, after
// the SuggestionChosen event). Enter or the query button raise QuerySubmitted.
// The trap: ICommandBarElement is only a handle type; read a command back with
// `try_as<AppBarButton>()` and the like.
#pragma once

#include "yat/platform/xaml/menus.hpp"

namespace xaml::Microsoft::UI::Xaml::Controls {

enum class CommandBarDefaultLabelPosition : std::int32_t { Bottom = 0, Right = 1, Collapsed = 2 };
enum class CommandBarLabelPosition : std::int32_t { Default = 0, Collapsed = 1 };
enum class AutoSuggestionBoxTextChangeReason : std::int32_t { UserInput = 0, ProgrammaticChange = 1, SuggestionChosen = 2 };

class AppBarButton : public Button {
    YAT_XAML_HANDLE(AppBarButton, Button)
    AppBarButton();
    YAT_XAML_PROPERTY(hstring, Label)
    YAT_XAML_PROPERTY(UIElement, Icon)
    YAT_XAML_PROPERTY(CommandBarLabelPosition, LabelPosition)
    YAT_XAML_PROPERTY(std::int32_t, DynamicOverflowOrder)
    // True while the command sits in the overflow menu.
    bool IsInOverflow() const;
};
class AppBarToggleButton : public Primitives::ToggleButton {
    YAT_XAML_HANDLE(AppBarToggleButton, Primitives::ToggleButton)
    AppBarToggleButton();
    YAT_XAML_PROPERTY(hstring, Label)
    YAT_XAML_PROPERTY(UIElement, Icon)
    YAT_XAML_PROPERTY(CommandBarLabelPosition, LabelPosition)
    YAT_XAML_PROPERTY(std::int32_t, DynamicOverflowOrder)
    bool IsInOverflow() const;
};
class AppBarSeparator : public Control {
    YAT_XAML_HANDLE(AppBarSeparator, Control)
    AppBarSeparator();
    YAT_XAML_PROPERTY(std::int32_t, DynamicOverflowOrder)
    bool IsInOverflow() const;
};
// Any element as a command.
class AppBarElementContainer : public ContentControl {
    YAT_XAML_HANDLE(AppBarElementContainer, ContentControl)
    AppBarElementContainer();
    YAT_XAML_PROPERTY(std::int32_t, DynamicOverflowOrder)
    bool IsInOverflow() const;
};

// One of the four command classes above.
class ICommandBarElement : public Control {
    YAT_XAML_HANDLE(ICommandBarElement, Control)
    ICommandBarElement(const AppBarButton& c) : Control(c) {}
    ICommandBarElement(const AppBarToggleButton& c) : Control(c) {}
    ICommandBarElement(const AppBarSeparator& c) : Control(c) {}
    ICommandBarElement(const AppBarElementContainer& c) : Control(c) {}
};
using CommandBarElementCollection = Windows::Foundation::Collections::IVector<ICommandBarElement>;

class CommandBar : public ContentControl {
    YAT_XAML_HANDLE(CommandBar, ContentControl)
    CommandBar();
    CommandBarElementCollection PrimaryCommands() const;
    CommandBarElementCollection SecondaryCommands() const;
    YAT_XAML_PROPERTY(CommandBarDefaultLabelPosition, DefaultLabelPosition)
    YAT_XAML_PROPERTY(bool, IsDynamicOverflowEnabled)
    // The "more" button that opens the overflow menu (for a test's click), collapsed while the menu is empty.
    Button MoreButtonPart() const;
};

class AutoSuggestBoxTextChangedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(AutoSuggestBoxTextChangedEventArgs, IInspectable)
    AutoSuggestionBoxTextChangeReason Reason() const;
};
class AutoSuggestBoxQuerySubmittedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(AutoSuggestBoxQuerySubmittedEventArgs, IInspectable)
    hstring QueryText() const;
    // The suggestion chosen with the keys before Enter, else null.
    IInspectable ChosenSuggestion() const;
};
class AutoSuggestBoxSuggestionChosenEventArgs : public IInspectable {
    YAT_XAML_HANDLE(AutoSuggestBoxSuggestionChosenEventArgs, IInspectable)
    IInspectable SelectedItem() const;
};

class AutoSuggestBox : public Control {
    YAT_XAML_HANDLE(AutoSuggestBox, Control)
    AutoSuggestBox();
    YAT_XAML_PROPERTY(hstring, Text)
    YAT_XAML_PROPERTY(hstring, PlaceholderText)
    YAT_XAML_PROPERTY(UIElement, QueryIcon)
    // The suggestions: boxed strings (or any objects, shown by their text).
    Windows::Foundation::Collections::IVector<IInspectable> ItemsSource() const;
    void ItemsSource(const Windows::Foundation::Collections::IVector<IInspectable>& items) const;
    YAT_XAML_PROPERTY(bool, IsSuggestionListOpen)
    // The text box inside it, where focus and typing go.
    TextBox TextBoxPart() const;
    using TextChangedHandler = std::function<void(const AutoSuggestBox&, const AutoSuggestBoxTextChangedEventArgs&)>;
    using QuerySubmittedHandler =
        std::function<void(const AutoSuggestBox&, const AutoSuggestBoxQuerySubmittedEventArgs&)>;
    using SuggestionChosenHandler =
        std::function<void(const AutoSuggestBox&, const AutoSuggestBoxSuggestionChosenEventArgs&)>;
    YAT_XAML_EVENT(TextChangedHandler, TextChanged)
    YAT_XAML_EVENT(QuerySubmittedHandler, QuerySubmitted)
    YAT_XAML_EVENT(SuggestionChosenHandler, SuggestionChosen)
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls
