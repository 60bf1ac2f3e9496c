// The Windows folder and file attributes, as the shim's icon-font choice asks
// for them. The Windows folder is `YAT_WINDOWS_DIR` when set, else the
// temporary folder (`TMPDIR`, else /tmp); tests give a child process a folder
// of their own and place Fonts/SegoeIcons.ttf in it. Paths may use either
// separator.
#pragma once

#include "yat/platform/win32_types.hpp"

inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

extern "C" {
// Units written without the terminator; the size needed (terminator counted) when it does not fit.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
// INVALID_FILE_ATTRIBUTES (ERROR_FILE_NOT_FOUND) for a path that is not there.
DWORD GetFileAttributesW(LPCWSTR path);
}
