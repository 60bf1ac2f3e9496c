// Element handles: what every creating entry answers and every other takes.
//
// A handle is a small heap record holding one counted reference to the
// element's UIElement; the backend owns it until it hands it to
// `yat_xaml_destroy`, exactly once. Handles compare by address: two handles of
// one element are two keys everywhere.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;

struct ElementHandle {
    mux::UIElement element{nullptr};
    // Set while the backend gave the element an accessibility label of its own,
    // which a button's content then leaves alone.
    bool has_accessibility_label = false;
};

// A new handle over any XAML object that is a UIElement; null for anything else.
void* box_element(const ::xaml::IInspectable& object);
// The element of a handle; null for a null handle.
mux::UIElement element_of(void* handle);
// Frees the record (the element lives on while anything else holds it).
void release_handle(void* handle);

}  // namespace yat::xaml
