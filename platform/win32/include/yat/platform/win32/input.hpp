// Input for the window layer: one way in for pointer, wheel and key events,
// used alike by tests, the XAML driver and the X11 presenter.
//
// `inject` may be called from any thread. The event waits in the queue of the
// thread that owns its window, in line with posted messages, and is routed only
// when that thread retrieves it: a pointer event goes to the capture window, else
// to the topmost window under the point, children first, asking each WM_NCHITTEST
// (HTTRANSPARENT passes to the window below); a key goes to the focus window.
// GetKeyState reads a table that follows the key and button messages as they
// are retrieved, so it answers for the message being handled.
//
// A second press of a button on a window of a CS_DBLCLKS class, within
// GetDoubleClickTime of the first and at most half the drag size (SM_CXDRAG,
// SM_CYDRAG) away from it, comes as WM_xBUTTONDBLCLK; the press after that
// starts again.
//
// TrackMouseEvent(TME_LEAVE) asks for one WM_MOUSELEAVE, posted when the pointer
// leaves the window: a move routed to another window of its thread, or the
// display's pointer leaving the top-level window (PointerLeave). Tracking then
// ends; a window keeps hearing of leaves by asking again, as it does on each move.
//
// TranslateMessage posts WM_CHAR with the text the key event carried, else with
// what a US keyboard types for the key.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <variant>

#include "yat/platform/win32/messages.hpp"

inline constexpr WORD VK_LBUTTON = 0x01;
inline constexpr WORD VK_RBUTTON = 0x02;
inline constexpr WORD VK_MBUTTON = 0x04;
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_TAB = 0x09;
inline constexpr WORD VK_RETURN = 0x0D;
inline constexpr WORD VK_SHIFT = 0x10;
inline constexpr WORD VK_CONTROL = 0x11;
inline constexpr WORD VK_MENU = 0x12;
inline constexpr WORD VK_CAPITAL = 0x14;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_SPACE = 0x20;
inline constexpr WORD VK_PRIOR = 0x21;
inline constexpr WORD VK_NEXT = 0x22;
inline constexpr WORD VK_END = 0x23;
inline constexpr WORD VK_HOME = 0x24;
inline constexpr WORD VK_LEFT = 0x25;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_RIGHT = 0x27;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr WORD VK_INSERT = 0x2D;
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_NUMPAD0 = 0x60;
inline constexpr WORD VK_MULTIPLY = 0x6A;
inline constexpr WORD VK_ADD = 0x6B;
inline constexpr WORD VK_SUBTRACT = 0x6D;
inline constexpr WORD VK_DECIMAL = 0x6E;
inline constexpr WORD VK_DIVIDE = 0x6F;
inline constexpr WORD VK_LWIN = 0x5B;
inline constexpr WORD VK_RWIN = 0x5C;
inline constexpr WORD VK_F1 = 0x70;
inline constexpr WORD VK_F10 = 0x79;
inline constexpr WORD VK_OEM_1 = 0xBA;
inline constexpr WORD VK_OEM_PLUS = 0xBB;
inline constexpr WORD VK_OEM_COMMA = 0xBC;
inline constexpr WORD VK_OEM_MINUS = 0xBD;
inline constexpr WORD VK_OEM_PERIOD = 0xBE;
inline constexpr WORD VK_OEM_2 = 0xBF;
inline constexpr WORD VK_OEM_3 = 0xC0;
inline constexpr WORD VK_OEM_4 = 0xDB;
inline constexpr WORD VK_OEM_5 = 0xDC;
inline constexpr WORD VK_OEM_6 = 0xDD;
inline constexpr WORD VK_OEM_7 = 0xDE;

inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_NCMBUTTONUP = 0x00A8;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;

inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_CANCEL = 0x80000000;

inline constexpr WORD POINTER_MESSAGE_FLAG_NEW = 0x0001;
inline constexpr WORD POINTER_MESSAGE_FLAG_INRANGE = 0x0002;
inline constexpr WORD POINTER_MESSAGE_FLAG_INCONTACT = 0x0004;
inline constexpr WORD POINTER_MESSAGE_FLAG_FIRSTBUTTON = 0x0010;
inline constexpr WORD POINTER_MESSAGE_FLAG_PRIMARY = 0x2000;

using POINTER_INPUT_TYPE = DWORD;
inline constexpr POINTER_INPUT_TYPE PT_POINTER = 1;
inline constexpr POINTER_INPUT_TYPE PT_TOUCH = 2;
inline constexpr POINTER_INPUT_TYPE PT_PEN = 3;
inline constexpr POINTER_INPUT_TYPE PT_MOUSE = 4;

struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;

extern "C" {
SHORT GetKeyState(int virtual_key);
// Posts WM_CHAR (WM_SYSCHAR for a key held with Alt) for a key message with text.
BOOL TranslateMessage(const MSG* msg);
// MAPVK_VK_TO_CHAR: the unshifted character of a US keyboard (letters upper case), 0 for none.
UINT MapVirtualKeyW(UINT code, UINT map_type);
// The key that types a character on a US keyboard: low byte the key, high byte bit 0 Shift; -1 for none.
SHORT VkKeyScanW(WCHAR ch);
// The device of a pen or touch pointer id seen in injected input; FALSE for an unknown id.
BOOL GetPointerType(UINT pointer_id, POINTER_INPUT_TYPE* type);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL GetCursorPos(POINT* point);
// TME_LEAVE alone, or with TME_CANCEL to stop tracking; the window must be the calling thread's.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
}

namespace yat::platform::win32 {

enum class PointerDevice : std::uint8_t { mouse, pen, touch };
enum class MouseButton : std::uint8_t { left, right, middle };

// The modifier keys and buttons the display says are held as an event
// happens: the key state follows them before the event becomes a message (the
// event's own key or button is its message's to change), since a release that
// another program's grab took never comes here. Tests and the XAML driver,
// whose events are all the layer hears, give none.
struct Held {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool win = false;
    bool left = false;
    bool right = false;
    bool middle = false;
};

// Points are in screen pixels. The display names the top-level window it gave a
// pointer event to (`delivered_to`): the event then goes to that window and its
// children alone, whatever the layer's own stacking says, since a window manager
// stacks and places the windows. Null (tests, the XAML driver) routes by the point.
struct PointerMove {
    POINT at{};
    PointerDevice device = PointerDevice::mouse;
    UINT pointer_id = 1;
    HWND delivered_to = nullptr;
    std::optional<Held> held{};
};
// Pen and touch contact comes as a press of the left button.
struct PointerPress {
    POINT at{};
    bool down = true;
    MouseButton button = MouseButton::left;
    PointerDevice device = PointerDevice::mouse;
    UINT pointer_id = 1;
    HWND delivered_to = nullptr;
    std::optional<Held> held{};
};
struct WheelTurn {
    POINT at{};
    int delta = 120;  // one notch; positive turns away from the user (or to the right)
    bool horizontal = false;
    HWND delivered_to = nullptr;
    std::optional<Held> held{};
};
struct KeyStroke {
    WORD virtual_key = 0;
    bool down = true;
    std::u16string text{};  // what the key types, when the sender knows (an input method); else a US keyboard's
    std::optional<Held> held{};
};
// What the display's window manager does to a top-level window; each goes to
// that window alone.
// The window was moved or sized, or both at once (a corner dragged): its client
// area's top-left is here on the screen now, and it is this big. `told` is the
// display's count of the requests it had taken when it said so: what the
// window asked for after that count is newer than this news.
struct ClientPlace {
    HWND window = nullptr;
    std::optional<POINT> client_origin{};
    std::optional<SIZE> client_size{};
    std::optional<unsigned int> told{};
};
struct FocusChange {  // the window became (or stopped being) the one keys go to
    HWND window = nullptr;
    bool focused = true;
};
struct CloseRequest {  // the close button: WM_SYSCOMMAND SC_CLOSE, which the window may refuse
    HWND window = nullptr;
};
struct PointerLeave {  // the pointer went off the window to a place none of ours shows
    HWND window = nullptr;
};
// Another program grabbed the pointer or the keyboard from the window, or let
// it go: what it pressed and released meanwhile never came here, so a mode
// that waits for a release (Alt alone, a drag) ends. WM_CANCELMODE to the
// window's focus.
struct InputTaken {
    HWND window = nullptr;
};
// The window got the keyboard back: these keys and buttons (by virtual key)
// are held now, and every other is up, without a key message for any of them
// (one held since is left to its own event, which may be on its way).
struct HeldKeys {
    HWND window = nullptr;
    std::bitset<256> down{};
};
// The display's scale changed: the window and its children are at `dpi` now.
struct DpiChange {
    HWND window = nullptr;
    UINT dpi = 96;
};
// The window manager maximised the window or gave it back (its title's
// double-click, its maximise button): the window's own state follows, as
// ShowWindow would set it, so the place it comes back to is the layer's.
struct MaximisedChange {
    HWND window = nullptr;
    bool maximised = false;
    std::optional<unsigned int> told{};  // as a ClientPlace's
};
using Input = std::variant<PointerMove, PointerPress, WheelTurn, KeyStroke, ClientPlace, FocusChange, CloseRequest,
                           PointerLeave, InputTaken, HeldKeys, DpiChange, MaximisedChange>;

// False when no window would take it: no window under the point and no capture,
// no foreground window for a key, or a window that is gone.
bool inject(const Input& input);

}  // namespace yat::platform::win32
