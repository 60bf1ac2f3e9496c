// The thread message queue, timers and the clock of the window layer, in the
// shape the XAML shim's message loop expects of them.
//
// Each thread that creates a window, sets a timer or asks for a message has a
// queue. Retrieval (GetMessageW, PeekMessageW) first hands over every message
// another thread or process sent to this one, whatever the filter; then returns
// the oldest posted or input message inside the filter; then WM_PAINT for a
// window that needs painting; then the timer whose deadline passed first (ties by
// id). WM_QUIT is queued in line like any post, so posts behind it never run,
// and it matches every filter. Timers are made on demand, so a late retrieval
// sees one WM_TIMER, not a backlog.
//
// Any thread may post; the other calls about a window belong to its thread
// (a window call off it is a Panic), except sending, which waits for the owner.
//
// The clock is `yat::monotonic_now()`: real, or in tests a `ManualClock` that
// only `Sleep` moves; then a GetMessageW that would wait is a Panic.
// The trap: never run a `ManualClock` beside another virtual clock (a manual
// test loop installs its own source); the last one installed wins.
#pragma once

#include <cstdint>
#include <string>

#include "yat/platform/win32_types.hpp"

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
struct LARGE_INTEGER {
    std::int64_t QuadPart;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSEHWHEEL = 0x020E;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_POINTERUPDATE = 0x0245;
inline constexpr UINT WM_POINTERDOWN = 0x0246;
inline constexpr UINT WM_POINTERUP = 0x0247;
// The window's DPI changed: wParam holds the new DPI in both words, lParam
// points to the suggested window rectangle at it. Its children hear of it
// before and after it.
inline constexpr UINT WM_DPICHANGED = 0x02E0;
inline constexpr UINT WM_DPICHANGED_BEFOREPARENT = 0x02E2;
inline constexpr UINT WM_DPICHANGED_AFTERPARENT = 0x02E3;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
// The filter of thread messages only (posted with no window).
inline const HWND HWND_THREAD_MESSAGES = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
// Timers shorter than this are stretched to it, as the system does.
inline constexpr UINT USER_TIMER_MINIMUM = 10;

// What GetQueueStatus looks for.
inline constexpr UINT QS_KEY = 0x0001;
inline constexpr UINT QS_MOUSE = 0x0006;  // moves and buttons, the wheel among them
inline constexpr UINT QS_POSTMESSAGE = 0x0008;
inline constexpr UINT QS_SENDMESSAGE = 0x0040;
inline constexpr UINT QS_INPUT = QS_KEY | QS_MOUSE;

extern "C" {
// From any thread. FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is gone.
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Which of the kinds `flags` names the calling thread's queue holds now, in
// both words (the system's low word tells what came since the last call; here
// it is what is there).
DWORD GetQueueStatus(UINT flags);
void PostQuitMessage(int exit_code);
// 0 for WM_QUIT, -1 (ERROR_INVALID_WINDOW_HANDLE) for a filter window that is gone, else 1.
BOOL GetMessageW(MSG* msg, HWND window, UINT filter_min, UINT filter_max);
BOOL PeekMessageW(MSG* msg, HWND window, UINT filter_min, UINT filter_max, UINT remove);
// A timer message with a procedure runs the procedure; other messages go to the
// window's procedure. Thread messages are answered 0.
LRESULT DispatchMessageW(const MSG* msg);
// On the owner's thread the procedure runs at once; from another thread the
// message waits for the owner to retrieve messages, and the sender meanwhile
// handles messages sent to its own thread.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// 0 with ERROR_TIMEOUT when the owner has not taken the message in `timeout_ms`;
// a message the owner already took is waited for, as its arguments are borrowed.
// With SMTO_ABORTIFHUNG, also at once when the owner's thread is hung: it has
// neither waited for nor looked at its messages for five seconds.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
                            DWORD_PTR* result);

// With no window a new id, never reused, unless `id` names a live timer of the
// thread, which is re-armed; with a window the timer is (window, id).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

ULONGLONG GetTickCount64();
DWORD GetTickCount();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Under a `ManualClock`, moves the clock on instead of waiting.
void Sleep(DWORD ms);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
}

namespace yat::platform::win32 {

// Called, on the thread that drops it, for each posted message that will never
// be retrieved: its window was destroyed or its thread ended. Lets a poster free
// what the message carries. Process-wide; null for none.
using DiscardHook = void (*)(const MSG& message);
void set_discard_hook(DiscardHook hook);

// Posted and sent messages, timers and windows of the calling thread: dropped
// as at the end of the thread (the discard hook sees the posts), so a test can
// start the next case on the same thread from nothing.
void end_thread_queue();

// A virtual clock for tests: from construction `yat::monotonic_now()` stands
// still until `Sleep` or `advance` moves it. One at a time.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    void advance(std::uint64_t ms);
};
bool manual_clock_running() noexcept;

}  // namespace yat::platform::win32
