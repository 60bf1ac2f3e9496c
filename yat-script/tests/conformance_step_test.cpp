// Test steps as the runner hands them to the executor: the object a client would
// send, what the protocol's decoding makes of it, and the one-line display text
// that failure messages start with.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "yat/base/json_value.hpp"
#include "yat/script/conformance/test_step.hpp"

namespace yat::script {
namespace {

namespace ts = test_steps;
namespace sp = yat::script_protocol;
// JSON has no spelling for NaN or infinity. Rows that use these two show what becomes of them: an
// infinite set_value is written as null, and a NaN colour channel as 00.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Goes through the JSON writer so that rows compare exact text. Keys come out in alphabetical
// order without spaces, whatever the order of the step's own fields, so a new field has to be put
// at its sorted place in the expected string.
std::string object_text(const TestStep& step) {
    json::Writer writer;
    json::write_value(writer, test_step_object(step));
    return writer.take();
}

TEST(ConformanceTestStep, WritesTheObjectAClientWouldSend) {
    const struct {
        TestStep step;
        const char* object;
    } rows[] = {
        {ts::WaitIdle{}, R"({"op":"wait_idle"})"},
        {ts::NavBack{}, R"({"op":"nav_back"})"},
        {ts::Tap{"save"}, R"({"id":"save","op":"tap"})"},
        {ts::Screenshot{"start"}, R"({"in_process":true,"name":"start","op":"screenshot"})"},
        {ts::ScrollTo{"list", ""}, R"({"id":"list","op":"scroll_to"})"},
        {ts::ScrollTo{"list", "bottom"}, R"({"edge":"bottom","id":"list","op":"scroll_to"})"},
        {ts::SwipeRow{"list", 2, 1, SwipeEdge::Leading}, R"({"action":1,"edge":"leading","id":"list","op":"swipe_row","row":2})"},
        {ts::SwipeRow{"list", 2, 1, SwipeEdge::Trailing}, R"({"action":1,"edge":"trailing","id":"list","op":"swipe_row","row":2})"},
        {ts::Press{"b", true}, R"({"id":"b","op":"press","release":false})"},
        {ts::Press{"b", false}, R"({"id":"b","op":"press","release":true})"},
        {ts::Hover{"b", std::nullopt}, R"({"at":null,"id":"b","op":"hover"})"},
        {ts::HoverLeave{"b"}, R"({"id":"b","leave":true,"op":"hover"})"},
        {ts::Respond{0}, R"({"button":0,"op":"respond"})"},
        {ts::Respond{}, R"({"dismiss":true,"op":"respond"})"},
        {ts::AssertDisplayed{.id = "c", .background = spec::Rgba{1, 0.5, 0, 0.25}},
         R"({"background":"#ff8000","height":null,"id":"c","op":"assert_displayed","opacity":null,"tolerance":null,"tx":null,"ty":null,"width":null})"},
        {ts::AssertDisplayed{.id = "c", .translate = Pair{3, -4}, .background = spec::Rgba{1.2, -0.3, nan, 1}},
         R"({"background":"#ff0000","height":null,"id":"c","op":"assert_displayed","opacity":null,"tolerance":null,"tx":3.0,"ty":-4.0,"width":null})"},
        {ts::Select{"p", 3}, R"({"id":"p","index":3,"op":"select"})"},
        {ts::Pause{2}, R"({"op":"pause","secs":2.0})"},
        {ts::Touches{"t", {}, "began"}, R"({"id":"t","op":"touches","phase":"began","points":[]})"},
        {ts::DialogMode{sp::DialogMode::Native}, R"({"mode":"native","op":"dialog_mode"})"},
        {ts::DialogMode{sp::DialogMode::Scripted}, R"({"mode":"scripted","op":"dialog_mode"})"},
        {ts::TreeMove{"tree", "r1"}, R"({"id":"tree","index":null,"op":"tree_move","parent":null,"row":"r1"})"},
        {ts::Key{"Enter"}, R"({"id":null,"key":"Enter","op":"key"})"},
        {ts::SetValue{"s", inf}, R"({"id":"s","op":"set_value","value":null})"},
    };
    for (const auto& row : rows) EXPECT_EQ(object_text(row.step), row.object) << display_text(row.step);
}

// Checks the typed step that comes out of to_step. Each result is asserted before it is
// dereferenced, because reading the value of a result that holds an error is undefined.
TEST(ConformanceTestStep, DecodesWithTheProtocolsDefaults) {
    const auto tap = to_step(ts::Tap{"save"});
    ASSERT_TRUE(tap.has_value());
    // Comparing whole structs also pins the fields the test step does not mention: they must equal
    // the defaults of the protocol's struct.
    EXPECT_EQ(std::get<sp::steps::Tap>(*tap), (sp::steps::Tap{.id = "save"}));

    const auto shot = to_step(ts::Screenshot{"start"});
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(std::get<sp::steps::Screenshot>(*shot), (sp::steps::Screenshot{.name = "start", .in_process = true}));

    const auto nav_back = to_step(ts::NavBack{});
    ASSERT_TRUE(nav_back.has_value());
    // The object for nav_back carries nothing but its op, so false here comes from decoding an
    // absent field.
    EXPECT_FALSE(std::get<sp::steps::NavBack>(*nav_back).native);

    const auto moved = to_step(ts::TreeMove{"tree", "r1"});
    ASSERT_TRUE(moved.has_value());
    EXPECT_FALSE(std::get<sp::steps::TreeMove>(*moved).parent.has_value());

    // A NaN expected number is JSON null, which assert_value accepts as the expectation.
    const auto number = to_step(ts::AssertNumber{"n", nan});
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(std::get<sp::steps::AssertValue>(*number).value, json::Value(nullptr));

    const auto hover = to_step(ts::Hover{"b", std::nullopt});
    ASSERT_TRUE(hover.has_value());
    // The explicit "at":null reads as no position, not as a refusal.
    EXPECT_FALSE(std::get<sp::steps::Hover>(*hover).at.has_value());
}

// A refusal starts with the step's display text and a colon, so a tap at a point is reported as
// "tap b: ". Infinity is refused for set_value although null is accepted as an expectation by
// assert_value: the same null is judged by the step that receives it.
TEST(ConformanceTestStep, RefusalsNameTheTestStep) {
    const struct {
        TestStep step;
        const char* starts_with;
    } rows[] = {
        {ts::SetValue{"volume", inf}, "set_value volume: "},
        {ts::TapAt{"b", Pair{nan, 1}}, "tap b: "},
        {ts::Hover{"b", Pair{nan, 1}}, "hover b: "},
        {ts::Pause{nan}, "pause: "},
        {ts::Select{"p", std::numeric_limits<std::uint64_t>::max()}, "select p: "},
    };
    for (const auto& row : rows) {
        const auto converted = to_step(row.step);
        // Has to stop the test on an unexpected success, since error() may not be read from a
        // result that holds a value.
        ASSERT_FALSE(converted.has_value()) << row.starts_with;
        EXPECT_TRUE(converted.error().starts_with(row.starts_with)) << converted.error();
        // The prefix alone would pass the check above; there must be text after it that says what
        // was wrong.
        EXPECT_GT(converted.error().size(), std::string_view(row.starts_with).size()) << "the decoding's complaint";
    }
}

// The text is a short verb and, for many steps, the id or name it acts on. Steps that share an
// operation share a text: a number and a flag both show as "assert_value n". The verb can differ
// from the op, as "shot" does for screenshot. Tree and menu steps add a second part, while an
// audit's root, a presented title and a response's button are left out.
TEST(ConformanceTestStep, DisplayTexts) {
    const struct {
        TestStep step;
        const char* text;
    } rows[] = {
        {ts::Tap{"save"}, "tap save"},
        {ts::TapAt{"save", {}}, "tap save"},
        {ts::HoverLeave{"b"}, "hover b"},
        {ts::DragVelocity{"d", {}, {}, {}}, "drag d"},
        {ts::DropFiles{"zone", {}}, "drop zone"},
        {ts::AssertNumber{"n", 1}, "assert_value n"},
        {ts::AssertFlag{"n", true}, "assert_value n"},
        {ts::Screenshot{"failed"}, "shot failed"},
        {ts::Navigate{"/inbox"}, "navigate /inbox"},
        {ts::AssertRoute{"/inbox"}, "assert_route /inbox"},
        {ts::Key{"Enter", "field"}, "key Enter"},
        {ts::KeyPhase{"a", "down", std::nullopt}, "key a"},
        {ts::Pointer{"touch"}, "pointer touch"},
        {ts::AssertAnnounced{"Saved"}, "assert_announced Saved"},
        {ts::AssertOpenedUrl{"https://x"}, "assert_opened_url https://x"},
        {ts::ToolbarToggle{"bold", true}, "toolbar bold"},
        {ts::Expand{"tree", "r1", true}, "expand tree r1"},
        {ts::TreeMove{"tree", "r1"}, "tree_move tree r1"},
        {ts::ContextMenu{"row", "Delete"}, "context_menu row Delete"},
        {ts::WaitIdle{}, "wait_idle"},
        {ts::Pause{1}, "pause"},
        {ts::A11yAudit{"root"}, "a11y_audit"},
        {ts::DialogMode{}, "dialog_mode"},
        {ts::AssertPresented{"Title"}, "assert_presented"},
        {ts::Respond{1}, "respond"},
        {ts::RespondText{"yes"}, "respond"},
    };
    for (const auto& row : rows) EXPECT_EQ(display_text(row.step), row.text);
}

}  // namespace
}  // namespace yat::script
