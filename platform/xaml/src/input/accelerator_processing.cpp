// ProcessKeyboardAccelerators: the focused element's say over accelerators.
#include "yat/platform/xaml/accelerator_processing.hpp"

#include "input/accelerator_processing_hooks.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
using namespace impl;

namespace impl {

// Every element on the route gets the same args object, so a handler's Handled is both what ends
// the climb and what is returned. A null target raises nothing and gives false, leaving the
// accelerators free to run.
bool accelerators_taken(const NodePtr& target, WORD key, std::uint32_t modifiers) {
    NodePtr args = make_args(mux::Input::ProcessKeyboardAcceleratorEventArgs::class_info());
    args->event.source = handle_of(target);
    args->event.key = key;
    args->event.modifiers = modifiers;
    // The parent is read after the handlers return, so one that moves its element changes the rest
    // of the route.
    for (NodePtr n = target; n && !args->event.handled; n = parent_of(*n))
        raise(*n, "ProcessKeyboardAccelerators", handle_of(args));
    return args->event.handled;
}

}  // namespace impl

namespace Microsoft::UI::Xaml {
YAT_XAML_EVENT_IMPL_SENT_AS(UIElement, ProcessKeyboardAcceleratorsHandler, UIElement,
                            Input::ProcessKeyboardAcceleratorEventArgs, ProcessKeyboardAccelerators)
}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Input {
YAT_XAML_CLASS_RECORD(ProcessKeyboardAcceleratorEventArgs, IInspectable, "ProcessKeyboardAcceleratorEventArgs")
Windows::System::VirtualKey ProcessKeyboardAcceleratorEventArgs::Key() const {
    return static_cast<Windows::System::VirtualKey>(self(*this).event.key);
}
Windows::System::VirtualKeyModifiers ProcessKeyboardAcceleratorEventArgs::Modifiers() const {
    // A plain cast: the bits from modifiers_down already match the enum, so Ctrl+Shift arrives as
    // 1 + 4 = 5.
    return static_cast<Windows::System::VirtualKeyModifiers>(self(*this).event.modifiers);
}
bool ProcessKeyboardAcceleratorEventArgs::Handled() const { return self(*this).event.handled; }
// Writes through to the shared args; setting false again before the raise returns lets the climb
// go on.
void ProcessKeyboardAcceleratorEventArgs::Handled(bool value) const { self(*this).event.handled = value; }
}  // namespace Microsoft::UI::Xaml::Input

}  // namespace xaml
