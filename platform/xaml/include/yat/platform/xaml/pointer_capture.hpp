// Pointer capture: which element a pressed pointer's events go to.
//
// A pointer is what PointerRoutedEventArgs::Pointer() hands out: its id (1 the
// mouse, else the contact's) and device. UIElement::CapturePointer (ui.hpp)
// succeeds only for an element shown in an island while a press is down
// there; from then on the pointer's PointerMoved and PointerReleased bubble
// from the capturing element wherever the pointer is, and its release ends
// the capture with PointerCaptureLost on that element (in place of the
// pressed element's). The trap: a second CapturePointer of the same pointer
// by another element moves the capture without a PointerCaptureLost.
#pragma once

#include "yat/platform/xaml/ui.hpp"

namespace xaml::Microsoft::UI::Xaml::Input {

class Pointer {
public:
    Pointer(std::uint32_t id, UI::Input::PointerDeviceType device, bool in_contact)
        : id_(id), device_(device), in_contact_(in_contact) {}
    std::uint32_t PointerId() const { return id_; }
    UI::Input::PointerDeviceType PointerDeviceType() const { return device_; }
    bool IsInContact() const { return in_contact_; }

private:
    std::uint32_t id_;
    UI::Input::PointerDeviceType device_;
    bool in_contact_;
};

}  // namespace xaml::Microsoft::UI::Xaml::Input
