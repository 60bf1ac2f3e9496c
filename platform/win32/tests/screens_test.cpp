// The screens a person has: monitors and work areas read from the X server,
// at a size other than the layer's stand-in, split into two monitors with
// RandR and narrowed by a panel, among openbox's windows.
#include <gtest/gtest.h>
#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "window_fixture.hpp"
#include "windows/dpi_change.hpp"
#include "x11/monitors.hpp"
#include "x11_user.hpp"
#include "yat/platform/testing/x11_window_manager.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

constexpr int kWidth = 2560;
constexpr int kHeight = 1440;

// One server of 2560 x 1440 and one window manager for the whole process, both
// started before the layer connects.
void use_large_display() {
    static yat::testing::OwnXvfb server(kWidth, kHeight);
    static yat::platform::testing::OwnWindowManager manager(server.display());
    ::setenv("DISPLAY", server.display().c_str(), 1);
}

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct Seen {
    RECT rect;
    RECT work;
};
std::vector<Seen> monitors_seen() {
    std::vector<Seen> seen;
    for (const MONITORINFO& info : monitors_told()) seen.push_back(Seen{info.rcMonitor, info.rcWork});
    return seen;
}

bool layer_sees(const std::vector<Seen>& expected) {
    std::vector<Seen> seen = monitors_seen();
    if (seen.size() != expected.size()) return false;
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (!same(seen[i].rect, expected[i].rect) || !same(seen[i].work, expected[i].work)) return false;
    return true;
}

const std::vector<Seen> kWholeScreen{{{0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}}};

// RandR's SetMonitor, as `xrandr --setmonitor` sends it, built here: libxcb
// 1.15's own call sizes the request wrongly and closes the connection.
void set_monitor(User& user, const char* name, RECT rect, bool primary, bool with_output) {
    xcb_connection_t* c = user.connection();
    std::vector<xcb_randr_output_t> outputs;
    if (with_output) {
        xcb_randr_get_screen_resources_current_reply_t* resources = xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, user.root()), nullptr);
        ASSERT_NE(resources, nullptr);
        ASSERT_GT(resources->num_outputs, 0);
        outputs.push_back(xcb_randr_get_screen_resources_current_outputs(resources)[0]);
        std::free(resources);
    }
    xcb_randr_monitor_info_t info{};
    info.name = user.atom(name);
    info.primary = primary ? 1 : 0;
    info.nOutput = static_cast<std::uint16_t>(outputs.size());
    info.x = static_cast<std::int16_t>(rect.left);
    info.y = static_cast<std::int16_t>(rect.top);
    info.width = static_cast<std::uint16_t>(rect.right - rect.left);
    info.height = static_cast<std::uint16_t>(rect.bottom - rect.top);
    info.width_in_millimeters = 500;
    info.height_in_millimeters = 300;
    std::vector<std::uint8_t> body(8 + sizeof info + 4 * outputs.size());
    const xcb_window_t root = user.root();
    std::memcpy(body.data() + 4, &root, 4);
    std::memcpy(body.data() + 8, &info, sizeof info);
    if (!outputs.empty()) std::memcpy(body.data() + 8 + sizeof info, outputs.data(), 4 * outputs.size());
    iovec parts[3];
    parts[2].iov_base = body.data();
    parts[2].iov_len = body.size();
    xcb_protocol_request_t request{1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    xcb_void_cookie_t cookie{xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request)};
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    EXPECT_EQ(error, nullptr) << "SetMonitor refused";
    std::free(error);
}

void delete_monitor(User& user, const char* name) {
    std::free(xcb_request_check(user.connection(),
                                xcb_randr_delete_monitor_checked(user.connection(), user.root(), user.atom(name))));
}

// Whether the window's client, as the server has it, fills `area` inside the
// window manager's frame: a title bar above it, thin borders around.
bool fills(User& user, xcb_window_t window, const RECT& area) {
    POINT at = user.origin(window);
    std::optional<std::pair<int, int>> size = user.size(window);
    if (!size) return false;
    const RECT client{at.x, at.y, at.x + size->first, at.y + size->second};
    return client.left >= area.left && client.left - area.left <= 10 && client.right <= area.right &&
           area.right - client.right <= 10 && client.top >= area.top && client.top - area.top <= 40 &&
           client.bottom <= area.bottom && area.bottom - client.bottom <= 10;
}

// A panel along the bottom of the screen, as a desktop's task bar is: a dock
// window whose strut the window manager keeps free. It goes with `user`'s connection.
void open_panel(User& user, int height) {
    xcb_window_t panel = user.open_window("panel", {0, kHeight - height}, kWidth, height);
    xcb_unmap_window(user.connection(), panel);
    const xcb_atom_t dock = user.atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(user.connection(), XCB_PROP_MODE_REPLACE, panel, user.atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then each edge's extent along it
    const std::uint32_t strut[12] = {0, 0, 0, static_cast<std::uint32_t>(height), 0, 0, 0, 0, 0, 0, 0,
                                     static_cast<std::uint32_t>(kWidth - 1)};
    xcb_change_property(user.connection(), XCB_PROP_MODE_REPLACE, panel, user.atom("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_change_property(user.connection(), XCB_PROP_MODE_REPLACE, panel, user.atom("_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(user.connection(), panel);
    xcb_flush(user.connection());
}

TEST(Win32Screens, MonitorsAndWorkAreasFollowWhatTheServerSays) {
    struct Row {
        const char* name;
        std::vector<x11::RandrMonitor> randr;
        std::optional<RECT> work_area;
        std::vector<Seen> expected;
    };
    const Row rows[] = {
        {"one monitor, no window manager", {{0, 0, 2560, 1440, true}}, std::nullopt,
         {{{0, 0, 2560, 1440}, {0, 0, 2560, 1440}}}},
        {"no RandR monitors: the root", {}, std::nullopt, {{{0, 0, 1280, 800}, {0, 0, 1280, 800}}}},
        {"two side by side, the second primary and listed first",
         {{0, 0, 1920, 1080, false}, {1920, 0, 1280, 1024, true}}, std::nullopt,
         {{{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}}, {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}},
        {"a panel of 40 px along the bottom of one", {{0, 0, 1920, 1080, true}, {1920, 0, 1280, 1024, false}},
         RECT{0, 0, 3200, 1040}, {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}}}},
        {"a work area that leaves a monitor nothing gives it the whole monitor",
         {{0, 0, 1280, 800, true}, {1280, 0, 1280, 800, false}}, RECT{0, 0, 1280, 800},
         {{{0, 0, 1280, 800}, {0, 0, 1280, 800}}, {{1280, 0, 2560, 800}, {1280, 0, 2560, 800}}}},
        {"an empty monitor is none", {{0, 0, 0, 0, true}}, std::nullopt, {{{0, 0, 1280, 800}, {0, 0, 1280, 800}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<DisplayMonitor> got = x11::monitors_of(row.randr, 1280, 800, row.work_area);
        ASSERT_EQ(got.size(), row.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(same(got[i].rect, row.expected[i].rect)) << "monitor " << i;
            EXPECT_TRUE(same(got[i].work, row.expected[i].work)) << "work area " << i;
        }
    }
}

TEST(Win32Screens, TheDisplaysDpiIsItsXftDpiResource) {
    const struct {
        const char* resources;
        UINT dpi;
    } rows[] = {
        {"", 96},
        {"Xft.dpi:\t192\n", 192},
        {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 120.4", 120},
        {"*dpi:\t192\nXft.dpiX:\t192\n", 96},
        {"Xft.dpi:\tlarge\n", 96},
        {"Xft.dpi:\t192px\n", 96},
        {"Xft.dpi:\t0\n", 96},
        {"Xft.dpi:\t100000\n", 96},
        {"Xft.dpi:\t192\nXft.dpi:\t144\n", 144},
    };
    for (const auto& row : rows)
        EXPECT_EQ(x11::dpi_of_resources(row.resources), row.dpi) << '"' << row.resources << '"';
}

// Set on the display while windows show (as xrdb does), Xft.dpi is the
// system's and each window's DPI: the window hears WM_DPICHANGED with its
// rectangle at the new DPI, its children before and after it; taken away, the
// DPI is 96 again.
TEST(Win32Screens, AChangedXftDpiIsTheSystemsAndEachWindowHearsIt) {
    use_large_display();
    on_fresh_thread([] {
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        HWND child = make_window(WS_CHILD | WS_VISIBLE, {0, 0, 100, 100}, w.window);
        RECT before{};
        GetWindowRect(w.window, &before);
        std::optional<RECT> suggested;
        set_answer([&](HWND window, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
            if (window == w.window && message == WM_DPICHANGED) suggested = *reinterpret_cast<const RECT*>(lparam);
            return std::nullopt;
        });
        recorded().clear();
        User user;
        const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t192\n";
        xcb_change_property(user.connection(), XCB_PROP_MODE_REPLACE, user.root(), XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(resources.size()), resources.data());
        xcb_flush(user.connection());
        pump_until("WM_DPICHANGED at 192", [&] { return was_recorded(w.window, WM_DPICHANGED, 192); });
        EXPECT_EQ(GetDpiForSystem(), 192u);
        EXPECT_EQ(GetDpiForWindow(w.window), 192u);
        EXPECT_EQ(GetDpiForWindow(child), 192u);
        UINT dpi_x = 0, dpi_y = 0;
        EXPECT_EQ(GetDpiForMonitor(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &dpi_x,
                                   &dpi_y),
                  S_OK);
        EXPECT_EQ(dpi_x, 192u);
        ASSERT_TRUE(suggested.has_value());
        // Twice the size about the client's top-left, which stays where it was.
        const RECT frame = frame_insets(WS_OVERLAPPEDWINDOW, 0, 96);
        const POINT client{before.left + frame.left, before.top + frame.top};
        EXPECT_TRUE(same(*suggested, RECT{client.x - 2 * frame.left, client.y - 2 * frame.top,
                                          client.x - 2 * frame.left + 2 * (before.right - before.left),
                                          client.y - 2 * frame.top + 2 * (before.bottom - before.top)}));
        std::vector<UINT> order;
        for (const Recorded& r : recorded()) {
            if (r.message == WM_DPICHANGED) {
                EXPECT_EQ(r.wparam, 192u | (192u << 16)) << "the DPI in both words";
            }
            if (r.message == WM_DPICHANGED || r.message == WM_DPICHANGED_BEFOREPARENT ||
                r.message == WM_DPICHANGED_AFTERPARENT)
                order.push_back(r.message);
        }
        EXPECT_EQ(order, (std::vector<UINT>{WM_DPICHANGED_BEFOREPARENT, WM_DPICHANGED, WM_DPICHANGED_AFTERPARENT}));

        recorded().clear();
        xcb_delete_property(user.connection(), user.root(), XCB_ATOM_RESOURCE_MANAGER);
        xcb_flush(user.connection());
        pump_until("WM_DPICHANGED at 96", [&] { return was_recorded(w.window, WM_DPICHANGED, 96); });
        EXPECT_EQ(GetDpiForSystem(), 96u);
        EXPECT_EQ(GetDpiForWindow(child), 96u);
        set_answer(nullptr);
    });
}

// The place a window is suggested at a new DPI: its client's size in units at
// that DPI about the client's top-left, fitted into the work area of the monitor
// it lands on.
TEST(Win32Screens, AtANewDpiTheSuggestedRectangleKeepsTheUnitsInsideTheWorkAreaItLandsOn) {
    const RECT frame_192{16, 62, 16, 16};
    const DisplayMonitor screen{{0, 0, 2560, 1440}, {0, 0, 2560, 1400}};
    const DisplayMonitor left{{0, 0, 1600, 1000}, {0, 0, 1600, 980}};
    const DisplayMonitor right{{1600, 0, 3200, 1200}, {1600, 30, 3200, 1200}};
    const struct {
        const char* name;
        POINT client;
        SIZE units;
        UINT dpi;
        RECT frame;
        std::vector<DisplayMonitor> monitors;
        RECT expected;
    } rows[] = {
        {"room for it", {108, 131}, {800, 600}, 192, frame_192, {screen}, {92, 69, 1724, 1347}},
        {"back at 96", {108, 131}, {800, 600}, 96, {8, 31, 8, 8}, {screen}, {100, 100, 916, 739}},
        {"past the right and bottom edges: moved in", {2000, 1000}, {400, 300}, 192, frame_192, {screen},
         {1728, 722, 2560, 1400}},
        {"taller than the work area: moved up and cut", {148, 138}, {1220, 800}, 192, frame_192, {screen},
         {88, 0, 2560, 1400}},
        {"at 144", {100, 100}, {1000, 600}, 144, {12, 46, 12, 12}, {screen}, {88, 54, 1612, 1012}},
        {"no frame (full screen)", {0, 0}, {2560, 1440}, 192, {0, 0, 0, 0}, {screen}, {0, 0, 2560, 1400}},
        {"two monitors, most of it on the right one", {1500, 100}, {400, 300}, 192, frame_192, {left, right},
         {1600, 38, 2432, 716}},
        {"two monitors, on the left one", {200, 100}, {400, 300}, 192, frame_192, {left, right},
         {184, 38, 1016, 716}},
        {"off every monitor: the nearest", {4000, 100}, {100, 100}, 96, {0, 0, 0, 0}, {left, right},
         {3100, 100, 3200, 200}},
    };
    for (const auto& row : rows) {
        const RECT got = rect_at_dpi(row.client, row.units, row.dpi, row.frame, row.monitors);
        EXPECT_TRUE(same(got, row.expected)) << row.name << ": " << got.left << ',' << got.top << ' ' << got.right
                                             << ',' << got.bottom;
    }
}

// A program that takes the suggested rectangle in its normal state, as the
// toolkit does; minimised or maximised it keeps its place.
std::optional<LRESULT> take_suggested(HWND window, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_DPICHANGED || IsZoomed(window) || IsIconic(window)) return std::nullopt;
    const RECT* r = reinterpret_cast<const RECT*>(lparam);
    SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void set_xft_dpi(User& user, UINT dpi) {
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    xcb_change_property(user.connection(), XCB_PROP_MODE_REPLACE, user.root(), XCB_ATOM_RESOURCE_MANAGER,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(resources.size()), resources.data());
    xcb_flush(user.connection());
}

// A scale change while normal or maximised: the place a normal window stands,
// or a maximised one comes back to, is twice its size at 192 within the
// work area, and its size again at 96, though the work area cut it at 192.
TEST(Win32Screens, AScaleChangeRescalesTheNormalPlaceInEveryStateAndARoundTripGivesTheSizeBack) {
    use_large_display();
    constexpr int by_window_manager = -1;
    const struct {
        const char* name;
        int state;  // the ShowWindow command it waits in, 0 normal
        RECT rect;
    } rows[] = {
        {"normal", 0, {100, 100, 900, 700}},
        {"normal, cut at 192", 0, {100, 100, 1400, 900}},
        {"maximised", SW_MAXIMIZE, {100, 100, 900, 700}},
        {"maximised, cut at 192", SW_MAXIMIZE, {100, 100, 1400, 900}},
        // By the frame's button: the window manager gives back the size it
        // remembers, of the old scale, and the layer asks for its own.
        {"maximised by the window manager", by_window_manager, {100, 100, 900, 700}},
    };
    for (const auto& row : rows)
        on_fresh_thread([&] {
            SCOPED_TRACE(row.name);
            ManagedWindow w(WS_OVERLAPPEDWINDOW, row.rect);
            RECT client_96{};
            GetClientRect(w.window, &client_96);
            set_answer(take_suggested);
            User user;
            auto at = [&](UINT dpi) {
                if (row.state == by_window_manager) {
                    user.ask_to_maximise(w.x_window, true);
                    pump_until("the layer hearing the window maximised", [&] { return IsZoomed(w.window) != FALSE; });
                } else if (row.state != 0) {
                    ShowWindow(w.window, row.state);
                }
                set_xft_dpi(user, dpi);
                pump_until("the window at the new DPI", [&] { return GetDpiForWindow(w.window) == dpi; });
                if (row.state == by_window_manager) {
                    user.ask_to_maximise(w.x_window, false);
                    pump_until("the layer hearing the window given back", [&] { return IsZoomed(w.window) == FALSE; });
                } else if (row.state != 0) {
                    ShowWindow(w.window, SW_RESTORE);
                }
                // The window manager's answer taken in: the display's window has the layer's size.
                RECT client{};
                pump_until("the display's window at the layer's size", [&] {
                    GetClientRect(w.window, &client);
                    std::optional<std::pair<int, int>> size = user.size(w.x_window);
                    return size && size->first == client.right && size->second == client.bottom;
                });
                RECT rect{};
                GetWindowRect(w.window, &rect);
                MONITORINFO info{};
                info.cbSize = sizeof info;
                GetMonitorInfoW(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &info);
                EXPECT_TRUE(rect.left >= info.rcWork.left && rect.top >= info.rcWork.top &&
                            rect.right <= info.rcWork.right && rect.bottom <= info.rcWork.bottom)
                    << "at " << dpi << ": " << rect.left << ',' << rect.top << ' ' << rect.right << ',' << rect.bottom;
                return client;
            };
            const RECT client_192 = at(192);
            const bool cut = 2 * (row.rect.right - row.rect.left) > 2560 - 40;
            if (!cut) {
                EXPECT_EQ(client_192.right, 2 * client_96.right);
                EXPECT_EQ(client_192.bottom, 2 * client_96.bottom);
            }
            const RECT back = at(96);
            EXPECT_NEAR(back.right, client_96.right, 1);
            EXPECT_NEAR(back.bottom, client_96.bottom, 1);
            xcb_delete_property(user.connection(), user.root(), XCB_ATOM_RESOURCE_MANAGER);
            xcb_flush(user.connection());
            set_answer(nullptr);
        });
}

// Another client's storm of changes to the resources (appends in a loop, each
// a PropertyNotify) is read once for the run, not once a change, on the thread
// that carries the keys. Held by the server's grab, the layer's read waits and
// the whole storm comes in behind it. A database past what a desktop's
// settings take is not read at all: the DPI stays.
TEST(Win32Screens, AStormOfResourceChangesIsReadOnceAndAnOversizedDatabaseNot) {
    use_large_display();
    on_fresh_thread([] {
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        User user;
        xcb_connection_t* c = user.connection();
        const auto set = [&](std::uint8_t mode, const std::string& text) {
            xcb_change_property(c, mode, user.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                                static_cast<std::uint32_t>(text.size()), text.data());
        };
        // A DPI no row sets, set alone: once the layer has it, every change
        // before was read, and its own read was counted.
        const auto mark = [&](UINT dpi) {
            set(XCB_PROP_MODE_REPLACE, "Xft.dpi:\t" + std::to_string(dpi) + "\n");
            xcb_flush(c);
            pump_until("the marking DPI", [&] { return GetDpiForSystem() == dpi; });
        };
        // A move of the pointer into the window, after the changes: the input
        // thread hears the events in order, so once the window has the move,
        // every change before it was heard.
        int moves = 0;
        const auto heard_all = [&] {
            const POINT origin = user.origin(w.x_window);
            recorded().clear();
            user.move_to({origin.x + 40 + ++moves % 2 * 20, origin.y + 40});
            pump_until("the move after the changes", [&] { return was_recorded(w.window, WM_MOUSEMOVE); });
        };
        mark(100);
        const std::uint64_t before = display_resource_reads();
        xcb_grab_server(c);
        set(XCB_PROP_MODE_REPLACE, "Xft.dpi:\t120\n");
        for (int i = 0; i < 1000; ++i) set(XCB_PROP_MODE_APPEND, "!\n");
        set(XCB_PROP_MODE_REPLACE, "Xft.dpi:\t144\n");
        xcb_ungrab_server(c);
        xcb_flush(c);
        heard_all();
        EXPECT_LE(display_resource_reads() - before, 2u) << "one read for the storm, not one a change";
        pump_until("the DPI at 144", [] { return GetDpiForSystem() == 144; });

        struct Row {
            const char* name;
            std::size_t padding;  // bytes of comment lines after the setting
            bool read;    // whether its 192 is taken, else the mark before stays
        };
        const Row rows[] = {{"a database of a desktop's size", 4 * 1024, true},
                            {"one past a few hundred KiB", 300 * 1024, false},
                            {"one of 16 MiB", 16 * 1024 * 1024, false}};
        UINT marked = 110;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            mark(marked += 2);
            std::string resources = "Xft.dpi:\t192\n";
            while (resources.size() < row.padding) resources += "! a comment line of no setting\n";
            recorded().clear();
            // In parts under the request limit, the server held so that they are read as one.
            xcb_grab_server(c);
            for (std::size_t at = 0; at < resources.size(); at += 128 * 1024)
                set(at == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND, resources.substr(at, 128 * 1024));
            xcb_ungrab_server(c);
            xcb_flush(c);
            heard_all();
            if (row.read) pump_until("the DPI at 192", [] { return GetDpiForSystem() == 192; });
            mark(marked += 2);
            EXPECT_EQ(was_recorded(w.window, WM_DPICHANGED, 192), row.read);
        }
        xcb_delete_property(c, user.root(), XCB_ATOM_RESOURCE_MANAGER);
        xcb_flush(c);
        pump_until("the DPI at 96", [] { return GetDpiForSystem() == 96; });
    });
}

// A database past the bound is told once for a run of its changes, each read
// by itself: another client appending to it again and again writes no line
// each time. Once one that fits was read, one past the bound is told again.
TEST(Win32Screens, AnOversizedDatabaseIsToldOnceForARunOfItsChanges) {
    use_large_display();
    on_fresh_thread([] {
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        User user;
        xcb_connection_t* c = user.connection();
        yat::testing::LogCapture log(LogLevel::warn);
        const auto told = [&] { return log.count("resources are past"); };
        // Each change waits for its own read.
        const auto change = [&](std::uint8_t mode, const std::string& text) {
            const std::uint64_t reads = display_resource_reads();
            xcb_change_property(c, mode, user.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                                static_cast<std::uint32_t>(text.size()), text.data());
            xcb_flush(c);
            pump_until("the resources read", [&] { return display_resource_reads() > reads; });
        };
        const std::string part(128 * 1024, '!');  // comment bytes, under the request limit
        change(XCB_PROP_MODE_REPLACE, "Xft.dpi:\t96\n" + part);
        change(XCB_PROP_MODE_APPEND, "\n" + part);
        EXPECT_EQ(told(), 1u) << "past 256 KiB";
        for (int i = 0; i < 5; ++i) change(XCB_PROP_MODE_APPEND, i % 2 == 0 ? "" : "\n! more\n");
        EXPECT_EQ(told(), 1u) << "a run of changes past the bound";
        change(XCB_PROP_MODE_REPLACE, "Xft.dpi:\t96\n");
        EXPECT_EQ(told(), 1u);
        change(XCB_PROP_MODE_APPEND, part);
        EXPECT_EQ(told(), 1u) << "within the bound";
        change(XCB_PROP_MODE_APPEND, part);
        change(XCB_PROP_MODE_APPEND, "");
        EXPECT_EQ(told(), 2u) << "past the bound again after one that fits";
        xcb_delete_property(c, user.root(), XCB_ATOM_RESOURCE_MANAGER);
        xcb_flush(c);
        pump_until("the DPI at 96", [] { return GetDpiForSystem() == 96; });
    });
}

TEST(Win32Screens, TheScreensSizeIsTheServersAndMaximisingFillsIt) {
    use_large_display();
    on_fresh_thread([] {
        User user;
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), kWidth);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), kHeight);
        ASSERT_TRUE(layer_sees(kWholeScreen));
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        // The window manager is told it may grow to the whole screen.
        std::vector<std::uint32_t> hints = user.words(w.x_window, "WM_NORMAL_HINTS");
        ASSERT_GE(hints.size(), 9u);
        if ((hints[0] & (1u << 5)) != 0) {
            EXPECT_GE(static_cast<int>(hints[7]), kWidth);
            EXPECT_GE(static_cast<int>(hints[8]), kHeight - 40);
        }
        ShowWindow(w.window, SW_MAXIMIZE);
        pump_until("the window filling the screen", [&] { return fills(user, w.x_window, {0, 0, kWidth, kHeight}); });
    });
}

TEST(Win32Screens, APanelNarrowsTheWorkAreaAndAMaximisedWindowLeavesItFree) {
    use_large_display();
    on_fresh_thread([] {
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        recorded().clear();
        {
            User user;
            open_panel(user, 40);
            pump_until("the layer's work area without the panel", [] {
                return layer_sees({{{0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight - 40}}});
            });
            pump_until("WM_SETTINGCHANGE for the work area",
                       [&] { return was_recorded(w.window, WM_SETTINGCHANGE, SPI_SETWORKAREA); });
            ShowWindow(w.window, SW_MAXIMIZE);
            pump_until("the window filling the work area",
                       [&] { return fills(user, w.x_window, {0, 0, kWidth, kHeight - 40}); });
        }
        pump_until("the work area whole again once the panel went", [] { return layer_sees(kWholeScreen); });
    });
}

// Full screen is the whole monitor, not its work area: beside a panel, a
// window without a frame that covers its monitor is full screen, and the
// window manager puts it over the panel. The layer's request goes to the root,
// where a connection of the test's own hears it too, so a window the layer
// does not take for full screen fails at once, not after the wait gives up.
TEST(Win32Screens, AWindowCoveringItsMonitorBesideAPanelIsFullScreenOverThePanel) {
    use_large_display();
    on_fresh_thread([] {
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        {
            User user;
            open_panel(user, 40);
            pump_until("the layer's work area without the panel", [] {
                return layer_sees({{{0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight - 40}}});
            });
            User watch;
            const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(watch.connection(), watch.root(), XCB_CW_EVENT_MASK, &mask);
            const xcb_atom_t state = watch.atom("_NET_WM_STATE");
            const xcb_atom_t full = watch.atom("_NET_WM_STATE_FULLSCREEN");
            const LONG_PTR style = GetWindowLongPtrW(w.window, GWL_STYLE);
            SetWindowLongPtrW(w.window, GWL_STYLE,
                              (style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME)) | WS_POPUP);
            SetWindowPos(w.window, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_FRAMECHANGED);
            // Up to date, the layer has had the server take its requests (a round
            // trip): what it sent the root came here before this round trip's answer.
            pump_until("the frameless window's picture", [&] { return display_up_to_date(w.window); });
            std::free(xcb_get_input_focus_reply(watch.connection(), xcb_get_input_focus(watch.connection()), nullptr));
            bool asked = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(watch.connection())) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->window == w.x_window &&
                    message->type == state && message->data.data32[0] == 1 && message->data.data32[1] == full)
                    asked = true;
                std::free(event);
            }
            ASSERT_TRUE(asked) << "the window manager was not asked to make the window full screen";
            pump_until("the window full screen over the panel", [&] {
                const POINT at = user.origin(w.x_window);
                const std::optional<std::pair<int, int>> size = user.size(w.x_window);
                const std::vector<std::uint32_t> states = user.words(w.x_window, "_NET_WM_STATE");
                return std::ranges::find(states, full) != states.end() && at.x == 0 && at.y == 0 &&
                       size == std::pair{kWidth, kHeight};
            });
        }
        pump_until("the work area whole again once the panel went", [] { return layer_sees(kWholeScreen); });
    });
}

TEST(Win32Screens, TwoMonitorsSetWithRandrAreTwoAndAWindowMaximisesOnItsOwn) {
    use_large_display();
    on_fresh_thread([] {
        User user;
        ManagedWindow w(WS_OVERLAPPEDWINDOW, {1500, 200, 2300, 800});
        recorded().clear();
        const RECT left{0, 0, 1280, 800};
        const RECT right{1280, 0, kWidth, kHeight};
        set_monitor(user, "LEFT", left, true, true);
        set_monitor(user, "RIGHT", right, false, false);
        pump_until("two monitors in the layer", [&] { return layer_sees({{left, left}, {right, right}}); });
        pump_until("WM_DISPLAYCHANGE", [&] { return was_recorded(w.window, WM_DISPLAYCHANGE); });
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
        HMONITOR second = MonitorFromWindow(w.window, MONITOR_DEFAULTTONULL);
        POINT inside{2000, 1000};
        EXPECT_EQ(MonitorFromPoint(inside, MONITOR_DEFAULTTONULL), second);
        EXPECT_EQ(MonitorFromPoint(POINT{100, 1000}, MONITOR_DEFAULTTONULL), nullptr) << "below the left monitor";
        RECT mostly_left{1000, 100, 1400, 300};
        EXPECT_EQ(MonitorFromRect(&mostly_left, MONITOR_DEFAULTTONULL), MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL));
        ShowWindow(w.window, SW_MAXIMIZE);
        pump_until("the window filling the right monitor", [&] { return fills(user, w.x_window, right); });
        ShowWindow(w.window, SW_RESTORE);
        delete_monitor(user, "RIGHT");
        delete_monitor(user, "LEFT");
        pump_until("one monitor again", [] { return layer_sees(kWholeScreen); });
    });
}

}  // namespace
}  // namespace yat::platform::win32
