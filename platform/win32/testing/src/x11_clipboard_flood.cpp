// Floods of requests for the clipboard, as a busy or hostile client sends
// them: many conversions at once into windows of the test's own, and what the
// owner still keeps or watches of them after.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "x11_clipboard_parts.hpp"
#include "x11_reply.hpp"
#include "yat/platform/testing/x11_clipboard.hpp"

namespace yat::platform::testing {


// Sends `count` conversions spread over the windows in turn and returns how many were granted.
// Five requests on two windows go to the first, second, first, second, first. `count` must be at
// least 1, because the wait ends on the answer that brings the tally up to it.
std::size_t X11Clipboard::ask_many(std::string_view target, std::size_t count, std::size_t windows) {
    Parts& p = *parts_;
    const xcb_atom_t wanted = intern(p.c, target);
    std::vector<xcb_window_t> requestors;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(p.c)).data->root;
    // Made watching nothing, so the owner's watch shows alone (`flood_watched`);
    // the answers' notices come to the windows' maker all the same.
    for (std::size_t i = 0; i < std::max<std::size_t>(windows, 1); ++i) {
        requestors.push_back(xcb_generate_id(p.c));
        xcb_create_window(p.c, 0, requestors.back(), root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    // All names are asked for before any reply is read, so the flood costs about one round trip
    // rather than one for each name.
    std::vector<xcb_intern_atom_cookie_t> asked(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each request has a property of its own, so answers into the same window do not overwrite
        // each other.
        const std::string name = "YAT_TEST_FLOOD_" + std::to_string(i);
        asked[i] = xcb_intern_atom(p.c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    }
    p.flood.clear();
    for (xcb_intern_atom_cookie_t cookie : asked) {
        auto answer = reply(xcb_intern_atom_reply(p.c, cookie, nullptr));
        if (!answer) throw std::runtime_error("the display did not name an atom");
        // The size before the append is the request's index, which picks its window.
        p.flood.emplace_back(requestors[p.flood.size() % requestors.size()], answer->atom);
    }
    std::unordered_set<xcb_window_t> earlier;
    {
        std::lock_guard lock(p.mutex);
        p.arrivals.clear();
        // Swapped under `mutex` because the event thread looks windows up in this set. The earlier
        // windows are destroyed only once they are out of it.
        earlier = std::exchange(p.flood_windows, {requestors.begin(), requestors.end()});
    }
    for (xcb_window_t w : earlier) xcb_destroy_window(p.c, w);
    for (auto [requestor, property] : p.flood)
        xcb_convert_selection(p.c, requestor, p.clipboard, wanted, property, XCB_CURRENT_TIME);
    xcb_flush(p.c);
    std::size_t answers = 0, given = 0;
    p.await("the answers to " + std::to_string(count) + " requests", [&](const Parts::Arrival& a) {
        if (!a.notify || a.target != wanted) return false;
        // A refusal counts as an answer but not as given.
        given += a.property != XCB_NONE;
        return ++answers == count;
    });
    return given;
}

// Deletes every property of the last flood, as readers would, and counts the new values that
// follow. A transfer the owner still keeps answers its deletion with a piece; one it has dropped
// stays silent.
std::size_t X11Clipboard::transfers_still_kept() {
    Parts& p = *parts_;
    std::unordered_set<xcb_atom_t> flooded;
    for (auto [requestor, property] : p.flood) flooded.insert(property);
    std::unordered_set<xcb_window_t> windows;
    {
        std::lock_guard lock(p.mutex);
        p.arrivals.clear();
        windows = p.flood_windows;
    }
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Without this mask the pieces would be written but no notice of them would reach this client.
    for (xcb_window_t w : windows) xcb_change_window_attributes(p.c, w, XCB_CW_EVENT_MASK, &mask);
    for (auto [requestor, property] : p.flood) xcb_delete_property(p.c, requestor, property);
    // The owner acts on the deletions before the request after them, so its
    // answer to that comes after every piece they brought.
    xcb_convert_selection(p.c, p.window, p.clipboard, p.targets, p.received, XCB_CURRENT_TIME);
    xcb_flush(p.c);
    std::size_t pieces = 0;
    p.await("the owner's answer after the deletions", [&](const Parts::Arrival& a) {
        if (a.notify) return a.target == p.targets;
        // Notices for the client's own window belong to the closing TARGETS request and are not
        // pieces of the flood.
        pieces += a.window != p.window && flooded.contains(a.property);
        return false;
    });
    // The mask is taken off again, since `flood_watched` reads the masks of all clients together
    // and would otherwise see this one.
    mask = XCB_EVENT_MASK_NO_EVENT;
    for (xcb_window_t w : windows) xcb_change_window_attributes(p.c, w, XCB_CW_EVENT_MASK, &mask);
    p.round_trip();
    return pieces;
}

bool X11Clipboard::flood_watched() {
    Parts& p = *parts_;
    std::unordered_set<xcb_window_t> windows;
    {
        std::lock_guard lock(p.mutex);
        windows = p.flood_windows;
    }
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    for (xcb_window_t w : windows) asked.push_back(xcb_get_window_attributes(p.c, w));
    bool watched = false;
    for (xcb_get_window_attributes_cookie_t cookie : asked) {
        // Every reply is collected even after a watch was found, so none is left waiting on the
        // connection. A window that gives no reply counts as unwatched.
        auto attributes = reply(xcb_get_window_attributes_reply(p.c, cookie, nullptr));
        watched = watched || (attributes && (attributes->all_event_masks & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0);
    }
    return watched;
}

}  // namespace yat::platform::testing
