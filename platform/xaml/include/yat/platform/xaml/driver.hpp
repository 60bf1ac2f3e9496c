// Driving the XAML stand-in in tests as a user would: clicks, keys and text go
// in through the window layer's injection (so they are routed exactly as a
// display's input), the clock moves by hand, and the tree can be written out.
//
// A Driver belongs to one test thread and runs a ManualClock for its life:
// `advance(ms)` moves it a millisecond at a time and handles every message due
// (the island's frame ticks and DispatcherTimers fire at their exact times).
// The trap: input is routed only when pumped; every action here pumps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "yat/platform/xaml/hosting.hpp"

namespace yat::platform::xaml::testing {

namespace mux = ::xaml::Microsoft::UI::Xaml;

// A top-level window of the given client size with an island whose content is
// a root Canvas (stretched over the island).
class Driver {
public:
    explicit Driver(int client_width = 800, int client_height = 600);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    HWND window() const;
    HWND island_window() const;
    const ::xaml::Microsoft::UI::Xaml::Hosting::DesktopWindowXamlSource& source() const;
    const ::xaml::Microsoft::UI::Xaml::Controls::Canvas& root() const;

    // Handles every message waiting now, as the shim's loop does.
    void pump();
    // Moves the clock on by `ms`, a millisecond at a time, pumping at each.
    void advance(std::uint64_t ms);
    // One frame: 16 ms.
    void frame() { advance(16); }
    // Frame timer ticks the island has run, and the frames of them at which it
    // handed the window a new picture: a settled island runs none.
    std::uint64_t frame_ticks() const;
    std::uint64_t frames_drawn() const;
    // Timer messages (WM_TIMER, of any timer of the thread) handled so far: the
    // wake-ups a display's loop would have. A settled island causes none.
    std::uint64_t timer_wakeups() const;

    // Pointer actions at an element's centre (or a point of the island's client area).
    void click(const mux::UIElement& element);
    void click_at(double x, double y);
    void double_click(const mux::UIElement& element);
    void right_click(const mux::UIElement& element);
    void move_to(double x, double y);
    // Left button pressed at one island point, moved to another and released there.
    void drag(double from_x, double from_y, double to_x, double to_y);
    // The left button's press and its release alone, at an island point: what a
    // held button does between them is the test's (moves, frames).
    void press_at(double x, double y);
    void release_at(double x, double y);
    // Wheel notches over an element's centre: `delta` 120 a notch, positive away from the user.
    void wheel(const mux::UIElement& element, int delta, bool horizontal = false);
    // A key pressed and released, with its text when it types one.
    void press(WORD virtual_key);
    void key_down(WORD virtual_key);
    void key_up(WORD virtual_key);
    // Each character as a key stroke carrying its text.
    void type(std::u16string_view text);

    // One line per element, indented by depth: class, Name in quotes when set,
    // and the layout slot "x,y wxh" relative to the island.
    std::string dump_tree() const;
    // The window's client as the user sees it (the island painted on the
    // window's backdrop), as a PNG.
    std::vector<std::uint8_t> render_png() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The centre of an element in the island's client coordinates (after layout).
::xaml::Windows::Foundation::Point centre_of(const mux::UIElement& element);

// What a TextBox's undo and redo history keeps, in bytes of text.
std::size_t text_box_history_bytes(const mux::UIElement& box);
// The glyphs a TextBox's laid-out text has room for: what its layouts hold.
std::size_t text_box_glyph_room(const mux::UIElement& box);

// The elements' measures and arranges the calling thread ran that no record
// spared (those YAT_XAML_CHECK_LAYOUT makes anyway are not counted): what a
// change costs the next layout.
struct LayoutRuns {
    std::uint64_t measures = 0, arranges = 0;
};
LayoutRuns layout_runs();

// Makes the next call of that member ("Button.Click", "FrameworkElement.Width",
// "XamlReader.Load", ...) throw hresult_error `error`; later calls work again.
void fail_next(std::string_view member, HRESULT error = E_FAIL);
void clear_faults();

// Breaks every reference cycle among the calling thread's objects (handlers,
// children, values) and forgets its application, islands and timers, so the
// objects go when their last handle does.
void release_thread_objects();
// Objects of the calling thread still alive.
std::size_t live_objects();

}  // namespace yat::platform::xaml::testing
