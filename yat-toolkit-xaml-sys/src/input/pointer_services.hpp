// The small pointer services of the input family that other units call: the
// cursor shown over an element and the watch on the kind of pointer in use.
// UI thread only, except the cursor cache's first use, which is thread-safe.
#pragma once

#include <cstdint>

#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/xaml/ui.hpp"

namespace yat::xaml {

// Shows cursor `kind` over the element (0: the element's own cursor cleared);
// answers the window-layer cursor now shown, null when none is set.
HCURSOR set_element_cursor(void* handle, std::int32_t kind);
// Follows pen, mouse and touch presses and moves on a window's root content,
// reporting each change of the kind in use to the pointer-kind handler. Never
// fails: a root that cannot be watched is left alone.
void watch_pointer_kind(const ::xaml::Microsoft::UI::Xaml::UIElement& root);

}  // namespace yat::xaml
