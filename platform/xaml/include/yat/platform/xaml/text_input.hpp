// What a text box tells the system about the text it takes: input scopes
// (Microsoft::UI::Xaml::Input), which pick the touch keyboard's layout, and
// the edit menu's opening event of TextBox (ContextMenuOpening).
//
// An InputScope holds a list of names; the system reads only the first. The
// stand-in has no touch keyboard: a scope is kept and read back, nothing more.
// The trap: TextBox and PasswordBox start with no InputScope at all (null),
// not with a scope holding Default.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace xaml::Microsoft::UI::Xaml::Input {

enum class InputScopeNameValue : std::int32_t {
    Default = 0,
    Url = 1,
    EmailSmtpAddress = 5,
    PersonalFullName = 7,
    Number = 29,
    Password = 31,
    TelephoneNumber = 32,
    NumericPin = 64,
};

class InputScopeName : public DependencyObject {
    YAT_XAML_HANDLE(InputScopeName, DependencyObject)
    InputScopeName();
    explicit InputScopeName(InputScopeNameValue value);
    YAT_XAML_PROPERTY(InputScopeNameValue, NameValue)
};

class InputScope : public DependencyObject {
    YAT_XAML_HANDLE(InputScope, DependencyObject)
    InputScope();
    Windows::Foundation::Collections::IVector<InputScopeName> Names() const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Input

namespace xaml::Microsoft::UI::Xaml::Controls {

// Raised on a text box before its edit menu opens (right click, or the
// context key); a handler that sets Handled keeps the menu shut.
class ContextMenuEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(ContextMenuEventArgs, RoutedEventArgs)
    bool Handled() const;
    void Handled(bool value) const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls
