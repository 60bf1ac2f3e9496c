// Flyouts, menus and keyboard accelerators of the XAML stand-in: Flyout,
// MenuFlyout with its items, MenuBar, KeyboardAccelerator, context menus and
// ToolTipService.
//
// A flyout is not an element: ShowAt shows it in a light-dismiss popup of the
// target's island, below the target and aligned to its left edge (or at the
// point or placement FlyoutShowOptions give). It closes on Hide, on a press
// outside it, on Escape, and (a menu) after one of its items was invoked; each
// way raises Closed once. Opening runs before anything is shown, so a handler
// may still fill a menu; a menu with no items then does not open.
// An open menu takes every key, the focus staying where it was: opened by a
// key (the context key, F10 or Alt alone, an access key, Enter on a button) it
// highlights its first enabled item, opened by the pointer none until an arrow;
// the arrows, Home and End move the highlight, Enter and Space invoke it, Right
// and Left open and close submenus and go along a menu bar. The pointer moving
// over an item takes the highlight there.
// Accelerators are looked for after a key's KeyDown bubbled unhandled: the
// focused element and its ancestors first, then every element of the island,
// the items of its menu bars and of the flyouts its elements carry. Invoking
// one raises its Invoked and, unless handled, invokes its owner (an item's
// Click, a button's Click).
// The trap: a menu item lives in one Items collection, shown or not; moving it
// to another menu throws E_ELEMENT_HAS_PARENT until it is removed from the first.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace xaml::Microsoft::UI::Xaml::Controls::Primitives {

// Where ShowAt puts a flyout: a point in the target's coordinates, a placement, or both.
class FlyoutShowOptions : public IInspectable {
    YAT_XAML_HANDLE(FlyoutShowOptions, IInspectable)
    FlyoutShowOptions();
    Windows::Foundation::IReference<Point> Position() const;
    void Position(const Windows::Foundation::IReference<Point>& point) const;
    FlyoutPlacementMode Placement() const;
    void Placement(FlyoutPlacementMode placement) const;
};

class FlyoutBase : public DependencyObject {
    YAT_XAML_HANDLE(FlyoutBase, DependencyObject)
    void ShowAt(const FrameworkElement& target) const;
    void ShowAt(const DependencyObject& target, const FlyoutShowOptions& options) const;
    void Hide() const;
    bool IsOpen() const;
    // The element it was last shown at.
    FrameworkElement Target() const;
    FlyoutPlacementMode Placement() const;
    void Placement(FlyoutPlacementMode placement) const;
    using FlyoutEventHandler = std::function<void(const IInspectable&, const IInspectable&)>;
    YAT_XAML_EVENT(FlyoutEventHandler, Opening)
    YAT_XAML_EVENT(FlyoutEventHandler, Opened)
    YAT_XAML_EVENT(FlyoutEventHandler, Closed)
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls::Primitives

namespace xaml::Microsoft::UI::Xaml::Controls {

// Shows one element, its Content, in a bordered panel.
class Flyout : public Primitives::FlyoutBase {
    YAT_XAML_HANDLE(Flyout, Primitives::FlyoutBase)
    Flyout();
    UIElement Content() const;
    void Content(const UIElement& content) const;
};

class MenuFlyoutItemBase : public Control {
    YAT_XAML_HANDLE(MenuFlyoutItemBase, Control)
};
using MenuFlyoutItemBaseCollection = Windows::Foundation::Collections::IVector<MenuFlyoutItemBase>;

// A line of a menu: its Text, and on the right its accelerator's text.
class MenuFlyoutItem : public MenuFlyoutItemBase {
    YAT_XAML_HANDLE(MenuFlyoutItem, MenuFlyoutItemBase)
    MenuFlyoutItem();
    YAT_XAML_PROPERTY(hstring, Text)
    // An icon element (FontIcon, SymbolIcon, ...), shown before the text.
    YAT_XAML_PROPERTY(UIElement, Icon)
    // Shown in place of the text the item's first accelerator would give ("Ctrl+S").
    YAT_XAML_PROPERTY(hstring, KeyboardAcceleratorTextOverride)
    YAT_XAML_EVENT(RoutedEventHandler, Click)
};
// Invoking it flips IsChecked before Click.
class ToggleMenuFlyoutItem : public MenuFlyoutItem {
    YAT_XAML_HANDLE(ToggleMenuFlyoutItem, MenuFlyoutItem)
    ToggleMenuFlyoutItem();
    YAT_XAML_PROPERTY(bool, IsChecked)
};
class MenuFlyoutSeparator : public MenuFlyoutItemBase {
    YAT_XAML_HANDLE(MenuFlyoutSeparator, MenuFlyoutItemBase)
    MenuFlyoutSeparator();
};
// Opens its Items as a menu to its right when clicked.
class MenuFlyoutSubItem : public MenuFlyoutItemBase {
    YAT_XAML_HANDLE(MenuFlyoutSubItem, MenuFlyoutItemBase)
    MenuFlyoutSubItem();
    YAT_XAML_PROPERTY(hstring, Text)
    YAT_XAML_PROPERTY(UIElement, Icon)
    MenuFlyoutItemBaseCollection Items() const;
};

class MenuFlyout : public Primitives::FlyoutBase {
    YAT_XAML_HANDLE(MenuFlyout, Primitives::FlyoutBase)
    MenuFlyout();
    MenuFlyoutItemBaseCollection Items() const;
};

// One title of a menu bar; a click opens its Items below it.
class MenuBarItem : public Control {
    YAT_XAML_HANDLE(MenuBarItem, Control)
    MenuBarItem();
    YAT_XAML_PROPERTY(hstring, Title)
    MenuFlyoutItemBaseCollection Items() const;
};
// A row of menu titles, 40 high.
class MenuBar : public Control {
    YAT_XAML_HANDLE(MenuBar, Control)
    MenuBar();
    Windows::Foundation::Collections::IVector<MenuBarItem> Items() const;
};

// The hover text of an element. The stand-in shows no tooltip window; the
// value is kept for the code and tests that read it.
class ToolTipService {
public:
    static const impl::ClassInfo& class_info();
    static IInspectable GetToolTip(const DependencyObject& element);
    // A null value removes the tooltip.
    static void SetToolTip(const DependencyObject& element, const IInspectable& value);
    static DependencyProperty ToolTipProperty();
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls

namespace xaml::Microsoft::UI::Xaml::Input {

class KeyboardAcceleratorInvokedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(KeyboardAcceleratorInvokedEventArgs, IInspectable)
    bool Handled() const;
    void Handled(bool value) const;
    // The element whose KeyboardAccelerators hold the accelerator.
    DependencyObject Element() const;
    Input::KeyboardAccelerator KeyboardAccelerator() const;
};

// A key with exactly these modifiers (Control, Menu for Alt, Shift) pressed.
class KeyboardAccelerator : public DependencyObject {
    YAT_XAML_HANDLE(KeyboardAccelerator, DependencyObject)
    KeyboardAccelerator();
    YAT_XAML_PROPERTY(Windows::System::VirtualKey, Key)
    YAT_XAML_PROPERTY(Windows::System::VirtualKeyModifiers, Modifiers)
    YAT_XAML_PROPERTY(bool, IsEnabled)
    using InvokedHandler = std::function<void(const Input::KeyboardAccelerator&, const KeyboardAcceleratorInvokedEventArgs&)>;
    YAT_XAML_EVENT(InvokedHandler, Invoked)
};

// Where a context menu was asked for; no point for the context key.
class ContextRequestedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(ContextRequestedEventArgs, RoutedEventArgs)
    bool Handled() const;
    void Handled(bool value) const;
    bool TryGetPosition(const UIElement& relative_to, Point& point) const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Input

namespace xaml::Windows::System {
inline VirtualKeyModifiers operator|(VirtualKeyModifiers a, VirtualKeyModifiers b) {
    return static_cast<VirtualKeyModifiers>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
}  // namespace xaml::Windows::System
