// The arguments of UIElement::ProcessKeyboardAccelerators (ui.hpp).
//
// A key press that no handler of KeyDown took is offered to keyboard
// accelerators; first ProcessKeyboardAccelerators is raised on the focused
// element and then on each ancestor up to the root, with the key and the
// modifiers held. A handler that marks it handled keeps every accelerator of
// the island from running for that press (the key still moves focus, types or
// clicks as it would). Escape closing a flyout, the context key and Alt access
// keys are no accelerators and are never offered.
#pragma once

#include "yat/platform/xaml/ui.hpp"

namespace xaml::Microsoft::UI::Xaml::Input {

class ProcessKeyboardAcceleratorEventArgs : public IInspectable {
    YAT_XAML_HANDLE(ProcessKeyboardAcceleratorEventArgs, IInspectable)
    Windows::System::VirtualKey Key() const;
    Windows::System::VirtualKeyModifiers Modifiers() const;
    bool Handled() const;
    void Handled(bool value) const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Input
