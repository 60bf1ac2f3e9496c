// The clipboard client's event thread: requests for its offer answered, at
// once or in pieces as each reader takes the last, and what arrives for a
// reading call handed over. It runs beside the calling thread, under `mutex`.
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "x11_clipboard_parts.hpp"
#include "yat/platform/testing/x11_clipboard.hpp"

namespace yat::platform::testing {

// Writes the next stretch of the text and notes its length for `on_shown`. With 10 bytes and
// pieces of 4, an `in_pieces` answer goes out as 4, 4, 2 and then 0 bytes, and that empty write
// sets `ended`. The endless kinds wrap round instead: after 4, 4, 2, `sent` is 10 and 10 % 10
// starts at the first byte again. The modulo needs a text that is not empty, which holds because
// `answer` makes an `Outgoing` only for more bytes than one piece.
void X11Clipboard::Parts::write_piece(Outgoing& o, std::uint8_t mode) {
    const bool endless = o.large != X11ClipboardOffer::Large::in_pieces;
    const std::size_t at = endless ? o.sent % o.bytes.size() : o.sent;
    const std::size_t left = o.bytes.size() - at;
    const std::size_t piece = std::min(o.piece, left);
    write(o.to, o.property, o.type, 8, piece, o.bytes.data() + at, mode);
    o.written.push_back(piece);
    o.sent += piece;
    o.ended = !endless && piece == 0;
}

void X11Clipboard::Parts::answer(const xcb_selection_request_event_t& e) {
    // A requestor that names no property gets its answer in one named by the target, the X
    // convention for old clients.
    const xcb_atom_t property = e.property == XCB_NONE ? e.target : e.property;
    bool answered = true;
    if (e.target == targets) {
        // TARGETS lists itself first, then the offer. The length is counted in 32-bit units, not
        // bytes.
        std::vector<xcb_atom_t> names{targets};
        for (const Offered& o : offer) names.push_back(o.target);
        write(e.requestor, property, XCB_ATOM_ATOM, 32, names.size(), names.data());
    } else if (auto o = std::ranges::find(offer, e.target, &Offered::target); o == offer.end()) {
        // Nothing is written for an unknown target; the notice below then carries no property,
        // which is how a refusal is told.
        answered = false;
    } else if (const std::size_t piece = offered_piece_bytes == 0 ? piece_bytes
                                                                      : std::min(offered_piece_bytes, piece_bytes);
               o->bytes.size() <= piece) {
        write(e.requestor, property, o->target, 8, o->bytes.size(), o->bytes.data());
    } else if (large == X11ClipboardOffer::Large::in_one_property) {
        // In as few requests as the server takes, so the answer is not slow to come.
        for (std::size_t at = 0; at < o->bytes.size(); at += request_bytes)
            write(e.requestor, property, o->target, 8, std::min(request_bytes, o->bytes.size() - at),
                  o->bytes.data() + at, at == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND);
    } else {
        // The owner must watch the requestor before it announces, or it could miss the deletion
        // that asks for the first piece.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, e.requestor, XCB_CW_EVENT_MASK, &mask);
        const auto size = static_cast<std::uint32_t>(o->bytes.size());
        // The announcement's value is the size of the whole text, not any of its bytes.
        write(e.requestor, property, incr, 32, 1, &size);
        Outgoing& going = outgoing.emplace_back();
        going.to = e.requestor;
        going.property = property;
        going.type = o->target;
        // A copy, so a later change of `offer` leaves a transfer under way as it was.
        going.bytes = o->bytes;
        going.large = large;
        going.piece = piece;
        going.sends_at_most = sends_at_most;
        ++incremental;
    }
    // The server reads a full 32 bytes of event, and the notify struct is shorter, so it is copied
    // into a zeroed buffer.
    std::array<char, 32> event{};
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = e.time;
    notify.requestor = e.requestor;
    notify.selection = e.selection;
    notify.target = e.target;
    notify.property = answered ? property : XCB_NONE;
    std::memcpy(event.data(), &notify, sizeof notify);
    // Sent after the property was written, so a requestor that hears of the answer finds it there.
    xcb_send_event(c, 0, e.requestor, XCB_EVENT_MASK_NO_EVENT, event.data());
    xcb_flush(c);
}

auto X11Clipboard::Parts::outgoing_to(xcb_window_t to, xcb_atom_t property) -> std::vector<Outgoing>::iterator {
    return std::ranges::find_if(outgoing, [&](const Outgoing& o) { return o.to == to && o.property == property; });
}

// Notices come in the order of the writes, so the front of `written` is the one now showing. The
// announcement's own notice finds `written` empty and is passed over.
void X11Clipboard::Parts::on_shown(xcb_window_t to, xcb_atom_t property) {
    auto o = outgoing_to(to, property);
    if (o == outgoing.end() || o->written.empty()) return;
    o->shown_bytes += o->written.front();
    ++o->shown_pieces;
    o->written.pop_front();
}

// A deletion is the reader's request for more. For 10 bytes in pieces of 4 the first deletion
// takes the announcement and brings 4 bytes; the next four record takings of 4, 4, 2 and 0, and
// the last of them drops the transfer.
void X11Clipboard::Parts::on_taken(xcb_window_t to, xcb_atom_t property) {
    auto o = outgoing_to(to, property);
    if (o == outgoing.end()) return;
    if (!o->begun) {
        o->begun = true;  // the announcement, not a piece
    } else {
        pieces_taken += o->shown_pieces;
        takings.push_back(o->shown_bytes);
        o->shown_pieces = 0;
        o->shown_bytes = 0;
    }
    // The transfer is kept until the reader has deleted the empty closing piece too.
    if (o->ended) {
        outgoing.erase(o);
        return;
    }
    const bool endless = o->large != X11ClipboardOffer::Large::in_pieces;
    const bool without_pause = o->large == X11ClipboardOffer::Large::in_pieces_without_pause;
    // The limit is tested before each piece, so the last may pass it: with pieces of 4 and a limit
    // of 10, `sent` stops at 12. Appending lets several pieces gather in the property until the
    // reader takes them together.
    for (int i = 0; i < (without_pause ? 4 : 1) && (!endless || o->sent < o->sends_at_most); ++i)
        write_piece(*o, without_pause ? XCB_PROP_MODE_APPEND : XCB_PROP_MODE_REPLACE);
    xcb_flush(c);
}

void X11Clipboard::Parts::run() {
    // The wait is done without `mutex`, so the calling thread can work meanwhile. It gives null
    // when the connection fails, which ends the thread.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        std::lock_guard lock(mutex);
        // The top bit only marks an event sent by another client, as selection notices are, so it
        // is masked off.
        switch (event->response_type & 0x7F) {
            case XCB_CLIENT_MESSAGE:
                // A client message wakes the thread out of its wait; `stopping` decides whether it
                // ends.
                if (stopping) return;
                break;
            case XCB_SELECTION_REQUEST: {
                const auto& e = reinterpret_cast<const xcb_selection_request_event_t&>(*event);
                if (answers)
                    answer(e);
                else
                    held.push_back(e);
                break;
            }
            case XCB_SELECTION_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_selection_notify_event_t&>(*event);
                arrivals.push_back({true, e.target, e.property, e.requestor});
                break;
            }
            case XCB_SELECTION_CLEAR: lost = true; break;
            case XCB_PROPERTY_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
                if (e.state == XCB_PROPERTY_DELETE) {
                    on_taken(e.window, e.atom);
                } else {
                    // The same notice may serve both sides: it counts a piece shown as owner, and
                    // below it may tell a reading call of a new value.
                    on_shown(e.window, e.atom);
                    if (e.window == window || (there != 0 && e.window == there) ||
                        flood_windows.contains(e.window))
                        arrivals.push_back({false, 0, e.atom, e.window});
                }
                break;
            }
            default: break;
        }
        changed.notify_all();
    }
}

}  // namespace yat::platform::testing
