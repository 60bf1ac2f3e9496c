// What the shim keeps per element handle here, and releasing a handle.
#include <map>

#include "common/element_services.hpp"
#include "drawing/canvas_control.hpp"
#include "drawing/image_view.hpp"
#include "buttons/button_records.hpp"
#include "host/guard.hpp"
#include "input/pointer_services.hpp"
#include "menus/context_request.hpp"
#include "pickers/picker_records.hpp"
#include "textfields/field_registry.hpp"
#include "transfer/transfer_state.hpp"
#include "window/window_records.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/xaml/testing.hpp"

namespace yat::xaml {

namespace {

// The system cursor set on an element; the island shows it over the element.
std::map<void*, HCURSOR>& cursors() {
    static std::map<void*, HCURSOR> map;
    return map;
}

}  // namespace

namespace body {

void yat_xaml_destroy(void* element) {
    cursors().erase(element);
    forget_button(element);
    forget_picker(element);
    forget_field(element);
    forget_text_area(element);
    if (element == nullptr) return;
    forget_element_services(element);
    forget_surfaces(element);
    forget_labels(element);
    forget_sidebar_symbols(element);
    forget_input(element);
    forget_context_request(element);
    forget_scroll(element);
    forget_canvas(element);
    forget_image_view(element);
    yat_transfer::forget_transfer(element);
    release_handle(element);
}

void yat_xaml_set_cursor(void* element, int32_t cursor) {
    if (element == nullptr) return;
    if (HCURSOR shown = set_element_cursor(element, cursor))
        cursors()[element] = shown;
    else
        cursors().erase(element);
}

// Covers need no preparation on this toolkit.
void yat_xaml_cover_prepare(void*) {}

}  // namespace body

namespace testing {

HWND window_of(void* window) { return window != nullptr ? static_cast<ShimWindow*>(window)->window : nullptr; }

::xaml::Microsoft::UI::Xaml::UIElement element_of(void* handle) { return yat::xaml::element_of(handle); }

void* cursor_of(void* handle) {
    auto found = cursors().find(handle);
    return found != cursors().end() ? found->second : nullptr;
}

}  // namespace testing

}  // namespace yat::xaml
