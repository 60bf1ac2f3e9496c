// The CLIPBOARD selection: the process's offer answered on the input thread, and
// other programs' text asked for by the clipboard's users.
#include "x11/clipboard.hpp"

#include <algorithm>
#include <array>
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
#include <vector>

#include "x11/alarm.hpp"
#include "x11/latin1.hpp"
#include "x11/outgoing_transfers.hpp"
#include "yat/base/clock.hpp"
#include "yat/base/log.hpp"
#include "yat/platform/wide_text.hpp"

namespace yat::platform::win32::x11 {

namespace {

constexpr std::string_view kClipboardLog = "yat_platform::clipboard";
constexpr std::uint32_t change_property_header_bytes = 24;
constexpr std::uint8_t bad_window = 3;
// Deliveries waiting for a clipboard user: a flood of property changes on our
// window while one listens costs no more than this.
constexpr std::size_t queued_deliveries_bound = 256;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

// X times are milliseconds that wrap after 49 days.
bool earlier(xcb_timestamp_t a, xcb_timestamp_t b) { return static_cast<std::int32_t>(a - b) < 0; }

// LF alone for each line break, as other programs read it: CR LF and a lone CR
// (the text boxes' own) become LF.
std::u16string with_line_feeds(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back(u'\n');
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    }
    return out;
}

}  // namespace

struct ClipboardSelection::Parts {
    struct Atoms {
        xcb_atom_t clipboard = 0;
        xcb_atom_t targets = 0;
        xcb_atom_t timestamp = 0;
        xcb_atom_t utf8_string = 0;
        xcb_atom_t text_plain_utf8 = 0;
        xcb_atom_t incr = 0;
        xcb_atom_t received = 0;  // where other programs put their answers to us
        xcb_atom_t stamp = 0;     // touched to learn the server's time
        xcb_atom_t alarm = 0;     // the alarm's event to the input thread
    };

    static Atoms intern_atoms(xcb_connection_t* c) {
        constexpr std::array<std::string_view, 9> names{
            "CLIPBOARD", "TARGETS", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8", "INCR", "YAT_CLIPBOARD",
            "YAT_CLIPBOARD_TIME", "YAT_CLIPBOARD_ALARM"};
        std::array<xcb_intern_atom_cookie_t, names.size()> asked{};
        for (std::size_t i = 0; i < names.size(); ++i)
            asked[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(names[i].size()), names[i].data());
        std::array<xcb_atom_t, names.size()> got{};
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto answer = reply(xcb_intern_atom_reply(c, asked[i], nullptr));
            got[i] = answer ? answer->atom : XCB_NONE;
        }
        return {got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7], got[8]};
    }

    // What the process offers while it holds the selection; never changed once made.
    struct Offer {
        xcb_timestamp_t since = XCB_CURRENT_TIME;
        bool has_text = false;
        std::string utf8;
        std::string latin1;
    };

    // What the input thread hands to a waiting clipboard user.
    struct Delivery {
        enum class Kind { time, notify, piece };
        Kind kind = Kind::time;
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        xcb_atom_t target = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
    };

    struct Property {
        xcb_atom_t type = XCB_NONE;
        std::string bytes;
        bool too_long = false;  // past the room it was read with: `bytes` empty
    };

    // What became of one conversion.
    struct Received {
        // abandoned: the owner kept silent, or its text passed a bound; asking
        // again for another target would cost as much.
        enum class Kind { text, refused, abandoned };
        Kind kind = Kind::abandoned;
        std::string bytes;
    };

    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    Atoms atoms;
    std::size_t piece_bytes = 0;
    // The ids of whatever this connection makes: the presenter's windows and ours.
    std::uint32_t id_base = 0;
    std::uint32_t id_mask = 0;

    std::mutex talk;  // one clipboard user at a time talks to the server
    std::mutex mutex;
    std::condition_variable delivered;
    std::deque<Delivery> deliveries;  // only while someone listens
    bool listening = false;
    bool gone = false;
    std::shared_ptr<const Offer> offer;  // while the process holds the selection

    // The input thread's alone.
    OutgoingTransfers transfers{[this](xcb_window_t requestor) { watch_deletions(requestor, false); }};
    // Rings when a transfer is abandoned, so it goes however quiet the display
    // is; last, so it stops before what it uses goes.
    Alarm abandoned{[this] { wake_input_thread(); }};

    // ---- The input thread's part ------------------------------------------------------

    void deliver(Delivery d) {
        {
            std::lock_guard lock(mutex);
            if (!listening) return;  // an answer after its wait ended goes nowhere
            if (deliveries.size() >= queued_deliveries_bound) return;
            // One read takes all a property holds, however often it changed.
            const auto same = [&](const Delivery& q) { return q.kind == d.kind && q.property == d.property; };
            if (d.kind == Delivery::Kind::piece && std::ranges::any_of(deliveries, same)) return;
            deliveries.push_back(d);
        }
        delivered.notify_all();
    }

    void write(xcb_window_t to, xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::size_t units,
               const void* data) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, to, property, type, format, static_cast<std::uint32_t>(units),
                            data);
    }

    // A window this connection made: the presenter's, which watch their
    // properties from the start (an event mask is one value per connection, so
    // setting one here would replace the presenter's, keys and clicks with it).
    bool made_here(xcb_window_t w) const { return (w & ~id_mask) == id_base; }

    // Another program's window, watched while transfers into it last.
    void watch_deletions(xcb_window_t requestor, bool on) {
        if (made_here(requestor)) return;
        const std::uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &mask);
    }

    void send_text(const xcb_selection_request_event_t& e, xcb_atom_t property, xcb_atom_t type,
                   const std::shared_ptr<const Offer>& held, const std::string& bytes) {
        if (bytes.size() <= piece_bytes) {
            write(e.requestor, property, type, 8, bytes.size(), bytes.data());
            return;
        }
        const Instant now = monotonic_now();
        transfers.drop_abandoned(now);
        // Watching before the first write, so its deletion cannot slip by; asked
        // again for each transfer, as a window gone may leave its id to a new one.
        watch_deletions(e.requestor, true);
        const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), UINT32_MAX));
        write(e.requestor, property, atoms.incr, 32, 1, &size);
        transfers.start({e.requestor, property, type, held, bytes, 0, false, now});
        abandoned.set(transfers.next_abandoned());
    }

    bool write_answer(const xcb_selection_request_event_t& e, xcb_atom_t property,
                      const std::shared_ptr<const Offer>& held) {
        if (e.target == atoms.targets) {
            std::vector<xcb_atom_t> targets{atoms.targets, atoms.timestamp};
            if (held->has_text)
                targets.insert(targets.end(), {atoms.utf8_string, atoms.text_plain_utf8, XCB_ATOM_STRING});
            write(e.requestor, property, XCB_ATOM_ATOM, 32, targets.size(), targets.data());
        } else if (e.target == atoms.timestamp) {
            write(e.requestor, property, XCB_ATOM_INTEGER, 32, 1, &held->since);
        } else if (held->has_text && (e.target == atoms.utf8_string || e.target == atoms.text_plain_utf8)) {
            send_text(e, property, e.target, held, held->utf8);
        } else if (held->has_text && e.target == XCB_ATOM_STRING) {
            send_text(e, property, XCB_ATOM_STRING, held, held->latin1);
        } else {
            return false;
        }
        return true;
    }

    void answer(const xcb_selection_request_event_t& e) {
        // A requestor from before ICCCM names no property: the target is the property.
        const xcb_atom_t property = e.property == XCB_NONE ? e.target : e.property;
        std::shared_ptr<const Offer> held;
        {
            std::lock_guard lock(mutex);
            held = offer;
        }
        // Our window's properties carry our own pastes, never a reader's answer:
        // one written there would be read as the next paste's text.
        const bool current = held && e.selection == atoms.clipboard && e.owner == window && e.requestor != window &&
                             (e.time == XCB_CURRENT_TIME || !earlier(e.time, held->since));
        const bool answered = current && write_answer(e, property, held);
        std::array<char, 32> event{};  // SendEvent takes 32 bytes, more than the event's own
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

    void on_deleted(xcb_window_t requestor, xcb_atom_t property) {
        if (!transfers.serves(requestor)) return;
        const Instant now = monotonic_now();
        // Before the alarm rings too: a deletion after so long is another read's.
        transfers.drop_abandoned(now);
        OutgoingTransfers::Transfer* t = transfers.find(requestor, property);
        if (t != nullptr && t->ended) {
            transfers.end(*t);
        } else if (t != nullptr) {
            const std::size_t piece = std::min(piece_bytes, t->bytes.size() - t->sent);
            write(t->requestor, t->property, t->type, 8, piece, t->bytes.data() + t->sent);
            t->sent += piece;
            t->ended = piece == 0;
            transfers.stepped(*t, now);
        }
        abandoned.set(transfers.next_abandoned());
        xcb_flush(c);
    }

    // The alarm's part, on its thread: the transfers are the input thread's.
    void wake_input_thread() {
        std::array<char, 32> event{};
        xcb_client_message_event_t alarm{};
        alarm.response_type = XCB_CLIENT_MESSAGE;
        alarm.format = 32;
        alarm.window = window;
        alarm.type = atoms.alarm;
        std::memcpy(event.data(), &alarm, sizeof alarm);
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, event.data());
        xcb_flush(c);
    }

    void on_alarm() {
        transfers.drop_abandoned(monotonic_now());
        abandoned.set(transfers.next_abandoned());
        xcb_flush(c);
    }

    void on_clear(const xcb_selection_clear_event_t& e) {
        if (e.owner != window || e.selection != atoms.clipboard) return;
        std::lock_guard lock(mutex);
        // A clear from before the last offer is about an older one.
        if (offer && !earlier(e.time, offer->since)) offer.reset();
    }

    void on_property(const xcb_property_notify_event_t& e) {
        if (e.state == XCB_PROPERTY_DELETE) {
            // Our own deletions are our pastes' reads: no transfer goes there.
            if (e.window != window) on_deleted(e.window, e.atom);
        } else if (e.window == window && e.atom == atoms.stamp) {
            deliver({Delivery::Kind::time, e.time, XCB_NONE, XCB_NONE});
        } else if (e.window == window) {
            deliver({Delivery::Kind::piece, e.time, XCB_NONE, e.atom});
        }
    }

    // ---- The clipboard users' part --------------------------------------------------

    // Listens for the input thread's deliveries while one user talks.
    class Conversation {
    public:
        explicit Conversation(Parts& p) : p_(p), talking_(p.talk) {
            std::lock_guard lock(p_.mutex);
            p_.deliveries.clear();
            p_.listening = true;
        }
        ~Conversation() {
            std::lock_guard lock(p_.mutex);
            p_.listening = false;
            p_.deliveries.clear();
        }
        Conversation(const Conversation&) = delete;
        Conversation& operator=(const Conversation&) = delete;

        // The first delivery `wanted` takes, the ones before it dropped; none
        // when `deadline` passes first on yat's clock or the display is gone.
        std::optional<Delivery> await(const std::function<bool(const Delivery&)>& wanted, Instant deadline) {
            std::unique_lock lock(p_.mutex);
            for (;;) {
                while (!p_.deliveries.empty()) {
                    Delivery d = p_.deliveries.front();
                    p_.deliveries.pop_front();
                    if (wanted(d)) return d;
                }
                if (p_.gone) return std::nullopt;
                const Instant::duration left = deadline - monotonic_now();
                if (left <= Instant::duration::zero()) return std::nullopt;
                // Then looked at again: a test's clock may stand still meanwhile.
                p_.delivered.wait_for(lock, left);
            }
        }

    private:
        Parts& p_;
        std::lock_guard<std::mutex> talking_;
    };

    static Instant step_deadline() { return monotonic_now() + reply_bound; }

    // The server's time now, from a touch of our own property: ICCCM wants a
    // real time for taking the selection and asking for it.
    std::optional<xcb_timestamp_t> server_time(Conversation& talk) {
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, atoms.stamp, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
        auto d = talk.await([](const Delivery& d) { return d.kind == Delivery::Kind::time; }, step_deadline());
        if (!d) return std::nullopt;
        return d->time;
    }

    xcb_window_t selection_owner() {
        auto owner = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms.clipboard), nullptr));
        return owner ? owner->owner : XCB_NONE;
    }

    // Reads and deletes one of our window's properties, reading no more than
    // `room` bytes of it; none when it is not there.
    std::optional<Property> take(xcb_atom_t property, std::size_t room) {
        // A unit more than the room, so a value past it shows as such.
        const auto units = static_cast<std::uint32_t>(std::min<std::size_t>(room / 4 + 1, UINT32_MAX / 4));
        auto value = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr));
        if (!value || value->type == XCB_NONE) return std::nullopt;
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(value.get()));
        if (value->bytes_after > 0 || length > room) {
            // A read that leaves bytes behind deletes nothing: gone all the same,
            // so the server keeps no copy of it for us.
            xcb_delete_property(c, window, property);
            xcb_flush(c);
            return Property{value->type, {}, true};
        }
        const auto* data = static_cast<const char*>(xcb_get_property_value(value.get()));
        return Property{value->type, std::string(data, length)};
    }

    static Received too_long() {
        YAT_LOG(warn, kClipboardLog, "the clipboard's text is longer than {} bytes: nothing read", paste_bound);
        return {};
    }

    // The wait for a piece ended with none: the whole's bound, when it has
    // passed, else the piece's.
    static Received out_of_time(Instant whole_deadline) {
        if (monotonic_now() >= whole_deadline)
            YAT_LOG(warn, kClipboardLog, "the clipboard's text took longer than {} s to arrive: nothing read",
                    transfer_bound.count());
        else
            YAT_LOG(warn, kClipboardLog, "the clipboard's owner did not answer in time: nothing read");
        return {};
    }

    // The pieces of an incremental answer, joined, until its empty closing piece.
    // A piece may take `reply_bound`; the whole may take `transfer_bound` and
    // hold `paste_bound` bytes, both looked at before each piece is taken: an
    // owner that writes pieces faster than they are read never leaves the wait
    // for them.
    Received receive_pieces(Conversation& talk, xcb_atom_t property) {
        const Instant whole_deadline = monotonic_now() + transfer_bound;
        Received out{Received::Kind::text, {}};
        for (;;) {
            const Instant now = monotonic_now();
            std::optional<Delivery> piece;
            if (now < whole_deadline)
                piece = talk.await(
                    [&](const Delivery& d) { return d.kind == Delivery::Kind::piece && d.property == property; },
                    std::min(now + reply_bound, whole_deadline));
            if (!piece) return out_of_time(whole_deadline);
            std::optional<Property> value = take(property, paste_bound - out.bytes.size());
            if (!value) continue;  // written and taken before, by a late answer
            if (value->too_long) return too_long();
            if (value->bytes.empty()) return out;
            out.bytes += value->bytes;
        }
    }

    // Asks the owner for the selection as `target`, at `time`.
    Received receive(Conversation& talk, xcb_atom_t target, xcb_timestamp_t time) {
        xcb_delete_property(c, window, atoms.received);
        xcb_convert_selection(c, window, atoms.clipboard, target, atoms.received, time);
        xcb_flush(c);
        auto notified = talk.await(
            [&](const Delivery& d) {
                // The owner repeats the request's time; one from an earlier wait is not ours.
                return d.kind == Delivery::Kind::notify && d.target == target &&
                       (d.time == time || d.time == XCB_CURRENT_TIME);
            },
            step_deadline());
        if (!notified) {
            YAT_LOG(warn, kClipboardLog, "the clipboard's owner did not answer in time: nothing read");
            return {};
        }
        if (notified->property == XCB_NONE) return {Received::Kind::refused, {}};
        std::optional<Property> value = take(notified->property, paste_bound);
        if (!value) return {Received::Kind::refused, {}};
        if (value->too_long) return too_long();
        if (value->type == atoms.incr) return receive_pieces(talk, notified->property);
        return {Received::Kind::text, std::move(value->bytes)};
    }
};

ClipboardSelection::ClipboardSelection(xcb_connection_t* connection, const xcb_screen_t& screen)
    : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.c = connection;
    p.atoms = Parts::intern_atoms(connection);
    // Pieces of an answer stay within the core request limit, which every
    // reader can take without the big-requests extension.
    const std::uint32_t request_bytes = xcb_get_setup(connection)->maximum_request_length * 4u;
    p.piece_bytes = (request_bytes - change_property_header_bytes) & ~std::size_t{3};
    p.id_base = xcb_get_setup(connection)->resource_id_base;
    p.id_mask = xcb_get_setup(connection)->resource_id_mask;
    p.window = xcb_generate_id(connection);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, 0, p.window, screen.root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

ClipboardSelection::~ClipboardSelection() = default;

bool ClipboardSelection::handle(const xcb_generic_event_t& event) {
    Parts& p = *parts_;
    switch (event.response_type & 0x7F) {
        case 0: {
            // A reader that went away in the middle of a transfer.
            const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
            if (error.error_code != bad_window) return false;
            p.transfers.forget_requestor(error.resource_id);
            p.abandoned.set(p.transfers.next_abandoned());
            return false;
        }
        case XCB_SELECTION_REQUEST: p.answer(reinterpret_cast<const xcb_selection_request_event_t&>(event)); return true;
        case XCB_SELECTION_CLEAR: p.on_clear(reinterpret_cast<const xcb_selection_clear_event_t&>(event)); return true;
        case XCB_SELECTION_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            if (e.requestor == p.window) p.deliver({Parts::Delivery::Kind::notify, e.time, e.target, e.property});
            return true;
        }
        case XCB_PROPERTY_NOTIFY: p.on_property(reinterpret_cast<const xcb_property_notify_event_t&>(event)); return true;
        case XCB_CLIENT_MESSAGE: {
            const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (e.window != p.window || e.type != p.atoms.alarm) return false;
            p.on_alarm();
            return true;
        }
        default: return false;
    }
}

void ClipboardSelection::display_gone() {
    {
        std::lock_guard lock(parts_->mutex);
        parts_->gone = true;
        parts_->offer.reset();
    }
    parts_->delivered.notify_all();
    parts_->abandoned.set(std::nullopt);
}

void ClipboardSelection::offer_text(std::optional<std::u16string> text) {
    Parts& p = *parts_;
    auto offer = std::make_shared<Parts::Offer>();
    if (text) {
        offer->has_text = true;
        const std::u16string shared = with_line_feeds(*text);
        offer->utf8 = from_wide(shared);
        offer->latin1 = latin1_of(shared);
    }
    Parts::Conversation talk(p);
    offer->since = p.server_time(talk).value_or(XCB_CURRENT_TIME);
    {
        // Set before the selection is taken: the first request may come at once.
        std::lock_guard lock(p.mutex);
        p.offer = offer;
    }
    xcb_set_selection_owner(p.c, p.window, p.atoms.clipboard, offer->since);
    if (p.selection_owner() == p.window) return;
    std::lock_guard lock(p.mutex);
    if (p.offer == offer) p.offer.reset();
    YAT_LOG(warn, kClipboardLog, "the display did not give the clipboard over: other programs keep theirs");
}

bool ClipboardSelection::holds_offer() {
    Parts& p = *parts_;
    std::lock_guard talking(p.talk);
    {
        std::lock_guard lock(p.mutex);
        if (!p.offer) return false;
    }
    // Asked of the server too: another program may have taken the selection
    // before the input thread has read the clear.
    if (p.selection_owner() == p.window) return true;
    std::lock_guard lock(p.mutex);
    p.offer.reset();
    return false;
}

std::optional<std::u16string> ClipboardSelection::text_of_other_program() {
    Parts& p = *parts_;
    Parts::Conversation talk(p);
    if (p.selection_owner() == XCB_NONE) return std::nullopt;
    std::optional<xcb_timestamp_t> time = p.server_time(talk);
    if (!time) return std::nullopt;
    for (xcb_atom_t target : std::array<xcb_atom_t, 3>{p.atoms.utf8_string, p.atoms.text_plain_utf8, XCB_ATOM_STRING}) {
        Parts::Received got = p.receive(talk, target, *time);
        // An owner that keeps silent is not asked again: each wait would cost the
        // bound, as each text past the size bound would be.
        if (got.kind == Parts::Received::Kind::abandoned) return std::nullopt;
        if (got.kind == Parts::Received::Kind::refused) continue;
        return target == XCB_ATOM_STRING ? from_latin1(got.bytes) : to_wide(got.bytes);
    }
    return std::nullopt;
}

bool ClipboardSelection::other_program_offers_text() {
    Parts& p = *parts_;
    Parts::Conversation talk(p);
    if (p.selection_owner() == XCB_NONE) return false;
    std::optional<xcb_timestamp_t> time = p.server_time(talk);
    if (!time) return false;
    Parts::Received got = p.receive(talk, p.atoms.targets, *time);
    for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= got.bytes.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t target = XCB_NONE;
        std::memcpy(&target, got.bytes.data() + at, sizeof target);
        if (target == p.atoms.utf8_string || target == p.atoms.text_plain_utf8 || target == XCB_ATOM_STRING)
            return true;
    }
    return false;
}

}  // namespace yat::platform::win32::x11
