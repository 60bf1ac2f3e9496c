// Context requests the framework answers itself (menus it builds on request or
// draws in the window), as registered by `yat_xaml_on_context_request`.
//
// One record per element handle, forgotten when the handle is destroyed. UI
// thread only. The trap: a request made through here reaches the framework
// even while the element shows a native context menu of its own, which a
// request from the platform would open instead; ask only for elements whose
// menu is the framework's.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

// Asks for the context menu of the outermost element inside `root` (itself
// included) that the framework answers for, as the context key asks: at that
// element's corner. False when no element inside has one.
bool request_inner_context_menu(const ::xaml::Microsoft::UI::Xaml::UIElement& root);

void forget_context_request(void* handle);

}  // namespace yat::xaml
