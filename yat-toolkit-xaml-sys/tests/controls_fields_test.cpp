// Text fields: change reports, text and selection setters, input scopes, and
// the switch between plain and secure input.
#include <algorithm>
#include <functional>

#include "common/element_services.hpp"
#include "controls_fixture.hpp"
#include "textfields/field_registry.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/holding.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/text_input.hpp"

namespace controls_tests {
namespace {

using ::xaml::hstring;
using Strings = std::vector<std::string>;
using Automation = mux::Automation::AutomationProperties;
using Scope = mux::Input::InputScopeNameValue;

// The scope a box asks for: its first name, else what a box of its kind implies.
Scope first_scope(const mux::Input::InputScope& scope, Scope none) {
    // A missing scope and one without names both count as no wish. The caller passes what to take
    // then: Default for a text box, Password for a password box.
    return scope && scope.Names().Size() > 0 ? scope.Names().GetAt(0).NameValue() : none;
}

TEST(ControlsFields, TextIsReportedOnceAndAnUnchangedTextNever) {
    with_driver([](Driver& d) {
        void* field = yat_xaml_text_field_new("ab", "Name", 6, &report_text);
        auto box = element_as<muxc::TextBox>(field);
        ASSERT_TRUE(box);
        EXPECT_EQ(box.Text(), hstring(u"ab"));
        EXPECT_EQ(box.PlaceholderText(), hstring(u"Name"));
        EXPECT_EQ(yat_xaml_field_is_secure(field), 0);
        // The text is already there, so nothing may be reported. The next call shows that a real
        // change made by the setter is reported, once.
        yat_xaml_text_field_set_text(field, "ab");
        EXPECT_EQ(take_reports(), Strings{});
        yat_xaml_text_field_set_text(field, "abc");
        EXPECT_EQ(take_reports(), Strings{"text(6, abc)"});
        // A null placeholder clears the text and counts as an empty string.
        yat_xaml_text_field_set_placeholder(field, nullptr);
        EXPECT_EQ(box.PlaceholderText(), hstring());
        show(d, field);
        d.click(box);
        // The click may leave the caret anywhere in the text. The End key makes sure that the
        // typed letter is appended.
        d.press(VK_END);
        d.type(u"d");
        EXPECT_EQ(take_reports(), Strings{"text(6, abcd)"});
        yat_xaml_destroy(field);
    });
}

// Set and read back in code points: the read gives what the box selected, a
// range past the end or before the start cut to the text.
TEST(ControlsFields, SelectionCountsCodePoints) {
    // The box counts UTF-16 units while the shim counts code points. The text below has 3 code
    // points in 4 units, as the emoji takes units 1 and 2. Range 1..2 is thus index 1, length 2,
    // and 2..9 is first cut to 2..3, then becomes index 3, length 1.
    struct Case {
        int32_t start, end, index, length, read_start, read_end;
    };
    const Case cases[] = {{1, 2, 1, 2, 1, 2}, {0, 3, 0, 4, 0, 3}, {-4, 1, 0, 1, 0, 1}, {2, 9, 3, 1, 2, 3},
                          {3, 3, 4, 0, 3, 3}};
    with_driver([&](Driver&) {
        void* field = yat_xaml_text_field_new("a\U0001F600b", "", 1, &report_text);
        auto box = element_as<muxc::TextBox>(field);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
            yat_xaml_text_field_set_selection(field, c.start, c.end);
            EXPECT_EQ(box.SelectionStart(), c.index);
            EXPECT_EQ(box.SelectionLength(), c.length);
            // Starts with values no selection can have, so a result that is not written shows up.
            int32_t start = -1, end = -1;
            ASSERT_EQ(yat_xaml_text_field_selection(field, &start, &end), 1);
            EXPECT_EQ(start, c.read_start);
            EXPECT_EQ(end, c.read_end);
        }
        yat_xaml_destroy(field);
    });
}

// Typed into, the box's caret stands after the text; a password box keeps its own.
TEST(ControlsFields, TheCaretAfterTypingIsReadAndAPasswordsIsNot) {
    with_driver([&](Driver& d) {
        void* field = yat_xaml_text_field_new("", "", 1, &report_text);
        auto box = element_as<muxc::TextBox>(field);
        show(d, field);
        d.click(box);
        // Four UTF-16 units but three code points, so the caret after the last character reads as
        // 3.
        d.type(u"ab\U0001F600");
        int32_t start = -1, end = -1;
        ASSERT_EQ(yat_xaml_text_field_selection(field, &start, &end), 1);
        EXPECT_EQ(start, 3);
        EXPECT_EQ(end, 3);
        void* secure = yat_xaml_field_set_secure(field, 1, 2, &report_text, nullptr);
        ASSERT_NE(secure, nullptr);
        // The platform's password box does not tell where its selection is, so the call answers 0
        // instead of making up a range.
        EXPECT_EQ(yat_xaml_text_field_selection(secure, &start, &end), 0);
        // Takes the control out of the tree before its handle is destroyed, as the next test does
        // too.
        d.root().Children().Clear();
        yat_xaml_destroy(field);
        yat_xaml_destroy(secure);
        // Drops the reports the typing left behind, so that they do not turn up in a later test.
        take_reports();
    });
}

TEST(ControlsFields, APasswordIsSelectedWholeOrNotAtAll) {
    struct Case {
        int32_t start, end;
        const char16_t* after_typing;
    };
    // Typing replaces what is selected; the caret starts at the end.
    const Case cases[] = {{0, 2, u"x"}, {0, 7, u"x"}, {1, 2, u"p\U0001F600x"}, {0, 1, u"p\U0001F600x"}};
    with_driver([&](Driver& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
            void* field = yat_xaml_text_field_new("", "", 1, &report_text);
            void* secure = yat_xaml_field_set_secure(field, 1, 2, &report_text, nullptr);
            ASSERT_NE(secure, nullptr);
            auto box = element_as<muxc::PasswordBox>(secure);
            show(d, secure);
            d.click(box);
            d.type(u"p\U0001F600");
            // The selection cannot be read back from a password box, so its effect is seen through
            // the next typed letter.
            yat_xaml_text_field_set_selection(secure, c.start, c.end);
            d.type(u"x");
            EXPECT_EQ(box.Password(), hstring(c.after_typing));
            d.root().Children().Clear();
            yat_xaml_destroy(field);
            yat_xaml_destroy(secure);
            take_reports();
        }
    });
}

TEST(ControlsFields, InputScopesAndSettings) {
    struct Case {
        int32_t kind;
        Scope plain, secure;
    };
    // A secure field asks for a numeric PIN with kind 5 and for a password with the others. Kind 9
    // has no scope of its own and leaves the plain box at its default.
    const Case cases[] = {{1, Scope::PersonalFullName, Scope::Password}, {2, Scope::EmailSmtpAddress, Scope::Password},
                          {3, Scope::Url, Scope::Password},         {4, Scope::TelephoneNumber, Scope::Password},
                          {5, Scope::Number, Scope::NumericPin},    {9, Scope::Default, Scope::Password}};
    with_driver([&](Driver&) {
        void* field = yat_xaml_text_field_new("", "", 1, &report_text);
        // A second field is given up for the password box, so that a plain and a secure one can be
        // run through the same cases side by side.
        void* replaced = yat_xaml_text_field_new("", "", 1, &report_text);
        void* secure = yat_xaml_field_set_secure(replaced, 1, 1, nullptr, nullptr);
        auto box = element_as<muxc::TextBox>(field);
        auto password = element_as<muxc::PasswordBox>(secure);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            yat_xaml_field_set_input_scope(field, 0, c.kind, 0);
            yat_xaml_field_set_input_scope(secure, 0, c.kind, 0);
            EXPECT_EQ(first_scope(box.InputScope(), Scope::Default), c.plain);
            EXPECT_EQ(first_scope(password.InputScope(), Scope::Password), c.secure);
        }
        yat_xaml_field_set_input_scope(field, 1, 5, 1);
        // Keeps the scope object itself. Writing the same scope again would put a new object in
        // its place, which the comparison below would notice.
        auto scope = box.InputScope();
        yat_xaml_field_set_input_scope(field, 1, 5, 1);
        EXPECT_EQ(box.InputScope(), scope) << "an unchanged scope is not written again";
        EXPECT_TRUE(box.IsReadOnly());
        EXPECT_FALSE(box.IsSpellCheckEnabled());
        EXPECT_FALSE(box.IsTextPredictionEnabled());
        yat_xaml_field_set_input_scope(secure, 1, 5, 0);
        // A password box has no read-only property, so read-only is expressed by shutting out both
        // the pointer and the Tab key. Both must come back when it ends.
        EXPECT_FALSE(password.IsHitTestVisible());
        EXPECT_FALSE(password.IsTabStop());
        yat_xaml_field_set_input_scope(secure, 0, 5, 0);
        EXPECT_TRUE(password.IsHitTestVisible());
        EXPECT_TRUE(password.IsTabStop());
        for (void* handle : {field, replaced, secure}) yat_xaml_destroy(handle);
    });
}

TEST(ControlsFields, MakingAFocusedPasswordReadOnlyTakesTheFocusAway) {
    with_driver([](Driver& d) {
        std::vector<std::string> lines;
        void* field = yat_xaml_text_field_new("", "", 1, &report_text);
        void* secure = yat_xaml_field_set_secure(field, 1, 1, nullptr, nullptr);
        show(d, secure);
        // The click gives the field the focus. Shutting out pointer and Tab does not move a focus
        // that is already there, which is why it has to be taken away separately.
        d.click(element(secure));
        yat::xaml::testing::set_trace_sink([&](const std::string& line) { lines.push_back(line); });
        yat_xaml_field_set_input_scope(secure, 1, 0, 0);
        // The sink writes to a local list through a reference, so it is removed as soon as the
        // call under test is over.
        yat::xaml::testing::clear_trace_sink();
        // Searched for anywhere in the trace, so other calls may come before or after it.
        EXPECT_TRUE(std::ranges::find(lines, "yat_xaml_set_focused(#1, 0)") != lines.end());
        yat_xaml_destroy(field);
        yat_xaml_destroy(secure);
    });
}

// A focused field in the middle of a panel, with everything a switch carries over.
struct Scene {
    muxc::StackPanel panel;
    void* field;
};

// Gives the field values unlike the defaults, so that a property lost in a switch can be seen. The
// caller destroys the field's handle, since `Scene` does not.
Scene focused_field_in_panel(Driver& d, YatXamlTextFn on_change) {
    Scene s{muxc::StackPanel(), yat_xaml_text_field_new("ab", "Secret", 1, on_change)};
    auto box = element_as<muxc::TextBox>(s.field);
    box.Width(150);
    box.Height(40);
    muxc::Canvas::SetLeft(box, 5);
    muxc::Canvas::SetTop(box, 6);
    box.Opacity(0.5);
    box.RenderTransform(mux::Media::TranslateTransform());
    box.RenderTransformOrigin({0.5F, 0.5F});
    Automation::SetAutomationId(box, u"pw");
    Automation::SetName(box, u"Password");
    box.ContextFlyout(muxc::MenuFlyout());
    box.ProtectedCursor(::xaml::Microsoft::UI::Input::InputCursor::CreateFromHCursor(
        LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(std::uintptr_t{32513}))));
    // One neighbour on either side puts the field at index 1. A replacement that is merely
    // appended would land at index 2 and be noticed.
    s.panel.Children().Append(muxc::TextBlock());
    s.panel.Children().Append(box);
    s.panel.Children().Append(muxc::TextBlock());
    d.root().Children().Append(s.panel);
    // The click below needs the field's position on screen, which exists after a frame has laid
    // out the tree.
    d.frame();
    d.click(box);
    return s;
}

TEST(ControlsFields, SwitchingAFocusedFieldKeepsItsPlaceStateAndFocus) {
    with_driver([](Driver& d) {
        std::vector<std::string> lines;
        Scene s = focused_field_in_panel(d, &report_text);
        auto old_box = element_as<muxc::TextBox>(s.field);
        // The transform, flyout and cursor are kept to check that the new field gets these same
        // objects, not copies with equal values.
        auto transform = old_box.RenderTransform();
        auto flyout = old_box.ContextFlyout();
        auto cursor = old_box.ProtectedCursor();
        yat::xaml::testing::set_trace_sink([&](const std::string& line) { lines.push_back(line); });
        void* secure = yat_xaml_field_set_secure(s.field, 1, 2, &report_text, nullptr);
        yat::xaml::testing::clear_trace_sink();
        ASSERT_NE(secure, nullptr);
        // The number of the new handle is not known here, so just the start and the end of the
        // traced call are compared. The 2 in it is the new context.
        EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
            return line.starts_with("yat_xaml_enable_focus(#") && line.ends_with(", 2, #0)");
        })) << "focus reporting is attached to the new field";
        EXPECT_EQ(yat_xaml_field_is_secure(secure), 1);
        auto box = element_as<muxc::PasswordBox>(secure);
        EXPECT_EQ(s.panel.Children().Size(), 3u);
        EXPECT_EQ(s.panel.Children().GetAt(1), box) << "in the old one's place";
        // The new control takes the old one's slot, and the old one must be out of the tree
        // altogether.
        EXPECT_FALSE(old_box.Parent());
        EXPECT_EQ(box.Password(), hstring(u"ab"));
        EXPECT_EQ(box.PlaceholderText(), hstring(u"Secret"));
        EXPECT_EQ(box.Width(), 150);
        EXPECT_EQ(box.Height(), 40);
        EXPECT_EQ(muxc::Canvas::GetLeft(box), 5);
        EXPECT_EQ(muxc::Canvas::GetTop(box), 6);
        EXPECT_EQ(box.Opacity(), 0.5);
        EXPECT_EQ(box.RenderTransform(), transform);
        EXPECT_EQ(box.RenderTransformOrigin(), (::xaml::Windows::Foundation::Point{0.5F, 0.5F}));
        EXPECT_EQ(Automation::GetAutomationId(box), hstring(u"pw"));
        EXPECT_EQ(Automation::GetName(box), hstring(u"Password"));
        EXPECT_EQ(box.ContextFlyout(), flyout);
        // The flyout is moved, not shared: the old control has to let go of it.
        EXPECT_FALSE(old_box.ContextFlyout());
        EXPECT_EQ(box.ProtectedCursor(), cursor);
        EXPECT_NE(box.FocusState(), mux::FocusState::Unfocused);
        // Filling the new field with the old text is not a change by the user, so it must not be
        // reported.
        EXPECT_EQ(take_reports(), Strings{});

        // All of it selected: typing replaces it, reported under the new context.
        d.type(u"x");
        EXPECT_EQ(take_reports(), Strings{"text(2, x)"});
        // The old control still exists, as its handle and this reference hold it, but its changes
        // must no longer reach the application.
        old_box.Text(u"ignored");
        EXPECT_EQ(take_reports(), Strings{}) << "the old control is silent";

        // And back: the caret goes to the end of the carried text.
        void* plain = yat_xaml_field_set_secure(secure, 0, 3, &report_text, nullptr);
        ASSERT_NE(plain, nullptr);
        auto again = element_as<muxc::TextBox>(plain);
        EXPECT_EQ(again.Text(), hstring(u"x"));
        EXPECT_NE(again.FocusState(), mux::FocusState::Unfocused);
        // The carried text is one character long, so a caret at its end stands at 1 with nothing
        // selected.
        EXPECT_EQ(again.SelectionStart(), 1);
        EXPECT_EQ(again.SelectionLength(), 0);
        // A switch hands out a new handle and does not use up the old one, so the three handles
        // are destroyed separately.
        for (void* handle : {s.field, secure, plain}) yat_xaml_destroy(handle);
    });
}

TEST(ControlsFields, SwitchesThatRebuildNothing) {
    using Made = std::vector<void*>;
    // Each builder records the handles it makes and returns the one to switch, so that the loop
    // can destroy them whatever the case needed.
    struct Case {
        const char* name;
        std::function<void*(Driver&, Made&)> field;  // answers the handle to switch to secure
    };
    auto field = [](Made& made) { return made.emplace_back(yat_xaml_text_field_new("", "", 1, nullptr)); };
    const Case cases[] = {
        {"not a field", [](Driver&, Made& made) { return made.emplace_back(yat_xaml_button_new("b", 1, nullptr)); }},
        {"already secure",
         [&](Driver&, Made& made) {
             return made.emplace_back(yat_xaml_field_set_secure(field(made), 1, 1, nullptr, nullptr));
         }},
        {"parent is no panel",
         [&](Driver& d, Made& made) {
             // A Border has a single child and no child collection, so there is no place in which
             // the field could be swapped for another.
             muxc::Border border;
             border.Child(element(field(made)));
             d.root().Children().Append(border);
             return made.back();
         }},
        {"its recorded panel no longer holds it",
         [&](Driver& d, Made& made) {
             muxc::StackPanel panel;
             panel.Children().Append(element(field(made)));
             d.root().Children().Append(panel);
             // The panel is recorded and then emptied, so the record and the tree disagree. The
             // switch must notice this instead of trusting an index into the panel.
             yat::xaml::remember_parent_panel(made.back(), panel);
             panel.Children().Clear();
             return made.back();
         }},
    };
    with_driver([&](Driver& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Made made;
            void* subject = c.field(d, made);
            auto before = element(subject);
            EXPECT_EQ(yat_xaml_field_set_secure(subject, 1, 1, &report_text, nullptr), nullptr);
            // A refused switch answers null and leaves the handle on the element it had before, so
            // the caller can go on using it.
            EXPECT_EQ(element(subject), before);
            d.root().Children().Clear();
            for (void* handle : made) yat_xaml_destroy(handle);
        }
        // Not in a tree yet: rebuilt, and left for the backend to place.
        void* loose = yat_xaml_text_field_new("a", "", 1, nullptr);
        // Having no parent differs from having one of the wrong kind: the new field is built, and
        // the caller puts it into the tree.
        void* rebuilt = yat_xaml_field_set_secure(loose, 1, 1, nullptr, nullptr);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_FALSE(element_as<mux::FrameworkElement>(rebuilt).Parent());
        yat_xaml_destroy(rebuilt);
        yat_xaml_destroy(loose);
    });
}

TEST(ControlsFields, AFailedRebuildLeavesTheOldFieldWorking) {
    with_driver([](Driver& d) {
        Scene s = focused_field_in_panel(d, &report_text);
        // Strikes when the new password box is already made but not yet complete, so the old field
        // must still be in its place at that point.
        driver::fail_next("PasswordBox.PlaceholderText");
        EXPECT_EQ(yat_xaml_field_set_secure(s.field, 1, 2, &report_text, nullptr), nullptr);
        EXPECT_EQ(s.panel.Children().GetAt(1), element(s.field));
        d.press(VK_END);
        d.type(u"c");
        // The text is reported under context 1, the old one, so the handler of the old field was
        // not detached by the attempt.
        EXPECT_EQ(take_reports(), Strings{"text(1, abc)"});
        yat_xaml_destroy(s.field);
    });
}

TEST(ControlsFields, AFieldThatCannotTakeFocusYetTakesItWhenLoadedOnce) {
    with_driver([](Driver& d) {
        Scene s = focused_field_in_panel(d, &report_text);
        // Disabled but still holding the focus: the new control cannot take it at once.
        element_as<muxc::TextBox>(s.field).IsEnabled(false);
        void* secure = yat_xaml_field_set_secure(s.field, 1, 2, &report_text, nullptr);
        ASSERT_NE(secure, nullptr);
        auto box = element_as<muxc::PasswordBox>(secure);
        // The new box is disabled too, as the old one was, so it could not take the focus during
        // the switch.
        EXPECT_EQ(box.FocusState(), mux::FocusState::Unfocused);
        box.IsEnabled(true);
        // Takes the panel out of the tree and puts it back, with a frame after each step, so that
        // the box is loaded again.
        auto reload = [&] {
            d.root().Children().Clear();
            d.frame();
            d.root().Children().Append(s.panel);
            d.frame();
        };
        reload();
        EXPECT_NE(box.FocusState(), mux::FocusState::Unfocused) << "focused when it loads";
        // Moves the focus away from the password box, so that a second grab at loading would be
        // visible. The frame in between puts this box on screen before it is asked to take the
        // focus.
        muxc::TextBox elsewhere;
        d.root().Children().Append(elsewhere);
        d.frame();
        elsewhere.Focus(mux::FocusState::Programmatic);
        reload();
        // The wish for focus is used up by the first load. If it stayed, the field would pull the
        // focus to itself whenever its panel is shown again.
        EXPECT_EQ(box.FocusState(), mux::FocusState::Unfocused) << "only the first time";
        yat_xaml_destroy(s.field);
        yat_xaml_destroy(secure);
    });
}

}  // namespace
}  // namespace controls_tests
