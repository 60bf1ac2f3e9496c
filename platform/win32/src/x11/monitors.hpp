// The display's monitors and their work areas, read from the X server and
// followed as they change.
//
// RandR 1.5's monitors are the screens a person has (one per output, or as
// `xrandr --setmonitor` defined them); a server without them has the root
// window alone. A window manager says what its panels and docks leave to
// windows as _NET_WORKAREA, one rectangle over the whole root: each monitor's
// work area is that rectangle within the monitor. Without a window manager no
// panel holds space, and a _NET_WORKAREA left behind says nothing.
//
// A change comes as RRScreenChangeNotify, as the root's ConfigureNotify (the
// server's answer to a monitor defined or removed, and to a new root size;
// never one another client sent, which would make a screen of any size)
// or as a PropertyNotify of _NET_WORKAREA; each reads the monitors again and
// hands them to the window layer, which tells the windows what changed.
//
// Their scale is the X resource Xft.dpi, how X desktops set it for every
// program, in the root's RESOURCE_MANAGER; it is followed the same way, read
// once for a run of its changes (another client may append to it a thousand
// times a second) and never past a bound, on the thread that carries the keys.
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "system/monitors.hpp"
#include "x11/window_manager.hpp"

namespace yat::platform::win32::x11 {

// A monitor as RandR describes it.
struct RandrMonitor {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

// The window layer's monitors from what the server said: RandR's (the primary
// first, the others in their order), or the root's size when it named none;
// each one's work area is `work_area` within it, the whole monitor when there
// is none or it leaves nothing of the monitor.
std::vector<DisplayMonitor> monitors_of(std::span<const RandrMonitor> randr, int root_width, int root_height,
                                        std::optional<RECT> work_area);

// The DPI the resources set (the text of RESOURCE_MANAGER: a line
// "name:<blanks>value" each), 96 without an Xft.dpi or with one that is no
// number of a sane DPI.
UINT dpi_of_resources(std::string_view resources);

class Monitors {
public:
    // Reads the monitors and their DPI and hands them to the window layer,
    // the monitors quietly (no window has read them yet), and asks the server
    // to tell their changes.
    Monitors(xcb_connection_t* connection, const xcb_screen_t& screen, WindowManager& window_manager);

    // Whether the event was about the monitors (then it is handled). The
    // root's size is the server's alone: one another client sent is dropped.
    bool handle(const xcb_generic_event_t& event);
    // A window's size held to the largest screen the server can have (RandR's
    // bound, else the root's): no window's picture is kept larger.
    std::pair<int, int> bounded(int width, int height) const;
    // Once the events read so far are handled: reads what they changed.
    void settle();
    // Times the resources were read and taken (or refused), for tests of a storm of their changes.
    std::uint64_t resource_reads() const { return resource_reads_.load(std::memory_order_acquire); }

private:
    void read(bool tell);
    void read_dpi(bool tell);

    xcb_connection_t* connection_;
    WindowManager& window_manager_;
    xcb_window_t root_;
    int root_width_;
    int root_height_;
    int largest_width_;
    int largest_height_;
    bool randr_ = false;  // RandR 1.5 answers
    std::uint8_t randr_event_ = 0;
    xcb_atom_t workarea_ = 0;
    xcb_atom_t current_desktop_ = 0;
    bool resources_changed_ = false;  // a change heard whose resources are not read yet
    bool told_too_large_ = false;
    std::atomic<std::uint64_t> resource_reads_{0};
};

}  // namespace yat::platform::win32::x11
