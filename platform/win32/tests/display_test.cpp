// Windows on a display: a private Xvfb shows them, and an X client of the test's
// own reads their pixels back and acts on them through XTEST as a user would.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "window_fixture.hpp"
#include "x11_user.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/instance.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/own_xvfb.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

bool was_recorded(HWND window, UINT message) {
    return std::ranges::any_of(recorded(), [&](const Recorded& r) { return r.window == window && r.message == message; });
}

TEST(Win32Display, ShowsTheCapturedClientPixelForPixelAlsoAfterAnOutsideResize) {
    on_fresh_thread([] {
        ShownWindow w;
        ASSERT_TRUE(display_connected());
        ASSERT_NE(w.x_window, 0u);
        std::optional<WindowCapture> capture = capture_window(w.window);
        ASSERT_TRUE(capture);
        EXPECT_EQ(capture->client_top, 31);
        EXPECT_EQ(capture->pixels[0], 0xFFF3F3F3u) << "the title strip is the backdrop";
        expect_display_shows_capture(w.window, w.x_window);

        User user;
        user.resize(w.x_window, 500, 300);
        pump_until("the resized frame", [&] {
            RECT client{};
            GetClientRect(w.window, &client);
            return client.right == 500 && client.bottom == 300 && display_up_to_date(w.window);
        });
        EXPECT_TRUE(was_recorded(w.window, WM_SIZE));
        expect_display_shows_capture(w.window, w.x_window);
    });
}

// Resized from outside, the X window is cleared and exposed whole before the
// window's thread hears of its new size. The turn of the loop that answers the
// expose must not send the picture kept for the old size: its layout would
// stand in the window as a frame drawn for no size it had. The window's thread
// runs no loop until then, so that turn sees the expose and not yet the size.
TEST(Win32Display, AnOutsideResizeShowsNoFrameOfTheOldSize) {
    on_fresh_thread([] {
        ShownWindow w;
        User user;
        user.resize(w.x_window, 500, 300);
        yat::testing::wait_until("the expose of the resized window", [&] { return !display_up_to_date(w.window); });
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        const yat::platform::testing::Shot early = user.shot(w.x_window);
        pump_until("the resized frame", [&] {
            RECT client{};
            GetClientRect(w.window, &client);
            return client.right == 500 && client.bottom == 300 && display_up_to_date(w.window);
        });
        std::optional<WindowCapture> capture = capture_window(w.window);
        ASSERT_TRUE(capture);
        ASSERT_EQ(early.width, 500);
        ASSERT_EQ(early.height, 300);
        ASSERT_EQ(capture->width, 500);
        for (int y = 0; y < early.height; ++y)
            for (int x = 0; x < early.width; ++x) {
                const std::uint32_t shown = early.pixels[static_cast<std::size_t>(y) * early.width + x];
                const std::uint32_t drawn =
                    capture->pixels[static_cast<std::size_t>(y + capture->client_top) * capture->width + x] & 0xFFFFFF;
                // The background the server clears to, or the frame of the new size.
                ASSERT_TRUE(shown == 0xF3F3F3u || shown == drawn)
                    << "at " << x << ", " << y << ": " << std::hex << shown << " is neither";
            }
        expect_display_shows_capture(w.window, w.x_window);
    });
}

// Another program's window over part of ours, then gone: the display asks for
// that part again, and it comes from the kept picture, that part alone.
TEST(Win32Display, AnExposeSendsAgainWhatItNamesAndNothingElse) {
    on_fresh_thread([] {
        ShownWindow w;
        User user;
        const POINT origin = user.origin(w.x_window);
        xcb_connection_t* c = user.connection();
        const xcb_window_t cover = xcb_generate_id(c);
        const std::uint32_t values[] = {0xFF0000, 1};  // red, over any window manager's head
        xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, user.root(), static_cast<std::int16_t>(origin.x + 40),
                          static_cast<std::int16_t>(origin.y + 30), 120, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, cover);
        ASSERT_TRUE(user.viewable(cover));
        const std::uint64_t frames = presented_frames(w.window);
        const std::uint64_t bytes = presented_bytes(w.window);
        xcb_destroy_window(c, cover);
        ASSERT_FALSE(user.size(cover));
        // Up to date too: a part this small goes in requests the layer does not
        // wait for, and the display may not have taken them when the frame is counted.
        pump_until("the exposed part sent again",
                   [&] { return presented_frames(w.window) > frames && display_up_to_date(w.window); });
        EXPECT_EQ(presented_bytes(w.window) - bytes, 120u * 50 * 4) << "only the uncovered part goes again";
        expect_display_shows_capture(w.window, w.x_window);
    });
}

// A frame's parts are drawn and sent each by itself: rows one under the
// other (a list whose rows all changed) go as one part, and a change away
// from them as its own, also when they are more rectangles than a frame keeps
// apart, rather than one box round all of them.
TEST(Win32Display, RowsOneUnderTheOtherAreSentAsOnePartBesideAChangeApartFromThem) {
    on_fresh_thread([] {
        ShownWindow w;
        set_paint_source(w.window, test_pattern());
        pump_until("the window shown", [&] { return display_up_to_date(w.window); });
        const std::uint64_t bytes = presented_bytes(w.window);
        constexpr int rows = 10, row_width = 150, row_height = 12;
        // The change apart first, as a view's title is noted before its list's rows.
        invalidate_picture(w.window, RECT{300, 10, 340, 30});
        for (int i = 0; i < rows; ++i)
            invalidate_picture(w.window, RECT{20, 40 + i * row_height, 20 + row_width, 40 + (i + 1) * row_height});
        pump_until("the parts shown", [&] { return display_up_to_date(w.window); });
        EXPECT_EQ(presented_bytes(w.window) - bytes, std::uint64_t{(rows * row_width * row_height + 40 * 20) * 4})
            << "the rows and the part apart, nothing between them";
        expect_display_shows_capture(w.window, w.x_window);
    });
}

// More parts than a frame keeps apart: the two nearest are joined in the box
// round them and the others still go each by itself, not all in one box round
// every part, as a list's moved rows, its scroll bar and its count are.
TEST(Win32Display, PartsPastTheLimitJoinTheNearestAndLeaveTheOthersApart) {
    on_fresh_thread([] {
        ShownWindow w;
        const std::uint64_t bytes = presented_bytes(w.window);
        // Squares of 10 down a diagonal, 40 apart, and two more 2 pixels apart past its end.
        for (int i = 0; i < 7; ++i) invalidate_picture(w.window, RECT{10 + i * 40, 10 + i * 40, 20 + i * 40, 20 + i * 40});
        invalidate_picture(w.window, RECT{300, 300, 310, 310});
        invalidate_picture(w.window, RECT{312, 300, 322, 310});
        // A strip down the side, crossed by rows that each leave two pieces of it.
        invalidate_picture(w.window, RECT{500, 100, 510, 400});
        for (int i = 0; i < 4; ++i) invalidate_picture(w.window, RECT{400, 120 + i * 60, 510, 140 + i * 60});
        pump_until("the parts shown", [&] { return display_up_to_date(w.window); });
        const std::uint64_t sent = (presented_bytes(w.window) - bytes) / 4;
        const std::uint64_t changed = 9 * 10 * 10 + 10 * 300 + 4 * 100 * 20;
        EXPECT_GE(sent, changed);
        // The box round the squares alone holds 312 by 300 pixels.
        EXPECT_LE(sent, 312 * 300 / 2) << "joined past the parts kept apart";
        expect_display_shows_capture(w.window, w.x_window);
    });
}

// A list of rows, each of its own colours along it, scrolled a notch at a time
// as a scroll viewer does: the picture of the list moved, the strip it
// uncovered drawn again.
struct ScrolledList {
    static constexpr int notch = 48;
    HWND window;
    RECT area;
    std::shared_ptr<int> offset = std::make_shared<int>(0);

    ScrolledList(HWND w, RECT list) : window(w), area(list) {
        set_paint_source(window, [list, offset = offset](std::uint32_t* pixels, int width, int, UINT,
                                                          std::span<const RECT> damage) {
            for (const RECT& r : damage)
                for (LONG y = r.top; y < r.bottom; ++y)
                    for (LONG x = r.left; x < r.right; ++x) {
                        const bool in_list = x >= list.left && x < list.right && y >= list.top && y < list.bottom;
                        const auto row = static_cast<std::uint32_t>(in_list ? (y - list.top + *offset) / 20 : 0);
                        pixels[static_cast<std::size_t>(y) * width + x] =
                            in_list ? 0xFF000000u | ((row * 0x9E3779B1u) & 0xFFFF00u) | static_cast<std::uint32_t>(x & 0xFF)
                                    : 0xFF406080u;
                    }
        });
    }
    void scroll() {
        *offset += notch;
        scroll_picture(window, area, 0, -notch);
        invalidate_picture(window, RECT{area.left, area.bottom - notch, area.right, area.bottom});
    }
    std::uint64_t strip_bytes() const { return static_cast<std::uint64_t>(area.right - area.left) * notch * 4; }
};

// The display moves what it shows of a scrolled list and is sent only the
// strip each notch uncovered, also for notches between two frames. What it
// cannot copy (rows under another program's window, or off the screen) comes
// again from the kept picture, and what shows is the whole repaint.
TEST(Win32Display, AScrolledListIsMovedOnTheDisplayAndOnlyTheUncoveredStripIsSent) {
    on_fresh_thread([] {
        ShownWindow w;
        RECT client{};
        GetClientRect(w.window, &client);
        ScrolledList list(w.window, RECT{40, 20, client.right - 40, client.bottom - 20});
        pump_until("the list shown", [&] { return display_up_to_date(w.window); });
        User user;
        xcb_connection_t* c = user.connection();
        auto notches = [&](int count) {
            const std::uint64_t bytes = presented_bytes(w.window);
            for (int i = 0; i < count; ++i) list.scroll();
            pump_until("the notches shown", [&] { return display_up_to_date(w.window); });
            return presented_bytes(w.window) - bytes;
        };
        EXPECT_EQ(notches(1), list.strip_bytes());
        expect_display_shows_capture(w.window, w.x_window);
        EXPECT_EQ(notches(3), 3 * list.strip_bytes()) << "three notches before a frame";
        expect_display_shows_capture(w.window, w.x_window);

        // The lower rows under another program's window, moved up into sight.
        const POINT origin = user.origin(w.x_window);
        const xcb_window_t cover = xcb_generate_id(c);
        const std::uint32_t values[] = {0xFF0000, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, user.root(), static_cast<std::int16_t>(origin.x + 100),
                          static_cast<std::int16_t>(origin.y + list.area.bottom - 100), 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, cover);
        ASSERT_TRUE(user.viewable(cover));
        notches(1);
        notches(2);
        const std::uint64_t frames = presented_frames(w.window);
        xcb_destroy_window(c, cover);
        ASSERT_FALSE(user.size(cover));
        pump_until("the uncovered part sent again",
                   [&] { return presented_frames(w.window) > frames && display_up_to_date(w.window); });
        expect_display_shows_capture(w.window, w.x_window);

        // The lower rows beyond the screen's bottom edge.
        RECT placed{};
        GetWindowRect(w.window, &placed);
        const int screen_bottom = GetSystemMetrics(SM_CYSCREEN);
        SetWindowPos(w.window, nullptr, placed.left, screen_bottom - (placed.bottom - placed.top) + 120, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pump_until("the window half off the screen",
                   [&] { return user.origin(w.x_window).y + client.bottom > screen_bottom && display_up_to_date(w.window); });
        notches(1);
        notches(2);
        // The part on the screen, read from the screen: a window partly off it has no image of its own.
        const POINT at = user.origin(w.x_window);
        const int seen_rows = screen_bottom - at.y;
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, user.root(), static_cast<std::int16_t>(at.x),
                          static_cast<std::int16_t>(at.y), static_cast<std::uint16_t>(client.right),
                          static_cast<std::uint16_t>(seen_rows), ~0u),
            nullptr);
        ASSERT_NE(image, nullptr);
        std::vector<std::uint32_t> seen(static_cast<std::size_t>(client.right) * seen_rows);
        std::memcpy(seen.data(), xcb_get_image_data(image), seen.size() * sizeof(std::uint32_t));
        std::free(image);
        std::optional<WindowCapture> capture = capture_window(w.window);
        ASSERT_TRUE(capture);
        for (int y = 0; y < seen_rows; ++y)
            for (int x = 0; x < client.right; ++x)
                ASSERT_EQ(seen[static_cast<std::size_t>(y) * client.right + x] & 0xFFFFFF,
                          capture->pixels[static_cast<std::size_t>(y + capture->client_top) * capture->width + x] &
                              0xFFFFFF)
                    << "at " << x << ", " << y;
    });
}

// Another client may send Expose events without end before the window's
// thread presents a frame: each is held at the same cost, within a frame's
// parts, and the frame sends them as their bounding box, here all of the
// picture, from the kept picture.
TEST(Win32Display, AFloodOfExposuresIsHeldInAFewPartsAndSentAsAWholeRepaint) {
    on_fresh_thread([] {
        ShownWindow w;
        User user;
        xcb_connection_t* c = user.connection();
        RECT client{};
        GetClientRect(w.window, &client);
        // The server's background over the window: what shows after is what the frame sent.
        xcb_clear_area(c, 0, w.x_window, 0, 0, 0, 0);
        const std::uint64_t frames = presented_frames(w.window);
        const std::uint64_t bytes = presented_bytes(w.window);
        auto send = [&](const auto& event) {
            xcb_send_event(c, 0, w.x_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        };
        for (int i = 0; i < 100'000; ++i) {
            xcb_expose_event_t expose{};
            expose.response_type = XCB_EXPOSE;
            expose.window = w.x_window;
            // Pixels spread over the picture, every tenth beyond its right edge.
            expose.x = static_cast<std::uint16_t>(i % 10 == 9 ? client.right + i % 50 : (i * 7919LL) % client.right);
            expose.y = static_cast<std::uint16_t>((i * 104729LL) % client.bottom);
            expose.width = expose.height = 1;
            send(expose);
        }
        // Told after the exposures, so heard once all of them were taken.
        xcb_visibility_notify_event_t covered{};
        covered.response_type = XCB_VISIBILITY_NOTIFY;
        covered.window = w.x_window;
        covered.state = XCB_VISIBILITY_FULLY_OBSCURED;
        send(covered);
        xcb_flush(c);
        yat::testing::wait_until("the exposures taken", [&] { return !picture_seen(w.window); });
        EXPECT_LE(pending_exposures(w.window), 8u);
        EXPECT_EQ(presented_frames(w.window), frames) << "the window's thread presented nothing meanwhile";

        xcb_visibility_notify_event_t uncovered = covered;
        uncovered.state = XCB_VISIBILITY_UNOBSCURED;
        send(uncovered);
        xcb_flush(c);
        pump_until("the frame of the exposures",
                   [&] { return picture_seen(w.window) && display_up_to_date(w.window); });
        EXPECT_EQ(presented_bytes(w.window) - bytes, static_cast<std::uint64_t>(client.right) * client.bottom * 4);
        expect_display_shows_capture(w.window, w.x_window);
    });
}

// The window's shot once the layer holds its picture shown and the display has
// said nothing since that could change it: a pointer move sent after the layer
// was up to date comes to the window after anything the display told it before
// (a put it refused, a part it lost), so when the move came and no frame
// went meanwhile, what shows now is all that will. A picture that did not
// come is then told at once, not after a wait that can only give up.
yat::platform::testing::Shot settled_shot(User& user, const ShownWindow& w) {
    for (int step = 0; step < 100; ++step) {
        pump_until("the picture up to date", [&] { return display_up_to_date(w.window); });
        const std::uint64_t frames = presented_frames(w.window);
        const POINT origin = user.origin(w.x_window);
        const LPARAM at = (20 << 16) | (20 + step % 2);
        take_messages();
        user.move_to({origin.x + 20 + step % 2, origin.y + 20});
        pump_until("the pointer's move after the picture", [&] {
            return std::ranges::any_of(recorded(), [&](const Recorded& r) {
                return r.window == w.window && r.message == WM_MOUSEMOVE && r.lparam == at;
            });
        });
        if (presented_frames(w.window) == frames && display_up_to_date(w.window)) return user.shot(w.x_window);
    }
    throw std::runtime_error("the picture went on changing: it never settled");
}

// Another client can detach the segment pictures go through (its id is easily
// guessed). The puts the server then refuses tell the layer, whose next frames
// go through a new segment or in requests, the picture whole.
TEST(Win32Display, FramesStillShowAfterAnotherClientDetachesTheSharedSegment) {
    on_fresh_thread([] {
        ShownWindow w;
        User user;
        xcb_connection_t* c = user.connection();
        // The segment's id is one of the layer's connection, below the ids of its windows made since.
        const std::uint32_t mask = xcb_get_setup(c)->resource_id_mask;
        const std::uint32_t base = w.x_window & ~mask;
        bool detached = false;
        for (std::uint32_t id = base + 1; id <= w.x_window + 64 && !detached; ++id) {
            xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_detach_checked(c, id));
            detached = error == nullptr;
            std::free(error);
        }
        ASSERT_TRUE(detached) << "no segment found among the layer's ids";

        set_paint_source(w.window, [](std::uint32_t* pixels, int width, int, UINT, std::span<const RECT> damage) {
            for (const RECT& r : damage)
                for (LONG y = r.top; y < r.bottom; ++y)
                    std::fill_n(pixels + static_cast<std::size_t>(y) * width + r.left, r.right - r.left, 0xFF2060A0u);
        });
        const yat::platform::testing::Shot shot = settled_shot(user, w);
        const auto other = std::ranges::find_if(shot.pixels, [](std::uint32_t pixel) { return pixel != 0x2060A0u; });
        ASSERT_FALSE(shot.pixels.empty());
        ASSERT_TRUE(other == shot.pixels.end())
            << "the new picture did not show: " << std::hex << *other << " at pixel " << std::dec
            << other - shot.pixels.begin();
        set_paint_source(w.window, test_pattern());
        pump_until("the next frame", [&] { return display_up_to_date(w.window); });
        expect_display_shows_capture(w.window, w.x_window);
    });
}

// Covered whole by another program's window, or minimised, the window is out
// of sight, and its watcher hears of each change on the window's thread. One
// covered in part (a terminal over its corner) is still looked at.
TEST(Win32Display, AWindowCoveredWholeOrMinimisedIsOutOfSightOneCoveredInPartIsNot) {
    on_fresh_thread([] {
        ShownWindow w;
        int told = 0;
        watch_picture_seen(w.window, [&] { ++told; });
        ASSERT_TRUE(picture_seen(w.window));
        User user;
        const POINT origin = user.origin(w.x_window);
        xcb_connection_t* c = user.connection();
        auto cover_at = [&](int x, int y, int width, int height) {
            const xcb_window_t cover = xcb_generate_id(c);
            const std::uint32_t values[] = {0x00FF00, 1};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, user.root(), static_cast<std::int16_t>(x),
                              static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                              static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
            xcb_map_window(c, cover);
            return cover;
        };

        const xcb_window_t corner = cover_at(origin.x - 10, origin.y - 10, 100, 80);
        ASSERT_TRUE(user.viewable(corner));
        // The pointer's move comes after the cover's news on the layer's
        // connection: once the window hears it, the layer has heard the news.
        take_messages();
        user.move_to({origin.x + 300, origin.y + 200});
        user.move_to({origin.x + 301, origin.y + 200});
        pump_until("the move past the corner's cover", [&] {
            return std::ranges::any_of(recorded(), [&](const Recorded& r) {
                return r.window == w.window && r.message == WM_MOUSEMOVE && (r.lparam & 0xFFFF) == 301;
            });
        });
        EXPECT_TRUE(picture_seen(w.window)) << "a window covered in part is in sight";
        EXPECT_EQ(told, 0);
        xcb_destroy_window(c, corner);
        ASSERT_FALSE(user.size(corner));

        const xcb_window_t cover = cover_at(origin.x - 10, origin.y - 10, 700, 500);
        ASSERT_TRUE(user.viewable(cover));
        int before = told;
        pump_until("out of sight under the cover", [&] { return !picture_seen(w.window) && told > before; });
        xcb_destroy_window(c, cover);
        ASSERT_FALSE(user.size(cover));
        before = told;
        pump_until("in sight again", [&] { return picture_seen(w.window) && told > before; });
        ShowWindow(w.window, SW_MINIMIZE);
        before = told;
        pump_until("out of sight minimised", [&] { return !picture_seen(w.window) && told > before; });
        ShowWindow(w.window, SW_RESTORE);
        before = told;
        pump_until("in sight restored", [&] { return picture_seen(w.window) && told > before; });
    });
}

// A window manager that ended leaves the root naming its check window: one
// gone, or one that no longer names itself. No one is there to ask, so the
// layer minimises and maximises the window itself.
TEST(Win32Display, ACheckWindowLeftByAnEndedWindowManagerLeavesMinimiseAndMaximiseToTheLayer) {
    on_fresh_thread([] {
        ShownWindow w;
        User user;
        xcb_connection_t* c = user.connection();
        const xcb_atom_t check = user.atom("_NET_SUPPORTING_WM_CHECK");
        // The other tests of this display see none.
        struct Leftover {
            User& user;
            xcb_atom_t check;
            ~Leftover() {
                xcb_delete_property(user.connection(), user.root(), check);
                (void)user.words(user.root(), "_NET_SUPPORTING_WM_CHECK");
            }
        } leftover{user, check};
        auto name_check = [&](xcb_window_t on, xcb_window_t named) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, check, XCB_ATOM_WINDOW, 32, 1, &named);
        };
        // Requests to the display go in order: once it shows a title set after
        // a change, it has carried out the change.
        int titles = 0;
        auto carried_out = [&] {
            const std::string title = "leftover " + std::to_string(++titles);
            SetWindowTextW(w.window, std::u16string(title.begin(), title.end()).c_str());
            pump_until("the title " + title, [&] { return user.property(w.x_window, "WM_NAME") == title; });
        };
        struct Row {
            const char* name;
            bool gone;
        };
        for (const Row row : {Row{"gone", true}, Row{"no longer naming itself", false}}) {
            SCOPED_TRACE(row.name);
            const xcb_window_t left = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, left, user.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
            name_check(user.root(), left);
            if (row.gone) {
                name_check(left, left);
                xcb_destroy_window(c, left);
            }
            ASSERT_EQ(user.words(user.root(), "_NET_SUPPORTING_WM_CHECK"), std::vector<std::uint32_t>{left});
            ASSERT_FALSE(user.window_manager_running());
            const std::optional<std::pair<int, int>> restored = user.size(w.x_window);
            ASSERT_TRUE(restored);

            ShowWindow(w.window, SW_MINIMIZE);
            carried_out();
            EXPECT_FALSE(user.viewable(w.x_window)) << "minimised";
            ShowWindow(w.window, SW_RESTORE);
            carried_out();
            EXPECT_TRUE(user.viewable(w.x_window)) << "restored";
            ShowWindow(w.window, SW_MAXIMIZE);
            carried_out();
            RECT client{};
            GetClientRect(w.window, &client);
            EXPECT_GT(client.right, restored->first);
            EXPECT_EQ(user.size(w.x_window), std::make_pair(static_cast<int>(client.right), static_cast<int>(client.bottom))) << "maximised";
            ShowWindow(w.window, SW_RESTORE);
            carried_out();
            EXPECT_EQ(user.size(w.x_window), restored) << "restored";
            if (!row.gone) xcb_destroy_window(c, left);
        }
    });
}

TEST(Win32Display, ClickWheelAndShiftAArriveAsTheSystemsMessages) {
    on_fresh_thread([] {
        ShownWindow w;
        SHORT shift_at_key = 0;
        set_answer([&](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_KEYDOWN && wparam == 'A') shift_at_key = GetKeyState(VK_SHIFT);
            return std::nullopt;
        });
        User user;
        POINT origin = user.origin(w.x_window);
        user.move_to({origin.x + 50, origin.y + 40});
        user.button(1, true);
        user.button(1, false);
        pump_until("WM_LBUTTONDOWN", [&] { return was_recorded(w.window, WM_LBUTTONDOWN); });
        for (const Recorded& r : recorded()) {
            if (r.message == WM_LBUTTONDOWN) {
                EXPECT_EQ(r.lparam, (40 << 16) | 50);
            }
        }

        user.button(4, true);
        user.button(4, false);
        pump_until("WM_MOUSEWHEEL", [&] { return was_recorded(w.window, WM_MOUSEWHEEL); });
        for (const Recorded& r : recorded()) {
            if (r.message == WM_MOUSEWHEEL) {
                EXPECT_EQ(static_cast<SHORT>(r.wparam >> 16), 120);
            }
        }

        user.focus(w.x_window);
        xcb_keycode_t shift = user.keycode(0xFFE1);  // Shift_L
        xcb_keycode_t a = user.keycode('a');
        user.key(shift, true);
        user.key(a, true);
        user.key(a, false);
        user.key(shift, false);
        pump_until("WM_CHAR", [&] { return was_recorded(w.window, WM_CHAR); });
        EXPECT_LT(shift_at_key, 0) << "Shift is down while 'A' is handled";
        for (const Recorded& r : recorded()) {
            if (r.message == WM_CHAR) {
                EXPECT_EQ(r.wparam, WPARAM{'A'});
            }
        }
    });
}

// The right and middle buttons held while the pointer moves are in the move's
// key state and the queue's, each as itself.
TEST(Win32Display, ARightOrMiddleButtonHeldWhileThePointerMovesIsInTheMovesKeyState) {
    on_fresh_thread([] {
        ShownWindow w;
        WORD asked = 0;
        std::vector<std::pair<LPARAM, SHORT>> held_at_moves;
        set_answer([&](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
            if (message == WM_MOUSEMOVE) held_at_moves.emplace_back(lparam, GetKeyState(asked));
            return std::nullopt;
        });
        User user;
        const POINT origin = user.origin(w.x_window);
        struct Case {
            const char* name;
            std::uint8_t button;
            WPARAM mask;
            WORD key;
            UINT released;
        };
        const Case cases[] = {{"right", 3, MK_RBUTTON, VK_RBUTTON, WM_RBUTTONUP},
                              {"middle", 2, MK_MBUTTON, VK_MBUTTON, WM_MBUTTONUP}};
        int x = 50;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            asked = c.key;
            user.move_to({origin.x + x, origin.y + 40});
            user.button(c.button, true);
            x += 10;
            user.move_to({origin.x + x, origin.y + 40});
            user.button(c.button, false);
            const LPARAM at = (40 << 16) | x;
            pump_until("the button's release", [&] { return was_recorded(w.window, c.released); });
            const auto move = std::ranges::find_if(recorded(), [&](const Recorded& r) {
                return r.window == w.window && r.message == WM_MOUSEMOVE && r.lparam == at;
            });
            ASSERT_NE(move, recorded().end()) << "the move while the button was held";
            EXPECT_EQ(move->wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), c.mask);
            const auto held = std::ranges::find(held_at_moves, at, &std::pair<LPARAM, SHORT>::first);
            ASSERT_NE(held, held_at_moves.end());
            EXPECT_LT(held->second, 0) << "the button is down in the key state";
            take_messages();
            held_at_moves.clear();
        }
    });
}

// The modifiers a key carries are the display's: a Shift released while no
// window of the process had the focus (its window gone) is up again for the
// next window's keys.
TEST(Win32Display, AShiftReleasedWhileNoWindowHereHasTheFocusIsUpForTheNextKey) {
    use_own_display();
    on_fresh_thread([] {
        User user;
        const xcb_keycode_t shift = user.keycode(0xFFE1);  // Shift_L
        {
            ShownWindow first;
            user.focus(first.x_window);
            user.key(shift, true);
            pump_until("Shift down in the first window", [&] { return was_recorded(first.window, WM_KEYDOWN); });
        }
        // Away from where the next window shows, so the release goes to no window of ours.
        user.move_to({5, 5});
        user.key(shift, false);
        ShownWindow second;
        take_messages();
        user.focus(second.x_window);
        user.key(user.keycode('a'), true);
        user.key(user.keycode('a'), false);
        pump_until("WM_CHAR", [&] { return was_recorded(second.window, WM_CHAR); });
        for (const Recorded& r : recorded()) {
            if (r.message == WM_CHAR) {
                EXPECT_EQ(r.wparam, WPARAM{'a'});
            }
        }
    });
}

// The display's pointer going off the window tells the window tracking it; a
// drag that holds the capture keeps the pointer until its release outside.
TEST(Win32Display, ThePointerLeavingTheWindowIsToldToTheWindowTrackingIt) {
    on_fresh_thread([] {
        ShownWindow w;
        set_answer([&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_LBUTTONDOWN) SetCapture(h);
            if (m == WM_LBUTTONUP) ReleaseCapture();
            return std::nullopt;
        });
        User user;
        const POINT origin = user.origin(w.x_window);
        const POINT inside{origin.x + 50, origin.y + 40};
        const POINT outside{origin.x + 700, origin.y + 40};  // right of the 640 pixels wide client
        auto track_from_inside = [&] {
            take_messages();
            user.move_to(inside);
            pump_until("the move inside", [&] { return was_recorded(w.window, WM_MOUSEMOVE); });
            TRACKMOUSEEVENT track{.dwFlags = TME_LEAVE, .hwndTrack = w.window};
            ASSERT_TRUE(TrackMouseEvent(&track));
        };

        track_from_inside();
        user.move_to(outside);
        pump_until("WM_MOUSELEAVE", [&] { return was_recorded(w.window, WM_MOUSELEAVE); });

        track_from_inside();
        user.button(1, true);
        user.move_to(outside);
        pump_until("the captured move outside", [&] {
            return std::ranges::any_of(recorded(), [](const Recorded& r) {
                return r.message == WM_MOUSEMOVE && (r.lparam & 0xFFFF) == 700;
            });
        });
        EXPECT_FALSE(was_recorded(w.window, WM_MOUSELEAVE)) << "the drag holds the pointer";
        user.button(1, false);
        pump_until("WM_MOUSELEAVE after the release", [&] { return was_recorded(w.window, WM_MOUSELEAVE); });
    });
}

TEST(Win32Display, TheCloseButtonOnlyAsksTheWindow) {
    on_fresh_thread([] {
        ShownWindow w;
        set_answer([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_CLOSE) return 0;  // refused
            return std::nullopt;
        });
        take_messages();
        User user;
        user.ask_to_close(w.x_window);
        pump_until("WM_CLOSE", [&] { return was_recorded(w.window, WM_CLOSE); });
        EXPECT_TRUE(was_recorded(w.window, WM_SYSCOMMAND));
        EXPECT_FALSE(was_recorded(w.window, WM_DESTROY));
        EXPECT_TRUE(IsWindow(w.window));
        EXPECT_TRUE(user.viewable(w.x_window)) << "a refused close leaves the window shown";
    });
}

// A window manager shows _NET_WM_NAME, or WM_NAME where it knows only that: the
// title as written, without the invisible marks that set its parts' direction,
// in UTF-8 and in Latin-1 with '?' for what Latin-1 lacks.
TEST(Win32Display, TheTitlePropertiesCarryTheTitleWithoutItsDirectionMarks) {
    on_fresh_thread([] {
        ShownWindow w;
        User user;
        struct Case {
            const char16_t* title;
            std::string utf8, latin1;
        };
        const Case cases[] = {
            {u"About \u2068Tavrin\u2069", "About Tavrin", "About Tavrin"},
            {u"\u200fCaf\u00e9 \u202bnotes\u202c\u200e", "Caf\xc3\xa9 notes", "Caf\xe9 notes"},
            {u"Plan \u03a9 \U0001F4C5", "Plan \xce\xa9 \xf0\x9f\x93\x85", "Plan ? ?"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.utf8);
            SetWindowTextW(w.window, c.title);
            pump_until("the new title on the display", [&] { return user.property(w.x_window, "WM_NAME") == c.latin1; });
            EXPECT_EQ(user.property(w.x_window, "_NET_WM_NAME"), c.utf8);
        }
    });
}

// Task bars and window switchers name and group windows by WM_CLASS, and find
// their process by _NET_WM_PID on the host WM_CLIENT_MACHINE names: the app id
// names every window once the process set one, the window's class before.
TEST(Win32Display, EveryWindowNamesItsProgramAndItsProcess) {
    use_own_display();
    on_fresh_thread([] {
        User user;
        std::array<char, 256> host{};
        ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
        std::string pid(4, '\0');
        const auto own = static_cast<std::uint32_t>(getpid());
        std::memcpy(pid.data(), &own, sizeof own);
        struct Case {
            const char16_t* app_id;
            std::string wm_class;
        };
        const Case cases[] = {
            {u"", std::string("yat_test_recording\0yat_test_recording\0", 38)},
            {u"com.example.planner", std::string("com.example.planner\0com.example.planner\0", 40)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.wm_class);
            ASSERT_EQ(SetCurrentProcessExplicitAppUserModelID(c.app_id), S_OK);
            ShownWindow w;
            EXPECT_EQ(user.property(w.x_window, "WM_CLASS"), c.wm_class);
            EXPECT_EQ(user.property(w.x_window, "_NET_WM_PID"), pid);
            EXPECT_EQ(user.property(w.x_window, "WM_CLIENT_MACHINE"), std::string(host.data()));
        }
        EXPECT_EQ(SetCurrentProcessExplicitAppUserModelID(u""), S_OK);
    });
}

// An icon of one colour, its pixels straight as an icon's are.
HICON icon_of(int side, std::uint32_t argb) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<std::uint32_t*>(bits), side * side, argb);
    HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
    ICONINFO parts{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&parts);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

// Task bars and window lists show a window's icons from _NET_WM_ICON: each
// size once, smallest first, set with the window and after every change.
TEST(Win32Display, AWindowsIconsShowOnTheDisplayAndFollowEachChange) {
    use_own_display();
    on_fresh_thread([] {
        User user;
        const auto sizes = [&](xcb_window_t window) {
            std::vector<std::pair<int, std::uint32_t>> seen;  // the side and the first pixel of each image
            for (const User::IconImage& image : user.icon_images(window)) {
                EXPECT_EQ(image.width, image.height);
                EXPECT_TRUE(std::ranges::all_of(image.pixels, [&](std::uint32_t p) { return p == image.pixels[0]; }));
                seen.emplace_back(image.width, image.pixels[0]);
            }
            return seen;
        };
        HICON small = icon_of(16, 0x80FF0000), big = icon_of(32, 0xFF00FF00), larger = icon_of(48, 0xFF0000FF);
        HWND window = make_window(WS_OVERLAPPEDWINDOW, {100, 100, 740, 580});
        set_paint_source(window, test_pattern());
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        ShowWindow(window, SW_SHOW);
        pump_until("the first frame", [&] { return display_up_to_date(window); });
        const xcb_window_t x_window = display_window(window);
        using Sizes = std::vector<std::pair<int, std::uint32_t>>;
        EXPECT_EQ(sizes(x_window), (Sizes{{16, 0x80FF0000}, {32, 0xFF00FF00}})) << "set before the window showed";

        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(larger));
        pump_until("the new big icon", [&] { return sizes(x_window) == Sizes{{16, 0x80FF0000}, {48, 0xFF0000FF}}; });
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(big));
        pump_until("the new small icon", [&] { return sizes(x_window) == Sizes{{32, 0xFF00FF00}, {48, 0xFF0000FF}}; });
        SendMessageW(window, WM_SETICON, ICON_SMALL, 0);
        SendMessageW(window, WM_SETICON, ICON_BIG, 0);
        pump_until("no icon", [&] { return !user.property(x_window, "_NET_WM_ICON"); });
        DestroyWindow(window);
        for (HICON icon : {small, big, larger}) DestroyIcon(icon);
    });
}

// An icon's image of one colour, straight.
IconPixels image_of(int side, std::uint32_t argb) {
    return IconPixels{side, side, std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side, argb)};
}

// A window's icons go to the display as they are set, each size once, the
// icons' own images before their files' others: another client reads them, and
// hears no change of them while the window moves and is sized, where each move
// once took every image of both icons again. A new icon it hears at once.
TEST(Win32Display, AWindowsIconsGoToTheDisplayOnceAsTheyAreSet) {
    use_own_display();
    on_fresh_thread([] {
        // As LoadImageW gives them: the size asked for, and the file's others.
        const std::vector<IconPixels> file{image_of(16, 0xFF000010), image_of(32, 0xFF000020),
                                           image_of(48, 0xFF000030), image_of(256, 0xFF000100)};
        HICON big = keep_icon(image_of(32, 0xFF00FF00), {file[0], file[2], file[3]});
        HICON small = keep_icon(image_of(16, 0x80FF0000), {file[1], file[2], file[3]});
        HWND window = make_window(WS_OVERLAPPEDWINDOW, {100, 100, 740, 580});
        set_paint_source(window, test_pattern());
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        ShowWindow(window, SW_SHOW);
        pump_until("the first frame", [&] { return display_up_to_date(window); });
        const xcb_window_t x_window = display_window(window);
        User user;
        using Sizes = std::vector<std::pair<int, std::uint32_t>>;  // the side and the first pixel of each image
        const auto sizes = [&] {
            Sizes seen;
            for (const User::IconImage& image : user.icon_images(x_window)) seen.emplace_back(image.width, image.pixels[0]);
            return seen;
        };
        EXPECT_EQ(sizes(), (Sizes{{16, 0x80FF0000}, {32, 0xFF00FF00}, {48, 0xFF000030}, {256, 0xFF000100}}));

        // Another client listening for the window's properties: what it heard
        // of _NET_WM_ICON once the layer's requests so far are taken (the
        // display up to date) and its own round trip after them.
        const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
            xcb_connect(std::getenv("DISPLAY"), nullptr), xcb_disconnect);
        xcb_connection_t* listener = connection.get();
        ASSERT_EQ(xcb_connection_has_error(listener), 0);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(xcb_request_check(listener, xcb_change_window_attributes_checked(listener, x_window,
                                                                                   XCB_CW_EVENT_MASK, &mask)));
        const xcb_atom_t net_wm_icon = user.atom("_NET_WM_ICON");
        const auto icon_changes = [&] {
            std::free(xcb_get_input_focus_reply(listener, xcb_get_input_focus(listener), nullptr));
            int changes = 0;
            while (xcb_generic_event_t* e = xcb_poll_for_event(listener)) {
                const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && property->atom == net_wm_icon) ++changes;
                std::free(e);
            }
            return changes;
        };
        EXPECT_EQ(icon_changes(), 0);
        for (int step = 1; step <= 6; ++step) {
            SetWindowPos(window, nullptr, 100 + 20 * step, 100 + 10 * step, 640 + 8 * step, 480 + 4 * step,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            pump_until("the frame after the move", [&] { return display_up_to_date(window); });
        }
        EXPECT_EQ(user.origin(x_window).x, client_origin(window).x) << "the moves reached the display";
        EXPECT_EQ(icon_changes(), 0) << "sent again with a move";

        HICON other = keep_icon(image_of(48, 0xFF0000FF), {});
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(other));
        pump_until("the new big icon", [&] { return sizes() == Sizes{{16, 0x80FF0000}, {32, 0xFF000020}, {48, 0xFF0000FF},
                                                                      {256, 0xFF000100}}; });
        EXPECT_EQ(icon_changes(), 1);
        DestroyWindow(window);
        for (HICON icon : {small, big, other}) DestroyIcon(icon);
    });
}

// What another program's grab takes (a window manager's Alt+Tab, Alt+drag,
// Alt+F4) never comes here: the key state follows the server's, and what waited
// for a release ends.

std::size_t first_index(UINT message, WPARAM wparam, std::size_t from = 0) {
    const std::vector<Recorded>& r = recorded();
    for (std::size_t i = from; i < r.size(); ++i)
        if (r[i].message == message && r[i].wparam == wparam) return i;
    return r.size();
}

bool key_up_recorded(WPARAM key) {
    return std::ranges::any_of(recorded(), [&](const Recorded& r) {
        return (r.message == WM_KEYUP || r.message == WM_SYSKEYUP) && r.wparam == key;
    });
}

// Another program's connection taking the keyboard or the pointer for a while.
struct Grabber : User {
    void grab_keyboard() {
        auto* reply = xcb_grab_keyboard_reply(
            connection(), xcb_grab_keyboard(connection(), 0, root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        ASSERT_TRUE(reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS);
        std::free(reply);
    }
    // Until the grab has taken the key's release: a faked event waits in the
    // server's input queue past the request that made it, and ungrabbed first,
    // the release would go to the window.
    void wait_for_release(xcb_keycode_t code) {
        yat::testing::wait_until("the grab's key release", [&] {
            bool taken = false;
            while (xcb_generic_event_t* e = xcb_poll_for_event(connection())) {
                taken = taken || ((e->response_type & 0x7F) == XCB_KEY_RELEASE &&
                                  reinterpret_cast<const xcb_key_release_event_t*>(e)->detail == code);
                std::free(e);
            }
            return taken;
        });
    }
    void ungrab_keyboard() {
        xcb_ungrab_keyboard(connection(), XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    }
};

TEST(Win32Display, AModifierWhoseReleaseAnotherProgramsGrabTookIsUpForTheNextKey) {
    on_fresh_thread([] {
        ShownWindow w;
        SHORT modifier_at_key = 0;
        WORD modifier = 0;
        set_answer([&](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
            if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wparam == 'A') modifier_at_key = GetKeyState(modifier);
            return std::nullopt;
        });
        User user;
        Grabber other;
        struct Case {
            xcb_keysym_t keysym;
            WORD key;
        };
        const Case cases[] = {{0xFFE9, VK_MENU}, {0xFFE1, VK_SHIFT}, {0xFFE3, VK_CONTROL}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            modifier = c.key;
            user.focus(w.x_window);
            take_messages();
            const xcb_keycode_t code = user.keycode(c.keysym);
            user.key(code, true);
            pump_until("the modifier's press", [&] { return first_index(WM_KEYDOWN, c.key) < recorded().size() ||
                                                          first_index(WM_SYSKEYDOWN, c.key) < recorded().size(); });
            other.grab_keyboard();
            user.key(code, false);  // the grab's
            other.wait_for_release(code);
            other.ungrab_keyboard();
            user.key(user.keycode('a'), true);
            user.key(user.keycode('a'), false);
            pump_until("the key's release", [&] { return key_up_recorded('A'); });
            EXPECT_FALSE(key_up_recorded(c.key)) << "the release was the grab's";
            const std::size_t key = first_index(WM_KEYDOWN, 'A');
            EXPECT_LT(key, recorded().size()) << "a plain key, not a system key";
            EXPECT_GE(modifier_at_key, 0) << "the modifier is up for the key";
            EXPECT_LT(first_index(WM_CANCELMODE, 0), key) << "the grab ended what waited for a release";
            EXPECT_LT(first_index(WM_CHAR, 'a', key), recorded().size()) << "the key types its own letter";
        }
    });
}

// A key that is no modifier carries no state in later events: once the grab
// that took its release ends, it is up as the server holds it.
TEST(Win32Display, AKeyWhoseReleaseAnotherProgramsGrabTookIsUpOnceTheGrabEnds) {
    on_fresh_thread([] {
        ShownWindow w;
        WORD held = 0;
        SHORT held_at_next = 0;
        set_answer([&](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_KEYDOWN && wparam == 'B') held_at_next = GetKeyState(held);
            return std::nullopt;
        });
        User user;
        Grabber other;
        struct Case {
            xcb_keysym_t keysym;
            WORD key;
        };
        const Case cases[] = {{'a', 'A'}, {0xFF54, VK_DOWN}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            held = c.key;
            user.focus(w.x_window);
            take_messages();
            const xcb_keycode_t code = user.keycode(c.keysym);
            user.key(code, true);
            pump_until("the key's press", [&] { return first_index(WM_KEYDOWN, c.key) < recorded().size(); });
            other.grab_keyboard();
            user.key(code, false);  // the grab's
            other.wait_for_release(code);
            other.ungrab_keyboard();
            user.key(user.keycode('b'), true);
            user.key(user.keycode('b'), false);
            pump_until("the next key's release", [&] { return key_up_recorded('B'); });
            EXPECT_FALSE(key_up_recorded(c.key)) << "the release was the grab's";
            EXPECT_GE(held_at_next, 0) << "the key is up for the next one";
        }
    });
}

TEST(Win32Display, AButtonPressAnotherProgramsPointerGrabTookBetweenAltsPressAndReleaseEndsTheMode) {
    on_fresh_thread([] {
        ShownWindow w;
        User user;
        Grabber other;
        user.focus(w.x_window);
        const POINT origin = user.origin(w.x_window);
        user.move_to({origin.x + 50, origin.y + 40});
        // As a window manager binds Alt+drag: a passive grab of Alt and the left button.
        xcb_grab_button(other.connection(), 0, other.root(), XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, 1, XCB_MOD_MASK_1);
        std::free(xcb_get_input_focus_reply(other.connection(), xcb_get_input_focus(other.connection()), nullptr));
        take_messages();
        const xcb_keycode_t alt = user.keycode(0xFFE9);
        user.key(alt, true);
        user.button(1, true);
        user.move_to({origin.x + 90, origin.y + 60});
        user.button(1, false);
        user.key(alt, false);
        pump_until("Alt's release", [&] { return key_up_recorded(VK_MENU); });
        xcb_ungrab_button(other.connection(), 1, other.root(), XCB_MOD_MASK_1);
        std::free(xcb_get_input_focus_reply(other.connection(), xcb_get_input_focus(other.connection()), nullptr));
        const std::size_t down = first_index(WM_SYSKEYDOWN, VK_MENU);
        ASSERT_LT(down, recorded().size());
        const std::size_t cancel = first_index(WM_CANCELMODE, 0, down);
        EXPECT_LT(cancel, recorded().size()) << "Alt's press and release straddle the grab";
        EXPECT_FALSE(was_recorded(w.window, WM_LBUTTONDOWN)) << "the press was the grab's";
    });
}

// Only the server moves the focus: a focus event another client sends is none.
// The focus the server moves takes the window's activation with it, with or
// without a window manager (here none: the keys follow the pointer).
TEST(Win32Display, TheFocusIsTheServersToSay) {
    on_fresh_thread([] {
        ShownWindow w;
        User user;
        Grabber other;
        const POINT origin = user.origin(w.x_window);
        user.focus(w.x_window);
        user.move_to({origin.x + 50, origin.y + 40});
        pump_until("the move after the focus", [&] { return was_recorded(w.window, WM_MOUSEMOVE); });
        take_messages();
        xcb_focus_in_event_t out{};
        out.response_type = XCB_FOCUS_OUT;
        out.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        out.event = w.x_window;
        out.mode = XCB_NOTIFY_MODE_NORMAL;
        xcb_send_event(other.connection(), 0, w.x_window, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&out));
        std::free(xcb_get_input_focus_reply(other.connection(), xcb_get_input_focus(other.connection()), nullptr));
        user.key(user.keycode('a'), true);
        user.key(user.keycode('a'), false);
        pump_until("the key, or the window deactivated", [&] {
            return key_up_recorded('A') || first_index(WM_ACTIVATE, WA_INACTIVE) < recorded().size();
        });
        EXPECT_FALSE(was_recorded(w.window, WM_KILLFOCUS)) << "a sent FocusOut took the keys";
        EXPECT_TRUE(was_recorded(w.window, WM_CHAR));

        // The keys follow the pointer on a display without a window manager:
        // the focus going to another program's window deactivates this one,
        // and coming back activates it. A move of the pointer marks when the
        // server's events have come.
        user.focus(XCB_INPUT_FOCUS_POINTER_ROOT);
        const xcb_window_t elsewhere = user.open_window("another program", {900, 100}, 200, 200);
        take_messages();
        user.focus(elsewhere);
        user.move_to({origin.x + 60, origin.y + 40});
        pump_until("the move", [&] { return was_recorded(w.window, WM_MOUSEMOVE); });
        EXPECT_LT(first_index(WM_ACTIVATE, WA_INACTIVE), recorded().size()) << "the focus went to another program";
        take_messages();
        user.focus(XCB_INPUT_FOCUS_POINTER_ROOT);
        user.move_to({origin.x + 70, origin.y + 40});
        pump_until("the move", [&] { return was_recorded(w.window, WM_MOUSEMOVE); });
        EXPECT_LT(first_index(WM_ACTIVATE, WA_ACTIVE), recorded().size()) << "the focus came back";
    });
}

// Without a window manager a click gives the window the display's focus: the
// window was active before it, the focus at PointerRoot, and another program
// taking the focus while the pointer is on that program's window told the
// window nothing; now it is deactivated.
TEST(Win32Display, AClickGivesTheFocusSoAnotherProgramTakingItDeactivatesTheWindow) {
    on_fresh_thread([] {
        ShownWindow w;
        User user;
        user.focus(XCB_INPUT_FOCUS_POINTER_ROOT);
        const xcb_window_t elsewhere = user.open_window("another program", {900, 100}, 200, 200);
        SetForegroundWindow(w.window);
        const POINT origin = user.origin(w.x_window);
        user.click(w.x_window, {50, 40});
        pump_until("the click", [&] { return was_recorded(w.window, WM_LBUTTONUP); });
        user.move_to({950, 150});  // onto the other program's window
        take_messages();
        user.focus(elsewhere);
        // A move of the pointer back marks when the server's events have come.
        user.move_to({origin.x + 60, origin.y + 40});
        pump_until("the move", [&] { return was_recorded(w.window, WM_MOUSEMOVE); });
        EXPECT_LT(first_index(WM_ACTIVATE, WA_INACTIVE), recorded().size()) << "the focus went to another program";
        user.focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    });
}

// Another client's ConfigureNotify, sent as a window manager sends one, tells
// a place: the size is the one the server gave the window, so no client can
// make the layer keep a picture of whatever size it names.
TEST(Win32Display, ASentConfigureNotifyMovesTheWindowAndNeverSizesIt) {
    on_fresh_thread([] {
        ShownWindow w;
        RECT before{};
        GetClientRect(w.window, &before);
        User user;
        const POINT origin = user.origin(w.x_window);
        struct Row {
            const char* name;
            std::uint16_t width, height;
        };
        const Row rows[] = {{"larger than the screen", 20000, 20000},
                            {"the protocol's largest", 65535, 65535},
                            {"smaller than the window", 200, 100}};
        int step = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            ++step;
            xcb_configure_notify_event_t e{};
            e.response_type = XCB_CONFIGURE_NOTIFY;
            e.event = w.x_window;
            e.window = w.x_window;
            e.x = static_cast<std::int16_t>(origin.x + 10 * step);
            e.y = static_cast<std::int16_t>(origin.y + 5 * step);
            e.width = row.width;
            e.height = row.height;
            std::array<char, 32> sent{};  // every event goes as 32 bytes
            std::memcpy(sent.data(), &e, sizeof e);
            xcb_send_event(user.connection(), 0, w.x_window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, sent.data());
            xcb_flush(user.connection());
            pump_until("the place it told", [&] {
                POINT client{};
                ClientToScreen(w.window, &client);
                return client.x == e.x && client.y == e.y;
            });
            RECT client{};
            GetClientRect(w.window, &client);
            EXPECT_EQ(client.right, before.right);
            EXPECT_EQ(client.bottom, before.bottom);
        }
        expect_display_shows_capture(w.window, w.x_window);
    });
}

// Another client's KillClient (xkill's way) ends the process's connection:
// the layer tells the one the process installed, and warns of nothing itself.
// The handler counts as it is when the display ends, also one installed after
// the windows showed, as the planner installs its own. A child that warns
// instead runs on unseen: its warning ends the wait. The display ends once the
// child's input has come to its window (it has taken a pointer move): ended
// while the input thread still reads the keyboard map, as the window's thread
// waits for a frame to be taken, both wait for answers, and libxcb 1.15 does
// not survive a connection that breaks under two waits (the later spins on).
TEST(Win32Display, TheDisplaysEndIsToldToTheProcessesHandler) {
    use_own_display();
    for (const char* mode : {"until-lost", "watched-late"}) {
        SCOPED_TRACE(mode);
        yat::testing::TempDir folder;
        const std::filesystem::path log = folder.path() / "child.log";
        yat::testing::StartedChild child(yat::testing::test_binary_dir() + "/yat_platform_win32_display_child",
                                         {mode}, {std::string("DISPLAY=") + std::getenv("DISPLAY")}, log.string());
        User user;
        const auto written = [&] {
            std::ifstream file(log);
            return std::string{std::istreambuf_iterator<char>(file), {}};
        };
        // A child that ended, or runs without the display, shows no window: said at once.
        auto wait_for_window = [&](const char* title) {
            std::optional<xcb_window_t> window;
            yat::testing::wait_until(std::string("the child's window titled ") + title, [&] {
                if (auto ended = child.try_wait()) throw std::runtime_error("the child ended: " + ended->stderr_text);
                if (const std::string text = written(); text.find("cannot reach the display") != std::string::npos)
                    throw std::runtime_error("the child runs without the display: " + text);
                window = user.window_titled(title);
                return window && user.viewable(*window);
            });
            return *window;
        };
        const xcb_window_t window = wait_for_window("until lost");
        const POINT origin = user.origin(window);
        user.move_to({origin.x + 50, origin.y + 40});
        wait_for_window("moved");
        xcb_kill_client(user.connection(), window);
        xcb_flush(user.connection());
        std::optional<yat::testing::ChildResult> result;
        yat::testing::wait_until("the child's end, or its warning", [&] {
            result = child.try_wait();
            return result || written().find("went away") != std::string::npos;
        });
        ASSERT_TRUE(result) << "the child warned and runs on";
        EXPECT_EQ(result->exit_code, 3) << result->stderr_text;
        EXPECT_EQ(result->stderr_text.find("went away"), std::string::npos) << result->stderr_text;
    }
}

// Without a display asked for the layer runs headless, quietly; a display
// named that does not answer ends the process as failed, naming it once, as X
// programs do: run on unseen, a program would hold what its next start needs.
TEST(Win32Display, WithoutADisplayTheLayerRunsHeadlessAndAnUnreachableOneEndsTheProcess) {
    use_own_display();
    std::string child = yat::testing::test_binary_dir() + "/yat_platform_win32_display_child";
    struct Case {
        const char* display;  // null: unset
        int exit_code;
        const char* shows;
        int errors;
    };
    // A display name no server answers: a socket path that cannot exist.
    const Case cases[] = {{nullptr, 0, "headless\n", 0},
                          {"", 0, "headless\n", 0},
                          {"unix:/nonexistent/yat/x11-socket", 1, "", 1},
                          {std::getenv("DISPLAY"), 0, "display\n", 0}};
    for (const Case& c : cases) {
        std::vector<std::string> environment;
        if (c.display != nullptr) environment.push_back(std::string("DISPLAY=") + c.display);
        auto result = yat::testing::run_child(child, {}, environment);
        std::string name = c.display == nullptr ? "unset" : c.display;
        EXPECT_EQ(result.exit_code, c.exit_code) << name << ": " << result.stderr_text;
        EXPECT_EQ(result.stdout_text, c.shows) << name;
        std::size_t errors = 0;
        for (std::size_t at = result.stderr_text.find("ERROR"); at != std::string::npos;
             at = result.stderr_text.find("ERROR", at + 1))
            ++errors;
        EXPECT_EQ(errors, static_cast<std::size_t>(c.errors)) << name << ": " << result.stderr_text;
        if (c.errors > 0) {
            EXPECT_NE(result.stderr_text.find(std::string("cannot reach the display ") + c.display), std::string::npos)
                << name << ": " << result.stderr_text;
        }
        EXPECT_EQ(result.stderr_text.find("WARN"), std::string::npos) << name << ": " << result.stderr_text;
    }
}

}  // namespace
}  // namespace yat::platform::win32
