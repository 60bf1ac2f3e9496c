// Keys and focus: key names and texts, the key handling of focusable
// elements, the text fields' hook keys, focus moves and inert subtrees, all
// through the stand-in's routed key and pointer input.
#include <cstdlib>

#include "input/key_records.hpp"
#include "input_support.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace input_tests {
namespace {

// Takes ownership of a C string from the toolkit: the text is copied first and the original then
// released with free. The pointer must not be null, since a std::string cannot be built from one.
std::string text_of(char* text) {
    std::string copy = text;
    std::free(text);
    return copy;
}

// An unnamed key gives an empty string, not null. F1 to F12 are 112 to 123, so 124 is the first
// value past them; the space key, 32, has no name either but does have a text.
TEST(InputKeys, NamesAndTexts) {
    const std::pair<int, const char*> names[] = {{8, "Backspace"}, {27, "Escape"}, {40, "ArrowDown"}, {46, "Delete"},
                                                 {112, "F1"},      {123, "F12"},   {124, ""},          {32, ""}};
    for (auto [key, name] : names) EXPECT_EQ(text_of(yat_xaml_name_for_key(key)), name) << key;
    // Flag 1 stands for Shift and changes letters only: 65 gives "a" or "A", yet 0xBD with Shift
    // is still "-". Return and Backspace have names but no text.
    const std::tuple<unsigned, int, const char*> texts[] = {
        {65, 0, "a"}, {65, 1, "A"}, {90, 1, "Z"}, {13, 0, ""}, {8, 0, ""}, {32, 0, " "}, {0xBD, 1, "-"}, {49, 0, "1"}};
    for (auto [key, flags, text] : texts) EXPECT_EQ(text_of(yat_xaml_char_for_key(key, flags)), text) << key;
}

// What the key handling answers, per test.
thread_local int wants_keys = 1;
thread_local int wants_all = 1;
int32_t answer_keys(uint64_t) { return wants_keys; }
int32_t answer_all(uint64_t) { return wants_all; }
void report_key(uint64_t, const char* key, const char* text, int32_t flags) {
    // A star marks a report that came with text, which tells a typed character from a bare key. In
    // the flags, 0x1 is Shift, 0x2 is Ctrl, 0x100 a repeat and 0x200 a release.
    reports.push_back(fmt::format("{}{}/{:#x}", key, text != nullptr ? "*" : "", flags));
}
void report_focus(uint64_t context, int32_t event) { reports.push_back(fmt::format("focus{}:{}", context, event)); }

// Gives a placed panel context 3 and focuses it last, so a "focus3:1" is already waiting when this
// returns; many tests drop it with take_reports. The parameter decides whether the panel asks for
// every key or just the restricted set.
void* focusable_panel(Driver& d, int all) {
    wants_keys = 1;
    wants_all = all;
    void* panel = placed_panel(d);
    yat_xaml_set_focusable(panel, 3, &answer_keys, &answer_all, &report_key, &report_focus);
    yat_xaml_set_focused(panel, 1);
    return panel;
}

TEST(InputKeys, FullKeyboard) {
    with_driver([](Driver& d) {
        void* panel = focusable_panel(d, 1);
        EXPECT_EQ(take_reports(), std::vector<std::string>{"focus3:1"});
        // Pressing Ctrl or Shift alone reports nothing; they appear only in the flags of other
        // keys. Shift also turns the name of the letter into a capital, "S" instead of "s".
        d.key_down(VK_CONTROL);
        d.press('S');
        d.key_down(VK_SHIFT);
        d.press('S');
        d.key_up(VK_SHIFT);
        d.key_up(VK_CONTROL);
        d.press('A');  // typed: the character, then the key's release with its text
        // The second press without a release between is a repeat, hence 0x100 on the second line.
        // The single release then reports 0x200.
        d.key_down(VK_LEFT);
        d.key_down(VK_LEFT);
        d.key_up(VK_LEFT);
        d.press(VK_NUMPAD0 + 7);
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"s/0xa", "s/0x20a", "S/0xb", "S/0x20b", "a*/0x0",
                                                            "a/0x200", "ArrowLeft/0x0", "ArrowLeft/0x100",
                                                            "ArrowLeft/0x200", "7*/0x0", "7/0x200"}));
        // A Windows key held, and AltGr (Ctrl with the right Alt), leave keys to the system and to typing.
        d.key_down(0x5B);
        d.press(VK_LEFT);
        d.key_up(0x5B);
        d.key_down(VK_CONTROL);
        d.key_down(0xA5);
        // AltGr is still held, so this press must not be taken for Ctrl+Q; the empty list that
        // follows also covers the Windows key with Left.
        d.key_down('Q');
        d.key_up(0xA5);
        d.key_up(VK_CONTROL);
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
        yat_xaml_destroy(panel);
    });
}

TEST(InputKeys, CharactersPairSurrogatesAndCarryTheRepeat) {
    with_driver([](Driver& d) {
        void* panel = focusable_panel(d, 1);
        take_reports();
        // The character lies outside the basic plane and arrives as two UTF-16 units, which must
        // be joined into one report in UTF-8.
        d.type(u"\U0001F600");
        // A low surrogate with no high one before it is no character, so it adds no line at all.
        d.type(std::u16string(1, u'\xDC00'));
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"\xF0\x9F\x98\x80*/0x0", "\xF0\x9F\x98\x80/0x200"}));
        // A held key types again: the repeated character says so; Shift goes with it, Ctrl never does.
        d.key_down(VK_SHIFT);
        d.key_down('A');
        // The repeat is known from the key, while the text comes with the character event, so the
        // flag has to be carried over: 0x1 for the first "A", 0x101 for the second.
        d.key_down('A');
        d.key_up('A');
        d.key_up(VK_SHIFT);
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"A*/0x1", "A*/0x101", "A/0x201"}));
        yat_xaml_destroy(panel);
    });
}

// An accelerator for the plain N key on the window's content, and a focused
// panel: one that takes every key keeps it from running (N is its typing),
// except while a Windows key is down; one that takes only arrows and digits
// leaves it alone.
TEST(InputKeys, AnElementTakingEveryKeyHoldsAcceleratorsBack) {
    struct Case {
        const char* name;
        int all;
        bool windows;
        bool invoked;
    } cases[] = {{"every key", 1, false, false}, {"every key, Windows held", 1, true, true},
                 {"arrows and digits", 0, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        with_driver([&](Driver& d) {
            void* panel = focusable_panel(d, k.all);
            int invoked = 0;
            ::xaml::Microsoft::UI::Xaml::Input::KeyboardAccelerator shortcut;
            shortcut.Key(static_cast<::xaml::Windows::System::VirtualKey>('N'));
            shortcut.Invoked([&](auto&&, auto&&) { ++invoked; });
            // The accelerator sits on the root, not on the panel, so it runs only when the focused
            // panel lets the key go by.
            d.root().KeyboardAccelerators().Append(shortcut);
            // The Windows key goes down before N because its state is looked at when N arrives.
            if (k.windows) d.key_down(0x5B);
            d.press('N');
            if (k.windows) d.key_up(0x5B);
            EXPECT_EQ(invoked, k.invoked ? 1 : 0);
            yat_xaml_destroy(panel);
        });
    }
}

TEST(InputKeys, RestrictedModeAndKeysNotWanted) {
    with_driver([](Driver& d) {
        void* panel = focusable_panel(d, 0);
        take_reports();
        d.key_down(VK_CONTROL);
        // Ctrl with a digit is left alone, while Ctrl with an arrow is reported with 0x2.
        d.press('5');
        d.press(VK_UP);
        d.key_up(VK_CONTROL);
        d.key_down(0x5B);
        // A held Windows key does not silence the arrow in this mode, unlike in the full keyboard
        // test.
        d.press(VK_LEFT);
        d.key_up(0x5B);
        d.press(VK_NUMPAD0 + 7);
        d.press('A');
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"ArrowUp/0x2", "ArrowUp/0x202", "ArrowLeft/0x0",
                                                            "ArrowLeft/0x200", "7/0x0", "7/0x200"}));
        // The answer is asked for again when a key arrives, so changing it takes effect on a panel
        // that is already set up.
        wants_keys = 0;
        d.press(VK_UP);
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
        yat_xaml_destroy(panel);
    });
}

TEST(InputKeys, FocusLossDropsTheRelease) {
    with_driver([](Driver& d) {
        void* panel = focusable_panel(d, 1);
        void* button = yat_xaml_button_new("b", 0, nullptr);
        show(d, button);
        take_reports();
        d.key_down(VK_RIGHT);
        // Focus moves while Right is still down, so its release goes to the button. The panel is
        // told of the lost focus and gets no line with 0x200.
        yat_xaml_set_focused(button, 1);
        d.key_up(VK_RIGHT);
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"ArrowRight/0x0", "focus3:0"}));
        yat_xaml_destroy(button);
        yat_xaml_destroy(panel);
    });
}

// What the hook returns; the test changes it between key presses to see both outcomes.
int32_t hook_answer = 0;
int32_t field_hook(uint64_t context, const char* key, int32_t flags) {
    reports.push_back(fmt::format("hook{}:{}/{:#x}", context, key, flags));
    return hook_answer;
}

TEST(InputKeys, TextFieldHookKeysAndRebuiltFields) {
    with_driver([](Driver& d) {
        yat_xaml_set_field_key_handler(&field_hook);
        void* field = yat_xaml_text_field_new("x", "", 5, nullptr);
        show(d, field);
        yat_xaml_enable_focus(field, 5, &report_focus);
        yat_xaml_set_focused(field, 1);
        auto box = element_as<muxc::TextBox>(field);
        // The caret starts after the single character, so that Left has somewhere to go and its
        // effect can be read back as position 0.
        box.SelectionStart(1);
        hook_answer = 1;
        // With the answer 1 the hook is called for the release of Escape as well as for the press.
        d.press(VK_ESCAPE);
        d.press(VK_LEFT);  // not a hook key: the text box moves its caret
        hook_answer = 0;
        // With the answer 0 only the press of Down reaches the hook, and no release follows.
        d.press(VK_DOWN);
        // Return does not go through the hook; it arrives at the focus callback as event 2.
        d.press(VK_RETURN);
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"focus5:1", "hook5:Escape/0x0", "hook5:Escape/0x200",
                                                            "hook5:ArrowDown/0x0", "focus5:2"}));
        EXPECT_EQ(box.SelectionStart(), 0);

        // Rebuilt as a password field: the old field reports nothing more.
        void* secure = yat_xaml_field_set_secure(field, 1, 6, nullptr, &report_focus);
        ASSERT_NE(secure, nullptr);
        take_reports();
        // The test's own reference keeps the old text box usable, so it can be shown and focused
        // once more to prove that its handlers are quiet.
        d.root().Children().Append(box);
        d.frame();
        box.Focus(mux::FocusState::Programmatic);
        d.press(VK_RETURN);
        d.press(VK_ESCAPE);
        // The old field used context 5 and the new one uses 6, so a "5" anywhere in a line would
        // give the old field away.
        for (const std::string& line : take_reports()) EXPECT_EQ(line.find("5"), std::string::npos) << line;
        yat_xaml_set_field_key_handler(nullptr);
        yat_xaml_destroy(secure);
        yat_xaml_destroy(field);
    });
}

TEST(InputFocus, ControlsAndPlainElements) {
    with_driver([](Driver& d) {
        void* button = yat_xaml_button_new("b", 0, nullptr);
        // Turned off first, so that the check below can only pass if making the button focusable
        // turns it on again.
        element_as<muxc::Button>(button).IsTabStop(false);
        yat_xaml_set_focusable(button, 9, nullptr, nullptr, nullptr, &report_focus);
        show(d, button);
        EXPECT_TRUE(element_as<muxc::Button>(button).IsTabStop());
        yat_xaml_set_focused(button, 1);
        EXPECT_EQ(take_reports(), std::vector<std::string>{});  // a control reports nothing of its own

        // A press on the panel's inner control leaves focus there; empty space focuses the panel.
        void* panel = focusable_panel(d, 1);
        // A second call with the same callbacks must not attach them again; otherwise the focus
        // lines expected below would come twice.
        yat_xaml_set_focusable(panel, 3, &answer_keys, &answer_all, &report_key, &report_focus);  // nothing more
        void* inner = yat_xaml_button_new("i", 0, nullptr);
        auto inner_button = element_as<muxc::Button>(inner);
        inner_button.Width(20);
        inner_button.Height(20);
        element_as<muxc::Canvas>(panel).Children().Append(inner_button);
        d.frame();
        take_reports();
        // The inner button covers the panel's first 20 x 20 units, so (60, 60) is 10 units inside
        // it. This click takes focus from the panel and causes "focus3:0"; the one at (130, 130)
        // hits empty panel and brings "focus3:1".
        d.click_at(60, 60);
        EXPECT_EQ(inner_button.FocusState(), mux::FocusState::Pointer);
        d.click_at(130, 130);
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"focus3:0", "focus3:1"}));
        yat_xaml_destroy(inner);
        yat_xaml_destroy(panel);
        yat_xaml_destroy(button);
    });
}

TEST(InputFocus, FocusParksOnlyFromTheElementHoldingIt) {
    with_driver([](Driver& d) {
        muxc::ContentControl parking;
        // In XAML a control that is no tab stop refuses focus, so parking has to make it one for a
        // moment. The test checks afterwards that the flag is off again, or the Tab key could land
        // on it.
        parking.IsTabStop(false);
        d.root().Children().Append(parking);
        yat::xaml::testing::set_focus_parking(parking);
        void* panel = focusable_panel(d, 1);
        void* other = yat_xaml_button_new("o", 0, nullptr);
        show(d, other);
        take_reports();
        yat_xaml_set_focused(other, 0);  // does not hold focus: nothing moves
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
        yat_xaml_set_focused(panel, 0);
        EXPECT_EQ(take_reports(), std::vector<std::string>{"focus3:0"});
        // The panel's report alone would not show where focus went; this confirms that the parking
        // control now holds it.
        EXPECT_NE(parking.FocusState(), mux::FocusState::Unfocused);
        EXPECT_FALSE(parking.IsTabStop());
        // Drops the reference to this test's control, which must not serve as the parking place
        // for a later test.
        yat::xaml::testing::set_focus_parking(nullptr);
        yat_xaml_destroy(other);
        yat_xaml_destroy(panel);
    });
}

TEST(InputFocus, InertSubtreesNestAndRestoreOnlyWhatTheyCleared) {
    with_driver([](Driver& d) {
        muxc::ContentControl parking;
        d.root().Children().Append(parking);
        yat::xaml::testing::set_focus_parking(parking);
        void* panel = focusable_panel(d, 1);
        auto canvas = element_as<muxc::Canvas>(panel);
        // One button starts enabled and one disabled, and the canvas below starts without hit
        // testing. Restoring everything blindly would switch on the last two, which the checks at
        // the end rule out.
        muxc::Button live_button, disabled_button;
        disabled_button.IsEnabled(false);
        muxc::Canvas pass_through;
        pass_through.IsHitTestVisible(false);
        canvas.Children().Append(live_button);
        canvas.Children().Append(disabled_button);
        canvas.Children().Append(pass_through);
        d.frame();
        take_reports();

        yat_xaml_set_interactive(panel, 0);
        EXPECT_EQ(take_reports(), std::vector<std::string>{"focus3:0"});  // focus left the inert subtree
        // A second request while the panel is already inert must only be counted. If it recorded
        // the current state again, it would save the cleared flags as the ones to restore.
        yat_xaml_set_interactive(panel, 0);
        EXPECT_FALSE(canvas.IsTabStop());
        EXPECT_FALSE(canvas.IsHitTestVisible());
        EXPECT_FALSE(live_button.IsEnabled());
        EXPECT_TRUE(live_button.IsHitTestVisible());  // only the root stops taking the pointer
        yat_xaml_set_interactive(panel, 1);
        EXPECT_FALSE(live_button.IsEnabled());  // two requests need two restores
        // The second restore matches the first request, and only now do the panel and the live
        // button come back.
        yat_xaml_set_interactive(panel, 1);
        EXPECT_TRUE(canvas.IsTabStop());
        EXPECT_TRUE(canvas.IsHitTestVisible());
        EXPECT_TRUE(live_button.IsEnabled());
        EXPECT_FALSE(disabled_button.IsEnabled());
        EXPECT_FALSE(pass_through.IsHitTestVisible());
        yat::xaml::testing::set_focus_parking(nullptr);
        yat_xaml_destroy(panel);
    });
}

}  // namespace
}  // namespace input_tests
