// Loading system libraries by name, in the shape the HTTP client expects:
// `LoadLibraryW` and `GetProcAddress` over a table of the modules this platform
// layer provides ("winhttp.dll", "crypt32.dll"). Nothing is loaded from disk: a module is a
// table of exported names, and a module never goes away once loaded.
#pragma once

#include <string_view>

#include "yat/platform/winhttp.hpp"

using FARPROC = void (*)();

extern "C" {
// Module names compare without regard to ASCII letter case. An unknown name
// answers null with ERROR_MOD_NOT_FOUND (126) as the last error.
HMODULE LoadLibraryW(LPCWSTR name);
// Null with ERROR_PROC_NOT_FOUND (127) for a name the module does not export.
FARPROC GetProcAddress(HMODULE module, const char* name);
}

namespace yat::platform::testing {
// Makes `module` lack `export_name`, as an older system would. Only for a test
// process that has not loaded the module yet.
void hide_export(std::string_view module, std::string_view export_name);
}  // namespace yat::platform::testing
