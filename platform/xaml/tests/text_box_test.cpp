// Editing in the stand-in's TextBox and PasswordBox: the caret from the
// pointer, selection by keys and pointer, the clipboard, undo and scrolling.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capture_support.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/platform/gfx/text.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/lists.hpp"

namespace xaml_tests {
namespace {

namespace gfx = yat::platform::gfx;

// A box at (10, 10) without padding or border: its text starts at its top-left.
template <class Box>
Box bare(Box box, double width = 400) {
    box.Padding({0, 0, 0, 0});
    box.BorderThickness({0, 0, 0, 0});
    box.Width(width);
    muxc::Canvas::SetLeft(box, 10);
    muxc::Canvas::SetTop(box, 10);
    return box;
}

// Where the caret after `text` stands: its advance, trailing spaces included.
double width_of(std::u16string_view text) {
    std::string utf8 = ::xaml::to_string(text);
    return gfx::caret_place(gfx::TextLayout(utf8, {"Segoe UI", 14}), utf8.size()).x;
}
// A pixel column just right of the boundary after `before` in a bare box at x
// `left`: the pointer lands on whole pixels, inside the next glyph's near half.
double right_of(std::u16string_view before, double left = 10) { return std::floor(left + width_of(before)) + 1; }
std::string text(const hstring& h) { return ::xaml::to_string(h.str()); }

// Holds modifier keys down for the life of the object.
struct Held {
    driver::Driver& d;
    std::vector<WORD> keys;
    Held(driver::Driver& driver, std::initializer_list<WORD> down) : d(driver), keys(down) {
        for (WORD k : keys) d.key_down(k);
    }
    ~Held() {
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) d.key_up(*it);
    }
};

std::u16string clipboard() {
    if (!OpenClipboard(nullptr)) return u"<busy>";
    std::u16string text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const char16_t*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

void set_clipboard(std::u16string_view text) {
    std::vector<std::uint8_t> bytes((text.size() + 1) * 2);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    yat::platform::put_clipboard_block(CF_UNICODETEXT, std::move(bytes));
}

TEST(XamlTextBox, APressPutsTheCaretAtTheNearestCharacterBoundary) {
    run([] {
        struct Row {
            const char* name;
            std::u16string text;
            std::u16string before;  // the text left of the boundary pressed at
            double nudge;           // from that boundary's x, within half the neighbours' width
            std::int32_t caret;
        } rows[] = {
            {"the start", u"Call the dentist", u"", 1, 0},
            {"between letters, nearer the right one", u"Call the dentist", u"Call t", -2, 6},
            {"past the end", u"Call the dentist", u"Call the dentist", 80, 16},
            {"a letter with two combining marks stays whole", u"xe\u0301\u0327y", u"xe\u0301\u0327", -2, 4},
            {"a surrogate pair", u"a\U0001F642b", u"a\U0001F642", 0, 3},
            {"left of right-to-left text is its end", u"\u05E9\u05DC\u05D5\u05DD", u"", 0, 4},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            driver::Driver d(500, 100);
            auto box = bare(muxc::TextBox());
            box.Text(row.text);
            d.root().Children().Append(box);
            d.frame();
            // The first press focuses the box and places the caret in one go.
            d.click_at(right_of(row.before) + row.nudge, 18);
            EXPECT_EQ(box.FocusState(), mux::FocusState::Pointer);
            EXPECT_EQ(box.SelectionStart(), row.caret);
            EXPECT_EQ(box.SelectionLength(), 0);
        }
    });
}

TEST(XamlTextBox, TabPutsTheCaretAtTheEndAndTypingGoesWhereTheCaretIs) {
    run([] {
        driver::Driver d(500, 100);
        muxc::StackPanel panel;
        muxc::Button before;
        before.Content(box_value(u"Before"));
        auto box = bare(muxc::TextBox());
        box.Text(u"Call the dentist");
        panel.Children().Append(before);
        panel.Children().Append(box);
        d.root().Children().Append(panel);
        d.frame();
        before.Focus(mux::FocusState::Programmatic);
        d.press(VK_TAB);
        ASSERT_EQ(box.FocusState(), mux::FocusState::Keyboard);
        d.type(u" tomorrow");
        EXPECT_EQ(box.Text(), hstring(u"Call the dentist tomorrow"));
        d.click_at(right_of(u"Call ", slot_of(box, d.root()).x), slot_of(box, d.root()).y + 8);
        d.type(u"Dr ");
        EXPECT_EQ(text(box.Text()), "Call Dr the dentist tomorrow");
    });
}

TEST(XamlTextBox, KeysMoveSelectAndReplaceByCharacterAndWord) {
    run([] {
        struct Row {
            const char* name;
            std::int32_t caret;
            std::vector<std::pair<std::vector<WORD>, WORD>> keys;  // modifiers held, key pressed
            std::u16string typed;                                 // then typed
            std::u16string text;                                  // the text after
            std::int32_t start, length;                           // the selection after
        };
        const WORD S = VK_SHIFT, C = VK_CONTROL;
        const std::u16string start = u"Call the dentist today";
        const Row rows[] = {
            {"Shift+Left twice selects back from the caret", 8, {{{S}, VK_LEFT}, {{S}, VK_LEFT}}, u"", start, 6, 2},
            {"Shift+Home selects to the start", 8, {{{S}, VK_HOME}}, u"", start, 0, 8},
            {"Shift+End then typing replaces", 9, {{{S}, VK_END}}, u"vet", u"Call the vet", 12, 0},
            {"Left collapses a selection to its start", 8, {{{S}, VK_LEFT}, {{}, VK_LEFT}}, u"", start, 7, 0},
            {"Ctrl+Right goes to the next word's start", 0, {{{C}, VK_RIGHT}, {{C}, VK_RIGHT}}, u"", start, 9, 0},
            {"Ctrl+Left goes to this word's start", 11, {{{C}, VK_LEFT}}, u"", start, 9, 0},
            {"Ctrl+Shift+Left selects a word", 16, {{{C, S}, VK_LEFT}}, u"", start, 9, 7},
            {"Ctrl+A selects everything", 3, {{{C}, 'A'}}, u"", start, 0, 22},
            {"Backspace deletes the selection only", 8, {{{S}, VK_LEFT}, {{}, VK_BACK}}, u"", u"Call th dentist today", 7, 0},
            {"Delete deletes the selection only", 0, {{{S}, VK_RIGHT}, {{}, VK_DELETE}}, u"", u"all the dentist today", 0, 0},
            {"Ctrl+Backspace deletes back to the word's start", 16, {{{C}, VK_BACK}}, u"", u"Call the  today", 9, 0},
            {"Ctrl+Delete deletes up to the next word", 9, {{{C}, VK_DELETE}}, u"", u"Call the today", 9, 0},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            driver::Driver d(500, 100);
            auto box = bare(muxc::TextBox());
            box.Text(start);
            d.root().Children().Append(box);
            d.frame();
            box.Focus(mux::FocusState::Programmatic);
            box.Select(row.caret, 0);
            for (const auto& [held, key] : row.keys) {
                std::vector<WORD> down = held;
                for (WORD k : down) d.key_down(k);
                d.press(key);
                for (auto it = down.rbegin(); it != down.rend(); ++it) d.key_up(*it);
            }
            d.type(row.typed);
            EXPECT_EQ(text(box.Text()), ::xaml::to_string(row.text));
            EXPECT_EQ(box.SelectionStart(), row.start);
            EXPECT_EQ(box.SelectionLength(), row.length);
        }
    });
}

TEST(XamlTextBox, TheMouseSelectsByDragDoubleClickAndShiftClick) {
    run([] {
        driver::Driver d(500, 100);
        auto box = bare(muxc::TextBox());
        box.Text(u"Call the dentist today");
        d.root().Children().Append(box);
        d.frame();
        int selections = 0;
        box.SelectionChanged([&](auto&&, auto&&) { ++selections; });
        auto x_of = [&](std::u16string_view before) { return right_of(before); };
        d.drag(x_of(u"Call "), 18, x_of(u"Call the dent"), 18);
        EXPECT_EQ(text(box.SelectedText()), "the dent");
        EXPECT_GT(selections, 0) << "the selection reaches SelectionChanged";
        // Dragged back past the anchor, the selection turns round it.
        d.drag(x_of(u"Call the "), 18, x_of(u"Ca"), 18);
        EXPECT_EQ(text(box.SelectedText()), "ll the ");
        d.advance(1000);  // apart from the drag's presses
        d.double_click(box);
        auto [start, length] = std::pair{box.SelectionStart(), box.SelectionLength()};
        EXPECT_GT(length, 0);
        EXPECT_EQ(box.SelectedText(), hstring(box.Text().str().substr(start, length)));
        EXPECT_EQ(box.SelectedText().str().find(u' '), std::u16string::npos) << "a word, not more";
        d.advance(1000);
        d.click_at(x_of(u"Call "), 18);
        {
            Held shift(d, {VK_SHIFT});
            d.click_at(x_of(u"Call the dentist"), 18);
        }
        EXPECT_EQ(text(box.SelectedText()), "the dentist");
    });
}

TEST(XamlTextBox, AShiftClickWidensASelectionOfTheKeysFromItsAnchor) {
    run([] {
        struct Row {
            const char* name;
            std::int32_t caret;                  // where the keys start
            WORD key;                            // pressed three times with Shift
            std::u16string_view clicked_after;   // the text left of the Shift+click
            std::string selected;                // then
        } rows[] = {
            {"Shift+Right, then a Shift+click beyond", 5, VK_RIGHT, u"Call the dentist", "the dentist"},
            {"Shift+Left, then a Shift+click beyond the anchor", 8, VK_LEFT, u"Call the dentist", " dentist"},
            {"Shift+Right, then a Shift+click before the anchor", 5, VK_RIGHT, u"Ca", "ll "},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            driver::Driver d(500, 100);
            auto box = bare(muxc::TextBox());
            box.Text(u"Call the dentist today");
            d.root().Children().Append(box);
            d.frame();
            box.Focus(mux::FocusState::Programmatic);
            box.Select(row.caret, 0);
            Held shift(d, {VK_SHIFT});
            for (int i = 0; i < 3; ++i) d.press(row.key);
            ASSERT_EQ(box.SelectionLength(), 3);
            d.click_at(right_of(row.clicked_after), 18);
            EXPECT_EQ(text(box.SelectedText()), row.selected);
        }
    });
}

TEST(XamlTextBox, ATripleClickSelectsTheParagraphOfABoxOfLinesAndAllOfOneLine) {
    run([] {
        struct Row {
            const char* name;
            bool lines;  // AcceptsReturn and TextWrapping
            std::u16string text;
            int line;                          // the line pressed on, as the box shows it
            std::u16string_view clicked_after; // the text of that line left of the press
            std::u16string selected;
        } rows[] = {
            {"a line between two breaks", true, u"first line\rsecond line\rthird line", 1, u"sec", u"second line"},
            {"the first line", true, u"first line\rsecond line", 0, u"fi", u"first line"},
            {"the last line", true, u"first line\rsecond line", 1, u"second", u"second line"},
            {"lines broken by line feeds", true, u"one\ntwo\nthree", 2, u"th", u"three"},
            {"a line feed's paragraph before another", true, u"one\ntwo\nthree", 1, u"t", u"two"},
            {"a paragraph wrapped over lines, whole", true, u"Call the dentist about the crown\rnext", 1, u"ab",
             u"Call the dentist about the crown"},
            {"an empty line", true, u"one\r\rthree", 1, u"", u""},
            {"one line: everything", false, u"Call the dentist today", 0, u"Call", u"Call the dentist today"},
        };
        const double pitch = std::ceil(kSansPitch);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            driver::Driver d(500, 200);
            auto box = bare(muxc::TextBox(), 150);
            if (row.lines) {
                box.AcceptsReturn(true);
                box.TextWrapping(mux::TextWrapping::Wrap);
            }
            box.Text(row.text);
            d.root().Children().Append(box);
            d.frame();
            double x = right_of(row.clicked_after), y = 10 + row.line * kSansPitch + pitch / 2;
            for (int i = 0; i < 3; ++i) d.click_at(x, y);
            EXPECT_EQ(text(box.SelectedText()), ::xaml::to_string(row.selected));
            if (row.selected.empty()) {
                EXPECT_EQ(box.SelectionStart(), static_cast<std::int32_t>(row.text.find(u"\r\r") + 1));
            }
        }
    });
}

TEST(XamlTextBox, AManyLineBoxKeepsTheColumnAndActsOnItsLines) {
    run([] {
        driver::Driver d(500, 200);
        auto box = bare(muxc::TextBox());
        box.AcceptsReturn(true);
        box.Text(u"first line\rxy\rthird line");
        d.root().Children().Append(box);
        d.frame();
        box.Focus(mux::FocusState::Programmatic);
        box.Select(7, 0);  // "first l|ine"
        d.press(VK_DOWN);
        EXPECT_EQ(box.SelectionStart(), 13) << "the short line's end";
        d.press(VK_DOWN);
        // Back at the first line's column: "third |line" stands nearest below "first l|ine".
        EXPECT_NEAR(width_of(u"third "), width_of(u"first l"), 2);
        EXPECT_EQ(box.SelectionStart(), 20);
        d.press(VK_HOME);
        EXPECT_EQ(box.SelectionStart(), 14);
        d.press(VK_END);
        EXPECT_EQ(box.SelectionStart(), 24);
        {
            Held keys(d, {VK_CONTROL, VK_SHIFT});
            d.press(VK_HOME);
        }
        EXPECT_EQ(box.SelectionStart(), 0);
        EXPECT_EQ(box.SelectionLength(), 24);
        {
            Held control(d, {VK_CONTROL});
            d.press(VK_END);
        }
        EXPECT_EQ(box.SelectionStart(), 24);
        d.press(VK_RETURN);
        d.type(u"4");
        EXPECT_EQ(box.Text(), hstring(u"first line\rxy\rthird line\r4"));
    });
}

TEST(XamlTextBox, HomeEndUpAndDownStopBetweenWholeCharacters) {
    run([] {
        // "é" as e and a combining acute, and a flag as its two regional indicators.
        const std::u16string e = u"e\u0301", flag = u"\U0001F1E9\U0001F1EA";
        struct Row {
            const char* name;
            bool lines;
            std::u16string text;
            std::int32_t caret;
            WORD key;
            std::u16string typed;  // the text after Z is typed there
        } rows[] = {
            {"End after a letter with a mark", false, u"ab" + e, 0, VK_END, u"ab" + e + u"Z"},
            {"End of a line of a box of lines", true, u"ab" + e + u"\rxy", 0, VK_END, u"ab" + e + u"Z\rxy"},
            {"Home after a letter with a mark", true, u"xy\r" + e + e, 6, VK_HOME, u"xy\rZ" + e + e},
            {"Down into letters with marks", true, u"xx\r" + e + e + e, 2, VK_DOWN, u"xx\r" + e + e + u"Z" + e},
            {"Up into letters with marks", true, e + e + e + u"\rxx", 9, VK_UP, e + e + u"Z" + e + u"\rxx"},
            // A regional indicator is a little wider than an x: the column of "x"
            // stands in the first one's right half, that of "xi" in the second one's left half.
            {"Down into a flag's first half", true, u"x\r" + flag + flag, 1, VK_DOWN, u"x\rZ" + flag + flag},
            {"Down into a flag's second half", true, u"xi\r" + flag + flag, 2, VK_DOWN, u"xi\r" + flag + u"Z" + flag},
            {"Up into a flag's second half", true, flag + flag + u"\rxi", 11, VK_UP, flag + u"Z" + flag + u"\rxi"},
        };
        const double indicator = width_of(flag.substr(0, 2));
        ASSERT_TRUE(width_of(u"x") > indicator / 2 && width_of(u"x") < indicator && width_of(u"xi") < indicator * 1.5)
            << "the flag rows' columns";
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            driver::Driver d(500, 100);
            auto box = bare(muxc::TextBox());
            box.AcceptsReturn(row.lines);
            box.Text(row.text);
            d.root().Children().Append(box);
            d.frame();
            box.Focus(mux::FocusState::Programmatic);
            box.Select(row.caret, 0);
            d.press(row.key);
            d.type(u"Z");
            EXPECT_EQ(text(box.Text()), ::xaml::to_string(row.typed));
        }
    });
}

TEST(XamlTextBox, TheClipboardCarriesTextInAndOutButNeverAPassword) {
    run([] {
        driver::Driver d(500, 200);
        muxc::StackPanel panel;
        auto box = bare(muxc::TextBox());
        auto limited = bare(muxc::TextBox());
        limited.MaxLength(4);
        auto notes = bare(muxc::TextBox());
        notes.AcceptsReturn(true);
        auto secret = bare(muxc::PasswordBox());
        for (mux::UIElement e : {mux::UIElement(box), mux::UIElement(limited), mux::UIElement(notes),
                                 mux::UIElement(secret)})
            panel.Children().Append(e);
        d.root().Children().Append(panel);
        d.frame();
        auto with_control = [&](WORD key) {
            Held control(d, {VK_CONTROL});
            d.press(key);
        };

        box.Text(u"Call the dentist");
        box.Focus(mux::FocusState::Programmatic);
        box.Select(5, 3);
        with_control('C');
        EXPECT_EQ(clipboard(), u"the");
        with_control('X');
        EXPECT_EQ(box.Text(), hstring(u"Call  dentist"));
        EXPECT_EQ(clipboard(), u"the");
        box.Select(0, 0);
        with_control('V');
        EXPECT_EQ(box.Text(), hstring(u"theCall  dentist"));
        EXPECT_EQ(box.SelectionStart(), 3);

        set_clipboard(u"line one\r\nline two");
        with_control('A');
        with_control('V');
        EXPECT_EQ(box.Text(), hstring(u"line one")) << "a single line keeps the first line";
        notes.Focus(mux::FocusState::Programmatic);
        with_control('V');
        EXPECT_EQ(notes.Text(), hstring(u"line one\rline two")) << "a box of lines keeps its breaks as CR";
        limited.Focus(mux::FocusState::Programmatic);
        set_clipboard(u"abc\U0001F642def");
        with_control('V');
        EXPECT_EQ(text(limited.Text()), "abc") << "cut to MaxLength, never half a character";

        secret.Focus(mux::FocusState::Programmatic);
        set_clipboard(u"hunter2");
        with_control('V');
        EXPECT_EQ(secret.Password(), hstring(u"hunter2"));
        set_clipboard(u"unchanged");
        secret.SelectAll();
        with_control('C');
        with_control('X');
        EXPECT_EQ(clipboard(), u"unchanged") << "a password never reaches the clipboard";
        EXPECT_EQ(secret.Password(), hstring(u"hunter2"));
    });
}

TEST(XamlTextBox, UndoTakesBackTypingAWordAtATimeAndRaisesTheChange) {
    run([] {
        driver::Driver d(500, 100);
        auto box = bare(muxc::TextBox());
        d.root().Children().Append(box);
        d.frame();
        std::vector<std::u16string> seen;
        box.TextChanged([&](auto&&, auto&&) { seen.push_back(box.Text().str()); });
        box.Focus(mux::FocusState::Programmatic);
        d.type(u"call the vet");
        auto with = [&](std::initializer_list<WORD> held, WORD key) {
            Held down(d, held);
            d.press(key);
        };
        with({VK_CONTROL}, 'Z');
        EXPECT_EQ(box.Text(), hstring(u"call the "));
        EXPECT_EQ(seen.back(), u"call the ") << "an undo reaches TextChanged as typing does";
        with({VK_CONTROL}, 'Z');
        EXPECT_EQ(box.Text(), hstring(u"call "));
        with({VK_CONTROL}, 'Y');
        EXPECT_EQ(box.Text(), hstring(u"call the "));
        with({VK_CONTROL, VK_SHIFT}, 'Z');
        EXPECT_EQ(box.Text(), hstring(u"call the vet"));
        EXPECT_EQ(box.SelectionStart(), 12);
        EXPECT_FALSE(box.CanRedo());
        // A selection replaced is one step; undone, the selection comes back.
        box.Select(5, 3);
        d.type(u"a");
        with({VK_CONTROL}, 'Z');
        EXPECT_EQ(box.Text(), hstring(u"call the vet"));
        EXPECT_EQ(box.SelectedText(), hstring(u"the"));
        // A text written from code starts a new history.
        box.Text(u"written");
        EXPECT_FALSE(box.CanUndo());
        with({VK_CONTROL}, 'Z');
        EXPECT_EQ(box.Text(), hstring(u"written"));
    });
}

TEST(XamlTextBox, DeletionsInARowAreOneStepThatUndoesWhereItBegan) {
    run([] {
        struct Row {
            const char* name;
            std::int32_t caret;
            WORD key;  // pressed three times
            std::u16string deleted;
        } rows[] = {
            {"Backspace", 12, VK_BACK, u"call the "},
            {"Delete", 5, VK_DELETE, u"call  vet"},
            {"Backspace inside the text", 8, VK_BACK, u"call  vet"},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            driver::Driver d(500, 100);
            auto box = bare(muxc::TextBox());
            d.root().Children().Append(box);
            d.frame();
            box.Focus(mux::FocusState::Programmatic);
            d.type(u"call the vet");
            box.Select(row.caret, 0);
            for (int i = 0; i < 3; ++i) d.press(row.key);
            ASSERT_EQ(text(box.Text()), ::xaml::to_string(row.deleted));
            auto with_control = [&](WORD key) {
                Held control(d, {VK_CONTROL});
                d.press(key);
            };
            with_control('Z');
            ASSERT_EQ(text(box.Text()), "call the vet") << "the three keys are one step";
            EXPECT_EQ(box.SelectionStart(), row.caret);
            with_control('Z');
            EXPECT_EQ(text(box.Text()), "call the ") << "the step before: the last word typed";
            with_control('Y');
            with_control('Y');
            EXPECT_EQ(text(box.Text()), ::xaml::to_string(row.deleted)) << "and redone";
        }
    });
}

TEST(XamlTextBox, TheUndoHistoryKeepsAFewMegabytesHoweverLargeThePastes) {
    run([] {
        driver::Driver d(500, 100);
        auto box = bare(muxc::TextBox());
        d.root().Children().Append(box);
        d.frame();
        box.Focus(mux::FocusState::Programmatic);
        auto with_control = [&](WORD key) {
            Held control(d, {VK_CONTROL});
            d.press(key);
        };
        // Two texts of 32 KiB each (UTF-16): a paste over the whole field is a
        // step of 64 KiB, a hundred of them half as much again as the bound.
        constexpr std::size_t kBound = std::size_t{4} << 20, kLength = std::size_t{1} << 14;
        const std::u16string texts[] = {std::u16string(kLength, u'a'), std::u16string(kLength, u'b')};
        for (int i = 0; i < 100; ++i) {
            set_clipboard(texts[i % 2]);
            with_control('A');
            with_control('V');
            ASSERT_LE(driver::text_box_history_bytes(box), kBound) << "after paste " << i + 1;
        }
        EXPECT_GE(driver::text_box_history_bytes(box), kBound - 4 * kLength * sizeof(char16_t))
            << "the newest steps stay, up to the bound";
        // They undo as before, and count on as steps to redo.
        with_control('Z');
        EXPECT_EQ(box.Text().str(), texts[0]);
        with_control('Z');
        EXPECT_EQ(box.Text().str(), texts[1]);
        EXPECT_LE(driver::text_box_history_bytes(box), kBound);
        with_control('Y');
        EXPECT_EQ(box.Text().str(), texts[0]);
    });
}

// A step larger than the history's bound is not kept, whether it was made at
// once or grew by joining the step before: it cannot be undone.
TEST(XamlTextBox, AStepPastTheUndoBoundIsNotKeptHoweverItGrew) {
    constexpr std::size_t kBound = std::size_t{4} << 20, kHalf = kBound / sizeof(char16_t) / 2;
    struct Row {
        const char* name;
        std::u16string text;  // written from code: no history
        std::function<void(driver::Driver&)> edit;
    } rows[] = {
        {"a paste over a selection, a unit past the bound", std::u16string(kHalf, u'a'),
         [](driver::Driver& d) {
             set_clipboard(std::u16string(kHalf + 1, u'b'));
             Held control(d, {VK_CONTROL});
             d.press('A');
             d.press('V');
         }},
        {"Backspace, then Ctrl+Backspace over a long blank run", u"word" + std::u16string(2 * kHalf, u' '),
         [](driver::Driver& d) {
             d.press(VK_BACK);
             Held control(d, {VK_CONTROL});
             d.press(VK_BACK);
         }},
    };
    for (const Row& row : rows) {
        run([&] {
            SCOPED_TRACE(row.name);
            driver::Driver d(500, 100);
            auto box = bare(muxc::TextBox());
            d.root().Children().Append(box);
            box.Text(row.text);
            d.frame();
            box.Focus(mux::FocusState::Keyboard);  // the caret at the end
            row.edit(d);
            const hstring edited = box.Text();
            ASSERT_NE(edited.size(), row.text.size());
            EXPECT_EQ(driver::text_box_history_bytes(box), 0u);
            EXPECT_FALSE(box.CanUndo());
            Held control(d, {VK_CONTROL});
            d.press('Z');
            EXPECT_EQ(box.Text().size(), edited.size()) << "nothing to undo";
        });
    }
}

// A paste the box cannot hold keeps what fits, never half a character, as a
// box with a length limit cuts it; a long line pasted and deleted leaves the
// box's layout near the size of what it shows.
TEST(XamlTextBox, APasteTheBoxCannotHoldIsCutToFitAndALongLineDeletedGivesItsRoomBack) {
    run([] {
        constexpr std::size_t kMost = std::size_t{2} << 20;  // UTF-16 units: what the history keeps
        driver::Driver d(500, 100);
        muxc::StackPanel panel;
        auto box = bare(muxc::TextBox());
        auto limited = bare(muxc::TextBox());
        limited.MaxLength(4);
        panel.Children().Append(box);
        panel.Children().Append(limited);
        d.root().Children().Append(panel);
        d.frame();
        auto with_control = [&](WORD key) {
            Held control(d, {VK_CONTROL});
            d.press(key);
        };
        box.Text(u"kept");
        box.Focus(mux::FocusState::Programmatic);
        box.Select(2, 0);
        set_clipboard(std::u16string(kMost - 3, u'x'));
        with_control('V');
        ASSERT_EQ(box.Text().size(), kMost) << "one unit more than the box holds";
        EXPECT_EQ(text(box.Text()), "ke" + std::string(kMost - 4, 'x') + "pt");
        // A pair of surrogates across the bound goes whole.
        box.Text(u"kept");
        box.Select(4, 0);
        set_clipboard(std::u16string(kMost - 5, u'x') + u"\U0001F600");
        with_control('V');
        EXPECT_EQ(text(box.Text()), "kept" + std::string(kMost - 5, 'x'));
        limited.Focus(mux::FocusState::Programmatic);
        with_control('V');
        EXPECT_EQ(text(limited.Text()), "xxxx") << "a box with a length limit cuts the paste instead";

        box.Text(u"kept");
        box.Focus(mux::FocusState::Programmatic);
        box.Select(2, 0);
        set_clipboard(std::u16string(kMost / 2, u'x'));
        with_control('V');
        ASSERT_EQ(box.Text().size(), kMost / 2 + 4);
        ASSERT_GE(driver::text_box_glyph_room(box), kMost / 2);
        d.frame();
        box.Select(0, static_cast<std::int32_t>(kMost / 2 + 2));
        d.press(VK_DELETE);
        d.frame();
        EXPECT_EQ(text(box.Text()), "pt");
        EXPECT_LE(driver::text_box_glyph_room(box), 4096u);
    });
}

// The rows of a box's scroll bar's thumb in a capture: painted in the look's
// rim over the column inside the box's right edge. None while it shows none.
struct ThumbRows {
    int top = -1, bottom = -1;
    bool shown() const { return top >= 0; }
};
ThumbRows thumb_rows(const Client& shot, const Slot& box) {
    ThumbRows rows;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
        for (int x = static_cast<int>(box.x + box.w) - 12; x < static_cast<int>(box.x + box.w); ++x)
            if (shot.at(x, y) == 0xFF8A8A8Au) {  // the light look's rim
                if (rows.top < 0) rows.top = y;
                rows.bottom = y + 1;
            }
    return rows;
}

// Lines taller than the box, whether it takes line breaks or wraps one line.
TEST(XamlTextBox, ABoxOfLinesTallerThanItScrollsByItsBarAndTheWheelBeforeThePageDoes) {
    std::u16string lines = u"line 1", words;
    for (int i = 2; i <= 20; ++i) {
        std::string number = std::to_string(i);
        lines += u"\rline " + std::u16string(number.begin(), number.end());
    }
    for (int i = 0; i < 200; ++i) words += u"word ";
    struct Row {
        const char* name;
        bool accepts_return, wraps;
        std::u16string text;
    } rows[] = {
        {"a box that takes line breaks", true, false, lines},
        {"a box that wraps but takes no line breaks", false, true, words},
    };
    for (const Row& row : rows) {
        run([&] {
            SCOPED_TRACE(row.name);
            driver::Driver d(400, 240);
            muxc::ScrollViewer page;
            page.Width(400);
            page.Height(240);
            muxc::StackPanel column;
            muxc::Border above;  // the box stands below the page's top, as in a form
            above.Height(40);
            column.Children().Append(above);
            auto box = bare(muxc::TextBox(), 300);
            box.AcceptsReturn(row.accepts_return);
            if (row.wraps) box.TextWrapping(mux::TextWrapping::Wrap);
            box.Height(100);
            column.Children().Append(box);
            muxc::Border below;  // room without a fill, where a stray caret would show
            below.Height(400);
            column.Children().Append(below);
            page.Content(column);
            d.root().Children().Append(page);
            box.Text(u"one line");
            d.frame();
            const Slot at = slot_of(box, d.root());
            EXPECT_FALSE(thumb_rows(capture(d), at).shown()) << "no bar while every line shows";

            box.Text(row.text);
            box.Focus(mux::FocusState::Programmatic);
            {
                Held control(d, {VK_CONTROL});
                d.press(VK_END);
            }
            const ThumbRows at_end = thumb_rows(capture(d), at);
            ASSERT_TRUE(at_end.shown()) << "the bar shows while the lines are taller than the box";
            EXPECT_GE(at_end.bottom, static_cast<int>(at.y + at.h) - 4) << "at the end of the lines";
            EXPECT_LT(at_end.bottom - at_end.top, static_cast<int>(at.h) / 2) << "the thumb shows the share in view";

            // A notch away from the person scrolls the lines back, not the page,
            // and the view stays there as the box is painted again.
            d.wheel(box, 120);
            d.frame();
            const Client scrolled = capture(d);
            const ThumbRows back = thumb_rows(scrolled, at);
            EXPECT_LT(back.top, at_end.top - 5);
            EXPECT_EQ(page.VerticalOffset(), 0);
            // The caret, now below the lines in view, is not painted beyond the box.
            for (int y = static_cast<int>(at.y + at.h); y < static_cast<int>(at.y + at.h) + 60; ++y)
                for (int x = static_cast<int>(at.x); x < static_cast<int>(at.x) + 100; ++x)
                    ASSERT_EQ(scrolled.at(x, y), kBackdrop) << "at " << x << "," << y;
            // Typing goes where the caret is, and the view follows it there.
            d.type(u"!");
            EXPECT_EQ(thumb_rows(capture(d), at).bottom, at_end.bottom);
            // At the end of its lines the box passes the notch on to the page.
            d.wheel(box, -120);
            d.frame();
            EXPECT_GT(page.VerticalOffset(), 0);
            page.ChangeView(nullptr, 0.0, nullptr, true);
            d.frame();
            ASSERT_EQ(page.VerticalOffset(), 0);

            // The thumb taken and dragged up moves the lines with it; the caret stays.
            const std::int32_t caret = box.SelectionStart();
            const double x = at.x + at.w - 5;
            d.press_at(x, (at_end.top + at_end.bottom) / 2.0);
            d.move_to(x, (at_end.top + at_end.bottom) / 2.0 - 30);
            d.release_at(x, (at_end.top + at_end.bottom) / 2.0 - 30);
            const ThumbRows dragged = thumb_rows(capture(d), at);
            EXPECT_NEAR(dragged.top, at_end.top - 30, 2);
            EXPECT_EQ(box.SelectionStart(), caret);
            EXPECT_EQ(box.SelectionLength(), 0);
            // A press on the track above the thumb moves the view a page up.
            d.advance(1000);
            d.click_at(x, at.y + 2);
            const ThumbRows paged = thumb_rows(capture(d), at);
            EXPECT_LT(paged.top, dragged.top - 10);
            EXPECT_EQ(box.SelectionStart(), caret);
            EXPECT_EQ(page.VerticalOffset(), 0);
        });
    }
}

TEST(XamlTextBox, ALongLineScrollsToKeepTheCaretInViewAndAPressFindsItsCharacter) {
    run([] {
        driver::Driver d(300, 100);
        auto box = bare(muxc::TextBox(), 100);
        std::u16string text;
        for (int i = 0; i < 40; ++i) text += u"word ";
        box.Text(text);
        d.root().Children().Append(box);
        d.frame();
        box.Focus(mux::FocusState::Programmatic);
        {
            Held control(d, {VK_CONTROL});
            d.press(VK_END);
        }
        d.frame();
        // The end is in view now: a press at the box's right edge lands near the end, not at a few characters.
        d.click_at(10 + 99, 18);
        EXPECT_GE(box.SelectionStart(), static_cast<std::int32_t>(text.size()) - 2);
        // Held left of the box, a drag scrolls on, a character a frame, back to the start.
        d.press_at(10 + 50, 18);
        d.move_to(3, 18);
        d.advance(4000);
        d.release_at(3, 18);
        EXPECT_EQ(box.SelectionStart(), 0);
        EXPECT_GT(box.SelectionLength(), 150);
    });
}

}  // namespace
}  // namespace xaml_tests
