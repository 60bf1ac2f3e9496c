// The X CLIPBOARD selection as the clipboard shared with other programs: an
// unmapped window of the presenter's own holds the selection while the process
// offers text, and other programs' text is asked of the selection's owner, as
// ICCCM has it (TARGETS, UTF8_STRING, text/plain;charset=utf-8, STRING in
// ISO Latin-1, TIMESTAMP; INCR both ways for texts past the request size).
// Lines go out ended by LF alone, as other programs on the desktop end them,
// whatever the process's text ended them with (its text boxes keep CR).
//
// The presenter's input thread hands over every event it reads (`handle`) and
// answers other programs' requests from there, never waiting for anyone. The
// threads that use the clipboard send their own requests and wait on a condition
// variable for the input thread to hand over the answer, at most `reply_bound`
// for each step and `transfer_bound` for a whole text in pieces, which may hold
// at most `paste_bound` bytes. A wait that runs out, or a text past the size
// bound, gives nothing, with one warning; an answer that comes later is dropped.
// The waits read yat's monotonic clock, so a test's clock decides them.
//
// Another program's request never changes the input of the presenter's windows:
// a reader that names one of them for its answer finds it already watching its
// properties, and a window of another program is watched only while a transfer
// into it lasts (outgoing_transfers.hpp bounds those; an alarm of its own ends
// one its reader abandoned, however quiet the display). A request that names
// the clipboard's own window is refused: that window receives our pastes.
//
// The one trap: install it only once the input thread runs, since every wait
// hangs on that thread's deliveries, and leave it installed until the process
// ends (it stays in memory when the display goes away).
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <memory>

#include "yat/platform/shared_clipboard.hpp"

namespace yat::platform::win32::x11 {

class ClipboardSelection final : public SharedClipboard {
public:
    // The longest a clipboard user waits for one answer of another program.
    static constexpr std::chrono::milliseconds reply_bound{2000};
    // The longest a text in pieces may take to arrive.
    static constexpr std::chrono::seconds transfer_bound{20};
    // The most bytes of another program's text: a longer one is not pasted, and
    // no more than this is ever read of it.
    static constexpr std::size_t paste_bound = std::size_t{16} << 20;

    // Makes the window that owns the selection, on the presenter's connection.
    ClipboardSelection(xcb_connection_t* connection, const xcb_screen_t& screen);
    ~ClipboardSelection() override;
    ClipboardSelection(const ClipboardSelection&) = delete;
    ClipboardSelection& operator=(const ClipboardSelection&) = delete;

    // The input thread's part: true when the event was the clipboard's.
    bool handle(const xcb_generic_event_t& event);
    // The display went away: waits end at once, with nothing.
    void display_gone();

    void offer_text(std::optional<std::u16string> text) override;
    bool holds_offer() override;
    std::optional<std::u16string> text_of_other_program() override;
    bool other_program_offers_text() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace yat::platform::win32::x11
