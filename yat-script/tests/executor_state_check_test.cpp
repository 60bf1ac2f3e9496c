// Frame, displayed-state, native and accessibility checks, and placeholders: each
// collects every difference, and names in {"unread": [...]} what the backend did
// not supply.

#include <gtest/gtest.h>

#include <map>

#include "executor_fixture.hpp"
#include "yat/spec/native_registries.hpp"

namespace yat::script::testing {
namespace {

// The names are pasted in as they are, so the caller supplies them already quoted and separated by
// commas: passing "frame" with its quotes gives "unread":["frame"]. The doubled braces are fmt
// escapes for single ones. The line has ok set to true, as unread values do not fail a check.
std::string unread_line(std::string_view names) {
    return fmt::format(R"({{"ok":true,"retryable":false,"screenshot_unsupported":false,"data":{{"unread":[{}]}}}})",
                       names);
}

// Scripts the native reports of the given nodes; other nodes have none.
void script_native(ExecutorTest& self, std::map<core::NativeHandle, core::NativeState>& states) {
    // The map is captured by reference, not copied. It must outlive the steps that ask for native
    // state, and in return a test can edit an entry after this call and the next step sees the
    // change.
    self.fake->answers.native_state = [&states](core::NativeHandle view) -> std::optional<core::NativeState> {
        // A view with no entry yields no report at all, which differs from an entry holding an
        // empty NativeState, where a report exists but its members are unset.
        if (const auto it = states.find(view); it != states.end()) return it->second;
        return std::nullopt;
    };
}

// Sets the flag together with the rectangle, so that the frame counts as supplied by the backend
// and is compared instead of being listed as unread.
core::NativeState native_frame(core::Rect frame) {
    core::NativeState state;
    state.frame_known = true;
    state.frame = frame;
    return state;
}

YAT_LOOP_TEST(ExecutorTest, FramesCompareTheLayoutAndTheNativeViewFromAnOrigin) {
    self.start();
    // Has a layout frame but gets no entry in states, so checks on it that pass still name "frame"
    // as unread.
    const NodeId box = self.element("yat.label", "box", core::Rect{11, 20, 100, 40});
    const NodeId native_box = self.element("yat.label", "native_box", core::Rect{30, 50, 100, 40});
    const NodeId panel = self.element("yat.label", "panel", core::Rect{10, 10, 300, 300});
    self.element("yat.label", "bare", core::Rect{5, 5, 300, 300});
    self.element("yat.label", "frameless", std::nullopt);
    std::map<core::NativeHandle, core::NativeState> states;
    // The native x is 32 against a layout x of 30. This gap of 2 lets one expected value suit the
    // layout and miss the native view.
    states[self.view_of(native_box)] = native_frame(core::Rect{32, 50, 100, 40});
    // The panel needs a native frame of its own, because the native position of native_box is
    // measured from the native origin of the panel, not from its layout origin.
    states[self.view_of(panel)] = native_frame(core::Rect{10, 10, 300, 300});
    script_native(self, states);

    const char* x_is_12 = R"({"op":"assert_frame","id":"box","x":12})";
    // Both values lie exactly 1 away from the expected 12, one on each side, and both pass: the
    // default tolerance is 1 and includes its limit.
    for (const double x : {11.0, 13.0}) {
        // Replaces the layout frame by node bits between steps, so the same step text can be
        // judged against different positions.
        self.frames[box.bits()] = core::Rect{x, 20, 100, 40};
        EXPECT_EQ(self.reply_line(x_is_12), unread_line(R"("frame")")) << x;
    }
    // Now 1.5 away from 12 and so past the tolerance. This frame stays in place for the rows on
    // "box" in the table below.
    self.frames[box.bits()] = core::Rect{13.5, 20, 100, 40};
    // From the panel, the layout x of native_box is 30 - 10 = 20 and the native x is 32 - 10 = 22.
    // Expecting 20 fails on the native side alone, while 21 is 1 away from both and passes. From
    // "bare" the layout gives 30 - 5 = 25. On "box", a tolerance of 0.25 turns even the half point
    // between width 100 and 100.5 into a difference, and three differences are joined in one
    // reply.
    expect_rows(
        self,
        {
            {x_is_12, failure_line(R"(\"box\": Yat x 13.5 ≠ 12)", true), {}},
            {R"({"op":"assert_frame","id":"box","width":100.5,"height":38,"x":0,"tolerance":0.25})",
             failure_line(R"(\"box\": Yat width 100.0 ≠ 100.5; Yat height 40.0 ≠ 38; Yat x 13.5 ≠ 0)", true), {}},
            {R"({"op":"assert_frame","id":"box"})", unread_line(R"("frame")"), {}},
            // Both frames from the panel's origins; the native one is 2 further right.
            {R"({"op":"assert_frame","id":"native_box","relative_to":"panel","x":20,"y":40})",
             failure_line(R"(\"native_box\": native x 22.0 ≠ 20)", true), {}},
            {R"({"op":"assert_frame","id":"native_box","relative_to":"panel","x":21,"y":40})", ok_line, {}},
            // Without a native frame to measure from, only the layout is compared.
            {R"({"op":"assert_frame","id":"native_box","relative_to":"bare","x":25})", unread_line(R"("frame")"), {}},
            {R"({"op":"assert_frame","id":"native_box","relative_to":"gone","x":25})",
             failure_line(R"(no element \"gone\")", true), {}},
            {R"({"op":"assert_frame","id":"native_box","relative_to":"frameless"})",
             failure_line(R"(\"frameless\" has no frame)", true), {}},
            {R"({"op":"assert_frame","id":"frameless"})", failure_line(R"(\"frameless\" has no frame)", true), {}},
        });
}

YAT_LOOP_TEST(ExecutorTest, DisplayedStateDifferencesAreFinalAndUnreadMembersNamedOnce) {
    self.start();
    const NodeId box = self.element("yat.label", "box");
    const NodeId bare = self.element("yat.label", "bare");
    const NodeId tinted = self.element("yat.label", "tinted");
    // The backend is asked by view handle, not by node, so the handles are looked up first for the
    // callback to compare against.
    const core::NativeHandle box_view = self.view_of(box);
    const core::NativeHandle tinted_view = self.view_of(tinted);
    const core::NativeHandle bare_view = self.view_of(bare);
    // Captures the handles by reference; they are locals of this test and have to stay alive for
    // the steps below.
    self.fake->answers.displayed_properties = [&](core::NativeHandle view) {
        // Starts with its members unset. Whatever a branch does not fill in is a value the backend
        // did not supply, and a step asking for it gets the name back under "unread".
        core::DisplayedState shown;
        if (view == box_view) {
            // 0.9 is 0.1 away from the expected 1: too far for the default tolerance of 0.05,
            // accepted once the step sets its own tolerance to 0.1.
            shown.opacity = 0.9;
            shown.translation = core::Point{4, -2};
            // Width and height checks read these bounds, within 1 by default: 101 is accepted for
            // 100. When bounds are missing, the name reported as unread is "frame".
            shown.bounds = core::Rect{0, 0, 100, 40};
            shown.background = "#ff8000";
        } else if (view == tinted_view) {
            // Eight digits are matched against a six-digit expectation by their last six,
            // regardless of letter case. The leading 80 takes no part, so "#ff8000" passes.
            shown.background = "#80FF8000";  // alpha first, as the platform reports a brush
        } else if (view == bare_view) {
            // A word without colour channels cannot be compared with "#ffffff", so the background
            // is named as unread and does not count as a difference.
            shown.background = "transparent";
        }
        return shown;
    };
    // Channels are compared one by one on a scale from 0 to 1: the shown ff, 80, 00 are 1.000,
    // 128/255 = 0.502 and 0.000. The expected "#00+0ff" splits into 00, +0 and ff, so all three
    // differ and each gets its own entry. In the same row ty matches, leaving one translation
    // entry. The malformed "white" is refused even for the missing node "gone", so the colour is
    // parsed before the element is looked up.
    expect_rows(
        self,
        {
            {R"({"op":"assert_displayed","id":"box","opacity":1})",
             failure_line(R"(\"box\": displayed opacity 0.900 ≠ expected 1.000 ±0.05)", false), {}},
            {R"({"op":"assert_displayed","id":"box","opacity":1,"tolerance":0.1})", ok_line, {}},
            {R"({"op":"assert_displayed","id":"box","opacity":0.9,"tx":4,"ty":-1,"width":101,"height":40,)"
             R"("background":"#FF8000"})",
             ok_line, {}},
            // "+" and one digit is a channel too.
            {R"({"op":"assert_displayed","id":"box","tx":2,"ty":-2,"background":"#00+0ff"})",
             failure_line(R"(\"box\": displayed translation 4.000 ≠ expected 2.000 ±1; )"
                          R"(displayed background 1.000 ≠ expected 0.000 ±0.05; )"
                          R"(displayed background 0.502 ≠ expected 0.000 ±0.05; )"
                          R"(displayed background 0.000 ≠ expected 1.000 ±0.05)",
                          false),
             {}},
            {R"({"op":"assert_displayed","id":"bare","background":"#ffffff","opacity":1,"width":3,"tx":0})",
             unread_line(R"("opacity","translation","frame","background")"), {}},
            {R"({"op":"assert_displayed","id":"bare"})", ok_line, {}},
            {R"({"op":"assert_displayed","id":"tinted","background":"#ff8000"})", ok_line, {}},
            {R"({"op":"assert_displayed","id":"gone","background":"white"})",
             failure_line(R"(assert_displayed: \"white\" is not #rrggbb)", false), {}},
            {R"({"op":"assert_displayed","id":"gone","opacity":1})", failure_line(R"(no element \"gone\")", true), {}},
        });
}

YAT_LOOP_TEST(ExecutorTest, NativeReportsCompareWithRelativeNumbersAndFrameworkEnabledFirst) {
    self.start();
    const NodeId control = self.element("yat.slider", "n");
    const NodeId zero = self.element("yat.slider", "zero");
    self.element("yat.label", "viewless");
    std::map<core::NativeHandle, core::NativeState> states;
    // A reference into a std::map stays valid when other keys are inserted, so adding the entry
    // for "zero" below does not disturb it.
    core::NativeState& reported = states[self.view_of(control)];
    // The allowed distance grows with the number: at 1000 a difference of 0.9 passes and 1.5
    // fails, while at 0 a difference of 0.0009 passes and 0.002 fails.
    reported.number = 1000;
    // The digit is wrapped in the invisible Unicode isolate marks U+2068 and U+2069. They are
    // ignored in the comparison, so "Saved 3" matches, but a failure message prints them escaped.
    reported.text = "Saved \u20683\u2069";
    reported.enabled = true;
    reported.visible = true;
    // Supplies a number and nothing else, so that checked and visible come back as unread while
    // the number in the same step is still compared.
    states[self.view_of(zero)].number = 0;
    script_native(self, states);
    // Text and visibility differences are collected in one reply. A wrong enabled expectation ends
    // the check early: the step that also expects "Saved 4" mentions enabled alone. "viewless" has
    // no entry in states, so its text is unread and not a failure.
    expect_rows(
        self,
        {
            {R"({"op":"assert_native","id":"n","number":1000.9,"text":"Saved 3","enabled":true,"visible":true})",
             ok_line, {}},
            {R"({"op":"assert_native","id":"n","number":1001.5})",
             failure_line(R"(\"n\": native number 1000 ≠ expected 1001.5)", true), {}},
            {R"({"op":"assert_native","id":"zero","number":0.0009})", ok_line, {}},
            {R"({"op":"assert_native","id":"zero","number":0.002})",
             failure_line(R"(\"zero\": native number 0 ≠ expected 0.002)", true), {}},
            {R"({"op":"assert_native","id":"n","text":"Saved 4","visible":false})",
             failure_line(R"(\"n\": native text \"Saved \\u{2068}3\\u{2069}\" ≠ expected \"Saved 4\"; )"
                          R"(native visible true ≠ expected false)",
                          true),
             {}},
            // The framework's own enabled state is judged before the native report.
            {R"({"op":"assert_native","id":"n","text":"Saved 4","enabled":false})",
             failure_line(R"(\"n\": Yat has enabled=true, expected false)", true), {}},
            {R"({"op":"assert_native","id":"zero","checked":true,"visible":true,"number":0})",
             unread_line(R"("checked","visible")"), {}},
            {R"({"op":"assert_native","id":"viewless","text":"x"})", unread_line(R"("text")"), {}},
        });
}

YAT_LOOP_TEST(ExecutorTest, AccessibilityAuditComparesControlsThatReportARoleAndShow) {
    self.start();
    const NodeId title = self.element("yat.label", "title");
    const NodeId field = self.element("yat.text_field", "field");
    const NodeId hidden = self.element("yat.label", "hidden");
    const NodeId quiet = self.element("yat.label", "quiet");
    // This is the expected side of the audit: what the framework was told about a node is later
    // compared with what the native view reports.
    spec::AccessibilityPatch heading;
    heading.role = 5;
    heading.heading_level = 3;
    heading.label = "Title";
    self.tree->set_accessibility(title, heading);
    // One patch is shared by three nodes. "field" is compared with it, while "hidden" and "quiet"
    // show the two ways a node is left out.
    spec::AccessibilityPatch described;
    described.role = 4;
    described.label = "Name";
    described.value = "Ann";
    self.tree->set_accessibility(field, described);
    self.tree->set_accessibility(hidden, described);
    self.tree->set_accessibility(quiet, described);

    std::map<core::NativeHandle, core::NativeState> states;
    core::NativeState& title_state = states[self.view_of(title)];
    title_state.role_known = true;
    title_state.role = 5;
    // Differs from the level 3 set on the node, and the first audit of "title" passes all the
    // same. The expected level shows up only in the wording of a role mismatch, as Heading(3)
    // below.
    title_state.heading_level = 2;
    title_state.identifier = "title";
    title_state.label = "Title";
    core::NativeState& field_state = states[self.view_of(field)];
    field_state.role_known = true;
    // Produces three differences: role 1 reads as Button where 4 is TextInput, the label "name"
    // differs from "Name" by case, and the value is not set at all. The identifier matches and
    // adds no entry.
    field_state.role = 1;
    field_state.identifier = "field";
    field_state.label = "name";
    core::NativeState& hidden_state = states[self.view_of(hidden)];
    hidden_state.role_known = true;
    // Keeps this node out of the audit although its role is known. It reports no label or value,
    // so comparing it with the patch would add differences to the replies.
    hidden_state.visible = false;
    // A report without a known role. The node is skipped, even though the patch above gives it a
    // role, a label and a value.
    states[self.view_of(quiet)] = core::NativeState{};
    script_native(self, states);

    // The full audit names "field" in each entry and no other node, which shows at once that
    // "title" passed and that the other two were skipped.
    const std::string field_problems = R"(field: role Button ≠ expected TextInput; )"
                                       R"(field: label Some(\"name\") ≠ expected \"Name\"; )"
                                       R"(field: value None ≠ expected \"Ann\")";
    expect_rows(self,
                {
                    {R"({"op":"a11y_audit","id":"title"})", ok_line, {}},
                    {R"({"op":"a11y_audit"})", failure_line("a11y_audit: " + field_problems, false), {}},
                    {R"({"op":"a11y_audit","id":"hidden"})", ok_line, {}},
                    {R"({"op":"a11y_audit","id":"gone"})", failure_line(R"(a11y_audit: no element \"gone\")", true),
                     {}},
                });
    // Works through the reference into states that the native callback also reads, so nothing has
    // to be installed again. Dropping the identifier and changing the role yields two entries,
    // identifier first.
    title_state.identifier.reset();
    title_state.role = 1;
    EXPECT_EQ(self.reply_line(R"({"op":"a11y_audit","id":"title"})"),
              failure_line(R"(a11y_audit: title: native identifier None ≠ \"title\"; )"
                           R"(title: role Button ≠ expected Heading(3))",
                           false));
}

YAT_LOOP_TEST(ExecutorTest, PlaceholdersFailUnlessAllowed) {
    self.start();
    // Records a kind that has no renderer, so the check has a known name to complain about.
    spec::warn_placeholder("test.placeholder_piece", "mock");
    // Other tests of the process may have recorded kinds too: allow all of those.
    json::Array others;
    // The test's own kind is left out even if it is already in the registry list, so the first
    // step fails for that kind and for no other.
    for (const std::string& kind : spec::placeholder_kinds())
        if (kind != "test.placeholder_piece") others.emplace_back(kind);
    json::Writer writer;
    json::write_value(writer, json::Value(others));
    const std::string allow_others = writer.take();
    // The allow list is spliced into the step as the JSON array produced by the writer. An allow
    // list that lacks one recorded kind is enough to fail, and the reply names the missing kind.
    EXPECT_EQ(self.reply_line(R"({"op":"assert_no_placeholders","allow":)" + allow_others + "}"),
              failure_line("rendered a placeholder for test.placeholder_piece — no renderer on this backend. Enable "
                           "the piece's feature for this toolkit, or add the kind to `allow:` if the gap is intended.",
                           true));
    // Adding the one missing kind is the sole change between the two steps, so the switch from
    // failure to ok_line comes from the allow list.
    others.emplace_back("test.placeholder_piece");
    json::Writer all;
    json::write_value(all, json::Value(others));
    EXPECT_EQ(self.reply_line(R"({"op":"assert_no_placeholders","allow":)" + all.take() + "}"), ok_line);
}

}  // namespace
}  // namespace yat::script::testing
