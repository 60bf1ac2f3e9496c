// Keeping the display awake and synthesised input, as a capture needs them
// before it waits for fresh frames: SetThreadExecutionState, DwmFlush and
// SendInput.
//
// A display here never sleeps, so the execution state is only recorded, per
// thread, for the caller to read back; DwmFlush has no compositor to wait for.
// SendInput's mouse moves and keys go through `inject` (input.hpp), as a
// user's would. The trap: a relative move of zero still moves the pointer to
// where it is, so the window under it sees a WM_MOUSEMOVE.
#pragma once

#include "yat/platform/win32/input.hpp"

using EXECUTION_STATE = DWORD;
inline constexpr EXECUTION_STATE ES_SYSTEM_REQUIRED = 0x00000001;
inline constexpr EXECUTION_STATE ES_DISPLAY_REQUIRED = 0x00000002;
inline constexpr EXECUTION_STATE ES_CONTINUOUS = 0x80000000;

inline constexpr DWORD INPUT_MOUSE = 0;
inline constexpr DWORD INPUT_KEYBOARD = 1;
inline constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
inline constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;
inline constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

struct MOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct KEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct INPUT {
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
    };
};

extern "C" {
// The thread's state before; 0 for flags that ask for nothing known.
EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags);
HRESULT DwmFlush();
// Relative mouse moves (absolute ones are refused) and key strokes; the count
// of inputs that went in, stopping at the first that could not.
UINT SendInput(UINT count, INPUT* inputs, int size);
}

namespace yat::platform::win32 {
// The calling thread's lasting execution state (what ES_CONTINUOUS set), for tests.
EXECUTION_STATE thread_execution_state();
}  // namespace yat::platform::win32
