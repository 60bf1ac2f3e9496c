// Assertions on one element (presence, text, value, focus) and on what the
// application told the system (opened URLs, announcements).

#include <gtest/gtest.h>

#include <map>

#include "executor_fixture.hpp"
#include "yat/core/conformance/capture.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::script::testing {
namespace {

namespace sp = yat::script_protocol;

// Answers the automation snapshots of the given nodes as scripted.
void script_snapshots(ExecutorTest& self, std::map<std::uint64_t, core::AutomationSnapshot>& snapshots) {
    // Both captures are references. The map must therefore outlive the steps that are run, and
    // entries changed after this call are still seen by later steps.
    self.recording->answers.automation_snapshot = [&self, &snapshots](NodeId node) {
        // A node without an entry is answered by the tree behind the recording one, so a test
        // lists just the nodes whose snapshot it wants to decide.
        if (const auto it = snapshots.find(node.bits()); it != snapshots.end())
            return std::optional(it->second);
        return self.recording->inner()->automation_snapshot(node);
    };
}

// Presence, visibility and hiddenness are three different questions. The flat label is present but
// has no visible frame, so it passes assert_hidden; an element that does not exist passes both
// assert_missing and assert_hidden.
YAT_LOOP_TEST(ExecutorTest, PresenceReadsTheFrameAndANativeReportThatNamesItsRole) {
    self.start();
    self.element("yat.label", "shown");
    // 100 wide but 0 high: one empty side is enough to leave the element without a visible frame.
    self.element("yat.label", "flat", core::Rect{0, 0, 100, 0});
    const NodeId invisible = self.element("yat.label", "invisible");
    const NodeId without_role = self.element("yat.label", "without_role");
    const core::NativeHandle invisible_view = self.view_of(invisible);
    const core::NativeHandle without_role_view = self.view_of(without_role);
    // Both special views claim to be invisible and differ in role_known alone, so the two
    // assert_hidden rows isolate that flag. Other views give no native report, which leaves the
    // decision to the frame.
    self.fake->answers.native_state = [&](core::NativeHandle view) -> std::optional<core::NativeState> {
        core::NativeState state;
        state.visible = false;
        if (view == invisible_view) state.role_known = true;
        else if (view != without_role_view) return std::nullopt;
        return state;
    };
    // The backslashes are meant literally: the raw string matches an error message after its
    // quotes were escaped inside the JSON reply line.
    auto shown = [](const char* id) { return failure_line(fmt::format(R"(element \"{}\" is shown)", id), true); };
    expect_rows(self,
                {
                    {R"({"op":"assert_visible","id":"shown"})", ok_line, {}},
                    {R"({"op":"assert_visible","id":"flat"})", failure_line(R"(\"flat\" has no visible frame)", true),
                     {}},
                    {R"({"op":"assert_visible","id":"gone"})", failure_line(R"(no element \"gone\")", true), {}},
                    {R"({"op":"assert_missing","id":"gone"})", ok_line, {}},
                    {R"({"op":"assert_missing","id":"shown"})",
                     failure_line(R"(element \"shown\" is present)", true), {}},
                    {R"({"op":"assert_hidden","id":"gone"})", ok_line, {}},
                    {R"({"op":"assert_hidden","id":"flat"})", ok_line, {}},
                    {R"({"op":"assert_hidden","id":"invisible"})", ok_line, {}},
                    // A toolkit that reports no role is not believed about visibility.
                    {R"({"op":"assert_hidden","id":"without_role"})", shown("without_role"), {}},
                    {R"({"op":"assert_hidden","id":"shown"})", shown("shown"), {}},
                });
}

// The message behind the row that asks by key. With count 3 it has to match the label's text, and
// the literal "ignored" in the same step shows that a key wins over a text.
constexpr localization::CatalogLocale saved_texts[] = {{"en", "saved = Saved { $count } items\n"}};

// The kind of the expected JSON value picks the part of the snapshot it is compared with: a number
// the value, a string the text, a boolean the state. Null and arrays match none of them and fail,
// even for a toggle that is on.
YAT_LOOP_TEST(ExecutorTest, TextsCompareWithoutIsolationMarksAndValuesByTheirKind) {
    self.start();
    localization::install_app_catalog("en", saved_texts);
    const NodeId label = self.element("yat.label", "label");
    const NodeId slider = self.element("yat.slider", "slider");
    const NodeId halfway = self.element("yat.slider", "halfway");
    const NodeId toggle = self.element("yat.toggle", "toggle");
    const NodeId empty = self.element("yat.label", "empty");
    std::map<std::uint64_t, core::AutomationSnapshot> snapshots;
    // U+2068 and U+2069 are the invisible marks that isolate an inserted value from the direction
    // of the surrounding text. They are skipped in the comparison, but case and a trailing space
    // still count.
    snapshots[label.bits()].text = "Saved \u20683\u2069 items";
    // 3.4 passes for an expected 3, being 0.4 away; the 3.5 below is exactly 0.5 away and fails.
    snapshots[slider.bits()].value = 3.4;
    snapshots[halfway.bits()].value = 3.5;
    snapshots[toggle.bits()].state = true;
    // An entry with nothing in it is still an entry, so the lookup stops here. It stands for an
    // element that has no text, which equals the empty text assumed when a step gives none.
    snapshots[empty.bits()] = {};
    script_snapshots(self, snapshots);
    // The failure lists all three parts of the snapshot, with text="" and value=0 standing for
    // what the toggle does not have.
    const std::string null_failure =
        failure_line(R"(\"toggle\": expected null, probe text=\"\" value=0 flag=true)", true);
    expect_rows(
        self,
        {
            {R"({"op":"assert_text","id":"label","text":"Saved 3 items"})", ok_line, {}},
            {R"({"op":"assert_text","id":"label","key":"saved","args":{"count":3},"text":"ignored"})", ok_line, {}},
            {R"({"op":"assert_text","id":"label","text":"Saved 3 items "})",
             failure_line(R"(\"label\": expected \"Saved 3 items \", found \"Saved 3 items\")", true), {}},
            {R"({"op":"assert_text","id":"label","text":"saved 3 items"})",
             failure_line(R"(\"label\": expected \"saved 3 items\", found \"Saved 3 items\")", true), {}},
            {R"({"op":"assert_text","id":"empty"})", ok_line, {}},
            {R"({"op":"assert_text","id":"label"})",
             failure_line(R"(\"label\": expected \"\", found \"Saved 3 items\")", true), {}},
            {R"({"op":"assert_text","id":"gone","text":""})", failure_line(R"(no element \"gone\")", true), {}},
            {R"({"op":"assert_value","id":"slider","value":3})", ok_line, {}},
            // The difference must stay below one half.
            {R"({"op":"assert_value","id":"halfway","value":3})",
             failure_line(R"(\"halfway\": expected 3, probe text=\"\" value=3.5 flag=false)", true), {}},
            {R"({"op":"assert_value","id":"label","value":"Saved 3 items"})", ok_line, {}},
            {R"({"op":"assert_value","id":"toggle","value":true})", ok_line, {}},
            {R"({"op":"assert_value","id":"toggle","value":false})",
             failure_line(R"(\"toggle\": expected false, probe text=\"\" value=0 flag=true)", true), {}},
            {R"({"op":"assert_value","id":"toggle","value":null})", null_failure, {}},
            {R"({"op":"assert_value","id":"toggle","value":[true]})",
             failure_line(R"(\"toggle\": expected [true], probe text=\"\" value=0 flag=true)", true), {}},
        });
    // The probe's text is shown as read, marks and all.
    EXPECT_EQ(self.attempt(R"({"op":"assert_value","id":"label","value":1})").error,
              R"("label": expected 1, probe text="Saved \u{2068}3\u{2069} items" value=0 flag=false)");
}

YAT_LOOP_TEST(ExecutorTest, FocusWaitsTenAttemptsForAToolkitThatNeverConfirms) {
    self.start();
    self.element("yat.text_field", "silent");
    const NodeId field = self.element("yat.text_field", "field");
    const char* focus_silent = R"({"op":"focus","id":"silent"})";
    // The count is the process's: run it out first, whatever earlier tests left.
    for (int attempt = 0; attempt < 11 && !self.attempt(focus_silent).ok; ++attempt) {
    }
    // Drops the focus calls made while running the count out, so that the total checked below
    // covers the ten waits and the one accepted attempt.
    self.recording->clear_calls();
    for (int attempt = 0; attempt < 10; ++attempt)
        EXPECT_EQ(self.reply_line(focus_silent),
                  failure_line(R"(\"silent\": waiting for the toolkit to report focused=true)", true))
            << attempt;
    // The eleventh attempt is accepted although no focus was ever reported, and the count starts
    // over with it. That is why the loop at the top may stop at the first ok.
    EXPECT_EQ(self.reply_line(focus_silent), ok_line);
    // Every attempt asked the toolkit again.
    EXPECT_EQ(self.recording->count(core::TreeOp::focus), 11u);

    // assert_focused goes by what the toolkit has reported and has no such allowance: without a
    // report the field counts as unfocused.
    EXPECT_EQ(self.reply_line(R"({"op":"assert_focused","id":"field"})"),
              failure_line(R"(\"field\": expected focused=true, found focused=false)", true));
    // Plays the toolkit's report. The effects are drained before the next step so that the
    // executor finds the new state, and focus on this field then succeeds on its first attempt.
    core::post_event(field, core::ev::FocusChanged{true});
    reactive::drain_effects();
    expect_rows(self,
                {
                    {R"({"op":"focus","id":"field"})", ok_line, {}},
                    {R"({"op":"assert_focused","id":"field"})", ok_line, {}},
                    {R"({"op":"assert_focused","id":"field","focused":false})",
                     failure_line(R"(\"field\": expected focused=false, found focused=true)", true), {}},
                    {R"({"op":"assert_focused","id":"silent","focused":false})", ok_line, {}},
                    {R"({"op":"focus","id":"gone"})", failure_line(R"(no element \"gone\")", true), {}},
                });
}

YAT_LOOP_TEST(ExecutorTest, OpenedUrlsAndAnnouncementsComeFromTheCapture) {
    self.start();
    // With the capture off the list of opened URLs is empty, and the step fails in the ordinary
    // retryable way.
    core::set_conformance_capture(false);
    EXPECT_EQ(self.reply_line(R"({"op":"assert_opened_url","url":"https://example.org/"})"),
              failure_line(R"(\"https://example.org/\" was not opened (opened: []))", true));

    core::set_conformance_capture(true);
    // Announced with isolation marks around the 3, yet found further down by the plain "Saved 3
    // items".
    self.tree->announce("Saved \u20683\u2069 items", 0);
    core::capture_url("https://example.org/a");
    // The four replies are collected first and compared after the capture is switched off again,
    // so the steps run while it is on and the comparisons do not depend on it.
    const std::string announced = self.reply_line(R"({"op":"assert_announced","text":"Gone"})");
    // The opened URL begins with this one but is longer. URLs have to match as a whole, not by
    // prefix.
    const std::string opened = self.reply_line(R"({"op":"assert_opened_url","url":"https://example.org/"})");
    const std::string found_announcement = self.reply_line(R"({"op":"assert_announced","text":"Saved 3 items"})");
    const std::string found_url = self.reply_line(R"({"op":"assert_opened_url","url":"https://example.org/a"})");
    core::set_conformance_capture(false);

    EXPECT_EQ(announced,
              failure_line(R"(\"Gone\" was not announced (announced: [\"Saved \\u{2068}3\\u{2069} items\"]))", true));
    EXPECT_EQ(opened,
              failure_line(R"(\"https://example.org/\" was not opened (opened: [\"https://example.org/a\"]))", true));
    EXPECT_EQ(found_announcement, ok_line);
    EXPECT_EQ(found_url, ok_line);
    // The announcement still reached the toolkit.
    EXPECT_EQ(self.fake->count(core::BackendOp::announce), 1u);
}

}  // namespace
}  // namespace yat::script::testing
