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

// Scripted answers of the families not built yet: while `scripted::<entry>` holds a
// function, that entry's stub still records its call, then answers what the
// function answers (a creator's handle included) instead of its fallback. Set and
// cleared on the UI thread, between calls.
//   yat::xaml::testing::scripted::yat_xaml_measure = [](void*, double, double, double* out) { ... };
namespace scripted {
#define YAT_XAML_SCRIPTED_stub(entry, result_type, parameters) inline std::function<result_type parameters> entry;
#define YAT_XAML_SCRIPTED_host(entry, result_type, parameters)
#define YAT_XAML_SCRIPTED_loop(entry, result_type, parameters)
#define YAT_XAML_SCRIPTED_theme(entry, result_type, parameters)
#define YAT_XAML_SCRIPTED_window(entry, result_type, parameters)
#define YAT_XAML_SCRIPTED_frame(entry, result_type, parameters)
#define YAT_XAML_SCRIPTED_system(entry, result_type, parameters)
#define YAT_XAML_SCRIPTED_settings(entry, result_type, parameters)
#define YAT_XAML_API(entry, result_type, parameters, arguments, fallback_value, family, owner) \
    YAT_XAML_SCRIPTED_##owner(entry, result_type, parameters)
#include "yat/xaml/yat_xaml_api.def"
#undef YAT_XAML_API
#undef YAT_XAML_SCRIPTED_stub
#undef YAT_XAML_SCRIPTED_host
#undef YAT_XAML_SCRIPTED_loop
#undef YAT_XAML_SCRIPTED_theme
#undef YAT_XAML_SCRIPTED_window
#undef YAT_XAML_SCRIPTED_frame
#undef YAT_XAML_SCRIPTED_system
#undef YAT_XAML_SCRIPTED_settings
}  // namespace scripted

}  // namespace yat::xaml::testing
