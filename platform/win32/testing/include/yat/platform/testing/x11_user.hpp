// A test's own X client on a display: what a person sees there (the pixels the
// server holds for a window) and does there (pointer and keys sent through
// XTEST, so they take the same path as a real mouse and keyboard).
//
// One connection per object, used from one thread. Every call makes a round trip,
// so an input has reached the server when the call returns; what the program under
// test makes of it comes later and is waited for by looking (x11_look.hpp).
//
// The one trap: XTEST keys go to the window with the X input focus, or the one
// under the pointer while the focus is PointerRoot (a bare Xvfb's default, as no
// window manager runs): point into the window, or focus it, before typing.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yat::platform::testing {

struct Point {
    int x = 0;
    int y = 0;
};

// A window's pixels at one moment, as 0x00RRGGBB rows from the top.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// X keysyms of the keys tests press, named as on the keyboard.
namespace keys {
inline constexpr xcb_keysym_t shift = 0xffe1;
inline constexpr xcb_keysym_t control = 0xffe3;
inline constexpr xcb_keysym_t alt = 0xffe9;
inline constexpr xcb_keysym_t enter = 0xff0d;
inline constexpr xcb_keysym_t escape = 0xff1b;
inline constexpr xcb_keysym_t tab = 0xff09;
inline constexpr xcb_keysym_t backspace = 0xff08;
inline constexpr xcb_keysym_t up = 0xff52;
inline constexpr xcb_keysym_t down = 0xff54;
inline constexpr xcb_keysym_t left = 0xff51;
inline constexpr xcb_keysym_t right = 0xff53;
inline constexpr xcb_keysym_t page_down = 0xff56;
inline constexpr xcb_keysym_t page_up = 0xff55;
inline constexpr xcb_keysym_t home = 0xff50;
inline constexpr xcb_keysym_t end = 0xff57;
inline constexpr xcb_keysym_t space = 0x20;
}  // namespace keys

class X11User {
public:
    // Connects to `display` (":99"); throws when it cannot.
    explicit X11User(const std::string& display);
    ~X11User();
    X11User(const X11User&) = delete;
    X11User& operator=(const X11User&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // What is on the display.
    Shot shot(xcb_window_t window);
    Point origin(xcb_window_t window);
    // Width and height; none once the window is gone.
    std::optional<std::pair<int, int>> size(xcb_window_t window);
    bool viewable(xcb_window_t window);
    // A top-level window by its title (_NET_WM_NAME, else WM_NAME), the topmost
    // shown one first (a closed window may stay unmapped beside a new one); none
    // while there is none. Under a window manager, the program's window inside
    // the frame the manager put around it.
    std::optional<xcb_window_t> window_titled(std::string_view title);
    // A property's bytes by its atom's name ("WM_NAME"); none when the window has none.
    std::optional<std::string> property(xcb_window_t window, std::string_view name);
    // A property of 32-bit values (windows, atoms, cardinals); empty when the window has none.
    std::vector<std::uint32_t> words(xcb_window_t window, std::string_view name);
    // The window's icon images (_NET_WM_ICON) in the property's order, each
    // pixel a straight 0xAARRGGBB; empty when it has none or it is cut short.
    struct IconImage {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;  // rows top-down
        std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    };
    std::vector<IconImage> icon_images(xcb_window_t window);
    xcb_atom_t atom(std::string_view name);

    // What a window manager says (EWMH and ICCCM), read from the server.
    bool window_manager_running();
    // The managed windows, bottom first (_NET_CLIENT_LIST_STACKING).
    std::vector<xcb_window_t> stacking();
    // The window with the focus, as the window manager shows it (_NET_ACTIVE_WINDOW); 0 for none.
    xcb_window_t active_window();
    // WM_STATE: 1 normal, 3 iconic; 0 while the window is not managed.
    std::uint32_t wm_state(xcb_window_t window);
    // The viewable top-level windows, bottom first.
    std::vector<xcb_window_t> shown_windows();

    // A person's gestures; points are in the window's own coordinates.
    void click(xcb_window_t window, Point at, std::uint8_t button = 1);
    void double_click(xcb_window_t window, Point at);
    // Turns the wheel over `at`: positive notches scroll down, negative up.
    void wheel(xcb_window_t window, Point at, int notches);
    void move_to(xcb_window_t window, Point at);
    // Presses `key` with `modifiers` held, then lets them go in reverse order.
    void press(xcb_keysym_t key, std::initializer_list<xcb_keysym_t> modifiers = {});
    // Types printable ASCII as key strokes, holding Shift where the layout needs it.
    void type(std::string_view text);

    // The raw events behind the gestures, at the root's coordinates.
    void move_on_screen(Point at);
    void button(std::uint8_t number, bool down);
    void key(xcb_keycode_t code, bool down);
    xcb_keycode_t keycode(xcb_keysym_t keysym);

    // Another program's window, shown at `at` with the title (gone with this object).
    xcb_window_t open_window(std::string_view title, Point at, int width, int height);
    // Asks the window manager, as a task bar does, to iconify a window.
    void ask_to_iconify(xcb_window_t window);
    // Asks the window manager, as its frame's maximise button does, to maximise
    // a window or give it back.
    void ask_to_maximise(xcb_window_t window, bool maximised);

    // What a window manager does.
    void focus(xcb_window_t window);
    void resize(xcb_window_t window, int width, int height);
    // Puts the window's top-left at `at` on the screen (under a window manager, asks it to).
    void move(xcb_window_t window, Point at);
    // Sends WM_DELETE_WINDOW, as a window manager does when the person closes it.
    void ask_to_close(xcb_window_t window);

private:
    struct Stroke {
        xcb_keycode_t code = 0;
        bool shifted = false;
    };
    Stroke stroke_for(xcb_keysym_t keysym);
    void fake(std::uint8_t type, std::uint8_t detail, Point at);
    void taken();

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

}  // namespace yat::platform::testing
