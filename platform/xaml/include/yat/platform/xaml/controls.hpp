// The controls and panels of the XAML stand-in's first stage (namespaces
// Microsoft::UI::Xaml::Controls, ::Primitives and ::Shapes): panels, Border,
// Control and ContentControl, buttons, TextBlock, TextBox, PasswordBox, Popup,
// Rectangle,
// and the controls' theme resources.
//
// Visual children: a panel's are its Children; a Border's its Child; a
// ContentControl's the element it shows (its Content when that is an element,
// else a TextBlock made for the content's text). Metrics are those of the
// system's default styles (Button padding 11,5,11,6, border 1, height at least
// 32; TextBox at least 64 by 32).
#pragma once

#include "yat/platform/xaml/ui.hpp"

namespace xaml::Microsoft::UI::Xaml::Documents {
class Inline;
class TextPointer;
class TextHighlighter;
}  // namespace xaml::Microsoft::UI::Xaml::Documents
// Input scopes and the edit menu's event (text_input.hpp).
namespace xaml::Microsoft::UI::Xaml::Input {
class InputScope;
}
namespace xaml::Microsoft::UI::Xaml::Controls {
class ContextMenuEventArgs;
using ContextMenuOpeningEventHandler = std::function<void(const IInspectable&, const ContextMenuEventArgs&)>;
}  // namespace xaml::Microsoft::UI::Xaml::Controls

namespace xaml::Microsoft::UI::Xaml::Controls {

using UIElementCollection = Windows::Foundation::Collections::IVector<UIElement>;

class Panel : public FrameworkElement {
    YAT_XAML_HANDLE(Panel, FrameworkElement)
    UIElementCollection Children() const;
    YAT_XAML_PROPERTY(Media::Brush, Background)
};

class Canvas : public Panel {
    YAT_XAML_HANDLE(Canvas, Panel)
    Canvas();
    YAT_XAML_ATTACHED_PROPERTY(double, Left)
    YAT_XAML_ATTACHED_PROPERTY(double, Top)
    YAT_XAML_ATTACHED_PROPERTY(std::int32_t, ZIndex)
};

class StackPanel : public Panel {
    YAT_XAML_HANDLE(StackPanel, Panel)
    StackPanel();
    YAT_XAML_PROPERTY(Controls::Orientation, Orientation)
    YAT_XAML_PROPERTY(double, Spacing)
    YAT_XAML_PROPERTY(Thickness, Padding)
};

class RowDefinition : public DependencyObject {
    YAT_XAML_HANDLE(RowDefinition, DependencyObject)
    RowDefinition();
    YAT_XAML_PROPERTY(GridLength, Height)
    double ActualHeight() const;
};
class ColumnDefinition : public DependencyObject {
    YAT_XAML_HANDLE(ColumnDefinition, DependencyObject)
    ColumnDefinition();
    YAT_XAML_PROPERTY(GridLength, Width)
    double ActualWidth() const;
};

// Auto and pixel tracks first, then star tracks share what is left by weight;
// with no limit in a direction, star tracks size to their content. A child
// spanning several tracks does not widen an Auto track.
class Grid : public Panel {
    YAT_XAML_HANDLE(Grid, Panel)
    Grid();
    Windows::Foundation::Collections::IVector<RowDefinition> RowDefinitions() const;
    Windows::Foundation::Collections::IVector<ColumnDefinition> ColumnDefinitions() const;
    YAT_XAML_PROPERTY(double, RowSpacing)
    YAT_XAML_PROPERTY(double, ColumnSpacing)
    YAT_XAML_PROPERTY(Thickness, Padding)
    YAT_XAML_ATTACHED_PROPERTY(std::int32_t, Row)
    YAT_XAML_ATTACHED_PROPERTY(std::int32_t, Column)
    YAT_XAML_ATTACHED_PROPERTY(std::int32_t, RowSpan)
    YAT_XAML_ATTACHED_PROPERTY(std::int32_t, ColumnSpan)
};

class Border : public FrameworkElement {
    YAT_XAML_HANDLE(Border, FrameworkElement)
    Border();
    UIElement Child() const;
    void Child(const UIElement& child) const;
    YAT_XAML_PROPERTY(Media::Brush, Background)
    YAT_XAML_PROPERTY(Media::Brush, BorderBrush)
    YAT_XAML_PROPERTY(Thickness, BorderThickness)
    YAT_XAML_PROPERTY(Xaml::CornerRadius, CornerRadius)
    YAT_XAML_PROPERTY(Controls::BackgroundSizing, BackgroundSizing)
    YAT_XAML_PROPERTY(Thickness, Padding)
};

class Control : public FrameworkElement {
    YAT_XAML_HANDLE(Control, FrameworkElement)
    YAT_XAML_PROPERTY(Media::Brush, Background)
    YAT_XAML_PROPERTY(Media::Brush, Foreground)
    YAT_XAML_PROPERTY(Media::Brush, BorderBrush)
    YAT_XAML_PROPERTY(Thickness, BorderThickness)
    YAT_XAML_PROPERTY(Thickness, Padding)
    YAT_XAML_PROPERTY(Xaml::CornerRadius, CornerRadius)
    YAT_XAML_PROPERTY(double, FontSize)
    YAT_XAML_PROPERTY(Windows::UI::Text::FontWeight, FontWeight)
    YAT_XAML_PROPERTY(Media::FontFamily, FontFamily)
    YAT_XAML_PROPERTY(bool, UseSystemFocusVisuals)
    YAT_XAML_PROPERTY(Controls::BackgroundSizing, BackgroundSizing)
    YAT_XAML_PROPERTY(bool, IsEnabled)
    YAT_XAML_PROPERTY(bool, IsTabStop)
    YAT_XAML_PROPERTY(std::int32_t, TabIndex)
    YAT_XAML_PROPERTY(Xaml::HorizontalAlignment, HorizontalContentAlignment)
    YAT_XAML_PROPERTY(Xaml::VerticalAlignment, VerticalContentAlignment)
    Xaml::FocusState FocusState() const;
    // Templates are built with their controls: always true.
    bool ApplyTemplate() const;
};

class ContentControl : public Control {
    YAT_XAML_HANDLE(ContentControl, Control)
    ContentControl();
    // An element, or a value shown as text.
    YAT_XAML_PROPERTY(IInspectable, Content)
};

class TextBlock : public FrameworkElement {
    YAT_XAML_HANDLE(TextBlock, FrameworkElement)
    TextBlock();
    YAT_XAML_PROPERTY(hstring, Text)
    YAT_XAML_PROPERTY(double, FontSize)
    YAT_XAML_PROPERTY(Windows::UI::Text::FontWeight, FontWeight)
    YAT_XAML_PROPERTY(Media::FontFamily, FontFamily)
    YAT_XAML_PROPERTY(Media::Brush, Foreground)
    // Line pitch when above 0; extra space per character in thousandths of an em.
    YAT_XAML_PROPERTY(double, LineHeight)
    YAT_XAML_PROPERTY(std::int32_t, CharacterSpacing)
    YAT_XAML_PROPERTY(bool, IsTextSelectionEnabled)
    YAT_XAML_PROPERTY(Xaml::TextWrapping, TextWrapping)
    YAT_XAML_PROPERTY(Xaml::TextTrimming, TextTrimming)
    YAT_XAML_PROPERTY(Xaml::TextAlignment, TextAlignment)
    YAT_XAML_PROPERTY(std::int32_t, MaxLines)
    YAT_XAML_PROPERTY(Thickness, Padding)
    // Rich text (documents.hpp): with inlines, the TextBlock shows them instead of Text.
    YAT_XAML_PROPERTY(Windows::UI::Text::FontStyle, FontStyle)
    Windows::Foundation::Collections::IVector<Documents::Inline> Inlines() const;
    Windows::Foundation::Collections::IVector<Documents::TextHighlighter> TextHighlighters() const;
    // The selection; with IsTextSelectionEnabled a drag selects too.
    Documents::TextPointer ContentStart() const;
    Documents::TextPointer ContentEnd() const;
    Documents::TextPointer SelectionStart() const;
    Documents::TextPointer SelectionEnd() const;
    hstring SelectedText() const;
    void Select(const Documents::TextPointer& start, const Documents::TextPointer& end) const;
    void SelectAll() const;
    YAT_XAML_EVENT(RoutedEventHandler, SelectionChanged)
    // How lines stack (brushes.cpp): MaxHeight until set; kept, not used by layout.
    Xaml::LineStackingStrategy LineStackingStrategy() const;
    void LineStackingStrategy(Xaml::LineStackingStrategy value) const;
    // The first line's baseline below the top: Padding.Top plus the font's ascent.
    double BaselineOffset() const;
};

class TextChangedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(TextChangedEventArgs, RoutedEventArgs)
};
using TextChangedEventHandler = std::function<void(const IInspectable&, const TextChangedEventArgs&)>;

// Typing inserts at the caret over the selection; Back and Delete remove;
// Left, Right, Home and End move the caret. TextChanged follows every change of
// Text, from code or from the user, and never a write of the same text.
class TextBox : public Control {
    YAT_XAML_HANDLE(TextBox, Control)
    TextBox();
    YAT_XAML_PROPERTY(hstring, Text)
    YAT_XAML_PROPERTY(hstring, PlaceholderText)
    YAT_XAML_PROPERTY(bool, IsReadOnly)
    YAT_XAML_PROPERTY(bool, AcceptsReturn)
    YAT_XAML_PROPERTY(std::int32_t, MaxLength)
    YAT_XAML_PROPERTY(bool, IsSpellCheckEnabled)
    YAT_XAML_PROPERTY(Xaml::TextWrapping, TextWrapping)
    std::int32_t SelectionStart() const;
    void SelectionStart(std::int32_t start) const;
    std::int32_t SelectionLength() const;
    void SelectionLength(std::int32_t length) const;
    hstring SelectedText() const;
    void Select(std::int32_t start, std::int32_t length) const;
    void SelectAll() const;
    // The box's own edit history (typing grouped by word); writing Text from
    // code clears it.
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo() const;
    void Redo() const;
    void ClearUndoRedoHistory() const;
    // Through the system clipboard, as Ctrl+X, Ctrl+C and Ctrl+V do.
    void CutSelectionToClipboard() const;
    void CopySelectionToClipboard() const;
    void PasteFromClipboard() const;
    YAT_XAML_EVENT(TextChangedEventHandler, TextChanged)
    // After the selection or the caret moved, by code or by the user.
    YAT_XAML_EVENT(RoutedEventHandler, SelectionChanged)
    // Input scope, prediction and the edit menu (text_input.hpp).
    YAT_XAML_PROPERTY(bool, IsTextPredictionEnabled)
    YAT_XAML_PROPERTY(Input::InputScope, InputScope)
    // Before the edit menu (the box's ContextFlyout) opens; Handled keeps it shut.
    YAT_XAML_EVENT(ContextMenuOpeningEventHandler, ContextMenuOpening)
};

// A text box for secrets: it shows PasswordChar (U+25CF) once per character and
// keeps the password out of everything that reads the tree back (text
// measurement, the driver's dump). Typing and editing work as in a TextBox.
class PasswordBox : public Control {
    YAT_XAML_HANDLE(PasswordBox, Control)
    PasswordBox();
    YAT_XAML_PROPERTY(hstring, Password)
    YAT_XAML_PROPERTY(hstring, PlaceholderText)
    YAT_XAML_PROPERTY(hstring, PasswordChar)
    YAT_XAML_PROPERTY(std::int32_t, MaxLength)
    void SelectAll() const;
    // A password box takes a paste; it never gives its secret to the clipboard.
    void PasteFromClipboard() const;
    YAT_XAML_EVENT(RoutedEventHandler, PasswordChanged)
    YAT_XAML_PROPERTY(Input::InputScope, InputScope)
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls

namespace xaml::Microsoft::UI::Xaml::Controls::Primitives {

class ButtonBase : public ContentControl {
    YAT_XAML_HANDLE(ButtonBase, ContentControl)
    bool IsPressed() const;
    YAT_XAML_EVENT(RoutedEventHandler, Click)
};

class ToggleButton : public ButtonBase {
    YAT_XAML_HANDLE(ToggleButton, ButtonBase)
    ToggleButton();
    YAT_XAML_PROPERTY(Windows::Foundation::IReference<bool>, IsChecked)
    YAT_XAML_EVENT(RoutedEventHandler, Checked)
    YAT_XAML_EVENT(RoutedEventHandler, Unchecked)
};

// Shows its Child above the island's content at (HorizontalOffset,
// VerticalOffset) from where the popup itself sits, while IsOpen. A light-
// dismiss popup closes on a press outside its child.
class Popup : public FrameworkElement {
    YAT_XAML_HANDLE(Popup, FrameworkElement)
    Popup();
    UIElement Child() const;
    void Child(const UIElement& child) const;
    YAT_XAML_PROPERTY(bool, IsOpen)
    YAT_XAML_PROPERTY(double, HorizontalOffset)
    YAT_XAML_PROPERTY(double, VerticalOffset)
    YAT_XAML_PROPERTY(bool, IsLightDismissEnabled)
    using PopupEventHandler = std::function<void(const IInspectable&, const IInspectable&)>;
    YAT_XAML_EVENT(PopupEventHandler, Opened)
    YAT_XAML_EVENT(PopupEventHandler, Closed)
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls::Primitives

namespace xaml::Microsoft::UI::Xaml::Controls {
class Button : public Primitives::ButtonBase {
    YAT_XAML_HANDLE(Button, Primitives::ButtonBase)
    Button();
    // Shown below the button when it is clicked (menus.hpp).
    YAT_XAML_PROPERTY(Primitives::FlyoutBase, Flyout)
};

// The controls' resources: theme dictionaries "Light", "Dark" and "Default"
// with the brushes and styles the shim reads.
class XamlControlsResources : public ResourceDictionary {
    YAT_XAML_HANDLE(XamlControlsResources, ResourceDictionary)
    XamlControlsResources();
};
}  // namespace xaml::Microsoft::UI::Xaml::Controls

namespace xaml::Microsoft::UI::Xaml::Media {
enum class PenLineCap : std::int32_t { Flat = 0, Square = 1, Round = 2, Triangle = 3 };
enum class PenLineJoin : std::int32_t { Miter = 0, Bevel = 1, Round = 2 };
}  // namespace xaml::Microsoft::UI::Xaml::Media

namespace xaml::Microsoft::UI::Xaml::Shapes {
class Shape : public FrameworkElement {
    YAT_XAML_HANDLE(Shape, FrameworkElement)
    YAT_XAML_PROPERTY(Media::Brush, Fill)
    YAT_XAML_PROPERTY(Media::Brush, Stroke)
    YAT_XAML_PROPERTY(double, StrokeThickness)
    // The start cap stands for both ends in the renderer, as strokes draw one cap.
    YAT_XAML_PROPERTY(Media::PenLineCap, StrokeStartLineCap)
    YAT_XAML_PROPERTY(Media::PenLineCap, StrokeEndLineCap)
    YAT_XAML_PROPERTY(Media::PenLineJoin, StrokeLineJoin)
};
class Rectangle : public Shape {
    YAT_XAML_HANDLE(Rectangle, Shape)
    Rectangle();
    YAT_XAML_PROPERTY(double, RadiusX)
    YAT_XAML_PROPERTY(double, RadiusY)
};
}  // namespace xaml::Microsoft::UI::Xaml::Shapes
