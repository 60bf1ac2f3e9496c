// The clipboard shared with other programs on a private Xvfb: the test's own X
// client stands for the other program, reading what the clipboard calls offer
// and owning the clipboard with texts they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "window_fixture.hpp"
#include "x11_user.hpp"
#include "yat/base/clock.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/platform/testing/x11_clipboard.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/messages.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::platform::win32 {
namespace {

using yat::platform::testing::X11Clipboard;
using yat::platform::testing::X11ClipboardOffer;
using yat::platform::testing::X11Selection;

// The display connects when a first window shows, and shares the clipboard
// from then on, for the rest of the process.
void connect_display() {
    use_own_display();
    if (display_connected()) return;
    yat::testing::on_fresh_thread([] {
        HWND window = make_window();
        ShowWindow(window, SW_SHOW);
        pump_until("the display", [] { return display_connected(); });
        DestroyWindow(window);
    });
}

std::string display() { return std::getenv("DISPLAY"); }

// Copies as the code above does: open, empty, set the text, close.
void copy(const std::u16string& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    EXPECT_TRUE(CloseClipboard());
}

// Empties the clipboard, as the code above does: the planner takes it back.
void empty_clipboard() {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
}

// The clipboard's text up to its terminator; none when GetClipboardData answers null.
std::optional<std::u16string> paste() {
    if (!OpenClipboard(nullptr)) throw std::runtime_error("the clipboard is open elsewhere");
    std::optional<std::u16string> text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        const std::u16string_view units(static_cast<const char16_t*>(GlobalLock(block)),
                                        GlobalSize(block) / sizeof(char16_t));
        text.emplace(units.substr(0, units.find(u'\0')));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

// Some hundreds of thousands of characters of mixed widths.
std::u16string large_text(std::size_t lines, char16_t tag) {
    std::u16string out;
    for (std::size_t i = 0; i < lines; ++i) out += u"Zeile " + std::u16string(1, tag) + u" grün 🙂 €\n";
    return out;
}

TEST(Win32Clipboard, TextCopiedHereReadsInAnotherProgramInEachTextTarget) {
    connect_display();
    copy(u"Grüße, 世界 🙂 €");
    X11Clipboard other(display());
    const std::vector<std::string> targets = other.targets();
    for (const char* target : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "STRING"})
        EXPECT_NE(std::ranges::find(targets, target), targets.end()) << target;
    struct Case {
        const char* target;
        std::optional<std::string> bytes;  // none: refused
    };
    const Case cases[]{
        {"UTF8_STRING", from_wide(u"Grüße, 世界 🙂 €")},
        {"text/plain;charset=utf-8", from_wide(u"Grüße, 世界 🙂 €")},
        // Characters past ISO Latin-1 become one '?' each, a surrogate pair too.
        {"STRING", std::string("Gr\xFC\xDF" "e, ?? ? ?")},
        {"image/png", std::nullopt},
        {"MULTIPLE", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<X11Selection> answer = other.convert(c.target);
        ASSERT_EQ(answer.has_value(), c.bytes.has_value()) << c.target;
        if (!answer) continue;
        EXPECT_EQ(answer->type, c.target) << c.target;
        EXPECT_EQ(answer->bytes, *c.bytes) << c.target;
        EXPECT_FALSE(answer->incremental) << c.target;
    }
    std::optional<X11Selection> stamp = other.convert("TIMESTAMP");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->type, "INTEGER");
    ASSERT_EQ(stamp->bytes.size(), 4u);
    EXPECT_NE(stamp->bytes, std::string(4, '\0')) << "a real time, not CurrentTime";
    EXPECT_EQ(paste(), u"Grüße, 世界 🙂 €") << "the planner reads its own offer";
}

TEST(Win32Clipboard, TextAnotherProgramOffersPastesHere) {
    connect_display();
    struct Case {
        const char* name;
        X11ClipboardOffer offer;
        std::optional<std::u16string> pasted;
    };
    const Case cases[]{
        {"UTF8_STRING", {{{"UTF8_STRING", from_wide(u"héllo 🙂")}}}, u"héllo 🙂"},
        {"text/plain alone", {{{"text/plain;charset=utf-8", from_wide(u"naïve")}}}, u"naïve"},
        {"STRING alone", {{{"STRING", "gr\xFC\xDF"}}}, u"grüß"},
        {"UTF8_STRING before STRING", {{{"STRING", "?"}, {"UTF8_STRING", from_wide(u"€")}}}, u"€"},
        {"invalid UTF-8", {{{"UTF8_STRING", "a\xFF" "b\xC3"}}}, u"a\uFFFDb\uFFFD"},
        // The text box makes one break of each; the clipboard hands them on as they came.
        {"line ends of each kind", {{{"UTF8_STRING", "a\r\nb\nc\rd"}}}, u"a\r\nb\nc\rd"},
        {"no text", {{{"image/png", "\x89PNG"}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        X11Clipboard other(display());
        other.own(c.offer);
        EXPECT_EQ(IsClipboardFormatAvailable(CF_UNICODETEXT) != 0, c.pasted.has_value()) << c.name;
        EXPECT_EQ(paste(), c.pasted) << c.name;
    }
}

TEST(Win32Clipboard, AMegabyteGoesInPiecesBothWays) {
    connect_display();
    const std::u16string ours = large_text(45000, u'a');
    copy(ours);
    X11Clipboard other(display());
    std::optional<X11Selection> read = other.convert("UTF8_STRING");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->incremental);
    EXPECT_EQ(read->type, "UTF8_STRING");
    EXPECT_GT(read->bytes.size(), 1'000'000u);
    EXPECT_TRUE(read->bytes == from_wide(ours)) << "the pieces join to the text";
    EXPECT_TRUE(read->closed) << "the closing empty piece comes at once after the last bytes";

    const std::u16string theirs = large_text(45000, u'b');
    other.own_text(from_wide(theirs));
    std::optional<std::u16string> pasted = paste();
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(*pasted == theirs) << "pasted " << pasted->size() << " units of " << theirs.size();
    EXPECT_EQ(other.incremental_answers(), 1u);
}

TEST(Win32Clipboard, AnOwnerThatNeverAnswersCostsABoundedWaitAndItsLateAnswerIsDropped) {
    connect_display();
    X11Clipboard silent(display());
    silent.own({{{"UTF8_STRING", "late"}}, false});
    EXPECT_EQ(paste(), std::nullopt);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // The answers come after the waits ended: they must not become the next paste's.
    silent.answer_held(2);
    X11Clipboard fresh(display());
    fresh.own_text("fresh");
    EXPECT_EQ(paste(), u"fresh");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

TEST(Win32Clipboard, AnotherProgramTakingTheClipboardEndsThePlannersOffer) {
    connect_display();
    copy(u"mine");
    X11Clipboard reader(display());
    EXPECT_EQ(reader.read_text(), "mine");
    {
        X11Clipboard other(display());
        other.own_text("theirs");
        EXPECT_EQ(paste(), u"theirs") << "the store's text is no longer the clipboard's";
        EXPECT_TRUE(other.owns()) << "reading does not take the clipboard back";
        EXPECT_EQ(reader.read_text(), "theirs");
    }
    // The other program went, and with it the clipboard's only text.
    EXPECT_EQ(paste(), std::nullopt);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(reader.read_text(), std::nullopt);
    copy(u"again");
    EXPECT_EQ(reader.read_text(), "again");
}

TEST(Win32Clipboard, EmptyingTheClipboardEmptiesItForOtherProgramsToo) {
    connect_display();
    X11Clipboard other(display());
    other.own_text("theirs");
    empty_clipboard();
    EXPECT_FALSE(other.owns());
    EXPECT_EQ(other.read_text(), std::nullopt);
    const std::vector<std::string> targets = other.targets();
    EXPECT_EQ(targets, (std::vector<std::string>{"TARGETS", "TIMESTAMP"}));
    EXPECT_EQ(paste(), std::nullopt);
}

// Other programs end lines with LF alone: a text copied here reaches them so in
// every text target, however its lines ended here (the text boxes keep CR).
TEST(Win32Clipboard, CopiedLinesReachOtherProgramsEndedByLineFeeds) {
    connect_display();
    struct Case {
        const char16_t* copied;
        const char* read;  // the same in UTF8_STRING, text/plain and STRING
    };
    const Case cases[]{
        {u"line one\rline two", "line one\nline two"},
        {u"line one\r\nline two\r\n", "line one\nline two\n"},
        {u"line one\nline two", "line one\nline two"},
        {u"\r\r\n\n\r", "\n\n\n\n"},
    };
    X11Clipboard other(display());
    for (const Case& c : cases) {
        copy(c.copied);
        for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING"}) {
            std::optional<X11Selection> read = other.convert(target);
            ASSERT_TRUE(read) << target;
            EXPECT_EQ(read->bytes, c.read) << target << " of " << from_wide(c.copied);
        }
        EXPECT_EQ(paste(), c.copied) << "the planner reads its own text as it copied it";
    }
    // A megabyte of lines in pieces, as a long note goes.
    std::u16string lines = large_text(45000, u'c');
    std::ranges::replace(lines, u'\n', u'\r');
    copy(lines);
    std::optional<X11Selection> read = other.convert("UTF8_STRING");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->incremental);
    EXPECT_TRUE(read->closed);
    EXPECT_EQ(std::ranges::count(read->bytes, '\r'), 0);
    EXPECT_EQ(std::ranges::count(read->bytes, '\n'), 45000);
}

// The most bytes the window layer reads of another program's text.
constexpr std::size_t kPasteBound = std::size_t{16} << 20;

// An owner past the size bound gives nothing and costs no more than the bound:
// a whole property too long is not read, and pieces stop being taken once they
// pass it, however they come. A text of the bound's size still pastes. The
// clock stands still meanwhile, so only the size bound ends a paste, however
// slow a loaded machine makes the owner.
TEST(Win32Clipboard, APasteFromAnotherProgramReadsNoMoreThanItsSizeBound) {
    connect_display();
    using Large = yat::platform::testing::X11ClipboardOffer::Large;
    std::string megabyte;
    while (megabyte.size() < (1u << 20)) megabyte += "lorem ipsum dolor sit amet ";
    struct Case {
        const char* name;
        Large large;
        std::string text;
        bool pastes;
    };
    const Case cases[]{
        {"one property past the bound", Large::in_one_property, std::string(kPasteBound + 1, 'x'), false},
        {"pieces that never end", Large::in_endless_pieces, megabyte, false},
        {"pieces appended without pause", Large::in_pieces_without_pause, megabyte, false},
        {"the bound's bytes in pieces", Large::in_pieces, std::string(kPasteBound, 'y'), true},
    };
    for (const Case& c : cases) {
        X11Clipboard other(display());
        other.own({{{"UTF8_STRING", c.text}}, true, c.large});
        {
            ManualClock held;
            yat::testing::LogCapture log(LogLevel::warn);
            std::optional<std::u16string> pasted = paste();
            ASSERT_EQ(pasted.has_value(), c.pastes) << c.name;
            if (c.pastes) {
                EXPECT_TRUE(from_wide(*pasted) == c.text) << c.name;
            }
            EXPECT_EQ(log.count("the clipboard's text is longer than 16777216 bytes"), c.pastes ? 0u : 1u) << c.name;
            EXPECT_EQ(log.lines().size(), c.pastes ? 0u : 1u) << c.name;
        }
        // The planner's last deletion went out without an answer; its taking
        // the clipboard back comes after it, so the owner has counted it too.
        empty_clipboard();
        other.await_loss();
        const std::vector<std::size_t> takings = other.takings();
        std::size_t taken = 0;
        for (std::size_t bytes : takings) taken += bytes;
        // The last taking is the property refused unread (a piece appended
        // there may have joined it while the planner read the one before), or
        // the closing piece: all the others it read, within the bound.
        EXPECT_LE(taken - (takings.empty() ? 0 : takings.back()), kPasteBound) << c.name;
    }
}

// yat's clock for the pastes below: it stands still but for what the test
// does, and counts the looks of the pasting thread, each once its answer is
// fixed; other threads see it and do not move it.
const Instant held_at = std::chrono::steady_clock::now();
std::atomic<std::int64_t> moved_ns{0};
std::atomic<std::thread::id> pasting_thread;
std::atomic<std::size_t> pasting_looks{0};
std::atomic<std::size_t> late_from_look{0};  // none when 0

Instant held_clock() noexcept {
    const bool pasting = std::this_thread::get_id() == pasting_thread.load();
    const std::size_t look = pasting ? pasting_looks.load() + 1 : 0;
    const std::size_t late_from = late_from_look.load();
    const auto late = late_from != 0 && look >= late_from ? std::chrono::seconds(25) : std::chrono::seconds(0);
    const Instant now = held_at + std::chrono::nanoseconds(moved_ns.load()) + late;
    if (pasting) ++pasting_looks;
    return now;
}

// Holds yat's clock for a paste on `thread`, from nought looks; with
// `late_from`, that look of the thread and those after see it 25 s on.
class HeldClock {
public:
    explicit HeldClock(std::thread::id thread, std::size_t late_from = 0) {
        moved_ns = 0;
        pasting_looks = 0;
        late_from_look = late_from;
        pasting_thread = thread;
        set_clock_source(&held_clock);
    }
    ~HeldClock() {
        set_clock_source(nullptr);
        pasting_thread = std::thread::id();
    }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
};

TEST(Win32Clipboard, APasteInPiecesEndsAtItsTimeBoundHoweverFastThePiecesCome) {
    connect_display();
    X11Clipboard other(display());
    // A byte a piece, four written ahead of each read: a read mostly finds
    // the next piece waiting, and the size bound is far off.
    other.own({{{"UTF8_STRING", "abcdefgh"}},
               true,
               yat::platform::testing::X11ClipboardOffer::Large::in_pieces_without_pause,
               1,
               100'000});
    yat::testing::LogCapture log(LogLevel::warn);
    {
        // The bound passes at the planner's twentieth look, however long its
        // waits took: once it reads pieces, a look comes with each.
        HeldClock clock(std::this_thread::get_id(), 20);
        EXPECT_EQ(paste(), std::nullopt);
    }
    EXPECT_EQ(log.count("the clipboard's text took longer than 20 s to arrive"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_LT(other.pieces_taken(), 1000u) << "the reads stopped at the time bound, not at the owner's end";
}

// A paste whose owner falls silent, its time bound passing while the planner
// waits for a piece, ends with one warning, as one past the size bound does.
TEST(Win32Clipboard, APasteInPiecesWhoseOwnerFallsSilentEndsAtItsTimeBoundWithOneWarning) {
    connect_display();
    X11Clipboard other(display());
    // One piece of a byte, then nothing.
    other.own({{{"UTF8_STRING", "abcdefgh"}},
               true,
               yat::platform::testing::X11ClipboardOffer::Large::in_endless_pieces,
               1,
               1});
    yat::testing::LogCapture log(LogLevel::warn);
    std::optional<std::u16string> pasted{u"not yet"};
    std::promise<void> clock_held;
    bool waits = false;
    {
        std::thread paster([&, held = clock_held.get_future()] {
            held.wait();
            pasted = paste();
        });
        HeldClock clock(paster.get_id());
        clock_held.set_value();
        // Once the piece is taken, the planner's next look is before its wait
        // for the next: the bound passes after that look, while it waits.
        waits = yat::testing::poll_until([&] { return other.pieces_taken() == 1; });
        const std::size_t looks = pasting_looks;
        waits = waits && yat::testing::poll_until([&] { return pasting_looks > looks; });
        moved_ns += std::chrono::nanoseconds(std::chrono::seconds(25)).count();
        paster.join();
    }
    ASSERT_TRUE(waits) << "the planner took the piece and looked at the clock";
    EXPECT_EQ(pasted, std::nullopt);
    EXPECT_EQ(log.count("the clipboard's text took longer than 20 s to arrive"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
}

// Another program may name the planner's own clipboard window, and the
// property its pastes arrive in, for an answer: the planner refuses, so no
// piece of its own text slips into a later paste, whole or in pieces.
TEST(Win32Clipboard, ARequestNamingTheClipboardsOwnWindowIsRefusedAndLaterPastesStayWhole) {
    connect_display();
    copy(large_text(45000, u'f'));
    {
        X11Clipboard intruder(display());
        const xcb_window_t clipboard_window = intruder.selection_owner();
        ASSERT_NE(clipboard_window, 0u);
        EXPECT_FALSE(intruder.answers_into(clipboard_window, "UTF8_STRING", "YAT_CLIPBOARD"));
    }
    struct Case {
        const char* name;
        std::u16string text;
    };
    const Case cases[]{{"one property", u"theirs"}, {"in pieces", large_text(45000, u'g')}};
    for (const Case& c : cases) {
        X11Clipboard other(display());
        other.own_text(from_wide(c.text));
        std::optional<std::u16string> pasted = paste();
        ASSERT_TRUE(pasted) << c.name;
        EXPECT_TRUE(*pasted == c.text) << c.name << ": pasted " << pasted->size() << " units of " << c.text.size();
    }
}

// A reader that stops taking an answer in pieces abandons it: 30 s after its
// last piece, a deletion in its property gets nothing more of the old text (it
// may begin another read there), and the planner stops watching the reader's
// window on its own, however quiet the display stays; so too for a second
// abandoned transfer, whose 30 s end after the first's.
TEST(Win32Clipboard, ATransferItsReaderStoppedTakingEndsThirtySecondsAfterItsLastPiece) {
    connect_display();
    copy(large_text(45000, u'h'));
    ManualClock clock;
    {
        X11Clipboard reader(display());
        ASSERT_EQ(reader.ask_many("UTF8_STRING", 1), 1u);
        clock.advance(29'000);
        EXPECT_EQ(reader.transfers_still_kept(), 1u) << "a piece 29 s after the answer began";
        clock.advance(30'000);
        EXPECT_EQ(reader.transfers_still_kept(), 0u) << "a deletion 30 s after the last piece";
    }
    X11Clipboard first(display()), second(display());
    ASSERT_EQ(first.ask_many("UTF8_STRING", 1), 1u);
    clock.advance(10'000);
    ASSERT_EQ(second.ask_many("UTF8_STRING", 1), 1u);
    EXPECT_TRUE(first.flood_watched());
    EXPECT_TRUE(second.flood_watched());
    clock.advance(20'000);
    yat::testing::wait_until("the planner to stop watching the first abandoned reader's window",
                             [&] { return !first.flood_watched(); });
    EXPECT_TRUE(second.flood_watched()) << "the second's 30 s are not over";
    // Nothing but the alarm ends the second on this quiet display. It looks at
    // the clock every second: the bound is many times that, and under a minute.
    clock.advance(10'000);
    EXPECT_TRUE(yat::testing::poll_until([&] { return !second.flood_watched(); }, std::chrono::seconds(30)))
        << "the planner still watches the second abandoned reader's window";
}

// A reader may name any window for its answer, one of the planner's too: the
// transfer in pieces into it follows its property deletions without taking
// the window's keys and clicks away, during the transfer and after it.
TEST(Win32Clipboard, AReaderNamingAWindowOfThePlannersLeavesItsKeysArriving) {
    connect_display();
    yat::testing::on_fresh_thread([] {
        ShownWindow w;
        ASSERT_NE(w.x_window, 0u);
        const std::u16string text = large_text(45000, u'd');
        copy(text);
        User user;
        const auto key_arrives = [&](char letter) {
            take_messages();
            user.focus(w.x_window);
            user.press(static_cast<xcb_keysym_t>(letter));
            return pump_within(std::chrono::seconds(10), [&] {
                return std::ranges::any_of(recorded(), [&](const Recorded& r) {
                    return r.window == w.window && r.message == WM_CHAR && r.wparam == WPARAM(letter);
                });
            });
        };
        X11Clipboard reader(display());
        X11Selection read = reader.convert_into(w.x_window, "UTF8_STRING", [&] {
            EXPECT_TRUE(key_arrives('a')) << "a key during the transfer";
        });
        EXPECT_TRUE(read.incremental);
        EXPECT_TRUE(read.closed);
        EXPECT_TRUE(read.bytes == from_wide(text)) << "the pieces join to the text";
        EXPECT_TRUE(key_arrives('b')) << "a key after the transfer";
    });
}

// A flood of requests into distinct properties is answered, each at the cost
// of one, as the planner keeps at most 16 transfers into one reader's window
// and 256 in all (the ones last moved), and another reader still reads the text.
// The clock stands still: on a slow machine the planner may take longer than
// the 30 s after which a transfer is abandoned to reach the flood's deletions,
// and the caps alone are to decide what is kept.
TEST(Win32Clipboard, AFloodOfRequestsKeepsTheTransfersUnderTheirCaps) {
    connect_display();
    const std::u16string text = large_text(45000, u'e');
    copy(text);
    ManualClock clock;
    X11Clipboard flood(display());
    struct Case {
        std::size_t requests, windows, cap;
    };
    for (const Case& c : {Case{1'000, 1, 16}, Case{100'000, 100, 256}}) {
        ASSERT_EQ(flood.ask_many("UTF8_STRING", c.requests, c.windows), c.requests) << "every request answered";
        const std::size_t kept = flood.transfers_still_kept();
        EXPECT_GT(kept, 0u) << c.requests;
        ASSERT_LE(kept, c.cap) << c.requests;
    }
    X11Clipboard reader(display());
    std::optional<X11Selection> read = reader.convert("UTF8_STRING");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->closed);
    EXPECT_TRUE(read->bytes == from_wide(text));
}

}  // namespace
}  // namespace yat::platform::win32
