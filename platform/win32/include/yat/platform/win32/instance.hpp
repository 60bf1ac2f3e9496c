// Named mutexes, message-only windows other processes can find, WM_COPYDATA
// between processes, and the command line: what single instance needs, over
// yat-platform's instance channel (instance_channel.hpp).
//
// CreateMutexW with a name takes the lock of that name for this user; a process
// that finds it held gets ERROR_ALREADY_EXISTS. A message-only window with a name
// listens for its (class, name); FindWindowExW(HWND_MESSAGE, ...) in another
// process connects and answers a proxy handle, whose SendMessageTimeoutW with
// WM_COPYDATA hands the data, with the sender's working directory, to the
// owner's thread as a sent message and returns its LRESULT (0 to 255: one byte
// travels back). While that message is handled, `sent_message_directory` tells
// the sender's directory.
//
// The trap: the owner's thread must retrieve messages for a hand-over to be
// answered; the sender gives up after its time-out with ERROR_TIMEOUT.
#pragma once

#include <optional>
#include <string>

#include "yat/platform/win32/messages.hpp"

struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    PVOID lpData;
};
struct SECURITY_ATTRIBUTES;

inline constexpr DWORD ASFW_ANY = static_cast<DWORD>(-1);
inline constexpr LONG APPMODEL_ERROR_NO_PACKAGE = 15700;

extern "C" {
// With a name, null only when the lock cannot be made; the last error tells
// ERROR_ALREADY_EXISTS when another holder has it.
HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attributes, BOOL initial_owner, LPCWSTR name);
BOOL CloseHandle(HANDLE handle);
HWND FindWindowExW(HWND parent, HWND child_after, LPCWSTR class_name, LPCWSTR window_name);
BOOL AllowSetForegroundWindow(DWORD process_id);

// The process's arguments (/proc/self/cmdline) quoted so CommandLineToArgvW gives them back exactly.
LPWSTR GetCommandLineW();
// One block: free it with LocalFree.
LPWSTR* CommandLineToArgvW(LPCWSTR command_line, int* count);
HLOCAL LocalFree(HLOCAL block);

// No package identity: APPMODEL_ERROR_NO_PACKAGE.
LONG GetCurrentPackageFullName(UINT* length, LPWSTR name);
HRESULT SetCurrentProcessExplicitAppUserModelID(LPCWSTR id);
}

namespace yat::platform::win32 {

// The sending process's working directory while a message another process sent
// is handled; nothing otherwise.
std::optional<std::string> sent_message_directory();
// The id SetCurrentProcessExplicitAppUserModelID set, empty before.
std::u16string explicit_app_user_model_id();

}  // namespace yat::platform::win32
