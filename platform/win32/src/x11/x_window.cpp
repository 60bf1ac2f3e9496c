// An X window of the presenter's, one for each shown top-level window: made,
// named (title, icons, class and process), described to the window manager,
// moved, sized, mapped, activated and destroyed as the layer asks.
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "windows/display.hpp"
#include "x11/latin1.hpp"
#include "x11/presenter.hpp"
#include "x11/window_manager.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/instance.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

// The invisible marks that set the direction of a text's parts (isolates,
// embeddings, overrides and the marks themselves). A window manager draws a
// title without the text shaping that honours them: as boxes, or not at all.
bool is_direction_mark(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// _NET_WM_NAME in UTF-8 and WM_NAME in Latin-1 (ICCCM's STRING), both without
// the direction marks; a character beyond Latin-1 shows there as '?'.
void set_title(Presenter& p, xcb_window_t id, const std::u16string& title) {
    std::u16string shown = title;
    std::erase_if(shown, is_direction_mark);
    std::string latin1 = x11::latin1_of(shown);
    std::string utf8 = from_wide(shown);
    xcb_change_property(p.connection, XCB_PROP_MODE_REPLACE, id, p.net_wm_name, p.utf8_string, 8,
                        static_cast<std::uint32_t>(utf8.size()), utf8.data());
    xcb_change_property(p.connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(latin1.size()), latin1.data());
}

// Whether two windows' icons are the same images: the same shared ones, as
// every change of a window's place but a new icon gives.
bool same_icons(const std::shared_ptr<const std::vector<IconPixels>>& a,
                const std::shared_ptr<const std::vector<IconPixels>>& b) {
    return a == b || (a && b && *a == *b);
}

// _NET_WM_ICON: each image as its width, its height and its pixels, straight
// ARGB words row by row, smallest first. Only as many as one request carries
// go: a larger one would close the connection.
void set_icons(Presenter& p, xcb_window_t id, const std::vector<IconPixels>& icons) {
    const std::size_t room = xcb_get_maximum_request_length(p.connection) - 6;  // words after the request's head
    std::vector<std::uint32_t> words;
    for (const IconPixels& image : icons) {
        if (words.size() + 2 + image.pixels.size() > room) break;
        words.push_back(static_cast<std::uint32_t>(image.width));
        words.push_back(static_cast<std::uint32_t>(image.height));
        words.insert(words.end(), image.pixels.begin(), image.pixels.end());
    }
    if (words.empty())
        xcb_delete_property(p.connection, id, p.net_wm_icon);
    else
        xcb_change_property(p.connection, XCB_PROP_MODE_REPLACE, id, p.net_wm_icon, XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(words.size()), words.data());
}

// What task bars and window switchers name and group windows by: WM_CLASS,
// its instance and class both the app id (so every window of the process groups
// under it, and a desktop entry of that name matches), or the window's class
// name in a process that set none; and the process, by _NET_WM_PID on the host
// WM_CLIENT_MACHINE names.
void set_identity(Presenter& p, xcb_window_t id, const Placement& placement) {
    const std::u16string app_id = explicit_app_user_model_id();
    const std::string name = x11::latin1_of(app_id.empty() ? placement.class_name : app_id);
    std::string instance_and_class = name + '\0' + name + '\0';
    xcb_change_property(p.connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(instance_and_class.size()), instance_and_class.data());
    if (p.host.empty()) return;  // a process id means nothing without its host
    xcb_change_property(p.connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(p.host.size()), p.host.data());
    const auto pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(p.connection, XCB_PROP_MODE_REPLACE, id, p.net_wm_pid, XCB_ATOM_CARDINAL, 32, 1, &pid);
}

xcb_window_t create(Presenter& p, const Placement& placement, int width, int height) {
    xcb_window_t id = xcb_generate_id(p.connection);
    std::uint32_t backdrop = system_values().dark_theme ? 0x202020 : 0xF3F3F3;
    // Property changes too: a reader of the clipboard may name this window for
    // its answer, and the clipboard then follows the deletions of its pieces
    // (x11/clipboard.hpp) without touching this mask.
    std::uint32_t values[] = {backdrop, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                            XCB_EVENT_MASK_VISIBILITY_CHANGE |
                                            XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_LEAVE_WINDOW |
                                            XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(p.connection, XCB_COPY_FROM_PARENT, id, p.screen->root,
                      static_cast<std::int16_t>(placement.client.left), static_cast<std::int16_t>(placement.client.top),
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, p.screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    xcb_change_property(p.connection, XCB_PROP_MODE_REPLACE, id, p.protocols, XCB_ATOM_ATOM, 32, 1, &p.delete_window);
    set_identity(p, id, placement);
    return id;
}

// What the window manager is told of the window; the owner's window is looked up
// under the presenter's lock.
x11::WindowRole role_of(Presenter& p, const Placement& placement, int width, int height) {
    x11::WindowRole role;
    if (auto owner = p.windows.find(placement.owner); owner != p.windows.end()) role.owner = owner->second.id;
    role.titled = (placement.style & WS_CAPTION) == WS_CAPTION;
    role.resizable = (placement.style & WS_THICKFRAME) != 0;
    role.minimizable = (placement.style & WS_MINIMIZEBOX) != 0;
    role.maximizable = (placement.style & WS_MAXIMIZEBOX) != 0;
    role.closable = (placement.style & WS_SYSMENU) != 0;
    role.positioned = placement.positioned;
    if (role.positioned) {
        role.x = placement.client.left;
        role.y = placement.client.top;
    }
    if (role.resizable) {
        role.min_width = placement.min_client.cx;
        role.min_height = placement.min_client.cy;
        role.max_width = placement.max_client.cx;
        role.max_height = placement.max_client.cy;
    } else {
        role.min_width = role.max_width = width;
        role.min_height = role.max_height = height;
    }
    return role;
}

// Moves and sizes the X window where the layer changed its place or size since
// it last placed it, unless the X window stands so already. A place the layer
// kept is no request: the window manager may have moved the window since (a
// ConfigureNotify on its way to the layer), and asked for, the old place would
// put the window back while the layer, taking the window manager's place in
// next, believes it there. Nor is a place the window manager gave, as asking
// it anew would move a framed window: while the layer takes one in, it is
// measured against that place, not the newer one the window manager may have
// given since (which the layer takes in next).
void configure(Presenter& p, HWND window, XWindow& w, const Placement& placement, int width, int height) {
    std::pair<int, int> origin{placement.client.left, placement.client.top};
    const RECT& kept = w.placed.client;
    std::pair<int, int> known_origin{kept.left, kept.top};
    std::pair<int, int> known_size{std::max(1, static_cast<int>(kept.right - kept.left)),
                                   std::max(1, static_cast<int>(kept.bottom - kept.top))};
    if (const WindowManagerPlace* given = WindowManagerPlace::taking(window)) {
        RECT client = given->client();
        known_origin = {client.left, client.top};
        known_size = {client.right - client.left, client.bottom - client.top};
    }
    std::uint32_t values[4];
    std::uint16_t mask = 0;
    int n = 0;
    if (origin != known_origin && origin != w.origin) {
        mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        values[n++] = static_cast<std::uint32_t>(origin.first);
        values[n++] = static_cast<std::uint32_t>(origin.second);
        w.asked_places.push_back(origin);
        w.origin = origin;
    }
    if (std::pair{width, height} != known_size && std::pair{width, height} != std::pair{w.width, w.height}) {
        mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        values[n++] = static_cast<std::uint32_t>(width);
        values[n++] = static_cast<std::uint32_t>(height);
        w.asked.emplace_back(width, height);
        w.width = width;
        w.height = height;
    }
    if (mask == 0) return;
    w.last_asked = xcb_configure_window(p.connection, w.id, mask, values).sequence;
    if ((mask & XCB_CONFIG_WINDOW_X) != 0) w.origin_asked = w.last_asked;
    if ((mask & XCB_CONFIG_WINDOW_WIDTH) != 0) w.size_asked = w.last_asked;
}

}  // namespace

void display_place(HWND window, const Placement& given) {
    Presenter* p = presenter();
    if (p == nullptr) return;
    int width = std::max(1, static_cast<int>(given.client.right - given.client.left));
    int height = std::max(1, static_cast<int>(given.client.bottom - given.client.top));
    std::lock_guard lock(p->mutex);
    auto [found, made] = p->windows.try_emplace(window);
    XWindow& w = found->second;
    // A full-screen window getting its frame back stays full screen while it
    // still covers the monitor: it leaves when it takes its earlier place.
    Placement placement = given;
    if (!made && w.placed.full_screen && placement.covers_monitor) placement.full_screen = true;
    x11::WindowRole role = role_of(*p, placement, width, height);
    const bool state_changed = !made && (placement.minimised != w.placed.minimised ||
                                         placement.maximised != w.placed.maximised ||
                                         placement.full_screen != w.placed.full_screen);
    // With a window manager the window's state is its to change: it is asked,
    // and the sizes and places it then gives come back as ConfigureNotify.
    const bool ask = state_changed && w.mapped && p->window_manager->running();
    if (ask) w.states_asked = true;
    if (made) {
        w.id = create(*p, placement, width, height);
        w.width = width;
        w.height = height;
        w.origin = {placement.client.left, placement.client.top};
        p->by_id[w.id] = window;
    }
    // The place counts when the window is first mapped; later moves are requests of their own.
    if (w.mapped) {
        role.x = w.role.x;
        role.y = w.role.y;
    }
    // The sizes the window takes go first: a window manager holds a new size
    // asked for to the limits it knows (a fixed window's own size) when the
    // request arrives.
    if (made || role != w.role) p->window_manager->describe(w.id, role);
    w.role = role;
    // Leaving full screen, the window takes the frame the layer gives it back
    // (the window manager's own memory of it is of a window without a frame);
    // back to normal from any state, the place the layer gives it (the window
    // manager's memory is of its place before, maybe at another scale).
    const bool leaves_full_screen = state_changed && w.placed.full_screen && !placement.full_screen &&
                                    placement.minimised == w.placed.minimised &&
                                    placement.maximised == w.placed.maximised;
    const bool back_to_normal =
        state_changed && !placement.minimised && !placement.maximised && !placement.full_screen;
    const bool given_back = leaves_full_screen || back_to_normal;
    const bool place_now = !made && !(w.states_asked && ((state_changed && !given_back) ||
                                                          placement.minimised || placement.maximised ||
                                                          placement.full_screen));
    if (place_now && !given_back) configure(*p, window, w, placement, width, height);
    if (made || placement.title != w.placed.title) set_title(*p, w.id, placement.title);
    if (made || !same_icons(placement.icons, w.placed.icons))
        set_icons(*p, w.id, placement.icons ? *placement.icons : std::vector<IconPixels>{});
    if (ask && placement.minimised != w.placed.minimised) {
        // Mapping an iconic window is how a program asks for it back.
        w.state_asked = placement.minimised ? p->window_manager->ask_to_iconify(w.id)
                                            : xcb_map_window(p->connection, w.id).sequence;
    }
    // A state the window manager already gave (its own maximise, or giving
    // back) is not asked again: its answer would make the sizes it sent past.
    if (ask && placement.maximised != w.placed.maximised && placement.maximised != w.maximised_told) {
        w.last_asked = w.state_asked = p->window_manager->ask_to_maximise(w.id, placement.maximised);
        w.maximised_told = placement.maximised;  // until the window manager says otherwise
    }
    // Full screen, the window manager puts it above its panels; left again, it
    // gives the window back the frame it had.
    if (ask && placement.full_screen != w.placed.full_screen)
        w.last_asked = w.state_asked = p->window_manager->ask_full_screen(w.id, placement.full_screen);
    // After the request to leave: asked before, the place would be refused while
    // still full screen or maximised, or lost to the window manager's memory.
    if (place_now && given_back) configure(*p, window, w, placement, width, height);
    if (!placement.maximised || state_changed) w.given_back_told = false;
    const bool mapped = placement.shown && (w.states_asked || !placement.minimised);
    if (mapped != w.mapped) {
        if (mapped)
            xcb_map_window(p->connection, w.id);
        else
            xcb_unmap_window(p->connection, w.id);
        w.mapped = mapped;
    }
    if (!placement.minimised && !placement.maximised && !placement.full_screen) w.states_asked = false;
    w.placed = placement;
    xcb_flush(p->connection);
}

StillTold display_still_told(HWND window, std::optional<unsigned int> told) {
    Presenter* p = presenter();
    if (p == nullptr || !told) return {};
    std::lock_guard lock(p->mutex);
    auto found = p->windows.find(window);
    if (found == p->windows.end()) return {};
    const XWindow& w = found->second;
    auto stands = [&](const std::optional<unsigned int>& asked) {
        return !asked || static_cast<std::int32_t>(*told - *asked) >= 0;
    };
    const bool state = stands(w.state_asked);
    return StillTold{state && stands(w.origin_asked), state && stands(w.size_asked), state};
}

bool display_unmanaged() {
    Presenter* p = presenter();
    if (p == nullptr) return false;
    std::lock_guard lock(p->mutex);
    return !p->window_manager->running();
}

void display_activate(HWND window) {
    Presenter* p = presenter();
    if (p == nullptr) return;
    std::lock_guard lock(p->mutex);
    auto found = p->windows.find(window);
    if (found == p->windows.end() || !found->second.mapped || !p->window_manager->running()) return;
    p->window_manager->ask_to_activate(found->second.id, p->last_time.load());
    xcb_flush(p->connection);
}

void display_take_focus(HWND window) {
    Presenter* p = presenter();
    if (p == nullptr) return;
    std::lock_guard lock(p->mutex);
    auto found = p->windows.find(window);
    if (found == p->windows.end() || !found->second.mapped || p->window_manager->running()) return;
    // Back to the keys following the pointer when the window goes, as before the click.
    xcb_set_input_focus(p->connection, XCB_INPUT_FOCUS_POINTER_ROOT, found->second.id, p->last_time.load());
    xcb_flush(p->connection);
}

void display_forget(HWND window) {
    Presenter* p = presenter();
    if (p == nullptr) return;
    std::lock_guard lock(p->mutex);
    auto found = p->windows.find(window);
    if (found == p->windows.end()) return;
    xcb_destroy_window(p->connection, found->second.id);
    p->by_id.erase(found->second.id);
    p->windows.erase(found);
    xcb_flush(p->connection);
}

std::uint32_t display_window_of(HWND window) {
    Presenter* p = presenter();
    if (p == nullptr) return 0;
    std::lock_guard lock(p->mutex);
    auto found = p->windows.find(window);
    return found == p->windows.end() ? 0 : found->second.id;
}

}  // namespace yat::platform::win32
