/*
 * Answers two Windows file calls from the host system: the Windows directory comes from
 * environment variables, with /tmp as the last resort, and a path's attributes come from stat.
 */
#include "yat/platform/win32/system_folders.hpp"

#include <sys/stat.h>

#include <string>

#include "yat/base/env.hpp"
#include "yat/platform/wide_text.hpp"

extern "C" UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    std::string folder = yat::env_utf8("YAT_WINDOWS_DIR").value_or("");
    if (folder.empty()) folder = yat::env_utf8("TMPDIR").value_or("");
    if (folder.empty()) folder = "/tmp";
    std::u16string wide = yat::platform::to_wide(folder);
    // Too small a buffer gets the size with the terminator, a finished copy the length without it:
    // for /tmp 5 and 4.
    if (buffer == nullptr || wide.size() + 1 > size) return static_cast<UINT>(wide.size() + 1);
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = 0;
    return static_cast<UINT>(wide.size());
}

extern "C" DWORD GetFileAttributesW(LPCWSTR path) {
    // A null path becomes empty text and ends below as not found.
    std::string narrow = path != nullptr ? yat::platform::from_wide(path) : std::string();
    for (char& c : narrow)
        if (c == '\\') c = '/';
    struct stat status{};
    if (narrow.empty() || ::stat(narrow.c_str(), &status) != 0) {
        SetLastError(2);  // ERROR_FILE_NOT_FOUND
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
