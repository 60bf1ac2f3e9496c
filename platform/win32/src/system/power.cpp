// The execution state a thread asks for, the compositor flush, and input sent
// as a user's.
#include "yat/platform/win32/power.hpp"

namespace yat::platform::win32 {
namespace {
// Kept without ES_CONTINUOUS, which SetThreadExecutionState adds back to its answer.
thread_local EXECUTION_STATE lasting = 0;
constexpr EXECUTION_STATE kKnown = ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_CONTINUOUS;
}  // namespace

EXECUTION_STATE thread_execution_state() { return lasting; }
}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags) {
    if ((flags & ~kKnown) != 0) return 0;
    // ES_CONTINUOUS is in the answer even for a thread that asked for nothing, so success is never
    // 0, the value for unknown flags. Flags without ES_CONTINUOUS leave `lasting` as it was;
    // ES_CONTINUOUS alone clears it.
    EXECUTION_STATE before = lasting | ES_CONTINUOUS;
    if (flags & ES_CONTINUOUS) lasting = flags & ~ES_CONTINUOUS;
    return before;
}

extern "C" HRESULT DwmFlush() { return S_OK; }

extern "C" UINT SendInput(UINT count, INPUT* inputs, int size) {
    if (inputs == nullptr || size != static_cast<int>(sizeof(INPUT))) return 0;
    for (UINT i = 0; i < count; ++i) {
        const INPUT& in = inputs[i];
        bool sent = false;
        if (in.type == INPUT_MOUSE && (in.mi.dwFlags & MOUSEEVENTF_MOVE) && !(in.mi.dwFlags & MOUSEEVENTF_ABSOLUTE)) {
            POINT at{};
            GetCursorPos(&at);
            sent = inject(PointerMove{{at.x + in.mi.dx, at.y + in.mi.dy}});
        } else if (in.type == INPUT_KEYBOARD) {
            sent = inject(KeyStroke{in.ki.wVk, (in.ki.dwFlags & KEYEVENTF_KEYUP) == 0});
        }
        // Stops at the first input that isn't sent and answers how many went before it. An
        // absolute move, or a button press without a move, ends the call here.
        if (!sent) return i;
    }
    return count;
}
