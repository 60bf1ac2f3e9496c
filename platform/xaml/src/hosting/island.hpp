// What an island keeps, shared by hosting, input and the driver.
#pragma once

#include <optional>

#include "model/node.hpp"
#include "yat/platform/win32/messages.hpp"

namespace xaml::impl {

struct IslandData {
    HWND host = nullptr;
    HWND window = nullptr;
    NodePtr content;
    NodePtr root;  // the XamlRoot object
    std::vector<std::weak_ptr<Node>> open_popups;
    // Open flyouts live while shown, also when the code that showed one kept no reference.
    std::vector<NodePtr> shown_flyouts;
    Windows::Foundation::Size laid_out{};  // the size of the last layout pass, for XamlRoot.Changed
    // Device pixels per device-independent pixel: the host window's DPI / 96
    // as the last layout pass found it. The island lays out, takes pointer
    // points and notes its damage in device-independent pixels, and paints
    // at this scale.
    double scale = 1;
    double laid_out_scale = 1;  // as XamlRoot.Changed last told
    // The picture change count and window size a frame's layout pass started
    // at, and whether that pass changed nothing: then the next frame needs none.
    std::uint64_t frame_layout_from = 0;
    LONG frame_layout_w = -1, frame_layout_h = -1;
    bool frame_layout_settled = false;
    NodePtr focused;
    mux::FocusState focus_state = mux::FocusState::Unfocused;
    // The island has the keyboard: its window is active and the focus is in it.
    // Without it `focused` stays but shows no focus, and no caret blinks.
    bool window_focused = true;
    // The caret blinks from its last move: shown for a blink time, hidden for one.
    ULONGLONG caret_moved_at = 0;
    bool caret_shown = true;
    bool repaint = false;  // the picture alone changed since the last frame (the caret blinked)
    // Pointer state.
    NodePtr pressed_button;
    NodePtr press_target;
    double press_x = 0, press_y = 0;
    bool right_pressed = false;
    bool dismissing_press = false;  // the button held closed a popup: its release goes nowhere
    NodePtr hovered;
    // Where the mouse last was over the island, so content moving under a
    // resting pointer can hand the hover on; and the picture change it was
    // last checked at.
    bool pointer_known = false;
    double pointer_x = 0, pointer_y = 0;
    std::uint64_t hover_checked = 0;
    ULONGLONG last_tap_time = 0;
    double last_tap_x = -1e9, last_tap_y = -1e9;
    NodePtr last_tap_target;
    Microsoft::UI::Input::PointerDeviceType device = Microsoft::UI::Input::PointerDeviceType::Mouse;
    std::uint32_t pointer_id = 1;  // of the pointer message being routed: 1 the mouse
};

// The island shown in `window` (its own or its host), or null.
NodePtr island_of_window(HWND window);
// Whether the calling thread has an island with its window made: the application shows something.
bool thread_hosts_islands();
IslandData& island_data(Node& island);
NodePtr island_of(const Node& element);
std::vector<NodePtr> open_popups(IslandData& island);

// Registers a window class of the layer once for the process, and answers its name.
LPCWSTR window_class(LPCWSTR name, WNDPROC procedure);

// Input (input.cpp).
// A mouse message (or a pen or touch contact as the left button) at an island point.
void pointer_message(Node& island, UINT message, WPARAM wparam, double x, double y,
                     Microsoft::UI::Input::PointerDeviceType device = Microsoft::UI::Input::PointerDeviceType::Mouse,
                     std::uint32_t pointer_id = 1);
void wheel_message(Node& island, int delta, bool horizontal, WPARAM keys, double x, double y);
// WM_MOUSELEAVE: the mouse went off the island's window; nothing here is under it.
void pointer_left(Node& island);
// At each frame: when anything changed, the element now under a resting mouse
// takes the hover (a wheel scroll, a layout change), as a move there would give it.
void refresh_hover(Node& island);
// The host window's DPI / 96 now (1 when it has none).
double window_scale(const IslandData& island);
// Lays the island's content out now (UpdateLayout on a live element).
void layout_island(Node& island);
// A frame's layout: the pass is skipped while nothing changed since one that
// changed nothing, so an idle window costs next to nothing per frame.
void layout_frame(Node& island);
// The frame timer runs only while a frame has something to do: layout or
// paint asked for, a storyboard or a view moving, a Rendering handler, a
// button held; with only a caret blinking it comes at the blink, and with
// nothing at all it stops. A change, input or posted work starts it again:
// resting islands of the thread run a frame as soon as the queue is handled,
// then frames on the timer. Cheap when none rests.
void wake_frames();
// Frame timer ticks the island has run so far.
std::uint64_t frame_ticks(Node& island);
// Runs an event handler's work: a failure goes to Application.UnhandledException
// and is thrown on unless a handler there marked it handled.
template <class F>
void report_failures(F&& work);
bool report_unhandled(HRESULT code, const hstring& message);
// Keys, focus and the caret's blink (keys_and_focus.cpp).
void key_message(Node& island, const MSG& message);
// The caret shows from now for a blink time (after focus, typing or a click in the text).
void caret_moved(IslandData& island);
// At each frame: turns the focused text box's caret on or off at the blink rate.
void blink_caret(IslandData& island);
// Milliseconds until the focused text box's caret turns on or off; nothing
// while no text box has the focus or the island has not the keyboard.
std::optional<UINT> caret_blink_due(IslandData& island);
// The element at an island point (input.cpp).
NodePtr hit_test(IslandData& island, double x, double y);
// Window focus (window_focus.cpp). Has the island hear its host's activation,
// besides its own window's focus messages.
void watch_host_activation(Node& island);
// The focus or the activation moved: the island takes or gives up the keyboard.
void window_focus_changed(Node& island);
// Drag and drop (drag_drop.cpp): true when a drag starting or under way took the message.
bool drag_pointer(Node& island, UINT message, WPARAM keys, double x, double y, const NodePtr& hit);

}  // namespace xaml::impl

namespace xaml::impl {
template <class F>
void report_failures(F&& work) {
    try {
        work();
    } catch (const hresult_error& e) {
        if (!report_unhandled(e.code(), e.message())) throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        if (!report_unhandled(E_FAIL, to_hstring(e.what()))) throw;
    }
}
}  // namespace xaml::impl
