// The test's clipboard client, another X program beside the one under test:
// its connection and event thread made and ended, and the owning side, which
// offers targets and answers or holds the requests that come for them.
#include "yat/platform/testing/x11_clipboard.hpp"

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "x11_clipboard_parts.hpp"
#include "x11_reply.hpp"
#include "yat/testing/hang_guard.hpp"

namespace yat::platform::testing {

// The zero is only_if_exists, so a name the server has not met yet gets a new atom instead of
// none. The length travels with the name, which therefore needs no terminating NUL.
xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
    auto answer = reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    if (!answer) throw std::runtime_error("the display did not name an atom");
    return answer->atom;
}


X11Clipboard::X11Clipboard(const std::string& display) : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.c = xcb_connect(display.c_str(), nullptr);
    // xcb_connect never returns null: a failed connection is still an object to ask for its error
    // and to disconnect.
    if (xcb_connection_has_error(p.c) != 0) {
        xcb_disconnect(p.c);
        throw std::runtime_error("no display " + display + " for the test's clipboard");
    }
    p.clipboard = intern(p.c, "CLIPBOARD");
    p.targets = intern(p.c, "TARGETS");
    p.incr = intern(p.c, "INCR");
    p.received = intern(p.c, "YAT_TEST_CLIPBOARD");
    // The setup counts in four-byte units, and a ChangeProperty request spends 24 bytes ahead of
    // its data. With a maximum of 65535 units: 262140 - 24 = 262116 bytes, already a multiple of
    // four.
    p.piece_bytes = (xcb_get_setup(p.c)->maximum_request_length * 4u - 24u) & ~3u;
    p.request_bytes = (std::size_t{xcb_get_maximum_request_length(p.c)} * 4u - 32u) & ~std::size_t{3};
    p.window = xcb_generate_id(p.c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(p.c, 0, p.window, xcb_setup_roots_iterator(xcb_get_setup(p.c)).data->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    p.round_trip();
    // The thread keeps a reference to the heap-held Parts, so the destructor must join it before
    // they go.
    p.events = std::thread([&p] { p.run(); });
}

X11Clipboard::~X11Clipboard() {
    Parts& p = *parts_;
    {
        // Set before the wake-up is sent, so the thread finds it true once that message arrives.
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
    // With an empty event mask the server delivers to the client that created the window, which is
    // this one.
    xcb_send_event(p.c, 0, p.window, XCB_EVENT_MASK_NO_EVENT, event.data());
    xcb_flush(p.c);
    // The join comes before the disconnect because the thread uses the connection until it ends.
    p.events.join();
    xcb_disconnect(p.c);
}

void X11Clipboard::own(X11ClipboardOffer offer) {
    Parts& p = *parts_;
    std::vector<Parts::Offered> offered;
    // Each name costs a round trip, made before the mutex is taken so the event thread is not held
    // up.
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
    // The offer is in place by now, as requests may reach the event thread as soon as the server
    // changes the owner. Clearing `lost` later could also wipe out a real loss.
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
        // Answers everything held, not just `count`: waiting for 2 while 3 are held answers all 3.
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
    // The wait gives up the mutex so the event thread can report; a loss already recorded since
    // `own` returns at once.
    if (!p.changed.wait_for(lock, yat::testing::kHangBound, [&] { return p.lost; }))
        throw std::runtime_error("gave up waiting for another client to take the clipboard");
}

xcb_window_t X11Clipboard::selection_owner() {
    Parts& p = *parts_;
    auto owner = reply(xcb_get_selection_owner_reply(p.c, xcb_get_selection_owner(p.c, p.clipboard), nullptr));
    // A failed request reads as no owner, which makes `owns` false too.
    return owner ? owner->owner : XCB_NONE;
}

}  // namespace yat::platform::testing
