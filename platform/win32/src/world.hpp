// The window layer's state: the thread queues and the window table, under one
// process-wide lock. Window procedures and timer procedures always run with the
// lock released, since they call back into the layer.
//
// A window handle is its slot's index in the low 32 bits and the slot's
// generation in the high ones; destroying a window moves its slot on to the
// next generation, so an old handle finds nothing rather than a newer window.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "yat/base/clock.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/messages.hpp"

namespace yat::platform::win32 {

struct ThreadQueue;

// A message sent from another thread or process, waiting for the owner's thread.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    LRESULT result = 0;
    bool started = false;
    bool done = false;
    bool delivered = false;      // false when the owner was gone and nothing ran
    std::string directory;       // the sending process's working directory, when one is known
    std::shared_ptr<ThreadQueue> sender;  // woken when done; null for another process
    std::condition_variable* finished = nullptr;  // woken when done, for senders without a queue
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT elapse_ms = 0;
    TIMERPROC procedure = nullptr;
    Instant due{};
};

// A move or size of a window by its frame, or a press on a caption button,
// between the button's press and release; pointer input goes to it meanwhile.
struct FrameDrag {
    HWND window = nullptr;
    LRESULT hit = 0;
    POINT start{};
    RECT start_rect{};
};

// The queue entry of an injected event not routed yet; its input waits in the
// queue's `inputs` under the id in wParam.
inline constexpr UINT unrouted_input = 0xFFFF'FFFFu;

struct ThreadQueue {
    explicit ThreadQueue(std::uint64_t t) : thread(t) {}
    const std::uint64_t thread;
    std::condition_variable wake;
    std::deque<MSG> posted;  // posted and input messages and WM_QUIT, oldest first
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    std::array<BYTE, 256> keys{};  // GetKeyState's table: 0x80 down, 0x01 toggled
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND leave_tracked = nullptr;  // TrackMouseEvent's window, owed a WM_MOUSELEAVE
    std::map<std::uint64_t, Input> inputs;  // injected events not routed yet, by id
    std::uint64_t next_input = 1;
    // Texts that routed key presses carried, oldest first; the last retrieved one
    // is TranslateMessage's.
    std::deque<std::pair<WPARAM, std::u16string>> key_texts;
    std::pair<WPARAM, std::u16string> last_key_text;
    std::optional<FrameDrag> frame_drag;
    // The last press that may start a double-click: a second press of the button
    // on the window, soon enough and near enough, is one.
    struct Click {
        HWND window = nullptr;
        MouseButton button = MouseButton::left;
        POINT at{};
        DWORD time = 0;
    };
    std::optional<Click> last_click;
    // When the thread last looked at its queue, and whether it waits in it now:
    // a thread that does neither for five seconds counts as hung.
    Instant last_look = monotonic_now();
    bool waiting = false;
};

struct Window {
    std::uint64_t thread = 0;
    HWND handle = nullptr;
    std::u16string class_name;
    UINT class_style = 0;
    std::u16string title;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = nullptr;   // null for a top-level window
    bool message_only = false;
    RECT rect{};             // outer rectangle: screen for top-level windows, parent client for children
    RECT client{};           // client rectangle, in the same coordinates as `rect`
    RECT restored{};         // the rectangle to come back to from minimised or maximised
    // The last run of places the window manager gave the normal window, by the
    // sequence they were told at, and the rectangle to come back to before it.
    // A window manager may place the window it maximises before it says so
    // (icewm), with no request of the layer's between: that run then is the
    // maximised place, not a normal one.
    struct PlacesTold {
        unsigned int told;
        RECT restored;
    };
    std::optional<PlacesTold> normal_places_told;
    HWND owner = nullptr;
    bool positioned = false;  // the program chose where it stands, rather than leaving it to the system
    UINT dpi = 96;
    std::map<DWORD, std::vector<BYTE>> dwm_attributes;
    LONG_PTR user_data = 0;
    bool needs_paint = false;
    bool destroying = false;
    DWORD last_size_state = 0;  // WS_MINIMIZE or WS_MAXIMIZE as the last WM_SIZE told it
    // The client size in 96-DPI units the last DPI change kept, and the pixels
    // it suggested for it: while the normal client still has those pixels, the
    // next change starts from the units, so a fit's loss does not stay.
    SIZE dpi_units{};
    SIZE dpi_pixels{};
    std::vector<HWND> children;  // topmost first
    HICON icons[2] = {};  // ICON_SMALL, ICON_BIG as WM_SETICON set them
    // Their images, one of each size, smallest first, taken as they were set
    // and shared with the display's placement; none for no icon.
    std::shared_ptr<const std::vector<IconPixels>> icon_sizes;
};

struct WindowSlot {
    std::uint32_t generation = 1;
    std::unique_ptr<Window> window;
};

struct WindowClass {
    std::u16string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
};

struct World {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, std::shared_ptr<ThreadQueue>> queues;
    std::vector<WindowSlot> slots{1};  // slot 0 is never used, so no handle is 0
    std::vector<std::uint32_t> free_slots;
    std::vector<HWND> top_level;       // topmost first
    std::uint64_t next_timer_id = 1;
    std::vector<WindowClass> classes;
    ATOM next_atom = 0xC000;
    HWND foreground = nullptr;
    UINT system_dpi = 96;
    POINT cursor{};
    std::optional<std::uint64_t> pointer_thread;  // the thread the last pointer event went to
};

// Leaked on purpose: detached threads may still post at exit.
World& world();

// The calling thread's queue, made on first use; the lock must be held.
ThreadQueue& own_queue(std::unique_lock<std::mutex>& lock);
// A thread's queue when it has one; the lock must be held.
std::shared_ptr<ThreadQueue> queue_of(std::uint64_t thread);

// The live window of a handle, else null; the lock must be held.
Window* find_window(HWND handle);
// As `find_window`, and a Panic when the calling thread does not own the window.
Window* owned_window(HWND handle, const char* call);

HWND new_window_slot(std::unique_ptr<Window> window);
// Frees the slot (its handle goes stale), drops the window's posted messages
// into `dropped` for the discard hook and ends what was sent to it unanswered.
void free_window_slot(HWND handle, std::vector<MSG>& dropped);

void report_discarded(const std::vector<MSG>& dropped);

// Hands every message sent to the calling thread to its window, the lock held on
// entry and exit (released around each procedure).
void deliver_sent(std::unique_lock<std::mutex>& lock, ThreadQueue& queue);

// Runs a window's procedure on its thread. 0 when the window is gone.
LRESULT call_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const char* call);

// Noted as a message leaves the queue: the key table follows key messages.
void note_retrieved(ThreadQueue& queue, const MSG& msg);
// The key table takes what the display says is held: the modifiers and buttons
// with an event (but the event's own key, `own`), or, as the keyboard came
// back, every key not `down` is up. A key put down or up so changes no toggle:
// it was never pressed here.
void follow_held(ThreadQueue& queue, const Held& held, WORD own);
void take_held_keys(ThreadQueue& queue, const std::bitset<256>& down);

// Routes the queue's first unrouted event, the lock held on entry and exit
// (released around hit tests); its entry becomes a message or goes.
void route_input(std::unique_lock<std::mutex>& lock, ThreadQueue& queue, std::uint64_t id);
// On the window's thread, without the lock: a top-level window and its
// children take a new DPI; the children hear WM_DPICHANGED_BEFOREPARENT, the
// window WM_DPICHANGED with its rectangle grown or shrunk by the change about
// its top-left, then the children WM_DPICHANGED_AFTERPARENT.
void change_window_dpi(HWND window, UINT dpi);
// Every window of the subtree in `order`, each window before its children when
// `parents_first`, else after them; the lock held.
void walk_subtree(HWND handle, bool parents_first, std::vector<HWND>& order);
// Starts a frame drag from the pressed point (screen coordinates in `at`), for
// default processing of SC_MOVE and SC_SIZE.
void start_frame_drag(HWND window, LRESULT hit, LPARAM at);

// The directory of the message being handled, when another process sent it.
void set_sent_directory(const std::string* directory);
const std::string* current_sent_directory();

// A named message-only window listens for other processes; the listener goes
// with the window. Neither may be called with the lock held.
void bind_window_listener(HWND window, LPCWSTR class_name, LPCWSTR window_name);
void drop_window_listener(HWND window);
// Handles FindWindowExW answered for another process's window.
bool is_proxy(HWND handle);
bool proxy_alive(HWND proxy);
LRESULT send_to_proxy(HWND proxy, UINT message, LPARAM lparam, UINT timeout_ms, bool& answered);

// The display follows a top-level window's place, visibility and title; called
// after each change, without the lock.
void picture_window_changed(HWND window);
// A top-level window's icons changed (WM_SETICON): their images are taken now,
// once, and the display shows them. Without the lock.
void picture_icons_changed(HWND window);
void picture_window_gone(HWND window);
// The theme changed: every picture is drawn again.
void invalidate_all_pictures();
struct PictureWork {
    bool presented = false;
    std::optional<Instant> next;  // when a held-back frame is due
};
// Shows the due pictures of the thread's windows on the display, the lock held
// on entry and exit (released while drawing).
PictureWork present_due_pictures(std::unique_lock<std::mutex>& lock, std::uint64_t thread);

}  // namespace yat::platform::win32
