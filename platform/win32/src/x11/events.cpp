// The presenter's events, as its input thread reads them: each kind turned into
// the layer's input (pointer, wheel, keys, focus, close) or a window's place,
// and what the server lost of a picture handed to x11/window_picture.cpp.
#include <xcb/xcb.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "windows/display.hpp"
#include "x11/clipboard.hpp"
#include "x11/keys.hpp"
#include "x11/monitors.hpp"
#include "x11/presenter.hpp"
#include "x11/window_manager.hpp"
#include "yat/platform/win32/input.hpp"

namespace yat::platform::win32 {

namespace {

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
        // A synthetic ConfigureNotify (a window manager's, or any client's)
        // tells a place; the size is the one the server gave the window. Past
        // the largest screen the server can have, no picture is kept.
        const bool synthetic = (e.response_type & 0x80) != 0;
        const std::pair<int, int> size = synthetic ? std::pair{w.width, w.height} : p.monitors->bounded(e.width, e.height);
        // A full-screen window stands where the layer put it, over its monitor:
        // what the window manager says on the way there is no place of its own.
        const bool full_screen = w.placed.full_screen && w.states_asked;
        // A fixed window has the sizes its program gives: a window manager
        // cannot size it, and a size it reports late (the echo of an earlier
        // size, after the next was asked) is no news. Without one, another
        // client's resize is the server's own.
        const bool fixed = !w.role.resizable && p.window_manager->running();
        // Given back by the window manager, the window is on its way to the
        // layer's place: the one the window manager remembered is past.
        const bool superseded = w.given_back_told;
        if (!answers_asked(w.asked, size) && size != std::pair{w.width, w.height} && !full_screen && !fixed &&
            !superseded)
            sized = size;
        w.width = size.first;
        w.height = size.second;
        if (!answers_asked(w.asked_places, origin) && origin != w.origin && !full_screen && !superseded)
            moved = origin;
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
    place.told = reinterpret_cast<const xcb_generic_event_t&>(e).full_sequence;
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

// The window manager maximised a window of ours or gave it back by its own
// doing (its frame's button): the layer's state follows. A change the layer
// asked for is its own echo; a window the layer hides, minimises or shows full
// screen keeps the state it has there.
void on_property(Presenter& p, const xcb_property_notify_event_t& e) {
    HWND window = nullptr;
    {
        std::lock_guard lock(p.mutex);
        auto id = p.by_id.find(e.window);
        if (id == p.by_id.end()) return;
        window = id->second;
    }
    const std::optional<bool> maximised = p.window_manager->maximised_by(e);
    if (!maximised) return;
    {
        std::lock_guard lock(p.mutex);
        auto found = p.windows.find(window);
        if (found == p.windows.end()) return;
        XWindow& w = found->second;
        // The state it said before, said again, is no news: a window manager
        // may still tell of its last change (a maximise) after the server took
        // the layer's next request (a restore), which it has yet to read. Each
        // read counts, also one of a report past by the count below, as a read
        // says what holds now.
        const bool said_before = std::exchange(w.said_maximised, *maximised);
        // Told before the server took the layer's last request, the state is past.
        const unsigned int sequence = reinterpret_cast<const xcb_generic_event_t&>(e).full_sequence;
        if (w.last_asked && static_cast<std::int32_t>(sequence - *w.last_asked) < 0) return;
        if (*maximised == said_before) return;
        w.maximised_told = *maximised;
        if (!w.mapped || !w.placed.shown || w.placed.minimised || w.placed.full_screen ||
            w.placed.maximised == *maximised)
            return;
        if (!*maximised) w.given_back_told = true;
    }
    inject(MaximisedChange{window, *maximised, reinterpret_cast<const xcb_generic_event_t&>(e).full_sequence});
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

}  // namespace

void handle(Presenter& p, x11::Keyboard* keyboard, const xcb_generic_event_t& event) {
    // Read before the clipboard takes every property change for its own.
    if ((event.response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
        on_property(p, reinterpret_cast<const xcb_property_notify_event_t&>(event));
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

}  // namespace yat::platform::win32
