// What the display's window manager is told of each window and asked for it,
// in the terms X window managers understand (ICCCM and EWMH): whose dialog it
// is, which parts of a frame it has, the sizes it takes, whether its place was
// chosen, and requests to activate, iconify, maximise it or show it full screen.
//
// A window manager owns the stacking, focus and state of the windows it manages:
// with one running, changing those directly is undone or fought over, so the
// presenter asks instead; with none (a bare X server), it keeps acting directly.
// Whether one runs is looked up when asked, as one may start or end at any time.
//
// Calls make round trips only where they read the server; none takes a lock.
// The one trap: WM_NORMAL_HINTS and the window type count most when the window
// is first mapped, so `describe` goes before the first map.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace yat::platform::win32::x11 {

// The atom of a name, made when the server has none yet; 0 when the display is gone.
xcb_atom_t intern(xcb_connection_t* connection, std::string_view name);

// How a window presents itself to a window manager.
struct WindowRole {
    xcb_window_t owner = 0;  // the window it belongs to (a dialog's main window); 0 for none
    bool titled = false;     // a caption
    bool resizable = false;  // a resize border
    bool minimizable = false;
    bool maximizable = false;
    bool closable = false;   // a close button (the system menu)
    bool positioned = false; // its place was chosen by the program: kept where it asks
    int x = 0;               // where it asks to be, the client's top-left on the screen
    int y = 0;
    // The sizes its client takes: a window that cannot be resized takes its own alone.
    int min_width = 0;
    int min_height = 0;
    int max_width = 0;
    int max_height = 0;

    bool operator==(const WindowRole&) const = default;
};

class WindowManager {
public:
    WindowManager(xcb_connection_t* connection, xcb_window_t root);

    // Whether a window manager runs now: the root names a check window that names itself.
    bool running();

    // Says who the window is: WM_HINTS (it takes the keyboard when given the
    // focus), WM_NORMAL_HINTS (sizes, a chosen place, positions of the client
    // itself), WM_TRANSIENT_FOR and the window type, and the frame's parts.
    void describe(xcb_window_t window, const WindowRole& role);

    // Requests of a running window manager, as a program makes them. Those
    // that change where the window stands answer the request's sequence number:
    // what the server told of the window before it took the request is past.
    void ask_to_activate(xcb_window_t window, xcb_timestamp_t time);
    unsigned int ask_to_iconify(xcb_window_t window);
    unsigned int ask_to_maximise(xcb_window_t window, bool maximised);
    unsigned int ask_full_screen(xcb_window_t window, bool full_screen);
    // Whether the window manager keeps the window maximised, both ways, when the
    // property change is of the window's state (_NET_WM_STATE); a round trip.
    std::optional<bool> maximised_by(const xcb_property_notify_event_t& change);

private:
    unsigned int send_to_root(xcb_window_t window, xcb_atom_t type, const std::uint32_t (&data)[5]);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t supporting_wm_check_ = 0;
    xcb_atom_t active_window_ = 0;
    xcb_atom_t change_state_ = 0;
    xcb_atom_t state_ = 0;
    xcb_atom_t maximized_vert_ = 0;
    xcb_atom_t maximized_horz_ = 0;
    xcb_atom_t fullscreen_ = 0;
    xcb_atom_t window_type_ = 0;
    xcb_atom_t type_dialog_ = 0;
    xcb_atom_t type_normal_ = 0;
    xcb_atom_t motif_hints_ = 0;
};

}  // namespace yat::platform::win32::x11
