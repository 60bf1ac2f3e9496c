// The window layer's side of the display: what the presentation code tells the
// X11 presenter (src/x11/), without any X11 header.
//
// All of it may be called from any thread; none of it with the window layer's
// lock held, since the presenter's input thread injects through that layer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "windows/picture_parts.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/messages.hpp"

namespace yat::platform::win32 {

// Where and how a top-level window shows, and what a window manager is told of it.
struct Placement {
    RECT client{};  // screen coordinates
    bool shown = false;  // visible, minimised or not
    bool minimised = false;
    bool maximised = false;
    bool covers_monitor = false;  // shown, and its rectangle its monitor's
    bool full_screen = false;     // without a frame, covering its monitor
    std::u16string title;
    std::u16string class_name;  // the window's class, which names it where the process set no app id
    DWORD style = 0;            // its frame's parts: caption, resize border, minimise and maximise boxes
    HWND owner = nullptr;
    bool positioned = false;    // the program chose the place, which a window manager should keep
    SIZE min_client{};          // the client sizes the window takes (resizable windows)
    SIZE max_client{};
    // Its icons' images, one of each size, smallest first: what task bars and
    // window lists show beside its title. Shared with the window, as its icons
    // were set: a new place copies none of them. None for no icon.
    std::shared_ptr<const std::vector<IconPixels>> icons;
};

// Set on a window's thread while the layer takes in a place its window manager
// gave (a ClientPlace): the window's place then is the layer's answer to that
// one, whatever the window manager did since, and the presenter asks the
// display only for what the layer changed of it (a size clamped to the window's
// limits). Without this, a place taken in late would be asked back, and fight
// the window manager while a person drags a corner.
class WindowManagerPlace {
public:
    WindowManagerPlace(HWND window, RECT client);
    ~WindowManagerPlace();
    WindowManagerPlace(const WindowManagerPlace&) = delete;
    WindowManagerPlace& operator=(const WindowManagerPlace&) = delete;

    // The one being taken in for the window on this thread, if any.
    static const WindowManagerPlace* taking(HWND window);
    RECT client() const { return client_; }

private:
    HWND window_;
    RECT client_;
    const WindowManagerPlace* outer_;
};

// What of a place or state the window manager told while the display had taken
// `told` requests still stands: a place, size or state the layer asked of the
// display after that is newer. The window's thread may take such news late,
// after it asked for more (a restore following a maximise whose place was on
// its way); taken in then, the old place would stand in the layer while the
// display shows the new one, whose report says nothing new. Without a count,
// or a display, all of it stands.
struct StillTold {
    bool origin = true;
    bool size = true;
    bool state = true;
};
StillTold display_still_told(HWND window, std::optional<unsigned int> told);

// Connects on the first call when `DISPLAY` names a reachable display; false,
// after one warning when it names one that is not, for the rest of the process.
bool display_open();
// Makes, moves, sizes, maps or unmaps the window's X11 window.
void display_place(HWND window, const Placement& placement);
void display_forget(HWND window);
// Shows the client's opaque pixels (0x..RRGGBB, rows top-down), as they are
// after `moves` and then `parts` changed them: the display makes the moves
// within the window, in order, and is sent the parts (and what it lost that
// the moves carried along), then waits until the display has taken them,
// unless they were few and small enough to go in requests that carry them.
// Answers the pixel bytes sent.
std::uint64_t display_show(HWND window, const std::uint32_t* pixels, int width, int height,
                           std::span<const PictureMove> moves, std::span<const RECT> parts);
// Memory of `pixels` words that the display reads a picture from as it
// stands: a picture kept there is shown without a copy of its parts. Nothing
// when the display cannot share memory with us. Freed when the last owner lets
// it go, on any thread, once no show of it is under way.
std::shared_ptr<std::uint32_t[]> display_picture_memory(std::size_t pixels);
// Whether the display told, for each move it made in the window, what it could
// not copy there (parts off the screen or under other windows), which the next
// frame sends again.
bool display_copies_answered(HWND window);
std::uint32_t display_window_of(HWND window);
// Returns once the display has handled every request sent to it so far (a
// round trip); at once without a display.
void display_sync();
// Whether windows stand where the layer puts them with no window manager to
// place them: false without a display, and while one runs.
bool display_unmanaged();
// Asks the window manager, when one runs, to activate the shown window (raise
// it, restore it from the icon, give it the focus); without one it does nothing.
void display_activate(HWND window);
// Without a window manager, gives the shown window the display's keyboard focus,
// as a click into it does on a desktop: the keys no longer follow the pointer
// away, and another program taking the focus later tells the window it lost
// it (with the focus at PointerRoot and the pointer elsewhere, nothing would).
// With one running the focus is its to give, and this does nothing.
void display_take_focus(HWND window);

// From the presenter: the display lost `part` of the window's picture (client
// coordinates), which is sent again from the kept picture without drawing.
void picture_exposed(HWND window, const RECT& part);
// From the presenter: the window came into sight (mapped and not wholly
// covered) or went out of it.
void picture_visibility(HWND window, bool seen);

}  // namespace yat::platform::win32
