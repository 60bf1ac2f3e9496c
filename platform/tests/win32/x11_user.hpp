// A test's own X client on a private Xvfb: what a user sees on the display
// and does there through XTEST, and a pump that waits for what the display brings.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/messages.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/own_xvfb.hpp"

namespace yat::platform::win32 {

// One server for the whole process: the window layer connects once.
inline void use_own_display() {
    // Started on the first call and kept until the process exits. Call this before anything
    // connects, since User picks its display from the DISPLAY variable set here.
    static yat::testing::OwnXvfb server;
    ::setenv("DISPLAY", server.display().c_str(), 1);
}

// xcb hands out replies allocated with malloc that the caller must free. A null reply is fine to
// hold, because unique_ptr skips the deleter for it.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
inline Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

// The test's own connection to the display: what a user sees and does.
class User {
public:
    User() : connection_(xcb_connect(std::getenv("DISPLAY"), nullptr)) {
        // xcb_connect returns a connection object even when it fails, so the error has to be asked
        // for separately.
        if (xcb_connection_has_error(connection_) != 0) throw std::runtime_error("no display for the test");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~User() { xcb_disconnect(connection_); }

    // The window's pixels as 0x00RRGGBB.
    std::vector<std::uint32_t> pixels(xcb_window_t window, int& width, int& height) {
        auto geometry = reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        width = geometry->width;
        height = geometry->height;
        auto image = reply(xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
            nullptr));
        // Reads four bytes per pixel with no padding between rows, so it fits windows of depth 24
        // or 32. The data lies inside the reply and is copied out before the reply is freed.
        const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        std::vector<std::uint32_t> out(data, data + static_cast<std::size_t>(width) * height);
        // The top byte is padding or alpha, depending on the depth, and is cleared so that pixels
        // compare by colour: 0xFF102030 becomes 0x00102030.
        for (auto& p : out) p &= 0xFFFFFF;
        return out;
    }
    POINT origin(xcb_window_t window) {
        // Translates the window's own (0, 0) to the root window. The position from its geometry
        // would be relative to its parent, which may be a window manager's frame.
        auto at = reply(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
        return POINT{at->dst_x, at->dst_y};
    }
    bool viewable(xcb_window_t window) {
        auto attributes = reply(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        // A window that is gone gives a null reply and counts as not viewable. Viewable also needs
        // every ancestor to be mapped, not just the window itself.
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        // Both ends are included: keycodes 8 to 255 make 248.
        int count = setup->max_keycode - setup->min_keycode + 1;
        auto map = reply(xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr));
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        // Each keycode owns a row of keysyms_per_keycode entries, and only the first, the one
        // without modifiers, is compared. With 7 per row and a lowest keycode of 8, a match at k =
        // 30 is entry 210 and gives keycode 38. A keysym that needs Shift is not found and throws.
        for (int k = 0; k < count; ++k)
            if (syms[k * map->keysyms_per_keycode] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + k);
        throw std::runtime_error("no key for a keysym");
    }

    void move_to(POINT at) { fake(XCB_MOTION_NOTIFY, 0, at); }
    // Presses and releases carry no position: they happen where the pointer is, so call move_to
    // first.
    void button(std::uint8_t number, bool down) { fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number, {}); }
    void key(xcb_keycode_t code, bool down) { fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, {}); }
    void focus(xcb_window_t window) {
        // The window must be viewable, or the X server refuses the request with an error.
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }
    void resize(xcb_window_t window, std::uint32_t width, std::uint32_t height) {
        // Values go in the order of their mask bits, so width comes before height.
        std::uint32_t size[] = {width, height};
        xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(connection_);
    }
    // What a window manager sends when the user closes the window.
    void ask_to_close(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

private:
    void fake(std::uint8_t type, std::uint8_t detail, POINT at) {
        // Detail 0 makes a motion absolute, and the root says which screen its coordinates belong
        // to; other event types ignore both root and position.
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE,
                            static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), 0);
        // xcb buffers requests, so without the flush the input could sit unsent while the test
        // waits for its effect.
        xcb_flush(connection_);
    }
    xcb_atom_t atom(const char* name) {
        // The 0 means the atom is created if the server doesn't know the name yet.
        auto r = reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
        return r->atom;
    }
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// Handles messages until `done` holds; a thread timer at the hang bound turns a
// wait that never ends into a failure naming what never came.
inline void pump_until(const std::string& what, const std::function<bool()>& done) {
    auto bound = static_cast<UINT>(std::chrono::milliseconds(yat::testing::kHangBound).count());
    // Without a window the system picks the timer's id, so the returned one is kept to recognise
    // its message.
    UINT_PTR guard = SetTimer(nullptr, 0, bound, nullptr);
    while (!done()) {
        // Sleeps until a message comes, so `done` must depend on something that handling a message
        // brings about. It is tested again only after the queue has been emptied.
        WaitMessage();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Other timers fall through and are dispatched as usual; only the guard's own tick
            // ends the wait.
            if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == guard) {
                KillTimer(nullptr, guard);
                throw std::runtime_error("gave up waiting for " + what);
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    KillTimer(nullptr, guard);
}

// Compares the server's pixels with the layer's own capture. A failed ASSERT returns from this
// function only, and the calling test carries on.
inline void expect_display_shows_capture(HWND window, xcb_window_t x_window) {
    User user;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> shown = user.pixels(x_window, width, height);
    std::optional<WindowCapture> capture = capture_window(window);
    ASSERT_TRUE(capture);
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(width, client.right);
    ASSERT_EQ(height, client.bottom);
    ASSERT_EQ(capture->width, width);
    // The capture also holds the rows above the client area, client_top of them, which the X
    // window doesn't show.
    ASSERT_EQ(capture->height - capture->client_top, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Skips those rows: with client_top 30 and width 800, the point (5, 2) is captured
            // pixel 25605 but shown pixel 1605.
            std::uint32_t captured = capture->pixels[static_cast<std::size_t>(y + capture->client_top) * width + x];
            ASSERT_EQ(shown[static_cast<std::size_t>(y) * width + x], captured & 0xFFFFFF) << "at " << x << ", " << y;
        }
}

}  // namespace yat::platform::win32
