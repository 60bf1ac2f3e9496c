// The X11 presenter: each shown top-level window as an X11 window showing its
// client's picture, and the X11 input on it injected back into the window layer.
//
// XCB rather than Xlib: it is thread-safe without locking calls, so the windows'
// threads draw and place while the input thread waits for events on the same
// connection, and it defines no macros that clash with the toolkit's names.
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "windows/display.hpp"
#include "windows/picture_parts.hpp"
#include "x11/clipboard.hpp"
#include "x11/keys.hpp"
#include "x11/latin1.hpp"
#include "x11/monitors.hpp"
#include "x11/upload.hpp"
#include "x11/window_manager.hpp"
#include "yat/base/env.hpp"
#include "yat/base/log.hpp"
#include "yat/platform/shared_clipboard.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/instance.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

constexpr std::string_view kDisplayLog = "yat_platform::display";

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
    xcb_window_t parent = 0;  // a window manager's frame once it reparented the window, else 0
    x11::WindowRole role;
    bool mapped = false;
    bool states_asked = false;  // the window manager was asked to iconify or maximise it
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

// Leaked on purpose, as its input thread lives until the process ends.
std::atomic<Presenter*> the_presenter{nullptr};

using x11::intern;

// Pixels go out as the 32-bit little-endian words the layer keeps them in.
bool takes_our_pixels(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    if (screen->root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == 24) return f.data->bits_per_pixel == 32;
    return false;
}

void wait_until_taken(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

HWND window_of(Presenter& p, xcb_window_t id) {
    std::lock_guard lock(p.mutex);
    auto found = p.by_id.find(id);
    return found == p.by_id.end() ? nullptr : found->second;
}

// Client coordinates of the X window to the screen's.
POINT on_screen(Presenter& p, HWND window, int x, int y) {
    std::lock_guard lock(p.mutex);
    auto found = p.windows.find(window);
    RECT client = found == p.windows.end() ? RECT{} : found->second.placed.client;
    return POINT{client.left + x, client.top + y};
}

// Where the window's client stands on the screen now. A synthetic
// ConfigureNotify (a window manager's) and the real one of a window on the root
// say so; the real one of a window in a frame is relative to the frame.
std::pair<int, int> screen_origin(Presenter& p, const xcb_configure_notify_event_t& e, bool framed) {
    bool synthetic = (e.response_type & 0x80) != 0;
    if (synthetic || !framed) return {e.x + e.border_width, e.y + e.border_width};
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        p.connection, xcb_translate_coordinates(p.connection, e.window, p.screen->root, 0, 0), nullptr);
    std::pair<int, int> origin = at != nullptr ? std::pair<int, int>{at->dst_x, at->dst_y} : std::pair<int, int>{e.x, e.y};
    std::free(at);
    return origin;
}

// Whether a reported value is the echo of one asked for: those asked before it
// are past too.
template <typename Value>
bool answers_asked(std::deque<Value>& asked, const Value& value) {
    auto found = std::ranges::find(asked, value);
    if (found == asked.end()) return false;
    asked.erase(asked.begin(), found + 1);
    return true;
}

void on_configure(Presenter& p, const xcb_configure_notify_event_t& e) {
    HWND window = nullptr;
    std::optional<std::pair<int, int>> moved;
    std::optional<std::pair<int, int>> sized;
    bool framed = false;
    {
        std::lock_guard lock(p.mutex);
        auto id = p.by_id.find(e.window);
        if (id == p.by_id.end()) return;
        framed = p.windows[id->second].parent != 0;
    }
    std::pair<int, int> origin = screen_origin(p, e, framed);
    {
        std::lock_guard lock(p.mutex);
        auto id = p.by_id.find(e.window);
        if (id == p.by_id.end()) return;
        window = id->second;
        XWindow& w = p.windows[window];
        // XCB keeps each event's whole sequence number beside the 16 bits the server sends.
        const unsigned int sequence = reinterpret_cast<const xcb_generic_event_t&>(e).full_sequence;
        if (w.last_asked && static_cast<std::int32_t>(sequence - *w.last_asked) < 0) return;
        w.last_asked.reset();
        std::pair<int, int> size{e.width, e.height};
        // A full-screen window stands where the layer put it, over its monitor:
        // what the window manager says on the way there is no place of its own.
        const bool full_screen = w.placed.full_screen && w.states_asked;
        // A fixed window has the sizes its program gives: a window manager
        // cannot size it, and a size it reports late (the echo of an earlier
        // size, after the next was asked) is no news. Without one, another
        // client's resize is the server's own.
        const bool fixed = !w.role.resizable && p.window_manager->running();
        if (!answers_asked(w.asked, size) && size != std::pair{w.width, w.height} && !full_screen && !fixed)
            sized = size;
        w.width = e.width;
        w.height = e.height;
        if (!answers_asked(w.asked_places, origin) && origin != w.origin && !full_screen) moved = origin;
        w.origin = origin;
        // The layer goes where the window manager put it: the echo of a place
        // asked before is news again when it comes.
        if (moved || sized) {
            w.asked.clear();
            w.asked_places.clear();
        }
    }
    if (!moved && !sized) return;
    ClientPlace place{window};
    if (moved) place.client_origin = POINT{moved->first, moved->second};
    if (sized) place.client_size = SIZE{sized->first, sized->second};
    inject(place);
}

void on_reparent(Presenter& p, const xcb_reparent_notify_event_t& e) {
    std::lock_guard lock(p.mutex);
    auto id = p.by_id.find(e.window);
    if (id == p.by_id.end()) return;
    p.windows[id->second].parent = e.parent == p.screen->root ? 0 : e.parent;
}

// Pointer input goes to the window the server gave it to, at the point it names
// in that window: which window is on top is the server's to say, not the layer's.
void on_button(Presenter& p, const xcb_button_press_event_t& e, bool down) {
    HWND window = window_of(p, e.event);
    if (window == nullptr) return;
    p.last_time.store(e.time);
    POINT at = on_screen(p, window, e.event_x, e.event_y);
    const Held held = x11::held_of(e.state);
    constexpr auto mouse = PointerDevice::mouse;
    auto press = [&](MouseButton button) { inject(PointerPress{at, down, button, mouse, 1, window, held}); };
    auto turn = [&](int delta, bool horizontal) {
        if (down) inject(WheelTurn{at, delta, horizontal, window, held});
    };
    switch (e.detail) {
        case 1: press(MouseButton::left); break;
        case 2: press(MouseButton::middle); break;
        case 3: press(MouseButton::right); break;
        // The wheel turns as presses of buttons 4 to 7, one notch each; releases say nothing more.
        case 4: turn(120, false); break;
        case 5: turn(-120, false); break;
        case 6: turn(-120, true); break;
        case 7: turn(120, true); break;
        default: break;
    }
}

// The keys and buttons the server holds now, by virtual key.
std::bitset<256> held_now(Presenter& p, const x11::Keyboard& keyboard) {
    std::bitset<256> down;
    if (auto* keymap = xcb_query_keymap_reply(p.connection, xcb_query_keymap(p.connection), nullptr)) {
        down = keyboard.keys_down(keymap->keys);
        std::free(keymap);
    }
    if (auto* pointer = xcb_query_pointer_reply(p.connection, xcb_query_pointer(p.connection, p.screen->root), nullptr)) {
        const Held buttons = x11::held_of(pointer->mask);
        down[VK_LBUTTON] = buttons.left;
        down[VK_RBUTTON] = buttons.right;
        down[VK_MBUTTON] = buttons.middle;
        std::free(pointer);
    }
    return down;
}

void on_focus(Presenter& p, const x11::Keyboard* keyboard, const xcb_focus_in_event_t& e, bool focused) {
    // Only the server moves the focus: another client may send focus events of
    // its own making, which say nothing of where the keys go.
    if ((e.response_type & 0x80) != 0) return;
    // Focus moving inside the window changes nothing for it.
    if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR) return;
    HWND window = window_of(p, e.event);
    if (window == nullptr) return;
    // The keys pressed and released elsewhere meanwhile never came here: what
    // the server holds now is what is down.
    if (focused && keyboard != nullptr) inject(HeldKeys{window, held_now(p, *keyboard)});
    // A keyboard grab (a window manager's Alt+Tab) takes the keys for a while
    // without moving the focus: the window stays active, but what waited for a
    // release ends.
    if (e.mode == XCB_NOTIFY_MODE_GRAB || e.mode == XCB_NOTIFY_MODE_UNGRAB) {
        inject(InputTaken{window});
        return;
    }
    // Without a window manager the keys follow the pointer (the focus is
    // PointerRoot): the window has them while the pointer is in it.
    inject(FocusChange{window, focused});
}

void on_leave(Presenter& p, const xcb_leave_notify_event_t& e) {
    // Into a window inside ours the pointer is still on it, and a grab taking
    // the pointer leaves it where it is. While a press of ours holds the pointer
    // its moves still come here, and the layer's capture says where they go; the
    // grab's end (the release of a drag that went outside) tells the leave.
    constexpr std::uint16_t buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                      XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR) return;
    if (e.mode == XCB_NOTIFY_MODE_GRAB) {
        // Another program took the pointer (a window manager's Alt+drag): its
        // presses and releases meanwhile never come here.
        if ((e.response_type & 0x80) == 0)
            if (HWND window = window_of(p, e.event)) inject(InputTaken{window});
        return;
    }
    if (e.mode == XCB_NOTIFY_MODE_NORMAL && (e.state & buttons) != 0) return;
    if (HWND window = window_of(p, e.event)) inject(PointerLeave{window});
}

// A window unmapped or wholly covered shows nothing: its blinks and frames
// there would cost without being seen.
void on_sight(Presenter& p, xcb_window_t id, std::optional<bool> mapped, std::optional<bool> covered) {
    HWND window = nullptr;
    bool seen = false;
    {
        std::lock_guard lock(p.mutex);
        auto found = p.by_id.find(id);
        if (found == p.by_id.end()) return;
        XWindow& w = p.windows[found->second];
        if (mapped) w.map_told = *mapped;
        if (covered) w.covered = *covered;
        window = found->second;
        seen = w.map_told && !w.covered;
    }
    picture_visibility(window, seen);
}

// A put the server refused (another client detached the shared segment)
// showed nothing, and the windows keep whatever they showed before: each
// window's picture goes again whole, as if the display had lost it.
void on_error(Presenter& p, const xcb_generic_error_t& error) {
    if (!p.upload->refused(error)) return;
    std::vector<std::pair<HWND, RECT>> lost;
    {
        std::lock_guard lock(p.mutex);
        for (const auto& [window, w] : p.windows) lost.emplace_back(window, RECT{0, 0, w.width, w.height});
    }
    for (const auto& [window, all] : lost) picture_exposed(window, all);
}

// The server lost `part` of the window's pixels (an Expose, or a
// GraphicsExpose for what a copy could not fill) having taken our requests up
// to `sequence`: the copies it took after carried the loss along. All of it
// goes again from the kept picture.
void on_lost(Presenter& p, xcb_window_t id, const RECT& part, unsigned int sequence) {
    HWND window = nullptr;
    std::vector<RECT> parts{part};
    {
        std::lock_guard lock(p.mutex);
        auto found = p.by_id.find(id);
        if (found == p.by_id.end()) return;
        window = found->second;
        XWindow& w = p.windows[window];
        for (const XWindow::Copy& copy : w.copies)
            if (static_cast<std::int32_t>(copy.sequence - sequence) > 0) move_along(parts, copy.move);
        for (RECT& r : parts) r = clamped(r, w.width, w.height);
        std::erase_if(parts, [](const RECT& r) { return nothing_in(r); });
        w.lost.insert(w.lost.end(), parts.begin(), parts.end());
        bound_parts(w.lost);
    }
    for (const RECT& r : parts) picture_exposed(window, r);
}

// The server answered each copy up to `sequence`: later exposures come after
// those copies were made.
void on_copies_answered(Presenter& p, xcb_window_t id, unsigned int sequence) {
    std::lock_guard lock(p.mutex);
    auto found = p.by_id.find(id);
    if (found == p.by_id.end()) return;
    std::deque<XWindow::Copy>& copies = p.windows[found->second].copies;
    while (!copies.empty() && static_cast<std::int32_t>(sequence - copies.front().sequence) >= 0) copies.pop_front();
}

void handle(Presenter& p, x11::Keyboard* keyboard, const xcb_generic_event_t& event) {
    if (p.monitors->handle(event) || p.clipboard->handle(event)) return;
    switch (event.response_type & 0x7F) {
        case 0: on_error(p, reinterpret_cast<const xcb_generic_error_t&>(event)); break;
        case XCB_EXPOSE: {
            const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
            on_lost(p, e.window, RECT{e.x, e.y, e.x + e.width, e.y + e.height}, event.full_sequence);
            break;
        }
        // What a copy within the window could not fill (its source off the
        // screen or under another window), then the copy's end; or none of it.
        case XCB_GRAPHICS_EXPOSURE: {
            const auto& e = reinterpret_cast<const xcb_graphics_exposure_event_t&>(event);
            on_lost(p, e.drawable, RECT{e.x, e.y, e.x + e.width, e.y + e.height}, event.full_sequence);
            if (e.count == 0) on_copies_answered(p, e.drawable, event.full_sequence);
            break;
        }
        case XCB_NO_EXPOSURE:
            on_copies_answered(p, reinterpret_cast<const xcb_no_exposure_event_t&>(event).drawable,
                               event.full_sequence);
            break;
        case XCB_CONFIGURE_NOTIFY: on_configure(p, reinterpret_cast<const xcb_configure_notify_event_t&>(event)); break;
        case XCB_REPARENT_NOTIFY: on_reparent(p, reinterpret_cast<const xcb_reparent_notify_event_t&>(event)); break;
        case XCB_MAP_NOTIFY: on_sight(p, reinterpret_cast<const xcb_map_notify_event_t&>(event).window, true, {}); break;
        case XCB_UNMAP_NOTIFY: on_sight(p, reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window, false, {}); break;
        case XCB_VISIBILITY_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_visibility_notify_event_t&>(event);
            on_sight(p, e.window, {}, e.state == XCB_VISIBILITY_FULLY_OBSCURED);
            break;
        }
        case XCB_BUTTON_PRESS: on_button(p, reinterpret_cast<const xcb_button_press_event_t&>(event), true); break;
        case XCB_BUTTON_RELEASE: on_button(p, reinterpret_cast<const xcb_button_press_event_t&>(event), false); break;
        case XCB_MOTION_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            p.last_time.store(e.time);
            if (HWND window = window_of(p, e.event))
                inject(PointerMove{on_screen(p, window, e.event_x, e.event_y), PointerDevice::mouse, 1, window,
                                   x11::held_of(e.state)});
            break;
        }
        case XCB_LEAVE_NOTIFY: on_leave(p, reinterpret_cast<const xcb_leave_notify_event_t&>(event)); break;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
            bool down = (event.response_type & 0x7F) == XCB_KEY_PRESS;
            p.last_time.store(e.time);
            if (keyboard == nullptr || window_of(p, e.event) == nullptr) break;
            if (std::optional<KeyStroke> stroke = keyboard->stroke(e.detail, down, e.state)) inject(*stroke);
            break;
        }
        case XCB_FOCUS_IN: on_focus(p, keyboard, reinterpret_cast<const xcb_focus_in_event_t&>(event), true); break;
        case XCB_FOCUS_OUT: on_focus(p, keyboard, reinterpret_cast<const xcb_focus_in_event_t&>(event), false); break;
        case XCB_CLIENT_MESSAGE: {
            const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (e.type != p.protocols || e.format != 32 || e.data.data32[0] != p.delete_window) break;
            if (HWND window = window_of(p, e.window)) inject(CloseRequest{window});
            break;
        }
        default: break;
    }
}

struct LostHandler {
    std::mutex mutex;
    std::function<void()> lost;
};
LostHandler& lost_handler() {
    static LostHandler* const instance = new LostHandler();
    return *instance;
}

void run_input(Presenter* p) {
    std::unique_ptr<x11::Keyboard> keyboard = x11::Keyboard::open(p->connection);
    if (!keyboard) YAT_LOG(warn, kDisplayLog, "the display has no keyboard map: keys are not passed on");
    while (xcb_generic_event_t* event = xcb_wait_for_event(p->connection)) {
        handle(*p, keyboard.get(), *event);
        std::free(event);
    }
    install_shared_clipboard(nullptr);
    p->clipboard->display_gone();
    std::function<void()> lost;
    {
        std::lock_guard lock(lost_handler().mutex);
        lost = lost_handler().lost;
    }
    if (lost)
        lost();
    else
        YAT_LOG(warn, kDisplayLog, "the display went away: windows are no longer shown");
}

Presenter* connect(const std::string& name) {
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(name.c_str(), &screen_number);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        YAT_LOG(warn, kDisplayLog, "cannot reach the display {}: running without one", name);
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0 || !takes_our_pixels(setup, screens.data)) {
        xcb_disconnect(c);
        YAT_LOG(warn, kDisplayLog, "the display {} has no 24-bit screen in 32-bit pixels: running without one", name);
        return nullptr;
    }
    auto* p = new Presenter();
    p->connection = c;
    p->screen = screens.data;
    p->protocols = intern(c, "WM_PROTOCOLS");
    p->delete_window = intern(c, "WM_DELETE_WINDOW");
    p->net_wm_name = intern(c, "_NET_WM_NAME");
    p->net_wm_pid = intern(c, "_NET_WM_PID");
    p->net_wm_icon = intern(c, "_NET_WM_ICON");
    p->utf8_string = intern(c, "UTF8_STRING");
    std::array<char, 256> host{};
    if (gethostname(host.data(), host.size() - 1) == 0) p->host = host.data();
    p->gc = xcb_generate_id(c);
    // A copy within a window tells what it could not copy (GraphicsExpose), or that it copied all (NoExpose).
    const std::uint32_t exposures = 1;
    xcb_create_gc(c, p->gc, p->screen->root, XCB_GC_GRAPHICS_EXPOSURES, &exposures);
    p->upload = std::make_unique<x11::Upload>(c, p->gc);
    p->clipboard = std::make_unique<x11::ClipboardSelection>(c, *p->screen);
    p->window_manager = std::make_unique<x11::WindowManager>(c, p->screen->root);
    p->monitors = std::make_unique<x11::Monitors>(c, *p->screen, *p->window_manager);
    std::thread(run_input, p).detach();
    // Text copied here reaches other programs, and theirs pastes here, while the display is open.
    install_shared_clipboard(p->clipboard.get());
    return p;
}

Presenter* presenter() { return the_presenter.load(std::memory_order_acquire); }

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

}  // namespace

void on_display_lost(std::function<void()> lost) {
    std::lock_guard lock(lost_handler().mutex);
    lost_handler().lost = std::move(lost);
}

bool display_open() {
    static std::once_flag opened;
    std::call_once(opened, [] {
        std::optional<std::string> name = yat::env_utf8("DISPLAY");
        if (name && !name->empty()) the_presenter.store(connect(*name), std::memory_order_release);
    });
    return presenter() != nullptr;
}

namespace {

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
    if (mask != 0) w.last_asked = xcb_configure_window(p.connection, w.id, mask, values).sequence;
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
    // (the window manager's own memory of it is of a window without a frame).
    const bool leaves_full_screen = state_changed && w.placed.full_screen && !placement.full_screen &&
                                    placement.minimised == w.placed.minimised &&
                                    placement.maximised == w.placed.maximised;
    const bool place_now = !made && !(w.states_asked && ((state_changed && !leaves_full_screen) ||
                                                          placement.minimised || placement.maximised ||
                                                          placement.full_screen));
    if (place_now && !leaves_full_screen) configure(*p, window, w, placement, width, height);
    if (made || placement.title != w.placed.title) set_title(*p, w.id, placement.title);
    if (made || placement.icons != w.placed.icons) set_icons(*p, w.id, placement.icons);
    if (ask && placement.minimised != w.placed.minimised) {
        // Mapping an iconic window is how a program asks for it back.
        if (placement.minimised)
            p->window_manager->ask_to_iconify(w.id);
        else
            xcb_map_window(p->connection, w.id);
    }
    if (ask && placement.maximised != w.placed.maximised)
        w.last_asked = p->window_manager->ask_to_maximise(w.id, placement.maximised);
    // Full screen, the window manager puts it above its panels; left again, it
    // gives the window back the frame it had.
    if (ask && placement.full_screen != w.placed.full_screen)
        w.last_asked = p->window_manager->ask_full_screen(w.id, placement.full_screen);
    // After the request to leave: asked before, the place would be refused while still full screen.
    if (place_now && leaves_full_screen) configure(*p, window, w, placement, width, height);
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

void display_activate(HWND window) {
    Presenter* p = presenter();
    if (p == nullptr) return;
    std::lock_guard lock(p->mutex);
    auto found = p->windows.find(window);
    if (found == p->windows.end() || !found->second.mapped || !p->window_manager->running()) return;
    p->window_manager->ask_to_activate(found->second.id, p->last_time.load());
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

std::uint64_t display_show(HWND window, const std::uint32_t* pixels, int width, int height,
                           std::span<const PictureMove> moves, std::span<const RECT> parts) {
    Presenter* p = presenter();
    if (p == nullptr || width <= 0 || height <= 0) return 0;
    xcb_window_t id = 0;
    std::vector<RECT> sent(parts.begin(), parts.end());
    {
        std::lock_guard lock(p->mutex);
        auto found = p->windows.find(window);
        if (found == p->windows.end()) return 0;
        // A picture of another size than the X window was drawn for a size the
        // window no longer has: resized from outside, its ConfigureNotify is on
        // its way to the window's thread, which draws the picture anew at the new
        // size and sends it whole. Sent now, the old layout would stand in the
        // window, cut or beside the background, as a frame never drawn for it;
        // nothing is lost by waiting, since the X window's next change of size
        // exposes all of it again.
        if (found->second.width != width || found->second.height != height) return 0;
        XWindow& w = found->second;
        id = w.id;
        // The server moves what the window shows, after the puts of earlier
        // frames (one connection keeps its requests in order). What it lost and
        // was not sent again yet is background the copies carry along: where it
        // went goes too, from the picture as the moves left it, and the lost
        // parts with it. Under the lock, so an exposure heard meanwhile is
        // either carried here or told after these copies.
        if (!moves.empty()) {
            std::vector<RECT> carried = std::move(w.lost);
            w.lost.clear();
            for (const PictureMove& move : moves) {
                const RECT to = filled_by(move);
                if (nothing_in(to)) continue;
                const xcb_void_cookie_t copy = xcb_copy_area(
                    p->connection, id, id, p->gc, static_cast<std::int16_t>(to.left - move.dx),
                    static_cast<std::int16_t>(to.top - move.dy), static_cast<std::int16_t>(to.left),
                    static_cast<std::int16_t>(to.top), static_cast<std::uint16_t>(to.right - to.left),
                    static_cast<std::uint16_t>(to.bottom - to.top));
                w.copies.push_back(XWindow::Copy{copy.sequence, move});
                move_along(carried, move);
            }
            for (const RECT& r : carried)
                if (RECT inside = clamped(r, width, height); !nothing_in(inside)) sent.push_back(inside);
        }
        std::erase_if(w.lost, [&](const RECT& lost) {
            return std::ranges::any_of(parts, [&](const RECT& part) { return holds(part, lost); });
        });
    }
    std::uint64_t bytes = 0;
    for (const RECT& r : sent) bytes += static_cast<std::uint64_t>(r.right - r.left) * (r.bottom - r.top) * 4;
    // Taken before the next put may write the shared segment again.
    p->upload->put(id, pixels, width, height, sent, [c = p->connection] { wait_until_taken(c); });
    return bytes;
}

bool display_copies_answered(HWND window) {
    Presenter* p = presenter();
    if (p == nullptr) return true;
    std::lock_guard lock(p->mutex);
    auto found = p->windows.find(window);
    return found == p->windows.end() || found->second.copies.empty();
}

void display_sync() {
    if (Presenter* p = presenter()) wait_until_taken(p->connection);
}

std::uint32_t display_window_of(HWND window) {
    Presenter* p = presenter();
    if (p == nullptr) return 0;
    std::lock_guard lock(p->mutex);
    auto found = p->windows.find(window);
    return found == p->windows.end() ? 0 : found->second.id;
}

}  // namespace yat::platform::win32
