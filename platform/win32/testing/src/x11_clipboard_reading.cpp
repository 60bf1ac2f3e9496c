// Reading the clipboard as another program does: a conversion asked for and
// its answer taken, in pieces where it comes so, into the client's own window
// or another client's; and the waits for what the event thread hands over.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "x11_clipboard_parts.hpp"
#include "x11_reply.hpp"
#include "yat/platform/testing/x11_clipboard.hpp"
#include "yat/testing/hang_guard.hpp"

namespace yat::platform::testing {

// `wanted` runs with `mutex` held, so it must not lock it. It sees each arrival once, in order,
// which lets callers count inside it and return true only on the one that ends the wait.
auto X11Clipboard::Parts::await_within(std::chrono::milliseconds bound,
                                       const std::function<bool(const Arrival&)>& wanted)
    -> std::optional<Arrival> {
    std::unique_lock lock(mutex);
    // One fixed deadline for the whole wait, so wake-ups for unwanted events do not lengthen it.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        while (!arrivals.empty()) {
            Arrival a = arrivals.front();
            arrivals.pop_front();
            if (wanted(a)) return a;
        }
        // A timeout alone does not end the wait: an arrival may have been queued just as the time
        // ran out, and it is still looked at.
        if (changed.wait_until(lock, deadline) == std::cv_status::timeout && arrivals.empty()) return std::nullopt;
    }
}

auto X11Clipboard::Parts::await(std::string_view what, const std::function<bool(const Arrival&)>& wanted) -> Arrival {
    std::optional<Arrival> a = await_within(yat::testing::kHangBound, wanted);
    if (!a) throw std::runtime_error("gave up waiting for " + std::string(what));
    return *a;
}

// Reading and deleting are one request, so no write can fall between them. The deletion also asks
// the owner of an incremental answer for its next piece. A property that is not there gives type
// `XCB_NONE` and no bytes.
std::pair<xcb_atom_t, std::string> X11Clipboard::Parts::take(xcb_atom_t property, xcb_window_t from) {
    auto value = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 1, from == 0 ? window : from, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
        nullptr));
    if (!value) throw std::runtime_error("the display did not read a property");
    const auto* data = static_cast<const char*>(xcb_get_property_value(value.get()));
    return {value->type, std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(value.get())))};
}

std::string X11Clipboard::Parts::name_of(xcb_atom_t atom) {
    auto name = reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!name) return {};
    return std::string(xcb_get_atom_name_name(name.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
}

// Appends pieces until an empty one closes the answer. With 10 bytes announced and pieces of 4, 4
// and 2, the first three waits have the hang bound and throw when it runs out; the fourth has only
// `closing_bound` and leaves `closed` false instead. An announced size of 0 gives every wait the
// short bound.
void X11Clipboard::Parts::receive_pieces(X11Selection& out, xcb_window_t from, xcb_atom_t property,
                                         std::uint32_t announced, std::string_view what) {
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
        // There can be more notices than values to take: when two pieces are appended before a
        // take, the first take gets both and the second notice finds nothing.
        if (piece_type == XCB_NONE) continue;  // no piece there (yet)
        // A property that has a type but no bytes is the closing piece.
        if (piece.empty()) return;
        out.type = name_of(piece_type);
        out.bytes += piece;
    }
}

std::optional<X11Selection> X11Clipboard::convert(std::string_view target) {
    Parts& p = *parts_;
    const xcb_atom_t wanted = intern(p.c, target);
    {
        std::lock_guard lock(p.mutex);
        // An answer left from an earlier conversion of the same target would otherwise be taken
        // for this one.
        p.arrivals.clear();
    }
    xcb_convert_selection(p.c, p.window, p.clipboard, wanted, p.received, XCB_CURRENT_TIME);
    xcb_flush(p.c);
    const std::string what = "the clipboard's answer for " + std::string(target);
    Parts::Arrival notified = p.await(what, [&](const Parts::Arrival& a) { return a.notify && a.target == wanted; });
    // No property in the notice means the owner refused the target; an owner that stays silent
    // makes `await` throw instead.
    if (notified.property == XCB_NONE) return std::nullopt;
    // For an incremental answer this take deletes the announcement, which starts the pieces.
    auto [type, bytes] = p.take(notified.property);
    X11Selection out{p.name_of(type), std::move(bytes), type == p.incr};
    if (!out.incremental) return out;
    // Read before the clear, as the announced size is held in those bytes.
    const std::uint32_t announced = Parts::announced_size(out.bytes);
    out.bytes.clear();
    p.receive_pieces(out, p.window, notified.property, announced, what);
    return out;
}

void X11Clipboard::Parts::watch(xcb_window_t requestor) {
    {
        std::lock_guard lock(mutex);
        arrivals.clear();
        // Set before the mask is asked for, so the event thread already passes on the first notice
        // the mask brings.
        there = requestor;
    }
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &mask);
}

void X11Clipboard::Parts::stop_watching(xcb_window_t requestor) {
    const std::uint32_t mask = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &mask);
    {
        std::lock_guard lock(mutex);
        there = 0;
    }
    // When this returns, the server has dealt with the mask, so it sends no further notices for
    // that window.
    round_trip();
}

// The selection notice goes to the client that made the window, not to this one, so the answer is
// known by the property's new value alone. A refusal writes nothing and ends in the throw of
// `await`.
X11Selection X11Clipboard::convert_into(xcb_window_t requestor, std::string_view target,
                                        const std::function<void()>& started) {
    Parts& p = *parts_;
    const xcb_atom_t wanted = intern(p.c, target);
    const xcb_atom_t property = intern(p.c, "YAT_TEST_CLIPBOARD_THERE");
    p.watch(requestor);
    // Clears a value left by an earlier call. The deletion is no arrival, since only new values
    // are passed on.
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
        // Called when the announcement is taken and before any piece is read, so the caller can
        // act in the middle of the transfer.
        started();
        p.receive_pieces(out, requestor, property, announced, what);
    } else {
        started();
    }
    p.stop_watching(requestor);
    return out;
}

// Tells whether the owner wrote `property` on the window at all. The value is neither read nor
// deleted.
bool X11Clipboard::answers_into(xcb_window_t requestor, std::string_view target, std::string_view property) {
    Parts& p = *parts_;
    const xcb_atom_t wanted = intern(p.c, target);
    const xcb_atom_t there = intern(p.c, property);
    p.watch(requestor);
    xcb_convert_selection(p.c, requestor, p.clipboard, wanted, there, XCB_CURRENT_TIME);
    // The owner takes requests in turn: whatever it writes for the first comes
    // before its answer to this one.
    xcb_convert_selection(p.c, p.window, p.clipboard, p.targets, p.received, XCB_CURRENT_TIME);
    xcb_flush(p.c);
    bool wrote = false;
    p.await("the owner's answer after a request into another client's window", [&](const Parts::Arrival& a) {
        // The notice for the client's own TARGETS request closes the wait; by then `wrote` has
        // seen any earlier write.
        if (a.notify) return a.window == p.window && a.target == p.targets;
        wrote = wrote || (a.window == requestor && a.property == there);
        return false;
    });
    p.stop_watching(requestor);
    return wrote;
}

std::vector<std::string> X11Clipboard::targets() {
    std::vector<std::string> out;
    std::optional<X11Selection> answer = convert("TARGETS");
    if (!answer) return out;
    // Only whole atoms count: 10 bytes give two, and the last 2 bytes are dropped.
    std::vector<xcb_atom_t> atoms(answer->bytes.size() / sizeof(xcb_atom_t));
    if (atoms.empty()) return out;
    std::memcpy(atoms.data(), answer->bytes.data(), atoms.size() * sizeof(xcb_atom_t));
    for (xcb_atom_t atom : atoms) out.push_back(parts_->name_of(atom));
    return out;
}

// None means the owner refused; an offered but empty text comes back as an empty string.
std::optional<std::string> X11Clipboard::read_text() {
    std::optional<X11Selection> answer = convert("UTF8_STRING");
    if (!answer) return std::nullopt;
    return std::move(answer->bytes);
}

}  // namespace yat::platform::testing
