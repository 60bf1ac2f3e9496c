// Another program at the display, as far as the clipboard goes: an X client of
// the test's own that owns the CLIPBOARD selection with texts of its choosing
// and answers requests for them, or reads what the selection's owner offers,
// with INCR for answers past the core request size in both directions, as
// ICCCM has it. A test uses it to copy into and paste from the program under test.
//
// Its own connection, and a thread of its own that reads the connection's
// events and answers requests while the object lives, so the test's thread may
// meanwhile wait inside the program under test. The calls are meant for one
// thread. Ownership ends when the object goes, or when another program takes it.
//
// The one trap: a read blocks the calling thread until the owner answers, up to
// the hang bound, then throws: never read while the owner is one of these that
// holds its requests (`answers` false).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yat::platform::testing {

// What the client offers while it owns the clipboard.
struct X11ClipboardOffer {
    // Targets by name ("UTF8_STRING", "STRING", ...) with their bytes, in the
    // order TARGETS lists them; each answer's type is its target's name.
    std::vector<std::pair<std::string, std::string>> targets;
    // False: requests are held, unanswered, until `answer_held` (an owner that hangs).
    bool answers = true;
};

// One answer of the selection's owner.
struct X11Selection {
    std::string type;  // the name of the answer's type
    std::string bytes;
    bool incremental = false;  // it came in pieces (INCR), joined here
};

class X11Clipboard {
public:
    // Connects to `display` (":99"); throws when it cannot.
    explicit X11Clipboard(const std::string& display);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // ---- As the owner -------------------------------------------------------------
    // Takes the selection with `offer`; the server has made the client the
    // owner when the call returns.
    void own(X11ClipboardOffer offer);
    // Takes it offering UTF-8 text as UTF8_STRING alone, as many programs do.
    void own_text(std::string utf8);
    // Whether the server still names the client the selection's owner.
    bool owns();
    // Waits until `count` requests are held (an offer that does not answer),
    // answers them now, late, and returns once the server has taken the answers.
    void answer_held(std::size_t count);
    // Answers given in pieces (INCR) so far.
    std::size_t incremental_answers();

    // ---- As a reader --------------------------------------------------------------
    // The owner's answer for `target`; none when it refuses or nobody owns the selection.
    std::optional<X11Selection> convert(std::string_view target);
    // The names the owner lists for TARGETS; empty when it refuses.
    std::vector<std::string> targets();
    // The owner's text as UTF8_STRING; none when it refuses.
    std::optional<std::string> read_text();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace yat::platform::testing
