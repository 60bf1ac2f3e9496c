// The clipboard's answers that go out in pieces (INCR): one for each reader's
// window and property, with the text, how far it got and when it last moved.
//
// Bounded, so that a reader asking again and again costs each request the same:
// at most `per_requestor` transfers into one window and `in_all` altogether. A
// new one past either cap drops the one that moved least recently (of that
// window, or of all): a reader still taking pieces moves its transfer each time,
// so the one dropped is the one its reader stopped taking. One that has not
// moved for `abandoned_after` is abandoned: its reader stopped, and a deletion
// in its property after so long belongs to another read, so the owner drops it
// (`drop_abandoned`) before it acts on a deletion, when the next one starts, and
// when `next_abandoned` comes. Lookups by window and property take constant time.
//
// The input thread's alone. The one trap: `released` is called from inside the
// table's calls, for each window whose last transfer went while the window still
// exists, so it must not call back into the table.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "yat/base/clock.hpp"

namespace yat::platform::win32::x11 {

class OutgoingTransfers {
public:
    static constexpr std::size_t per_requestor = 16;
    static constexpr std::size_t in_all = 256;
    static constexpr std::chrono::seconds abandoned_after{30};

    struct Transfer {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        std::shared_ptr<const void> keep;  // keeps `bytes` alive
        std::string_view bytes;
        std::size_t sent = 0;
        bool ended = false;  // the closing empty piece is written: its deletion ends it
        Instant last_step;
    };

    // `released(window)`: the window has no transfer left.
    explicit OutgoingTransfers(std::function<void(xcb_window_t)> released) : released_(std::move(released)) {}

    // Drops those that did not move for `abandoned_after` up to `now`.
    void drop_abandoned(Instant now);
    // When the one that moved least recently will be abandoned; none when there are none.
    std::optional<Instant> next_abandoned() const;
    // Whether a transfer goes into `requestor`.
    bool serves(xcb_window_t requestor) const { return per_window_.contains(requestor); }
    // Starts `transfer`, replacing one into the same property, and dropping
    // the stalest past a cap.
    void start(Transfer transfer);

    // The transfer into `property` of `requestor`; null when none.
    Transfer* find(xcb_window_t requestor, xcb_atom_t property);
    // `transfer` wrote a piece at `now`: it is the last to be dropped for room.
    void stepped(Transfer& transfer, Instant now);
    void end(const Transfer& transfer);
    // The window is gone: its transfers end, and `released` is not called.
    void forget_requestor(xcb_window_t requestor);

    std::size_t size() const { return by_age_.size(); }

private:
    using Entries = std::list<Transfer>;  // the least recently moved first
    static std::uint64_t key(xcb_window_t requestor, xcb_atom_t property) {
        return (std::uint64_t{requestor} << 32) | property;
    }
    void remove(Entries::iterator at, bool release);

    std::function<void(xcb_window_t)> released_;
    Entries by_age_;
    std::unordered_map<std::uint64_t, Entries::iterator> by_key_;
    std::unordered_map<xcb_window_t, std::size_t> per_window_;
};

}  // namespace yat::platform::win32::x11
