// Key, text and value steps: each row a step as a client writes it, the reply line
// and the events the core was given.

#include <gtest/gtest.h>

#include "executor_fixture.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/spec/keys.hpp"

namespace yat::script::testing {
namespace {

// Key kinds by number: 0 a character, 5 Enter, 16 unidentified.
YAT_LOOP_TEST(ExecutorTest, KeysAreTypedIntoKeyTakingNodesAndNamedElsewhere) {
    self.start();
    const NodeId field = self.element("yat.text_field", "field");
    // These two marks are what separates "field" from "plain". With them a key press carries text,
    // as in text="a"; on "plain" the same kind of step is sent with text=none.
    spec::mark_key_target(field.bits());
    spec::mark_key_handled(field.bits());
    self.element("yat.label", "plain");
    // Shared by two rows, so that a step with a valid phase and one with a bad phase are held to
    // the very same reply.
    const std::string nothing_focused =
        failure_line("nothing has focus — name an `id`, or `focus:` a piece first", true);
    // Modifiers arrive as bits: shift is 1, ctrl is 2, and "Control" is a separate name with bit
    // 8. Text is dropped when ctrl or Control is held and when the phase is up, but kept for
    // repeat. "Space" shows the split between nodes: on "plain" it is character 32 with kind 0, on
    // "field" it is five letters with kind 16 and the code of the first, 83. An unknown phase is
    // refused and sends no event.
    expect_rows(
        self,
        {
            {R"({"op":"key","key":"a","id":"field"})", ok_line,
             {R"(@field Key(text="a" kind=0 char=97 phase=0 mods=0))"}},
            {R"({"op":"key","key":"A","id":"field","modifiers":["shift"]})", ok_line,
             {R"(@field Key(text="A" kind=0 char=65 phase=0 mods=1))"}},
            {R"({"op":"key","key":"a","id":"field","modifiers":["ctrl"]})", ok_line,
             {"@field Key(text=none kind=0 char=97 phase=0 mods=2)"}},
            {R"({"op":"key","key":"a","id":"field","modifiers":["Control"]})", ok_line,
             {"@field Key(text=none kind=0 char=97 phase=0 mods=8)"}},
            {R"({"op":"key","key":"Enter","id":"field"})", ok_line,
             {"@field Key(text=none kind=5 char=0 phase=0 mods=0)"}},
            // "Space" is no named key here: it is typed as its five letters.
            {R"({"op":"key","key":"Space","id":"field"})", ok_line,
             {R"(@field Key(text="Space" kind=16 char=83 phase=0 mods=0))"}},
            {R"({"op":"key","key":"Space","id":"plain"})", ok_line,
             {"@plain Key(text=none kind=0 char=32 phase=0 mods=0)"}},
            {R"({"op":"key","key":"ab","id":"plain"})", ok_line,
             {"@plain Key(text=none kind=16 char=97 phase=0 mods=0)"}},
            {R"({"op":"key","key":"a","id":"field","phase":"up"})", ok_line,
             {"@field Key(text=none kind=0 char=97 phase=2 mods=0)"}},
            {R"({"op":"key","key":"a","id":"field","phase":"repeat"})", ok_line,
             {R"(@field Key(text="a" kind=0 char=97 phase=1 mods=0))"}},
            {R"({"op":"key","key":"a","id":"field","phase":"press"})",
             failure_line(R"(unknown key phase \"press\" (down, repeat or up))", false), {}},
            {R"({"op":"key","key":"Tab"})", nothing_focused, {}},
            // The focus is looked for before the phase is judged.
            {R"({"op":"key","key":"Tab","phase":"press"})", nothing_focused, {}},
            {R"({"op":"key","key":"a","id":"gone"})", failure_line(R"(no element \"gone\")", true), {}},
        });

    // Must follow the table above, whose rows without an id rely on nothing having focus. From
    // here a key without an id goes to the focused field.
    core::record_focus(field, true);
    expect_rows(self,
                {{R"({"op":"key","key":"Tab"})", ok_line, {"@field Key(text=none kind=6 char=0 phase=0 mods=0)"}}});
}

// Uses one argument each of string, number and boolean type, so a single message shows how the
// three are written into the text. In the result each is enclosed in U+2068 and U+2069.
constexpr localization::CatalogLocale app_texts[] = {{"en", "greeting = Hi { $name }, { $count } { $flag }\n"}};

YAT_LOOP_TEST(ExecutorTest, InputWritesTheTextAndTellsTheHandlers) {
    self.start();
    // The catalog has to be in place before the first row, which names its text by key.
    localization::install_app_catalog("en", app_texts);
    // Built with text field properties, unlike the label. Input on the field sends TextChanged
    // alone; on the label a Custom event with the synthesized text comes first.
    const NodeId field = self.element_with("yat.text_field", "field", core::TextFieldProps{});
    self.element("yat.label", "label");
    // When a step has both key and text, the key wins and "x" is not seen. Args without a key are
    // ignored. A step with neither writes an empty string, and as the last input to "field" it
    // leaves the control empty for the check after the table.
    expect_rows(
        self,
        {
            {R"({"op":"input","id":"field","text":"x","key":"greeting","args":{"name":"Ann","count":3,"flag":true}})",
             ok_line, {"@field TextChanged(Hi \u2068Ann\u2069, \u20683\u2069 \u2068true\u2069)"}},
            {R"({"op":"input","id":"field","text":"typed","args":{"name":"unused"}})", ok_line,
             {"@field TextChanged(typed)"}},
            {R"({"op":"input","id":"field"})", ok_line, {"@field TextChanged()"}},
            {R"({"op":"input","id":"label","text":"hello"})", ok_line,
             {"@label Custom(yat:synthesized-text hello)", "@label TextChanged(hello)"}},
            {R"({"op":"input","id":"gone","text":"x"})", failure_line(R"(no element \"gone\")", true), {}},
        });
    // The native control shows what the handlers were told.
    EXPECT_EQ(self.tree->automation_snapshot(field)->text, "");
    // Asserts instead of expecting, because the snapshot on the next line says nothing useful if
    // the input step was refused.
    ASSERT_TRUE(self.attempt(R"({"op":"input","id":"field","text":"shown"})").ok);
    EXPECT_EQ(self.tree->automation_snapshot(field)->text, "shown");
}

YAT_LOOP_TEST(ExecutorTest, ValuesTogglesAndSelections) {
    self.start();
    const NodeId slider = self.element("yat.slider", "slider");
    // Starts switched on, so the first toggle without a value reports false. The rows then run
    // false, true by explicit value, false, true, and depend on this order.
    self.element_with("yat.toggle", "switch", core::ToggleProps{.on = true, .enabled = true});
    // Three labels make 0 to 2 the valid choices. Index 3 and index -1 are both refused, with the
    // count of options in the reply.
    const NodeId picker =
        self.element_with("yat.picker", "picker", core::PickerProps{.item_data = {}, .labels = {"a", "b", "c"}});
    // Has no labels to bound a selection, so the same op accepts 7 and even -1 here and passes
    // them on in the event.
    self.element("yat.list", "list");
    self.element("yat.button", "form");
    // A set_value step sends two events, the change and then the commit. For a missing node,
    // if_present turns the usual "no element" failure into ok_line with no events.
    expect_rows(
        self,
        {
            {R"({"op":"set_value","id":"slider","value":0.5})", ok_line,
             {"@slider ValueChanged(0.5)", "@slider ValueCommitted(0.5)"}},
            {R"({"op":"set_value","id":"gone","value":0.5})", failure_line(R"(no element \"gone\")", true), {}},
            {R"({"op":"toggle","id":"switch"})", ok_line, {"@switch Toggled(false)"}},
            // The switch is moved with each toggle, so a toggle without a value
            // flips what the last one left.
            {R"({"op":"toggle","id":"switch","value":true})", ok_line, {"@switch Toggled(true)"}},
            {R"({"op":"toggle","id":"switch"})", ok_line, {"@switch Toggled(false)"}},
            {R"({"op":"toggle","id":"switch"})", ok_line, {"@switch Toggled(true)"}},
            {R"({"op":"toggle","id":"gone"})", failure_line(R"(no element \"gone\")", true), {}},
            {R"({"op":"activate","id":"list","index":4})", ok_line, {"@list Activated(4)"}},
            {R"({"op":"submit","id":"form"})", ok_line, {"@form Submitted"}},
            {R"({"op":"select","id":"picker","index":2})", ok_line, {"@picker Selected(2)"}},
            {R"({"op":"select","id":"picker","index":3})",
             failure_line(R"(select \"picker\": index 3 is out of range for 3 options)", false), {}},
            {R"({"op":"select","id":"picker","index":-1})",
             failure_line(R"(select \"picker\": index -1 is out of range for 3 options)", false), {}},
            {R"({"op":"select","id":"list","index":7})", ok_line, {"@list Selected(7)"}},
            {R"({"op":"select","id":"list","index":-1})", ok_line, {"@list Selected(-1)"}},
            {R"({"op":"select","id":"gone","index":0,"if_present":true})", ok_line, {}},
            {R"({"op":"select","id":"gone","index":0})", failure_line(R"(no element \"gone\")", true), {}},
        });
    // The controls show the last change: the slider's value and the picker's choice.
    EXPECT_EQ(self.tree->automation_snapshot(slider)->value, 0.5);
    // "c" is the label at index 2. The refused selections of 3 and -1 came later in the table and
    // did not move the choice.
    EXPECT_EQ(self.tree->automation_snapshot(picker)->text, "c");

    // Set after the table because it would change the if_present row there. While the interface is
    // not idle, a missing node may still appear, so the step asks for another try and does not
    // report the absence as success.
    self.fake->idle = false;
    expect_rows(self, {
                          {R"({"op":"select","id":"gone","index":0,"if_present":true})",
                           failure_line("ui transitions still settling", true), {}},
                          // Without if_present the quiet is not asked.
                          {R"({"op":"select","id":"list","index":1})", ok_line, {"@list Selected(1)"}},
                      });
}

}  // namespace
}  // namespace yat::script::testing
