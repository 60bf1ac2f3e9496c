#include "yat/platform/testing/x11_clipboard.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <utility>

#include "x11_reply.hpp"
#include "yat/testing/hang_guard.hpp"

namespace yat::platform::testing {

namespace {

xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
    auto answer = reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    if (!answer) throw std::runtime_error("the display did not name an atom");
    return answer->atom;
}

}  // namespace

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
    void write_piece(Outgoing& o, std::uint8_t mode) {
        const bool endless = o.large != X11ClipboardOffer::Large::in_pieces;
        const std::size_t at = endless ? o.sent % o.bytes.size() : o.sent;
        const std::size_t left = o.bytes.size() - at;
        const std::size_t piece = std::min(o.piece, left);
        write(o.to, o.property, o.type, 8, piece, o.bytes.data() + at, mode);
        o.written.push_back(piece);
        o.sent += piece;
        o.ended = !endless && piece == 0;
    }

    // Called with `mutex` held.
    void answer(const xcb_selection_request_event_t& e) {
        const xcb_atom_t property = e.property == XCB_NONE ? e.target : e.property;
        bool answered = true;
        if (e.target == targets) {
            std::vector<xcb_atom_t> names{targets};
            for (const Offered& o : offer) names.push_back(o.target);
            write(e.requestor, property, XCB_ATOM_ATOM, 32, names.size(), names.data());
        } else if (auto o = std::ranges::find(offer, e.target, &Offered::target); o == offer.end()) {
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
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, e.requestor, XCB_CW_EVENT_MASK, &mask);
            const auto size = static_cast<std::uint32_t>(o->bytes.size());
            write(e.requestor, property, incr, 32, 1, &size);
            Outgoing& going = outgoing.emplace_back();
            going.to = e.requestor;
            going.property = property;
            going.type = o->target;
            going.bytes = o->bytes;
            going.large = large;
            going.piece = piece;
            going.sends_at_most = sends_at_most;
            ++incremental;
        }
        std::array<char, 32> event{};
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = e.time;
        notify.requestor = e.requestor;
        notify.selection = e.selection;
        notify.target = e.target;
        notify.property = answered ? property : XCB_NONE;
        std::memcpy(event.data(), &notify, sizeof notify);
        xcb_send_event(c, 0, e.requestor, XCB_EVENT_MASK_NO_EVENT, event.data());
        xcb_flush(c);
    }

    std::vector<Outgoing>::iterator outgoing_to(xcb_window_t to, xcb_atom_t property) {
        return std::ranges::find_if(outgoing, [&](const Outgoing& o) { return o.to == to && o.property == property; });
    }

    // A write of ours became the property's value.
    void on_shown(xcb_window_t to, xcb_atom_t property) {
        auto o = outgoing_to(to, property);
        if (o == outgoing.end() || o->written.empty()) return;
        o->shown_bytes += o->written.front();
        ++o->shown_pieces;
        o->written.pop_front();
    }

    // The reader took (deleted) the property: all it showed, and room for more.
    void on_taken(xcb_window_t to, xcb_atom_t property) {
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
        if (o->ended) {
            outgoing.erase(o);
            return;
        }
        const bool endless = o->large != X11ClipboardOffer::Large::in_pieces;
        const bool without_pause = o->large == X11ClipboardOffer::Large::in_pieces_without_pause;
        for (int i = 0; i < (without_pause ? 4 : 1) && (!endless || o->sent < o->sends_at_most); ++i)
            write_piece(*o, without_pause ? XCB_PROP_MODE_APPEND : XCB_PROP_MODE_REPLACE);
        xcb_flush(c);
    }

    void run() {
        while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            std::lock_guard lock(mutex);
            switch (event->response_type & 0x7F) {
                case XCB_CLIENT_MESSAGE:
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

    // The first arrival `wanted` takes, the ones before it dropped; none when
    // none comes within `bound`.
    std::optional<Arrival> await_within(std::chrono::milliseconds bound,
                                        const std::function<bool(const Arrival&)>& wanted) {
        std::unique_lock lock(mutex);
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            while (!arrivals.empty()) {
                Arrival a = arrivals.front();
                arrivals.pop_front();
                if (wanted(a)) return a;
            }
            if (changed.wait_until(lock, deadline) == std::cv_status::timeout && arrivals.empty()) return std::nullopt;
        }
    }

    // The same within the hang bound; throws naming `what` when none comes.
    Arrival await(std::string_view what, const std::function<bool(const Arrival&)>& wanted) {
        std::optional<Arrival> a = await_within(yat::testing::kHangBound, wanted);
        if (!a) throw std::runtime_error("gave up waiting for " + std::string(what));
        return *a;
    }

    // Reads and deletes a property of `from` (our window unless said): its type and bytes.
    std::pair<xcb_atom_t, std::string> take(xcb_atom_t property, xcb_window_t from = 0) {
        auto value = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 1, from == 0 ? window : from, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
            nullptr));
        if (!value) throw std::runtime_error("the display did not read a property");
        const auto* data = static_cast<const char*>(xcb_get_property_value(value.get()));
        return {value->type, std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(value.get())))};
    }

    std::string name_of(xcb_atom_t atom) {
        auto name = reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
        if (!name) return {};
        return std::string(xcb_get_atom_name_name(name.get()),
                           static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
    }

    // Waits until the server has acted on every request sent so far.
    void round_trip() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    // The pieces of an incremental answer into `property` of `from`, joined,
    // each asked for by taking the last.
    void receive_pieces(X11Selection& out, xcb_window_t from, xcb_atom_t property, std::uint32_t announced,
                        std::string_view what) {
        const auto piece_of_it = [&](const Arrival& a) { return !a.notify && a.window == from && a.property == property; };
        for (;;) {
            // Once the announced bytes are all there, the closing piece is due at once.
            std::optional<Arrival> next = out.bytes.size() >= announced ? await_within(closing_bound, piece_of_it)
                                                                        : await(what, piece_of_it);
            if (!next) {
                out.closed = false;
                return;
            }
            auto [piece_type, piece] = take(property, from);
            if (piece_type == XCB_NONE) continue;  // no piece there (yet)
            if (piece.empty()) return;
            out.type = name_of(piece_type);
            out.bytes += piece;
        }
    }

    static std::uint32_t announced_size(const std::string& incr_value) {
        std::uint32_t size = 0;
        if (incr_value.size() >= sizeof size) std::memcpy(&size, incr_value.data(), sizeof size);
        return size;
    }
};

X11Clipboard::X11Clipboard(const std::string& display) : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(p.c) != 0) {
        xcb_disconnect(p.c);
        throw std::runtime_error("no display " + display + " for the test's clipboard");
    }
    p.clipboard = intern(p.c, "CLIPBOARD");
    p.targets = intern(p.c, "TARGETS");
    p.incr = intern(p.c, "INCR");
    p.received = intern(p.c, "YAT_TEST_CLIPBOARD");
    p.piece_bytes = (xcb_get_setup(p.c)->maximum_request_length * 4u - 24u) & ~3u;
    p.request_bytes = (std::size_t{xcb_get_maximum_request_length(p.c)} * 4u - 32u) & ~std::size_t{3};
    p.window = xcb_generate_id(p.c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(p.c, 0, p.window, xcb_setup_roots_iterator(xcb_get_setup(p.c)).data->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    p.round_trip();
    p.events = std::thread([&p] { p.run(); });
}

X11Clipboard::~X11Clipboard() {
    Parts& p = *parts_;
    {
        std::lock_guard lock(p.mutex);
        p.stopping = true;
    }
    // A message to ourselves wakes the event thread out of its wait.
    std::array<char, 32> event{};
    xcb_client_message_event_t wake{};
    wake.response_type = XCB_CLIENT_MESSAGE;
    wake.format = 32;
    wake.window = p.window;
    std::memcpy(event.data(), &wake, sizeof wake);
    xcb_send_event(p.c, 0, p.window, XCB_EVENT_MASK_NO_EVENT, event.data());
    xcb_flush(p.c);
    p.events.join();
    xcb_disconnect(p.c);
}

void X11Clipboard::own(X11ClipboardOffer offer) {
    Parts& p = *parts_;
    std::vector<Parts::Offered> offered;
    for (auto& [name, bytes] : offer.targets) offered.push_back({intern(p.c, name), std::move(bytes)});
    {
        std::lock_guard lock(p.mutex);
        p.offer = std::move(offered);
        p.answers = offer.answers;
        p.large = offer.large;
        p.offered_piece_bytes = offer.piece_bytes;
        p.sends_at_most = offer.sends_at_most;
        p.lost = false;
    }
    xcb_set_selection_owner(p.c, p.window, p.clipboard, XCB_CURRENT_TIME);
    if (!owns()) throw std::runtime_error("the display did not give the test the clipboard");
}

void X11Clipboard::own_text(std::string utf8) { own({{{"UTF8_STRING", std::move(utf8)}}, true}); }

bool X11Clipboard::owns() { return selection_owner() == parts_->window; }

void X11Clipboard::answer_held(std::size_t count) {
    Parts& p = *parts_;
    {
        std::unique_lock lock(p.mutex);
        if (!p.changed.wait_for(lock, yat::testing::kHangBound, [&] { return p.held.size() >= count; }))
            throw std::runtime_error("gave up waiting for the requests to hold");
        for (const auto& e : p.held) p.answer(e);
        p.held.clear();
    }
    p.round_trip();
}

std::size_t X11Clipboard::incremental_answers() {
    std::lock_guard lock(parts_->mutex);
    return parts_->incremental;
}

std::size_t X11Clipboard::pieces_taken() {
    std::lock_guard lock(parts_->mutex);
    return parts_->pieces_taken;
}

std::vector<std::size_t> X11Clipboard::takings() {
    std::lock_guard lock(parts_->mutex);
    return parts_->takings;
}

void X11Clipboard::await_loss() {
    Parts& p = *parts_;
    std::unique_lock lock(p.mutex);
    if (!p.changed.wait_for(lock, yat::testing::kHangBound, [&] { return p.lost; }))
        throw std::runtime_error("gave up waiting for another client to take the clipboard");
}

xcb_window_t X11Clipboard::selection_owner() {
    Parts& p = *parts_;
    auto owner = reply(xcb_get_selection_owner_reply(p.c, xcb_get_selection_owner(p.c, p.clipboard), nullptr));
    return owner ? owner->owner : XCB_NONE;
}

std::optional<X11Selection> X11Clipboard::convert(std::string_view target) {
    Parts& p = *parts_;
    const xcb_atom_t wanted = intern(p.c, target);
    {
        std::lock_guard lock(p.mutex);
        p.arrivals.clear();
    }
    xcb_convert_selection(p.c, p.window, p.clipboard, wanted, p.received, XCB_CURRENT_TIME);
    xcb_flush(p.c);
    const std::string what = "the clipboard's answer for " + std::string(target);
    Parts::Arrival notified = p.await(what, [&](const Parts::Arrival& a) { return a.notify && a.target == wanted; });
    if (notified.property == XCB_NONE) return std::nullopt;
    auto [type, bytes] = p.take(notified.property);
    X11Selection out{p.name_of(type), std::move(bytes), type == p.incr};
    if (!out.incremental) return out;
    const std::uint32_t announced = Parts::announced_size(out.bytes);
    out.bytes.clear();
    p.receive_pieces(out, p.window, notified.property, announced, what);
    return out;
}

X11Selection X11Clipboard::convert_into(xcb_window_t requestor, std::string_view target,
                                        const std::function<void()>& started) {
    Parts& p = *parts_;
    const xcb_atom_t wanted = intern(p.c, target);
    const xcb_atom_t property = intern(p.c, "YAT_TEST_CLIPBOARD_THERE");
    {
        std::lock_guard lock(p.mutex);
        p.arrivals.clear();
        p.there = requestor;
    }
    // This client's own mask on the window, beside its owner's.
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(p.c, requestor, XCB_CW_EVENT_MASK, &mask);
    xcb_delete_property(p.c, requestor, property);
    xcb_convert_selection(p.c, requestor, p.clipboard, wanted, property, XCB_CURRENT_TIME);
    xcb_flush(p.c);
    const std::string what = "the clipboard's answer for " + std::string(target) + " on another client's window";
    p.await(what, [&](const Parts::Arrival& a) { return !a.notify && a.window == requestor && a.property == property; });
    auto [type, bytes] = p.take(property, requestor);
    X11Selection out{p.name_of(type), std::move(bytes), type == p.incr};
    if (out.incremental) {
        const std::uint32_t announced = Parts::announced_size(out.bytes);
        out.bytes.clear();
        started();
        p.receive_pieces(out, requestor, property, announced, what);
    } else {
        started();
    }
    mask = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(p.c, requestor, XCB_CW_EVENT_MASK, &mask);
    {
        std::lock_guard lock(p.mutex);
        p.there = 0;
    }
    p.round_trip();
    return out;
}

bool X11Clipboard::answers_into(xcb_window_t requestor, std::string_view target, std::string_view property) {
    Parts& p = *parts_;
    const xcb_atom_t wanted = intern(p.c, target);
    const xcb_atom_t there = intern(p.c, property);
    {
        std::lock_guard lock(p.mutex);
        p.arrivals.clear();
        p.there = requestor;
    }
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(p.c, requestor, XCB_CW_EVENT_MASK, &mask);
    xcb_convert_selection(p.c, requestor, p.clipboard, wanted, there, XCB_CURRENT_TIME);
    // The owner takes requests in turn: whatever it writes for the first comes
    // before its answer to this one.
    xcb_convert_selection(p.c, p.window, p.clipboard, p.targets, p.received, XCB_CURRENT_TIME);
    xcb_flush(p.c);
    bool wrote = false;
    p.await("the owner's answer after a request into another client's window", [&](const Parts::Arrival& a) {
        if (a.notify) return a.window == p.window && a.target == p.targets;
        wrote = wrote || (a.window == requestor && a.property == there);
        return false;
    });
    mask = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(p.c, requestor, XCB_CW_EVENT_MASK, &mask);
    {
        std::lock_guard lock(p.mutex);
        p.there = 0;
    }
    p.round_trip();
    return wrote;
}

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
    std::vector<xcb_intern_atom_cookie_t> asked(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "YAT_TEST_FLOOD_" + std::to_string(i);
        asked[i] = xcb_intern_atom(p.c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    }
    p.flood.clear();
    for (xcb_intern_atom_cookie_t cookie : asked) {
        auto answer = reply(xcb_intern_atom_reply(p.c, cookie, nullptr));
        if (!answer) throw std::runtime_error("the display did not name an atom");
        p.flood.emplace_back(requestors[p.flood.size() % requestors.size()], answer->atom);
    }
    std::unordered_set<xcb_window_t> earlier;
    {
        std::lock_guard lock(p.mutex);
        p.arrivals.clear();
        earlier = std::exchange(p.flood_windows, {requestors.begin(), requestors.end()});
    }
    for (xcb_window_t w : earlier) xcb_destroy_window(p.c, w);
    for (auto [requestor, property] : p.flood)
        xcb_convert_selection(p.c, requestor, p.clipboard, wanted, property, XCB_CURRENT_TIME);
    xcb_flush(p.c);
    std::size_t answers = 0, given = 0;
    p.await("the answers to " + std::to_string(count) + " requests", [&](const Parts::Arrival& a) {
        if (!a.notify || a.target != wanted) return false;
        given += a.property != XCB_NONE;
        return ++answers == count;
    });
    return given;
}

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
    for (xcb_window_t w : windows) xcb_change_window_attributes(p.c, w, XCB_CW_EVENT_MASK, &mask);
    for (auto [requestor, property] : p.flood) xcb_delete_property(p.c, requestor, property);
    // The owner acts on the deletions before the request after them, so its
    // answer to that comes after every piece they brought.
    xcb_convert_selection(p.c, p.window, p.clipboard, p.targets, p.received, XCB_CURRENT_TIME);
    xcb_flush(p.c);
    std::size_t pieces = 0;
    p.await("the owner's answer after the deletions", [&](const Parts::Arrival& a) {
        if (a.notify) return a.target == p.targets;
        pieces += a.window != p.window && flooded.contains(a.property);
        return false;
    });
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
        auto attributes = reply(xcb_get_window_attributes_reply(p.c, cookie, nullptr));
        watched = watched || (attributes && (attributes->all_event_masks & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0);
    }
    return watched;
}

std::vector<std::string> X11Clipboard::targets() {
    std::vector<std::string> out;
    std::optional<X11Selection> answer = convert("TARGETS");
    if (!answer) return out;
    std::vector<xcb_atom_t> atoms(answer->bytes.size() / sizeof(xcb_atom_t));
    if (atoms.empty()) return out;
    std::memcpy(atoms.data(), answer->bytes.data(), atoms.size() * sizeof(xcb_atom_t));
    for (xcb_atom_t atom : atoms) out.push_back(parts_->name_of(atom));
    return out;
}

std::optional<std::string> X11Clipboard::read_text() {
    std::optional<X11Selection> answer = convert("UTF8_STRING");
    if (!answer) return std::nullopt;
    return std::move(answer->bytes);
}

}  // namespace yat::platform::testing
