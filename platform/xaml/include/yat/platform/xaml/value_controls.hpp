// The controls that hold one value the user sets: RadioButton, ToggleSwitch,
// Slider, ProgressBar, ProgressRing, ComboBox and ComboBoxItem.
//
// Every change of a value, from code or from the user, raises its event at
// once, inside the write (Checked, Toggled, ValueChanged, SelectionChanged);
// writing the value already in effect raises nothing. A range's Value is kept
// inside [Minimum, Maximum] as it is written. Metrics are the default styles':
// ToggleSwitch 40 by 32, Slider 32 high, ComboBox at least 64 by 32,
// ProgressBar 4 high, ProgressRing 32 by 32.
// The user's side: a click checks a radio button (unchecking the others of its
// group) or flips a switch; a press or drag on a slider moves its thumb there,
// and arrows, Page Up/Down, Home and End step it; a click on a combo box opens
// its drop-down (a light-dismiss popup under it), where a click on an item
// picks it; arrows pick the neighbours while closed.
// The trap: a slider snaps only what the user does to StepFrequency; a value
// written by code is kept as written (inside the range).
#pragma once

#include "yat/platform/xaml/lists.hpp"

namespace xaml::Microsoft::UI::Xaml::Controls::Primitives {

class RangeBaseValueChangedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(RangeBaseValueChangedEventArgs, RoutedEventArgs)
    double OldValue() const;
    double NewValue() const;
};
using RangeBaseValueChangedEventHandler =
    std::function<void(const IInspectable&, const RangeBaseValueChangedEventArgs&)>;

class RangeBase : public Control {
    YAT_XAML_HANDLE(RangeBase, Control)
    YAT_XAML_PROPERTY(double, Minimum)
    YAT_XAML_PROPERTY(double, Maximum)
    YAT_XAML_PROPERTY(double, Value)
    YAT_XAML_PROPERTY(double, SmallChange)
    YAT_XAML_PROPERTY(double, LargeChange)
    YAT_XAML_EVENT(RangeBaseValueChangedEventHandler, ValueChanged)
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls::Primitives

namespace xaml::Microsoft::UI::Xaml::Controls {

// Checked alone in its group: the radio buttons of the same GroupName under
// the same root, or, without a name, its unnamed siblings. A click never
// unchecks it.
class RadioButton : public Primitives::ToggleButton {
    YAT_XAML_HANDLE(RadioButton, Primitives::ToggleButton)
    RadioButton();
    YAT_XAML_PROPERTY(hstring, GroupName)
};

// A switch with the content of its state beside it (none when empty).
class ToggleSwitch : public Control {
    YAT_XAML_HANDLE(ToggleSwitch, Control)
    ToggleSwitch();
    YAT_XAML_PROPERTY(bool, IsOn)
    YAT_XAML_PROPERTY(IInspectable, OnContent)
    YAT_XAML_PROPERTY(IInspectable, OffContent)
    YAT_XAML_EVENT(RoutedEventHandler, Toggled)
};

// Horizontal; 0 to 100 by steps of 1 unless told otherwise. The thumb is 20
// wide and travels the slider's width less that.
class Slider : public Primitives::RangeBase {
    YAT_XAML_HANDLE(Slider, Primitives::RangeBase)
    Slider();
    YAT_XAML_PROPERTY(double, StepFrequency)
    YAT_XAML_PROPERTY(bool, IsThumbToolTipEnabled)
};

// 0 to 100; the part of its width Value stands for is painted in Foreground.
class ProgressBar : public Primitives::RangeBase {
    YAT_XAML_HANDLE(ProgressBar, Primitives::RangeBase)
    ProgressBar();
    YAT_XAML_PROPERTY(bool, IsIndeterminate)
};

// Painted while IsActive, a ring in Foreground.
class ProgressRing : public Control {
    YAT_XAML_HANDLE(ProgressRing, Control)
    ProgressRing();
    YAT_XAML_PROPERTY(bool, IsActive)
};

class ComboBoxItem : public ContentControl {
    YAT_XAML_HANDLE(ComboBoxItem, ContentControl)
    ComboBoxItem();
};

class ComboBoxTextSubmittedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(ComboBoxTextSubmittedEventArgs, IInspectable)
    hstring Text() const;
    bool Handled() const;
    void Handled(bool value) const;
};

// Items are ComboBoxItems or values shown as text (each then gets an item made
// for it). The selection follows its item as items move; removing the selected
// item clears it. An editable combo box shows a text box: Enter there raises
// TextSubmitted and, unless handled, selects the item of that text (or none);
// picking an item writes its text.
class ComboBox : public Control {
    YAT_XAML_HANDLE(ComboBox, Control)
    ComboBox();
    Windows::Foundation::Collections::IVector<IInspectable> Items() const;
    // -1 for none; E_INVALIDARG below -1 or past the items.
    std::int32_t SelectedIndex() const;
    void SelectedIndex(std::int32_t index) const;
    IInspectable SelectedItem() const;
    // An item not among the items selects nothing.
    void SelectedItem(const IInspectable& item) const;
    YAT_XAML_PROPERTY(bool, IsDropDownOpen)
    YAT_XAML_PROPERTY(hstring, PlaceholderText)
    YAT_XAML_PROPERTY(bool, IsEditable)
    YAT_XAML_PROPERTY(hstring, Text)

    using SelectionChangedHandler = std::function<void(const IInspectable&, const SelectionChangedEventArgs&)>;
    YAT_XAML_EVENT(SelectionChangedHandler, SelectionChanged)
    using DropDownHandler = std::function<void(const IInspectable&, const IInspectable&)>;
    YAT_XAML_EVENT(DropDownHandler, DropDownOpened)
    YAT_XAML_EVENT(DropDownHandler, DropDownClosed)
    using TextSubmittedHandler = std::function<void(const ComboBox&, const ComboBoxTextSubmittedEventArgs&)>;
    YAT_XAML_EVENT(TextSubmittedHandler, TextSubmitted)
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls
