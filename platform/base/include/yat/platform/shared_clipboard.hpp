// The clipboard other programs on the desktop share, behind the clipboard calls
// (clipboard.hpp): while a display is open its presenter installs one, and the
// Unicode text format goes through it, so text copied here pastes in other
// programs and the other way round, while the code above keeps calling the
// system's API. Every other format, and every format while none is installed
// (no display), stays in the process's store.
//
// Texts are the clipboard's own units (UTF-16), without the terminator. The
// calls come from whichever thread uses the clipboard, never with the store's
// lock held; a provider serialises them itself. It may wait for the program
// that holds the clipboard, but only for a bounded time: one that never answers
// makes a read come back empty instead of hanging the caller.
//
// The one trap: a thread may still be inside a call when the provider is
// replaced, so an installed provider lives until the process ends (a leaked
// object, as the presenter is).
#pragma once

#include <optional>
#include <string>

namespace yat::platform {

class SharedClipboard {
public:
    virtual ~SharedClipboard() = default;

    // Makes the process the clipboard's owner for other programs, offering
    // `text`, or offering no text at all (an emptied clipboard) when none.
    virtual void offer_text(std::optional<std::u16string> text) = 0;
    // Whether other programs still get what the process offered last: false
    // once another program has taken the clipboard.
    virtual bool holds_offer() = 0;
    // The text the program holding the clipboard offers; none when it offers
    // none, refuses, or does not answer in time.
    virtual std::optional<std::u16string> text_of_other_program() = 0;
    // Whether the program holding the clipboard says it offers text.
    virtual bool other_program_offers_text() = 0;
};

// Null goes back to the process's store alone.
void install_shared_clipboard(SharedClipboard* provider);
SharedClipboard* shared_clipboard();

}  // namespace yat::platform
