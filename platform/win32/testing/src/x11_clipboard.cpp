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

    // An answer going out in pieces, one each time the reader deletes the last.
    struct Outgoing {
        xcb_window_t to = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        std::string bytes;
        std::size_t sent = 0;
        bool ended = false;
    };

    // What the event thread hands to a reading call.
    struct Arrival {
        bool notify = false;  // else a property of ours got a new value
        xcb_atom_t target = 0;
        xcb_atom_t property = 0;
    };

    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = 0;
    xcb_atom_t targets = 0;
    xcb_atom_t incr = 0;
    xcb_atom_t received = 0;
    std::size_t piece_bytes = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Offered> offer;
    bool answers = true;
    std::vector<xcb_selection_request_event_t> held;
    std::deque<Arrival> arrivals;
    std::size_t incremental = 0;
    bool stopping = false;
    std::vector<Outgoing> outgoing;  // the event thread's alone
    std::thread events;

    void write(xcb_window_t to, xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::size_t units,
               const void* data) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, to, property, type, format, static_cast<std::uint32_t>(units),
                            data);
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
        } else if (o->bytes.size() <= piece_bytes) {
            write(e.requestor, property, o->target, 8, o->bytes.size(), o->bytes.data());
        } else {
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, e.requestor, XCB_CW_EVENT_MASK, &mask);
            const auto size = static_cast<std::uint32_t>(o->bytes.size());
            write(e.requestor, property, incr, 32, 1, &size);
            outgoing.push_back({e.requestor, property, o->target, o->bytes, 0, false});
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

    void next_piece(xcb_window_t to, xcb_atom_t property) {
        auto o = std::ranges::find_if(outgoing, [&](const Outgoing& o) { return o.to == to && o.property == property; });
        if (o == outgoing.end()) return;
        if (o->ended) {
            outgoing.erase(o);
            return;
        }
        const std::size_t piece = std::min(piece_bytes, o->bytes.size() - o->sent);
        write(o->to, o->property, o->type, 8, piece, o->bytes.data() + o->sent);
        o->sent += piece;
        o->ended = piece == 0;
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
                    arrivals.push_back({true, e.target, e.property});
                    break;
                }
                case XCB_PROPERTY_NOTIFY: {
                    const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
                    if (e.state == XCB_PROPERTY_DELETE)
                        next_piece(e.window, e.atom);
                    else if (e.window == window)
                        arrivals.push_back({false, 0, e.atom});
                    break;
                }
                default: break;
            }
            changed.notify_all();
        }
    }

    // The first arrival `wanted` takes, the ones before it dropped; throws
    // naming `what` when none comes within the hang bound.
    Arrival await(std::string_view what, const std::function<bool(const Arrival&)>& wanted) {
        std::unique_lock lock(mutex);
        const auto deadline = std::chrono::steady_clock::now() + yat::testing::kHangBound;
        for (;;) {
            while (!arrivals.empty()) {
                Arrival a = arrivals.front();
                arrivals.pop_front();
                if (wanted(a)) return a;
            }
            if (changed.wait_until(lock, deadline) == std::cv_status::timeout)
                throw std::runtime_error("gave up waiting for " + std::string(what));
        }
    }

    // Reads and deletes a property of our window: its type and bytes.
    std::pair<xcb_atom_t, std::string> take(xcb_atom_t property) {
        auto value = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr));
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
    }
    xcb_set_selection_owner(p.c, p.window, p.clipboard, XCB_CURRENT_TIME);
    if (!owns()) throw std::runtime_error("the display did not give the test the clipboard");
}

void X11Clipboard::own_text(std::string utf8) { own({{{"UTF8_STRING", std::move(utf8)}}, true}); }

bool X11Clipboard::owns() {
    Parts& p = *parts_;
    auto owner = reply(xcb_get_selection_owner_reply(p.c, xcb_get_selection_owner(p.c, p.clipboard), nullptr));
    return owner && owner->owner == p.window;
}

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
    out.bytes.clear();
    for (;;) {
        p.await(what, [&](const Parts::Arrival& a) { return !a.notify && a.property == notified.property; });
        auto [piece_type, piece] = p.take(notified.property);
        if (piece_type == XCB_NONE) continue;  // no piece there (yet)
        if (piece.empty()) return out;
        out.type = p.name_of(piece_type);
        out.bytes += piece;
    }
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
