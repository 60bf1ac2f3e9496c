// Editing in the stand-in's TextBox and PasswordBox: the caret from the
// pointer, selection by keys and pointer, the clipboard, undo and scrolling.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "xaml_fixture.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/platform/gfx/text.hpp"
#include "yat/platform/win32/input.hpp"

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
