// Windows among a window manager's: openbox runs on this executable's own Xvfb,
// frames, places, stacks and focuses the windows as a desktop does, and the
// test's own X client reads what it was told and did from the server.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window_fixture.hpp"
#include "x11_user.hpp"
#include "yat/platform/testing/x11_window_manager.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/own_xvfb.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

// One server and one window manager for the whole process, both started before
// the layer connects.
void use_display_with_window_manager() {
    static yat::testing::OwnXvfb server;
    static yat::platform::testing::OwnWindowManager manager(server.display());
    ::setenv("DISPLAY", server.display().c_str(), 1);
}

// WM_NORMAL_HINTS' flags and fields.
constexpr std::uint32_t program_position = 1u << 2;
constexpr std::uint32_t min_size = 1u << 4;
constexpr std::uint32_t max_size = 1u << 5;
struct SizeHints {
    std::uint32_t flags = 0;
    int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
};
SizeHints size_hints(User& user, xcb_window_t window) {
    std::vector<std::uint32_t> words = user.words(window, "WM_NORMAL_HINTS");
    if (words.size() < 9) return {};
    return SizeHints{words[0], static_cast<int>(words[5]), static_cast<int>(words[6]), static_cast<int>(words[7]),
                     static_cast<int>(words[8])};
}

bool contains(const std::vector<std::uint32_t>& words, std::uint32_t value) {
    return std::ranges::find(words, value) != words.end();
}

// A place the window manager chose reaches the layer with its ConfigureNotify,
// which may come after the window is mapped.
void wait_for_the_layer_at_the_window_place(User& user, const ManagedWindow& w) {
    pump_until("the layer to hear where the window stands", [&] {
        POINT s = user.origin(w.x_window), l = client_origin(w.window);
        return s.x == l.x && s.y == l.y;
    });
}

TEST(Win32WindowManager, OwnershipFramePartsAndAChosenPlaceReachTheWindowManager) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        ManagedWindow main(WS_OVERLAPPEDWINDOW, {100, 100, 740, 580});
        // Motif functions (move 4, resize 2, minimise 8, maximise 16, close 32)
        // and decorations (border 2, resize handles 4, title 8, menu 16,
        // minimise 32, maximise 64).
        struct Row {
            const char* name;
            DWORD style;
            bool owned;
            RECT rect;
            std::uint32_t functions;
            std::uint32_t decorations;
            bool fixed_size;
        };
        const Row rows[] = {
            {"a main window", WS_OVERLAPPEDWINDOW, false, {200, 150, 840, 630}, 62, 126, false},
            {"a sheet owned by it: no resize border, no boxes", WS_CAPTION | WS_SYSMENU, true, {260, 200, 760, 600},
             36, 26, true},
            {"a fixed window of its own, minimise box only", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, false,
             {300, 220, 800, 620}, 44, 58, true},
            {"a window placed by the system", WS_OVERLAPPEDWINDOW, false, {CW_USEDEFAULT, 0, 0, 0}, 62, 126, false},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            ManagedWindow w(row.style, row.rect, row.owned ? main.window : nullptr);
            std::vector<std::uint32_t> owner = user.words(w.x_window, "WM_TRANSIENT_FOR");
            std::vector<std::uint32_t> type = user.words(w.x_window, "_NET_WM_WINDOW_TYPE");
            ASSERT_EQ(type.size(), 1u);
            if (row.owned) {
                EXPECT_EQ(owner, std::vector<std::uint32_t>{main.x_window});
                EXPECT_EQ(type[0], user.atom("_NET_WM_WINDOW_TYPE_DIALOG"));
            } else {
                EXPECT_TRUE(owner.empty());
                EXPECT_EQ(type[0], user.atom("_NET_WM_WINDOW_TYPE_NORMAL"));
            }
            std::vector<std::uint32_t> motif = user.words(w.x_window, "_MOTIF_WM_HINTS");
            ASSERT_EQ(motif.size(), 5u);
            EXPECT_EQ(motif[0], 3u) << "functions and decorations given";
            EXPECT_EQ(motif[1], row.functions);
            EXPECT_EQ(motif[2], row.decorations);

            SizeHints hints = size_hints(user, w.x_window);
            RECT client{};
            GetClientRect(w.window, &client);
            if (row.fixed_size) {
                EXPECT_EQ(hints.flags & (min_size | max_size), min_size | max_size);
                EXPECT_EQ(hints.min_width, client.right);
                EXPECT_EQ(hints.min_height, client.bottom);
                EXPECT_EQ(hints.max_width, client.right);
                EXPECT_EQ(hints.max_height, client.bottom);
            }
            // A chosen place is kept: the client stands where the layer put it.
            const bool chosen = row.rect.left != CW_USEDEFAULT;
            EXPECT_EQ((hints.flags & program_position) != 0, chosen);
            wait_for_the_layer_at_the_window_place(user, w);
            POINT on_server = user.origin(w.x_window);
            POINT in_layer = client_origin(w.window);
            EXPECT_EQ(on_server.x, in_layer.x) << "the layer follows where the window stands";
            EXPECT_EQ(on_server.y, in_layer.y);
            if (chosen) {
                RECT outer{};
                GetWindowRect(w.window, &outer);
                EXPECT_EQ(outer.left, row.rect.left);
                EXPECT_EQ(outer.top, row.rect.top);
            }
        }
    });
}

TEST(Win32WindowManager, SizeLimitsReachTheWindowManagerWheneverTheyChange) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        std::optional<POINT> min_track;
        std::optional<POINT> max_track;
        set_answer([&](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
            if (message != WM_GETMINMAXINFO) return std::nullopt;
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            if (min_track) info->ptMinTrackSize = *min_track;
            if (max_track) info->ptMaxTrackSize = *max_track;
            return 0;
        });
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        RECT outer{};
        RECT client{};
        GetWindowRect(w.window, &outer);
        GetClientRect(w.window, &client);
        const int frame_x = (outer.right - outer.left) - client.right;
        const int frame_y = (outer.bottom - outer.top) - client.bottom;
        struct Row {
            const char* name;
            std::optional<POINT> min;
            std::optional<POINT> max;
        };
        const Row rows[] = {
            {"a minimum", POINT{400, 500}, std::nullopt},
            {"a minimum and a maximum", POINT{300, 200}, POINT{1000, 760}},
            {"a larger minimum", POINT{700, 560}, POINT{1000, 760}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            min_track = row.min;
            max_track = row.max;
            // As a toolkit that changed its limits does: the same size, asked again.
            SetWindowPos(w.window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            pump_until("the limits in WM_NORMAL_HINTS", [&] {
                SizeHints hints = size_hints(user, w.x_window);
                return (hints.flags & min_size) != 0 && hints.min_width == row.min->x - frame_x &&
                       hints.min_height == row.min->y - frame_y &&
                       (!row.max || ((hints.flags & max_size) != 0 && hints.max_width == row.max->x - frame_x &&
                                     hints.max_height == row.max->y - frame_y));
            });
        }
        set_answer(nullptr);
    });
}

// A size the window manager gives below the minimum is answered by a size, not
// a move: the window stays where it stands on the screen.
TEST(Win32WindowManager, ASizeBelowTheMinimumDoesNotMoveTheWindow) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        set_answer([&](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
            if (message != WM_GETMINMAXINFO) return std::nullopt;
            reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = POINT{420, 360};
            return 0;
        });
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {CW_USEDEFAULT, 0, 0, 0});
        const POINT before = user.origin(w.x_window);
        user.resize(w.x_window, 150, 100);
        // Then a size it takes, whose arrival says the one before was answered.
        user.resize(w.x_window, 500, 420);
        pump_until("the size taken", [&] {
            RECT client{};
            GetClientRect(w.window, &client);
            return client.right == 500 && client.bottom == 420;
        });
        const POINT after = user.origin(w.x_window);
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        POINT in_layer = client_origin(w.window);
        EXPECT_EQ(in_layer.x, after.x);
        EXPECT_EQ(in_layer.y, after.y);
        set_answer(nullptr);
    });
}

TEST(Win32WindowManager, ClicksLandInTheWindowClickedToTheFront) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        ManagedWindow lower(WS_OVERLAPPEDWINDOW, {100, 100, 740, 580});
        ManagedWindow upper(WS_OVERLAPPEDWINDOW, {300, 250, 940, 730});
        pump_until("the later window on top", [&] {
            std::vector<xcb_window_t> order = user.stacking();
            return !order.empty() && order.back() == upper.x_window;
        });
        const POINT lower_at = user.origin(lower.x_window);
        const POINT upper_at = user.origin(upper.x_window);
        // A point of the lower window the upper one leaves free.
        user.move_to({lower_at.x + 20, lower_at.y + 20});
        user.button(1, true);
        user.button(1, false);
        pump_until("the lower window raised", [&] {
            std::vector<xcb_window_t> order = user.stacking();
            return !order.empty() && order.back() == lower.x_window && was_recorded(lower.window, WM_LBUTTONUP);
        });
        recorded().clear();
        // Where both windows are, the raised one is clicked.
        const POINT both{upper_at.x + 40, upper_at.y + 30};
        user.move_to(both);
        user.button(1, true);
        user.button(1, false);
        pump_until("the click", [&] {
            return was_recorded(lower.window, WM_LBUTTONUP) || was_recorded(upper.window, WM_LBUTTONUP);
        });
        EXPECT_FALSE(was_recorded(upper.window, WM_LBUTTONDOWN)) << "the window below was clicked";
        for (const Recorded& r : recorded())
            if (r.message == WM_LBUTTONDOWN) {
                EXPECT_EQ(r.window, lower.window);
                EXPECT_EQ(r.lparam, ((both.y - lower_at.y) << 16) | (both.x - lower_at.x));
            }
    });
}

TEST(Win32WindowManager, ActivationAndShowStatesAreAskedOfTheWindowManager) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        ManagedWindow lower(WS_OVERLAPPEDWINDOW, {100, 100, 740, 580});
        ManagedWindow upper(WS_OVERLAPPEDWINDOW, {300, 250, 940, 730});
        const xcb_window_t x = lower.x_window;
        auto on_top = [&] {
            std::vector<xcb_window_t> order = user.stacking();
            return !order.empty() && order.back() == x;
        };
        auto maximised = [&] {
            std::vector<std::uint32_t> state = user.words(x, "_NET_WM_STATE");
            return contains(state, user.atom("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                   contains(state, user.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
        };
        struct Row {
            const char* name;
            std::function<void()> act;
            std::function<bool()> done;
        };
        const Row rows[] = {
            {"SetForegroundWindow raises and focuses the lower window",
             [&] { SetForegroundWindow(lower.window); },
             [&] { return user.active_window() == x && on_top(); }},
            {"SW_MINIMIZE iconifies it", [&] { ShowWindow(lower.window, SW_MINIMIZE); },
             [&] { return user.wm_state(x) == 3; }},
            {"SW_RESTORE brings it back",
             [&] {
                 ShowWindow(lower.window, SW_RESTORE);
                 SetForegroundWindow(lower.window);
             },
             [&] { return user.wm_state(x) == 1 && user.viewable(x) && user.active_window() == x; }},
            {"SW_MAXIMIZE maximises it", [&] { ShowWindow(lower.window, SW_MAXIMIZE); }, maximised},
            {"SW_RESTORE restores it", [&] { ShowWindow(lower.window, SW_RESTORE); },
             [&] { return !maximised() && user.wm_state(x) == 1; }},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            row.act();
            pump_until(row.name, row.done);
        }
        // What the window manager did, the layer holds too: the restored window
        // is the size the window manager gave back, where it stands.
        pump_until("the layer at the window's place", [&] {
            POINT on_server = user.origin(x);
            POINT in_layer = client_origin(lower.window);
            RECT client{};
            GetClientRect(lower.window, &client);
            auto size = user.size(x);
            return on_server.x == in_layer.x && on_server.y == in_layer.y && size &&
                   size->first == client.right && size->second == client.bottom;
        });
    });
}

// The window manager's place for the maximised window waits for the window's
// thread, which restores the window before it takes that place in: the place
// is past, since the restore asked for the normal one after it, and the window
// manager's report of the normal place says nothing new. Taken in, it would
// leave the layer at the maximised place with the window shown at the normal.
TEST(Win32WindowManager, AMaximisedPlaceTakenInAfterARestoreLeavesTheWindowAtItsNormalPlace) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {100, 100, 740, 580});
        wait_for_the_layer_at_the_window_place(user, w);
        pump_until("the queue empty", [] { return GetQueueStatus(QS_INPUT) == 0; });
        const POINT normal = user.origin(w.x_window);
        const auto normal_size = user.size(w.x_window);
        auto maximised = [&] {
            std::vector<std::uint32_t> state = user.words(w.x_window, "_NET_WM_STATE");
            return contains(state, user.atom("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                   contains(state, user.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
        };
        ShowWindow(w.window, SW_MAXIMIZE);
        // Not pumping: the maximised place waits for the window's thread.
        yat::testing::wait_until("the maximised place on its way to the layer", [&] {
            const POINT at = user.origin(w.x_window);
            return maximised() && (at.x != normal.x || at.y != normal.y) && GetQueueStatus(QS_INPUT) != 0;
        });
        ShowWindow(w.window, SW_RESTORE);
        pump_until("the window restored on the display", [&] {
            const POINT at = user.origin(w.x_window);
            return !maximised() && at.x == normal.x && at.y == normal.y && user.size(w.x_window) == normal_size;
        });
        // The maximised place that waited is taken in, or left.
        pump_until("the queue empty", [] { return GetQueueStatus(QS_INPUT) == 0; });
        pump_until("the layer at the window's normal place", [&] {
            RECT client{};
            GetClientRect(w.window, &client);
            const POINT l = client_origin(w.window);
            return l.x == normal.x && l.y == normal.y && normal_size &&
                   std::pair{static_cast<int>(client.right), static_cast<int>(client.bottom)} == *normal_size;
        });
    });
}

TEST(Win32WindowManager, LosingTheFocusToAnotherProgramDeactivatesTheWindow) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {100, 100, 740, 580});
        HWND child = make_window(WS_CHILD | WS_VISIBLE, {10, 10, 210, 110}, w.window);
        pump_until("the window active", [&] { return GetActiveWindow() == w.window && user.active_window() == w.x_window; });
        SetFocus(child);
        recorded().clear();

        xcb_window_t other = user.open_window("another program", {1000, 600}, 300, 200);
        pump_until("the other window managed", [&] { return user.wm_state(other) == 1 && user.viewable(other); });
        user.click(other, {50, 50});
        pump_until("the deactivation", [&] { return was_recorded(w.window, WM_ACTIVATE, WA_INACTIVE); });
        // The focused child loses the keyboard in the same turn as its window.
        EXPECT_TRUE(was_recorded(child, WM_KILLFOCUS)) << "the focused child hears it lost the keyboard";
        EXPECT_EQ(GetActiveWindow(), nullptr);
        EXPECT_EQ(GetFocus(), nullptr);
        pump_until("the other window shown active", [&] { return user.active_window() == other; });
        EXPECT_FALSE(was_recorded(w.window, WM_ACTIVATE, WA_ACTIVE)) << "the focus stays where it was given";

        recorded().clear();
        user.click(w.x_window, {400, 300});
        pump_until("the window active again", [&] {
            return was_recorded(w.window, WM_ACTIVATE, WA_ACTIVE) &&
                   (was_recorded(w.window, WM_SETFOCUS) || was_recorded(child, WM_SETFOCUS));
        });
        EXPECT_EQ(GetActiveWindow(), w.window);
        std::vector<std::uint32_t> hints = user.words(w.x_window, "WM_HINTS");
        ASSERT_GE(hints.size(), 2u);
        EXPECT_EQ(hints[0] & 1u, 1u) << "the input hint given";
        EXPECT_EQ(hints[1], 1u) << "it takes the keyboard";
    });
}

}  // namespace
}  // namespace yat::platform::win32

namespace yat::platform::win32 {
namespace {

// A fixed-size window the program sizes anew, as a dialog fitted to its content
// is: the window manager lets it take the size, as its limits say it may.
TEST(Win32WindowManager, AFixedWindowTakesEverySizeTheProgramGivesIt) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        ManagedWindow w(WS_CAPTION | WS_SYSMENU, {300, 200, 626, 706});
        // The window manager's own placing first: once the layer heard it, a
        // size the program gives is the only news.
        pump_until("the layer at the window manager's place", [&] {
            POINT s = user.origin(w.x_window), l = client_origin(w.window);
            return s.x == l.x && s.y == l.y;
        });
        RECT outer{};
        GetWindowRect(w.window, &outer);
        for (int height : {180, 560}) {
            SCOPED_TRACE(height);
            SetWindowPos(w.window, nullptr, 0, 0, outer.right - outer.left, height, SWP_NOMOVE | SWP_NOZORDER);
            RECT client{};
            GetClientRect(w.window, &client);
            pump_until("the server's window at the size given", [&] {
                auto size = user.size(w.x_window);
                return size && size->first == client.right && size->second == client.bottom;
            });
            SizeHints hints = size_hints(user, w.x_window);
            EXPECT_EQ(hints.min_height, client.bottom);
            EXPECT_EQ(hints.max_height, client.bottom);
            // And it stays so: the layer holds the size the window manager left.
            pump_until("the layer at the server's size", [&] {
                RECT now{};
                GetClientRect(w.window, &now);
                auto size = user.size(w.x_window);
                return size && now.bottom == size->second;
            });
            GetClientRect(w.window, &client);
            EXPECT_EQ(client.bottom, user.size(w.x_window)->second);
        }
    });
}

// The top-left corner dragged in two steps: the window manager moves and sizes
// the window at once (here asked as a pager asks it, _NET_MOVERESIZE_WINDOW),
// and the bottom-right corner stays where it was. The layer takes each place as
// it comes and asks for none of its own: a size asked back would show as the
// window growing again on the way.
TEST(Win32WindowManager, ATopLeftCornerDragKeepsTheBottomRightCorner) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {200, 150, 1200, 850});
        wait_for_the_layer_at_the_window_place(user, w);
        // Every size the window has on the server, as another client sees it.
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> watching(xcb_connect(std::getenv("DISPLAY"), nullptr),
                                                                              &xcb_disconnect);
        xcb_connection_t* watch = watching.get();
        ASSERT_EQ(xcb_connection_has_error(watch), 0);
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(watch, w.x_window, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(watch, xcb_get_input_focus(watch), nullptr));

        const POINT origin = user.origin(w.x_window);
        const std::pair<int, int> size = *user.size(w.x_window);
        const POINT corner{origin.x + size.first, origin.y + size.second};
        auto place = [&](int step) {
            // static gravity (the client's own place), x, y, width and height given, from a pager
            const std::uint32_t flags = 10 | (0xFu << 8) | (2u << 12);
            const int dx = 150 * step, dy = 110 * step;
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = w.x_window;
            event.type = user.atom("_NET_MOVERESIZE_WINDOW");
            const std::uint32_t data[5] = {flags, static_cast<std::uint32_t>(origin.x + dx),
                                           static_cast<std::uint32_t>(origin.y + dy),
                                           static_cast<std::uint32_t>(size.first - dx),
                                           static_cast<std::uint32_t>(size.second - dy)};
            std::memcpy(event.data.data32, data, sizeof data);
            xcb_send_event(user.connection(), 0, user.root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
            xcb_flush(user.connection());
        };
        // The steps come one after the other, as a drag's do, before the layer took in the first.
        place(1);
        place(2);
        pump_until("the window sized from its corner and the layer with it", [&] {
            POINT s = user.origin(w.x_window), l = client_origin(w.window);
            RECT client{};
            GetClientRect(w.window, &client);
            auto now = user.size(w.x_window);
            return s.x == origin.x + 300 && s.x == l.x && s.y == l.y && now && now->first == client.right &&
                   now->second == client.bottom && display_up_to_date(w.window);
        });
        // Whatever the layer would ask has reached the server by the time it answers this.
        std::free(xcb_get_input_focus_reply(user.connection(), xcb_get_input_focus(user.connection()), nullptr));
        std::free(xcb_get_input_focus_reply(watch, xcb_get_input_focus(watch), nullptr));
        int width = size.first, height = size.second;
        while (xcb_generic_event_t* event = xcb_poll_for_event(watch)) {
            if ((event->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
                const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                EXPECT_LE(e->width, width) << "the window grew again during the drag";
                EXPECT_LE(e->height, height) << "the window grew again during the drag";
                width = e->width;
                height = e->height;
            }
            std::free(event);
        }
        const POINT at = user.origin(w.x_window);
        const std::pair<int, int> now = *user.size(w.x_window);
        EXPECT_EQ(at.x + now.first, corner.x);
        EXPECT_EQ(at.y + now.second, corner.y);
    });
}

// The window manager moves and sizes the window while its thread is busy: the
// place waits in the queue, and a change of the window's own meanwhile (its
// title) asks for none of the place the layer still has. Asked for, that would
// put the window back where it stood, and the layer, taking the window
// manager's place in after, would believe it there.
TEST(Win32WindowManager, AChangeMadeBeforeTheLayerTakesInTheWindowManagersPlaceLeavesTheWindowThere) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {200, 150, 840, 630});
        wait_for_the_layer_at_the_window_place(user, w);
        pump_until("the queue empty", [] { return GetQueueStatus(QS_INPUT) == 0; });
        const POINT before = user.origin(w.x_window);
        const POINT moved{before.x + 120, before.y + 80};
        constexpr int width = 700, height = 420;
        user.move(w.x_window, {moved.x, moved.y});
        user.resize(w.x_window, width, height);
        // Not pumping: the place waits for the window's thread.
        yat::testing::wait_until("the window manager's place on its way to the layer", [&] {
            const POINT at = user.origin(w.x_window);
            const auto size = user.size(w.x_window);
            return at.x == moved.x && at.y == moved.y && size == std::pair{width, height} &&
                   GetQueueStatus(QS_INPUT) != 0;
        });
        SetWindowTextW(w.window, u"renamed");
        // The title comes after any place the change asked for, and the window
        // manager handles that before it shows another program's window.
        yat::testing::wait_until("the title on the server",
                                 [&] { return user.property(w.x_window, "WM_NAME") == "renamed"; });
        const xcb_window_t other = user.open_window("another program", {1300, 800}, 200, 100);
        yat::testing::wait_until("the other program's window shown", [&] { return user.viewable(other); });
        const POINT at = user.origin(w.x_window);
        EXPECT_EQ(at.x, moved.x) << "the window was moved back";
        EXPECT_EQ(at.y, moved.y) << "the window was moved back";
        EXPECT_EQ(user.size(w.x_window), (std::pair{width, height})) << "the window was sized back";
        pump_until("the layer at the window manager's place", [&] {
            RECT client{};
            GetClientRect(w.window, &client);
            const POINT l = client_origin(w.window);
            return l.x == moved.x && l.y == moved.y && client.right == width && client.bottom == height;
        });
        const POINT after = user.origin(w.x_window);
        EXPECT_EQ(after.x, moved.x);
        EXPECT_EQ(after.y, moved.y);
    });
}

}  // namespace
}  // namespace yat::platform::win32

namespace yat::platform::win32 {
namespace {

// Full screen as the XAML shim makes a window so: no frame, covering its
// monitor. The window manager is asked, puts it over the whole screen, and
// gives the earlier frame back when the window leaves it.
TEST(Win32WindowManager, AWindowCoveringItsMonitorWithoutAFrameIsFullScreen) {
    use_display_with_window_manager();
    on_fresh_thread([] {
        User user;
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {200, 150, 1000, 750});
        wait_for_the_layer_at_the_window_place(user, w);
        const POINT origin = user.origin(w.x_window);
        const std::pair<int, int> size = *user.size(w.x_window);
        RECT earlier{};
        GetWindowRect(w.window, &earlier);
        auto full_screen = [&] {
            return contains(user.words(w.x_window, "_NET_WM_STATE"), user.atom("_NET_WM_STATE_FULLSCREEN"));
        };
        const LONG_PTR style = GetWindowLongPtrW(w.window, GWL_STYLE);
        SetWindowLongPtrW(w.window, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME)) | WS_POPUP);
        SetWindowPos(w.window, nullptr, 0, 0, 1920, 1080, SWP_NOZORDER | SWP_FRAMECHANGED);
        pump_until("the window full screen over the whole screen", [&] {
            POINT at = user.origin(w.x_window);
            auto now = user.size(w.x_window);
            return full_screen() && at.x == 0 && at.y == 0 && now && now->first == 1920 && now->second == 1080;
        });
        SetWindowLongPtrW(w.window, GWL_STYLE, style);
        SetWindowPos(w.window, nullptr, earlier.left, earlier.top, earlier.right - earlier.left,
                     earlier.bottom - earlier.top, SWP_NOZORDER | SWP_FRAMECHANGED);
        pump_until("the earlier frame again", [&] {
            POINT at = user.origin(w.x_window);
            auto now = user.size(w.x_window);
            return !full_screen() && at.x == origin.x && at.y == origin.y && now && *now == size;
        });
        pump_until("the layer with it", [&] {
            POINT l = client_origin(w.window);
            return l.x == origin.x && l.y == origin.y;
        });
    });
}

}  // namespace
}  // namespace yat::platform::win32
