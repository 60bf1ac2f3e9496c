/*
 * Asks the X server for the root window's monitors, work area and resources, and hands the
 * resulting rectangles and DPI to the window layer. Two functions that make no server calls,
 * monitors_of and dpi_of_resources, interpret the raw answers; read and read_dpi fetch them,
 * waiting for each reply. The constructor selects the change events before its first read, so a
 * change made in between is still heard. Afterwards handle reads the monitors again at once for a
 * change of size or work area, but only notes a change of resources, which waits until settle is
 * called.
 */
#include "x11/monitors.hpp"

#include <xcb/randr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "yat/base/log.hpp"
#include "yat/base/white_space.hpp"

namespace yat::platform::win32::x11 {

namespace {

// Edges are half-open, so rectangles that merely touch share nothing: a left edge of 1920 against
// a right edge of 1920 leaves no width.
std::optional<RECT> within(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return std::nullopt;
    return r;
}

// The 32-bit words of a property of the root, empty when it has none.
std::vector<std::uint32_t> words_of(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    std::vector<std::uint32_t> words;
    if (property == 0) return words;
    // The length counts 32-bit units, so 1024 covers 256 rectangles of four words; a longer
    // property is cut there, not refused.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1024), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length comes in bytes, hence the division. The words are copied out because they lie
        // inside the reply, which is freed below.
        words.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return words;
}

// A resource database holds a desktop's settings, a few KiB; one past this is
// no database a program reads, and reading it would cost the input thread.
constexpr std::uint32_t kMostResourceBytes = 256 * 1024;

// The root's resources, as xrdb left them; empty when there are none, nothing
// when they are past the bound.
std::optional<std::string> resources_of(xcb_connection_t* c, xcb_window_t root) {
    std::optional<std::string> text = std::string();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, kMostResourceBytes / 4), nullptr);
    // A text past the bound leaves bytes_after above 0, so it is noticed without fetching the
    // rest. A failed request or a missing property (format 0) keeps the empty string, which ends
    // as 96 DPI.
    if (reply != nullptr && reply->bytes_after > 0)
        text.reset();
    else if (reply != nullptr && reply->format == 8)
        text->assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

}  // namespace

UINT dpi_of_resources(std::string_view resources) {
    // From half the usual scale to five times it: a value beyond is a mistake,
    // and a window laid out by it would be unusable.
    constexpr double kLeast = 48;
    constexpr double kMost = 480;
    double dpi = 96;
    while (!resources.empty()) {
        // Without a newline find gives npos, which min turns into the size; the same bound on end
        // + 1 makes an unterminated last line empty the view and end the loop.
        const std::size_t end = std::min(resources.find('\n'), resources.size());
        const std::string_view line = resources.substr(0, end);
        resources.remove_prefix(std::min(end + 1, resources.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || yat::trim_white_space(line.substr(0, colon)) != "Xft.dpi") continue;
        // The last setting counts, as when the resources are merged.
        const std::string_view value = yat::trim_white_space(line.substr(colon + 1));
        double read = 0;
        // The number must fill the whole value: "144" counts, "144dpi" does not. An unusable line
        // puts back 96 instead of keeping an earlier setting, and "nan" parses but fails both
        // comparisons below, so it gives 96 too.
        auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), read);
        const bool number = error == std::errc{} && rest == value.data() + value.size();
        dpi = number && read >= kLeast && read <= kMost ? read : 96;
    }
    return static_cast<UINT>(std::lround(dpi));
}

std::vector<DisplayMonitor> monitors_of(std::span<const RandrMonitor> randr, int root_width, int root_height,
                                        std::optional<RECT> work_area) {
    std::vector<DisplayMonitor> monitors;
    auto add = [&](RECT rect) {
        // With a work area of 0,0 to 3840,1040 over two 1920x1080 monitors side by side, each gets
        // its own half, 1040 high.
        std::optional<RECT> work = work_area ? within(*work_area, rect) : std::nullopt;
        monitors.push_back(DisplayMonitor{rect, work.value_or(rect)});
    };
    for (const RandrMonitor& m : randr)
        if (m.width > 0 && m.height > 0) {
            add(RECT{m.x, m.y, m.x + m.width, m.y + m.height});
            // Moves the monitor just added to the front and shifts the others back by one, keeping
            // their order: A, B, then a primary P gives P, A, B.
            if (m.primary) std::rotate(monitors.begin(), monitors.end() - 1, monitors.end());
        }
    if (monitors.empty()) add(RECT{0, 0, root_width, root_height});
    return monitors;
}

Monitors::Monitors(xcb_connection_t* connection, const xcb_screen_t& screen, WindowManager& window_manager)
    : connection_(connection),
      window_manager_(window_manager),
      root_(screen.root),
      root_width_(screen.width_in_pixels),
      root_height_(screen.height_in_pixels),
      largest_width_(screen.width_in_pixels),
      largest_height_(screen.height_in_pixels),
      workarea_(intern(connection, "_NET_WORKAREA")),
      current_desktop_(intern(connection, "_NET_CURRENT_DESKTOP")) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    if (extension != nullptr && extension->present != 0) {
        xcb_randr_query_version_reply_t* version = xcb_randr_query_version_reply(
            connection, xcb_randr_query_version(connection, 1, 5), nullptr);
        // The monitor list needs RandR 1.5, the size range only 1.2, so a server in between still
        // gives the larger bound while its root counts as the one monitor.
        randr_ = version != nullptr && (version->major_version > 1 || version->minor_version >= 5);
        const bool sizes = version != nullptr && (version->major_version > 1 || version->minor_version >= 2);
        std::free(version);
        if (sizes)
            if (xcb_randr_get_screen_size_range_reply_t* range = xcb_randr_get_screen_size_range_reply(
                    connection, xcb_randr_get_screen_size_range(connection, root_), nullptr)) {
                largest_width_ = std::max<int>(largest_width_, range->max_width);
                largest_height_ = std::max<int>(largest_height_, range->max_height);
                std::free(range);
            }
        if (randr_) {
            randr_event_ = extension->first_event;
            xcb_randr_select_input(connection, root_, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
        }
    }
    // This mask replaces whatever this connection selected on the root before, so a further core
    // event wanted from the root has to be added here. The RandR selection above is separate.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
    read(false);
    // Windows made before the display was there (its name set late) take its scale.
    read_dpi(true);
}

bool Monitors::handle(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & 0x7F;
    const bool synthetic = (event.response_type & 0x80) != 0;
    // The high bit marks an event sent by a client. Such an event about the root is swallowed, but
    // a ConfigureNotify for another window returns false: window managers send these to tell a
    // window its place, and its own handler still needs it. The window field is looked at for
    // ConfigureNotify alone, as the RandR event has another layout.
    if (synthetic && (type == XCB_CONFIGURE_NOTIFY || (randr_ && type == randr_event_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY))) {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        return type != XCB_CONFIGURE_NOTIFY || e.window == root_;
    }
    if (randr_ && type == randr_event_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_randr_screen_change_notify_event_t&>(event);
        if (e.root != root_) return false;
        root_width_ = e.width;
        root_height_ = e.height;
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (e.window != root_) return false;
        root_width_ = e.width;
        root_height_ = e.height;
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (e.window != root_) return false;
        // Returns before the read below, since the monitors do not depend on the resources.
        if (e.atom == XCB_ATOM_RESOURCE_MANAGER) {
            resources_changed_ = true;
            return true;
        }
        if (e.atom != workarea_) return false;
    } else {
        return false;
    }
    read(true);
    return true;
}

// Each side is cut on its own, so proportions may change: with a largest screen of 16384x16384,
// 20000x500 becomes 16384x500.
std::pair<int, int> Monitors::bounded(int width, int height) const {
    return {std::min(width, largest_width_), std::min(height, largest_height_)};
}

void Monitors::read(bool tell) {
    std::vector<RandrMonitor> randr;
    if (randr_) {
        // The last argument, 1, asks for active monitors alone. A failed request leaves the list
        // empty, and monitors_of then falls back to the root's size.
        xcb_randr_get_monitors_reply_t* reply =
            xcb_randr_get_monitors_reply(connection_, xcb_randr_get_monitors(connection_, root_, 1), nullptr);
        if (reply != nullptr)
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0; xcb_randr_monitor_info_next(&it))
                randr.push_back(RandrMonitor{it.data->x, it.data->y, it.data->width, it.data->height, it.data->primary != 0});
        std::free(reply);
    }
    std::optional<RECT> work_area;
    if (window_manager_.running()) {
        std::vector<std::uint32_t> areas = words_of(connection_, root_, workarea_);
        std::vector<std::uint32_t> desktop = words_of(connection_, root_, current_desktop_);
        // The property holds four words for each desktop, so desktop 2 starts at word 8. When the
        // list is too short for the current desktop, the first rectangle serves; with fewer than
        // four words there is no work area.
        std::size_t at = 4 * (desktop.empty() ? 0 : desktop.front());
        if (at + 4 > areas.size()) at = 0;
        if (areas.size() >= at + 4) {
            // The words arrive unsigned; the step through int32 restores a negative coordinate,
            // 4294967295 becoming -1.
            auto value = [&](std::size_t i) { return static_cast<LONG>(static_cast<std::int32_t>(areas[at + i])); };
            // Turns x, y, width, height into edges: 0, 30, 1920, 1050 gives a bottom of 1080.
            work_area = RECT{value(0), value(1), value(0) + value(2), value(1) + value(3)};
        }
    }
    set_display_monitors(monitors_of(randr, root_width_, root_height_, work_area), tell);
}

void Monitors::settle() {
    if (!resources_changed_) return;
    resources_changed_ = false;
    read_dpi(true);
}

void Monitors::read_dpi(bool tell) {
    std::optional<std::string> resources = resources_of(connection_, root_);
    // Counted before the DPI is told: a test that sees a DPI it set sees its read.
    resource_reads_.fetch_add(1, std::memory_order_release);
    // Resources past the bound leave the DPI as it was last set. The warning comes once for a run
    // of such reads, and a readable text arms it again.
    if (!resources) {
        if (!told_too_large_)
            YAT_LOG(warn, "yat_platform::display", "the display's resources are past {} KiB: their DPI is not read",
                    kMostResourceBytes / 1024);
        told_too_large_ = true;
    } else {
        told_too_large_ = false;
        set_display_dpi(dpi_of_resources(*resources), tell);
    }
}

}  // namespace yat::platform::win32::x11
