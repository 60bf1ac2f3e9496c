/*
 * Turns XAML elements into opaque heap records for the backend and back again, each boxing call
 * allocating a new record that release_handle later deletes.
 */
#include "host/handles.hpp"

#include "host/guard.hpp"

namespace yat::xaml {

void* box_element(const ::xaml::IInspectable& object) {
    auto element = object.try_as<mux::UIElement>();
    if (!element) return nullptr;
    return new ElementHandle{element};
}

mux::UIElement element_of(void* handle) {
    if (handle == nullptr) return nullptr;
    return static_cast<ElementHandle*>(handle)->element;
}

void release_handle(void* handle) { delete static_cast<ElementHandle*>(handle); }

}  // namespace yat::xaml
