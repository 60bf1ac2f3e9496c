// Loading system libraries by name, in the shape the HTTP client and the XAML
// shim expect: `LoadLibraryW`, `LoadLibraryExW` and `GetProcAddress` over a table
// of the modules this platform layer provides ("winhttp.dll", "crypt32.dll"),
// and those a higher library registers (the window layer's). Nothing is loaded
// from disk: a module is a table of exported names, and a module never goes
// away once loaded.
#pragma once

#include <string_view>
#include <vector>

#include "yat/platform/winhttp.hpp"

using FARPROC = void (*)();

extern "C" {
// Module names compare without regard to ASCII letter case. An unknown name
// answers null with ERROR_MOD_NOT_FOUND (126) as the last error.
HMODULE LoadLibraryW(LPCWSTR name);
// A name with a folder in it names a file, and no file is a module here.
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
// Null with ERROR_PROC_NOT_FOUND (127) for a name the module does not export.
FARPROC GetProcAddress(HMODULE module, const char* name);
}

namespace yat::platform {

struct ModuleExport {
    const char* name;  // a literal: kept as given
    FARPROC address;
};
// Adds a module a higher library provides. Registering a name again replaces its
// exports, but only before the first load of that name (after it, a Panic: a
// caller may hold the old addresses); the built-in modules cannot be replaced.
void register_module(std::string_view name, std::vector<ModuleExport> exports);

}  // namespace yat::platform

namespace yat::platform::testing {
// Makes `module` lack `export_name`, as an older system would. Only for a test
// process that has not loaded the module yet.
void hide_export(std::string_view module, std::string_view export_name);
// Shows every hidden export again, so a repeated test starts as the first did.
void show_hidden_exports();
}  // namespace yat::platform::testing
