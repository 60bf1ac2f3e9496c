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

#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <functional>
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

    // How a text longer than a piece goes out.
    enum class Large {
        // INCR as ICCCM has it: a piece each time the reader took the last, then an empty one.
        in_pieces,
        // Whole, in one property however long (appended a piece at a time before the answer).
        in_one_property,
        // INCR whose pieces repeat the text and never end.
        in_endless_pieces,
        // INCR whose pieces never end and come four at a time, appended one after
        // another without waiting for the reader to take the last.
        in_pieces_without_pause,
    };
    Large large = Large::in_pieces;
    // Bytes of a piece; 0: as many as one core request takes.
    std::size_t piece_bytes = 0;
    // The endless kinds stop sending after this many bytes, as an owner that hangs.
    std::size_t sends_at_most = std::size_t{64} << 20;
};

// One answer of the selection's owner.
struct X11Selection {
    std::string type;  // the name of the answer's type
    std::string bytes;
    bool incremental = false;  // it came in pieces (INCR), joined here
    // An incremental answer ended with its empty closing piece, at once after its
    // last bytes (within `closing_bound`); one that never sent it is cut there.
    bool closed = true;
};

// The longest a reader waits for the closing piece once the bytes an
// incremental answer announced are all there.
inline constexpr std::chrono::seconds closing_bound{10};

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
    // Waits until the client's event thread has seen another client take the
    // selection since `own`: whatever the server did before then is counted below.
    void await_loss();
    // Waits until `count` requests are held (an offer that does not answer),
    // answers them now, late, and returns once the server has taken the answers.
    void answer_held(std::size_t count);
    // Answers given in pieces (INCR) so far.
    std::size_t incremental_answers();
    // Pieces of those answers their readers took (deleted) so far: pieces
    // appended together and taken at once count each.
    std::size_t pieces_taken();
    // The bytes each taking of a piece's property took, in order (what the
    // property held when deleted, whether or not the reader read it).
    std::vector<std::size_t> takings();

    // ---- As a reader --------------------------------------------------------------
    // The window that owns the selection; none when nobody does.
    xcb_window_t selection_owner();
    // The owner's answer for `target`; none when it refuses or nobody owns the selection.
    std::optional<X11Selection> convert(std::string_view target);
    // The names the owner lists for TARGETS; empty when it refuses.
    std::vector<std::string> targets();
    // The owner's text as UTF8_STRING; none when it refuses.
    std::optional<std::string> read_text();
    // The owner's answer for `target` read where it asks it into `requestor`, a
    // window of another client (the program under test's own): the answer's
    // notice goes to that client, so the window's property tells when it came.
    // `started` runs while the answer is on its way: an incremental one has
    // begun and its first piece is asked for. Throws when it is refused.
    X11Selection convert_into(xcb_window_t requestor, std::string_view target, const std::function<void()>& started);
    // Asks the owner for `target` into `property` of `requestor`, a window of
    // another client, and takes nothing: whether the owner wrote into that
    // property before it answered a request of this client's own sent after.
    bool answers_into(xcb_window_t requestor, std::string_view target, std::string_view property);

    // ---- As a reader that floods the owner ------------------------------------------
    // Asks for `target` `count` times at once, each answer into a property of
    // its own, of `windows` windows made for it in turn (the server looks a
    // property up along its window's list, so thousands on one window cost it
    // more than the owner), and waits for every answer: how many the owner gave
    // (the rest it refused).
    std::size_t ask_many(std::string_view target, std::size_t count, std::size_t windows = 1);
    // Deletes the answers of the last `ask_many`, as a reader does to take an
    // incremental answer's next piece: how many of them the owner then wrote a
    // piece into, the transfers it still kept.
    std::size_t transfers_still_kept();
    // Whether another client (the owner, while transfers into them last)
    // watches the property changes of the last `ask_many`'s windows.
    bool flood_watched();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace yat::platform::testing
