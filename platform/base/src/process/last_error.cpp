/*
 * Keeps a separate last error code for each calling thread.
 */
#include "yat/platform/win32_types.hpp"

namespace {
thread_local DWORD last_error = 0;
}

extern "C" DWORD GetLastError() { return last_error; }
extern "C" void SetLastError(DWORD code) { last_error = code; }
