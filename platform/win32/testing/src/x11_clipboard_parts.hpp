// What the test's clipboard client holds: its connection and window, the
// offer it answers with, the answers going out in pieces and the arrivals its
// event thread hands to a reading call. Shared by the files of the owning
// side, the event thread that answers, the reading side and the floods.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "yat/platform/testing/x11_clipboard.hpp"

namespace yat::platform::testing {

// The atom the display names `name` by; throws when it does not answer.
xcb_atom_t intern(xcb_connection_t* c, std::string_view name);

struct X11Clipboard::Parts {
    // A target of the offer, its atom looked up when the offer was made.
    struct Offered {
        xcb_atom_t target = 0;
        std::string bytes;
    };

    // An answer going out in pieces, one each time the reader deletes the last
    // (or as its kind of large answer has it).
    struct Outgoing {
        xcb_window_t to = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        std::string bytes;
        X11ClipboardOffer::Large large = X11ClipboardOffer::Large::in_pieces;
        std::size_t piece = 0;
        std::size_t sends_at_most = 0;
        std::size_t sent = 0;
        bool ended = false;
        bool begun = false;  // the reader took the INCR announcement
        // Bytes of each write not yet seen as the property's new value, then of
        // those seen since the reader last took the property.
        std::deque<std::size_t> written;
        std::size_t shown_pieces = 0;
        std::size_t shown_bytes = 0;
    };

    // What the event thread hands to a reading call.
    struct Arrival {
        bool notify = false;  // else a watched window's property got a new value
        xcb_atom_t target = 0;
        xcb_atom_t property = 0;
        xcb_window_t window = 0;
    };

    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = 0;
    xcb_atom_t targets = 0;
    xcb_atom_t incr = 0;
    xcb_atom_t received = 0;
    std::size_t piece_bytes = 0;
    std::size_t request_bytes = 0;  // what one request may carry, with big requests

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Offered> offer;
    bool answers = true;
    X11ClipboardOffer::Large large = X11ClipboardOffer::Large::in_pieces;
    std::size_t offered_piece_bytes = 0;
    std::size_t sends_at_most = 0;
    std::vector<xcb_selection_request_event_t> held;
    std::deque<Arrival> arrivals;
    xcb_window_t there = 0;  // another client's window whose new values arrive too
    std::size_t incremental = 0;
    std::size_t pieces_taken = 0;
    std::vector<std::size_t> takings;
    bool lost = false;  // another client took the selection since the last `own`
    bool stopping = false;
    std::vector<Outgoing> outgoing;  // the event thread's alone
    // The last flood's requests: the calling thread's alone.
    std::vector<std::pair<xcb_window_t, xcb_atom_t>> flood;
    std::unordered_set<xcb_window_t> flood_windows;  // whose new values arrive too
    std::thread events;

    void write(xcb_window_t to, xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::size_t units,
               const void* data, std::uint8_t mode = XCB_PROP_MODE_REPLACE) {
        xcb_change_property(c, mode, to, property, type, format, static_cast<std::uint32_t>(units), data);
    }

    // One piece of `o` into its property; the endless kinds go round the text.
    void write_piece(Outgoing& o, std::uint8_t mode);
    // Called with `mutex` held.
    void answer(const xcb_selection_request_event_t& e);
    std::vector<Outgoing>::iterator outgoing_to(xcb_window_t to, xcb_atom_t property);
    // A write of ours became the property's value.
    void on_shown(xcb_window_t to, xcb_atom_t property);
    // The reader took (deleted) the property: all it showed, and room for more.
    void on_taken(xcb_window_t to, xcb_atom_t property);
    // The event thread: answers requests and follows the readers' takings.
    void run();

    // The first arrival `wanted` takes, the ones before it dropped; none when
    // none comes within `bound`.
    std::optional<Arrival> await_within(std::chrono::milliseconds bound,
                                        const std::function<bool(const Arrival&)>& wanted);
    // The same within the hang bound; throws naming `what` when none comes.
    Arrival await(std::string_view what, const std::function<bool(const Arrival&)>& wanted);

    // Reads and deletes a property of `from` (our window unless said): its type and bytes.
    std::pair<xcb_atom_t, std::string> take(xcb_atom_t property, xcb_window_t from = 0);

    // The name the display gives `atom`; empty when it does not answer.
    std::string name_of(xcb_atom_t atom);

    // Waits until the server has acted on every request sent so far.
    void round_trip() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    // What is written into another client's window, watched with a mask of
    // this client's own on it, beside its owner's; and the watch's end, once
    // the server took it (no later change there arrives).
    void watch(xcb_window_t requestor);
    void stop_watching(xcb_window_t requestor);

    // The pieces of an incremental answer into `property` of `from`, joined,
    // each asked for by taking the last.
    void receive_pieces(X11Selection& out, xcb_window_t from, xcb_atom_t property, std::uint32_t announced,
                        std::string_view what);

    static std::uint32_t announced_size(const std::string& incr_value) {
        std::uint32_t size = 0;
        if (incr_value.size() >= sizeof size) std::memcpy(&size, incr_value.data(), sizeof size);
        return size;
    }
};

}  // namespace yat::platform::testing
