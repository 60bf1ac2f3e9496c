// Per-process and per-thread set-up the shim does before its first window: the
// COM apartment, OLE, the crash filter, the executable's path, the activation
// context and the user's theme settings in the registry; and opening URLs.
//
// No manifest declares classes (FindActCtxSectionStringW finds nothing), and the
// registry holds only the two theme values, read from the system values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "yat/platform/win32/messages.hpp"

using HKEY = void*;
using LSTATUS = LONG;
using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(void* exception_pointers);

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001));
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106);
inline constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND_STATUS = 2;
inline constexpr DWORD ERROR_SXS_KEY_NOT_FOUND = 14007;
inline constexpr ULONG_PTR ACTIVATION_CONTEXT_SECTION_WINRT_ACTIVATABLE_CLASSES = 12;

extern "C" {
// S_OK the first time on a thread, S_FALSE again with the same model,
// RPC_E_CHANGED_MODE with another.
HRESULT CoInitializeEx(void* reserved, DWORD model);
void CoUninitialize();
// Makes the thread apartment-threaded, as CoInitializeEx with that model.
HRESULT OleInitialize(void* reserved);
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
// The executable (/proc/self/exe); with a module other than null, 0 (ERROR_MOD_NOT_FOUND).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR name, DWORD capacity);
BOOL FindActCtxSectionStringW(DWORD flags, const void* extension, ULONG_PTR section, LPCWSTR name, void* data);
// "AppsUseLightTheme" and "SystemUsesLightTheme" under
// "Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"; other values are not found.
LSTATUS RegGetValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value, DWORD flags, DWORD* type, void* data, DWORD* size);
}

namespace yat::platform::win32 {

// Opens a URL with the desktop's handler (xdg-open) when a display is there;
// without one nothing starts. Answers whether a handler was started. Either way
// the URL is kept for `opened_urls` (the newest 64).
bool open_url(const std::string& url);
std::vector<std::string> opened_urls();
// The filter SetUnhandledExceptionFilter holds.
LPTOP_LEVEL_EXCEPTION_FILTER unhandled_exception_filter();

}  // namespace yat::platform::win32
