// The clipboard shared with other programs on a private Xvfb: the test's own X
// client stands for the other program, reading what the clipboard calls offer
// and owning the clipboard with texts they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "window_fixture.hpp"
#include "x11_user.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/platform/testing/x11_clipboard.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/testing/fresh_thread.hpp"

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
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(other.owns());
    EXPECT_EQ(other.read_text(), std::nullopt);
    const std::vector<std::string> targets = other.targets();
    EXPECT_EQ(targets, (std::vector<std::string>{"TARGETS", "TIMESTAMP"}));
    EXPECT_EQ(paste(), std::nullopt);
}

}  // namespace
}  // namespace yat::platform::win32
