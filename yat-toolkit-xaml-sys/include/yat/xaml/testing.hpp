// Test doubles of the shim: the trace sink every entry point writes to, and
// views of the shim's records that only tests need.
//
// The sink sees `name(args)` for each entry called, from any thread, in call
// order: element handles and other pointers as `#n` (numbered by first sight
// since the sink was installed, `#0` for null), doubles as "%.17g", text quoted.
// The trap: handle numbers restart with every install.
#pragma once

#include <functional>
#include <string>

#include "yat/platform/xaml/controls.hpp"

#include "yat/platform/win32_types.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml::testing {

void set_trace_sink(std::function<void(const std::string& line)> sink);
void clear_trace_sink();

// The top-level window of a window handle (main or secondary); null for none.
HWND window_of(void* window);
// The element behind an element handle.
::xaml::Microsoft::UI::Xaml::UIElement element_of(void* handle);
// The cursor last set on an element handle (a system cursor handle), or null.
void* cursor_of(void* handle);
// The element that takes focus when it must leave another, for tests without
// the shim's main window (null: the main window's again).
void set_focus_parking(const ::xaml::Microsoft::UI::Xaml::Controls::Control& element);

// Scripted answers: while `scripted::<entry>` holds a function, that entry
// still records its call, then answers what the function answers (a creator's
// handle included) instead of running its body or, for a family not built yet,
// answering its fallback. Set and cleared on the UI thread, between calls. The
// backend's tests script what they do not mean to test through the real bodies.
//   yat::xaml::testing::scripted::yat_xaml_measure = [](void*, double, double, double* out) { ... };
namespace scripted {
#define YAT_XAML_API(entry, result_type, parameters, arguments, fallback_value, family, owner) \
    inline std::function<result_type parameters> entry;
#include "yat/xaml/yat_xaml_api.def"
#undef YAT_XAML_API
}  // namespace scripted

}  // namespace yat::xaml::testing
