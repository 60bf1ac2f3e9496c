// The X11 presenter: each shown top-level window as an X11 window showing its
// client's picture, and the X11 input on it injected back into the window layer.
//
// XCB rather than Xlib: it is thread-safe without locking calls, so the windows'
// threads draw and place while the input thread waits for events on the same
// connection, and it defines no macros that clash with the toolkit's names.
//
// This header holds what the presenter's files share: the record of each X
// window and the presenter's own. x11/connection.cpp opens the display and runs
// the input thread, x11/events.cpp turns each event into the layer's input and
// places, x11/x_window.cpp makes, names and places an X window, and
// x11/window_picture.cpp sends what it shows. What `connect` sets stays as it
// is; `windows` and `by_id` are read and written under `mutex`.
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "windows/display.hpp"
#include "windows/picture_parts.hpp"
#include "x11/clipboard.hpp"
#include "x11/keys.hpp"
#include "x11/monitors.hpp"
#include "x11/upload.hpp"
#include "x11/window_manager.hpp"

namespace yat::platform::win32 {

struct XWindow {
    xcb_window_t id = 0;
    Placement placed;
    int width = 0;   // the X window's size as last asked for or reported
    int height = 0;
    std::deque<std::pair<int, int>> asked;  // sizes asked for whose ConfigureNotify has not come
    // The client's top-left on the screen as last asked for or reported, and the
    // places asked for whose ConfigureNotify has not come.
    std::pair<int, int> origin;
    std::deque<std::pair<int, int>> asked_places;
    // The last request to move or size the window, or to change its state: an
    // event the server sent before it took that request tells a place the
    // request overrides.
    std::optional<unsigned int> last_asked;
    // The last requests that moved, sized, or changed the state of the window
    // (maximise, full screen, iconify, map): what the window manager told
    // before the server took one is past for that part, also once the layer's
    // thread takes it in.
    std::optional<unsigned int> origin_asked, size_asked, state_asked;
    xcb_window_t parent = 0;  // a window manager's frame once it reparented the window, else 0
    x11::WindowRole role;
    bool mapped = false;
    bool states_asked = false;  // the window manager was asked to iconify or maximise it
    // Whether the window manager's _NET_WM_STATE says maximised, as last read;
    // the same, or what the layer asked of it until it says otherwise; and,
    // once it gave the window back by its own doing, that the layer's place is
    // on its way: the place the window manager remembers is no news.
    bool said_maximised = false;
    bool maximised_told = false;
    bool given_back_told = false;
    // As the display last told: whether the window is mapped, and wholly covered by others.
    bool map_told = false;
    bool covered = false;
    // Moves the server was asked to make within the window (a scroll's copy)
    // whose answer has not come, by request: the parts it could not copy, or
    // none. A part lost before a copy the server made after was carried along.
    struct Copy {
        unsigned int sequence;
        PictureMove move;
    };
    std::deque<Copy> copies;
    // Parts the server lost (their background shows) that the window's thread
    // has not sent again: a copy made meanwhile carries that background along.
    std::vector<RECT> lost;
};

struct Presenter {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_gcontext_t gc = 0;
    xcb_atom_t protocols = 0;
    xcb_atom_t delete_window = 0;
    xcb_atom_t net_wm_name = 0;
    xcb_atom_t net_wm_pid = 0;
    xcb_atom_t net_wm_icon = 0;
    xcb_atom_t utf8_string = 0;
    std::string host;  // WM_CLIENT_MACHINE, where _NET_WM_PID is a process
    std::unique_ptr<x11::Upload> upload;
    std::mutex mutex;
    std::unordered_map<HWND, XWindow> windows;
    std::unordered_map<xcb_window_t, HWND> by_id;
    std::unique_ptr<x11::ClipboardSelection> clipboard;
    std::unique_ptr<x11::WindowManager> window_manager;
    std::unique_ptr<x11::Monitors> monitors;
    // The server's time in the last event that carried one: a request to a window
    // manager says when, so it can tell it from a stale one.
    std::atomic<xcb_timestamp_t> last_time{XCB_CURRENT_TIME};
};

// The presenter once the display is open, else null (x11/connection.cpp).
Presenter* presenter();
// Returns once the server has handled every request sent before: a round trip.
void wait_until_taken(xcb_connection_t* c);

// One event the input thread read (x11/events.cpp).
void handle(Presenter& p, x11::Keyboard* keyboard, const xcb_generic_event_t& event);

// What the server lost of the windows' pictures, and the answers to the copies
// made within them (x11/window_picture.cpp).
void on_error(Presenter& p, const xcb_generic_error_t& error);
void on_lost(Presenter& p, xcb_window_t id, const RECT& part, unsigned int sequence);
void on_copies_answered(Presenter& p, xcb_window_t id, unsigned int sequence);

}  // namespace yat::platform::win32
