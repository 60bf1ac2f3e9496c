// What the window manager did, taken in on the window's thread as the system
// does it: its places, its maximise and restore, the focus it gives and takes,
// a close it asks for.
#include "input/window_manager_input.hpp"

#include <mutex>
#include <optional>

#include "windows/display.hpp"
#include "windows/window_moves.hpp"
#include "world.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {
thread_local const WindowManagerPlace* window_manager_place = nullptr;
}  // namespace

WindowManagerPlace::WindowManagerPlace(HWND window, RECT client)
    : window_(window), client_(client), outer_(window_manager_place) {
    window_manager_place = this;
}

WindowManagerPlace::~WindowManagerPlace() { window_manager_place = outer_; }

const WindowManagerPlace* WindowManagerPlace::taking(HWND window) {
    for (const WindowManagerPlace* p = window_manager_place; p != nullptr; p = p->outer_)
        if (p->window_ == window) return p;
    return nullptr;
}

HWND window_of(const Input& input) {
    return std::visit(yat::Overloaded{[](const ClientPlace& p) { return p.window; },
                                      [](const FocusChange& f) { return f.window; },
                                      [](const CloseRequest& c) { return c.window; },
                                      [](const PointerLeave& l) { return l.window; },
                                      [](const InputTaken& t) { return t.window; },
                                      [](const HeldKeys& h) { return h.window; },
                                      [](const DpiChange& d) { return d.window; },
                                      [](const MaximisedChange& m) { return m.window; },
                                      [](const auto&) -> HWND { return nullptr; }},
                      input);
}

namespace {

// Takes in a place the window manager gave: the frame goes around the client
// where it stands now and at the size it has, in one move, so the layer never
// stands at a place that mixes the new with the old.
void take_window_manager_place(HWND window, std::optional<POINT> origin, std::optional<SIZE> size) {
    if (!origin && !size) return;
    RECT rect{}, client{};
    {
        std::lock_guard lock(world().mutex);
        Window* w = find_window(window);
        if (w == nullptr) return;
        rect = w->rect;
        client = w->client;
    }
    const POINT at = origin.value_or(POINT{client.left, client.top});
    const SIZE sized = size.value_or(SIZE{client.right - client.left, client.bottom - client.top});
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!origin) flags |= SWP_NOMOVE;
    if (!size) flags |= SWP_NOSIZE;
    WindowManagerPlace taking(window, RECT{at.x, at.y, at.x + sized.cx, at.y + sized.cy});
    SetWindowPos(window, nullptr, at.x - (client.left - rect.left), at.y - (client.top - rect.top),
                 rect.right - rect.left + sized.cx - (client.right - client.left),
                 rect.bottom - rect.top + sized.cy - (client.bottom - client.top), flags);
}

}  // namespace

// What the window manager did, done as the system does it: a place is taken
// in as it stands, a close is asked of the window. The focus coming is
// activation alone: the window manager gave it, so nothing is asked of it again.
std::optional<MSG> window_manager_event(std::unique_lock<std::mutex>& lock, const Input& input) {
    HWND window = window_of(input);
    Window* w = find_window(window);
    if (w == nullptr) return std::nullopt;
    if (std::holds_alternative<CloseRequest>(input))
        return MSG{window, WM_SYSCOMMAND, SC_CLOSE, 0, static_cast<DWORD>(monotonic_millis()), world().cursor};
    if (const auto* change = std::get_if<DpiChange>(&input)) {
        lock.unlock();
        change_window_dpi(window, change->dpi);
        lock.lock();
        return std::nullopt;
    }
    if (const auto* change = std::get_if<MaximisedChange>(&input)) {
        // The echo of the window's own ShowWindow, or a state a minimised window
        // leaves to its restore, changes nothing; nor does one the window asked
        // anew since.
        const bool maximised = (w->style & WS_MAXIMIZE) != 0;
        if (maximised == change->maximised || (w->style & WS_MINIMIZE) != 0) return std::nullopt;
        // Placed before it said so, the window stands at the window manager's
        // maximised place already: that place is the maximised one, whatever the
        // layer would choose (the frame it leaves a maximised window differs by
        // window manager), and the normal place is the one before it.
        std::optional<RECT> normal;
        if (change->maximised && w->normal_places_told && w->normal_places_told->told == change->told)
            normal = w->normal_places_told->restored;
        const RECT placed = w->client;
        lock.unlock();
        if (!display_still_told(window, change->told).state) {
            lock.lock();
            return std::nullopt;
        }
        // Given back, the window takes the normal place the layer keeps (rescaled
        // by a DPI change meanwhile), not the one the window manager remembers.
        ShowWindow(window, change->maximised ? SW_MAXIMIZE : SW_SHOWNOACTIVATE);
        if (normal) {
            {
                std::lock_guard relock(world().mutex);
                if (Window* now = find_window(window)) now->restored = *normal;
            }
            take_window_manager_place(window, POINT{placed.left, placed.top},
                                      SIZE{placed.right - placed.left, placed.bottom - placed.top});
        }
        lock.lock();
        return std::nullopt;
    }
    if (const auto* place = std::get_if<ClientPlace>(&input)) {
        if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) == 0 && place->told &&
            (!w->normal_places_told || w->normal_places_told->told != *place->told))
            w->normal_places_told = Window::PlacesTold{*place->told, w->restored};
        lock.unlock();
        // What the window asked for since the window manager said this is newer.
        const StillTold still = display_still_told(window, place->told);
        take_window_manager_place(window, still.origin ? place->client_origin : std::nullopt,
                                  still.size ? place->client_size : std::nullopt);
    } else {
        lock.unlock();
        if (std::get<FocusChange>(input).focused)
            activate(window);
        else
            deactivate(window);
    }
    lock.lock();
    return std::nullopt;
}

}  // namespace yat::platform::win32
