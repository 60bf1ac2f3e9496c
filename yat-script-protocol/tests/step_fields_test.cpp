#include <gtest/gtest.h>

#include <cmath>

#include "yat/base/json_value.hpp"
#include "yat/script_protocol/request/request.hpp"
#include "yat/script_protocol/step/step.hpp"
#include "step_decoding.hpp"

namespace {

namespace protocol = yat::script_protocol;
namespace steps = yat::script_protocol::steps;
using step_decoding::from_line;
using step_decoding::refused;
using protocol::Point;
using protocol::Step;
using yat::json::Value;

// The operation table as a reader checks it: "wire Alternative: field! field ...",
// a "!" marking a required field, read straight from steps.def.
std::vector<std::string> table_rows() {
    std::vector<std::string> rows;
#define YAT_FIELD(name, form, expectation, presence, default_) \
    row += std::string(" ") + #name + (std::string_view(#presence) == "required" ? "!" : "");
#define YAT_STEP(index, wire, Alternative, evidence, fields)                \
    {                                                             \
        EXPECT_EQ(rows.size(), std::size_t{index});               \
        std::string row = std::string(#wire) + " " #Alternative ":"; \
        fields rows.push_back(row);                               \
    }
#include "yat/script_protocol/step/steps.def"
#undef YAT_STEP
#undef YAT_FIELD
    return rows;
}

TEST(StepTable, MatchesTheOperationTable) {
    const std::vector<std::string> expected = {
        "id_catalog IdCatalog:", "id_mounted IdMounted:", "wait_for WaitFor: id! timeout_secs",
        "wait_idle WaitIdle:", "memory_usage MemoryUsage: fail_if_above", "memory_watch MemoryWatch: interval_ms!",
        "scroll_to ScrollTo: id! edge x y", "tap Tap: id! if_present repeat at modifiers",
        "key Key: key! id modifiers phase", "press Press: id! at release", "long_press LongPress: id! at",
        "double_tap DoubleTap: id! at", "touches Touches: id! points! phase", "pointer Pointer: kind!",
        "drop Drop: id! files text at phase", "drag Drag: id! from! to! steps modifiers velocity",
        "hover Hover: id! at leave", "pan Pan: id! by! steps", "pinch Pinch: id! scale! steps",
        "rotate Rotate: id! rotation! steps", "submit Submit: id!", "input Input: id! text key args",
        "set_value SetValue: id! value!", "toggle Toggle: id! value", "activate Activate: id! index!",
        "select Select: id! index! if_present", "reorder Reorder: id! from! to!", "undo Undo:", "redo Redo:",
        "expand Expand: id! row! expanded", "tree_move TreeMove: id! row! parent index",
        "delete_row DeleteRow: id! row!", "swipe_row SwipeRow: id! row! edge action label key",
        "web_eval WebEval: id! script! contains text timeout_secs",
        "context_menu ContextMenu: id! if_present item_id item key path", "menu Menu: id item key path",
        "toolbar Toolbar: item! text key args on index submit", "assert_visible AssertVisible: id!",
        "assert_missing AssertMissing: id!", "assert_hidden AssertHidden: id!",
        "assert_text AssertText: id! text key args timeout_secs", "assert_value AssertValue: id! value!",
        "assert_frame AssertFrame: id! width height x y relative_to tolerance",
        "assert_displayed AssertDisplayed: id! opacity tx ty width height background tolerance",
        "sample_pixel SamplePixel: id! x! y! color! tolerance", "assert_opened_url AssertOpenedUrl: url!",
        "assert_announced AssertAnnounced: text!", "assert_native AssertNative: id! text number checked enabled visible",
        "assert_no_placeholders AssertNoPlaceholders: allow", "close_window CloseWindow: window",
        "screenshot Screenshot: name! timeout_secs window in_process", "pause Pause: secs!",
        "deep_link DeepLink: url!", "open_url OpenUrl: url!", "navigate Navigate: route!",
        "nav_back NavBack: native", "assert_route AssertRoute: route!", "dialog_mode DialogMode: mode!",
        "assert_not_presented AssertNotPresented:", "assert_presented AssertPresented: title",
        "respond Respond: button text path dismiss", "a11y_audit A11yAudit: id", "tests Tests:",
        "run_tests RunTests: filter shots timeout_secs case_timeout_secs", "focus Focus: id! focused",
        "assert_focused AssertFocused: id! focused", "expect_exit ExpectExit: within",
        "size_class SizeClass: width! height", "resize Resize: width height restore",
    };
    EXPECT_EQ(table_rows(), expected);
    // Required fields come first: the array form's length failure relies on it.
    for (const std::string& row : table_rows()) {
        const auto last_required = row.rfind('!');
        const auto first_optional = row.find_first_of(" ", row.find(':'));
        bool optional_seen = false;
        for (std::size_t at = first_optional; at != std::string::npos && at < row.size(); at = row.find(' ', at + 1)) {
            const auto end = row.find(' ', at + 1);
            const bool required = row[(end == std::string::npos ? row.size() : end) - 1] == '!';
            EXPECT_FALSE(required && optional_seen) << row;
            optional_seen = optional_seen || !required;
        }
        (void)last_required;
    }
    for (std::size_t i = 0; i < protocol::step_count; ++i) {
        EXPECT_EQ(std::string(protocol::step_wire_name(i)) + " " + std::string(protocol::step_alternative_name(i)),
                  expected[i].substr(0, expected[i].find(':')));
    }
}

// A step decoded three ways: object and array form from a request line, and the
// object as a JSON value. Gives "ok" with the step, or the message (no position).
struct Decoded {
    std::expected<Step, std::string> object, array, value;
};

// `fields` are JSON member texts ("\"id\":\"a\""), in declaration order; the array
// form takes their values in the same order.
Decoded decode_both(const std::string& op, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string object = R"({"op":")" + op + "\"";
    std::string array = "[\"" + op + "\"";
    for (const auto& [name, value] : fields) {
        object += ",\"" + name + "\":" + value;
        array += "," + value;
    }
    object += "}";
    array += "]";
    Decoded out{from_line(object), from_line(array), step_decoding::from_value(object)};
    return out;
}

void expect_all(const Decoded& d, const std::expected<Step, std::string>& expected, const std::string& label) {
    EXPECT_EQ(d.object, expected) << "object form: " << label;
    EXPECT_EQ(d.array, expected) << "array form: " << label;
    EXPECT_EQ(d.value, expected) << "JSON value: " << label;
}

TEST(StepFields, EveryOperationDecodesFromItsRequiredFieldsAlike) {
    struct Case {
        std::string op;
        std::vector<std::pair<std::string, std::string>> fields;
    } cases[] = {
        {"id_catalog", {}}, {"id_mounted", {}}, {"wait_for", {{"id", R"("a")"}}}, {"wait_idle", {}},
        {"memory_usage", {}}, {"memory_watch", {{"interval_ms", "100"}}}, {"scroll_to", {{"id", R"("a")"}}},
        {"tap", {{"id", R"("a")"}}}, {"key", {{"key", R"("Enter")"}}}, {"press", {{"id", R"("a")"}}},
        {"long_press", {{"id", R"("a")"}}}, {"double_tap", {{"id", R"("a")"}}},
        {"touches", {{"id", R"("a")"}, {"points", "[[1,2]]"}}}, {"pointer", {{"kind", R"("pen")"}}},
        {"drop", {{"id", R"("a")"}}}, {"drag", {{"id", R"("a")"}, {"from", "[0,0]"}, {"to", "[1,1]"}}},
        {"hover", {{"id", R"("a")"}}}, {"pan", {{"id", R"("a")"}, {"by", "[3,4]"}}},
        {"pinch", {{"id", R"("a")"}, {"scale", "2"}}}, {"rotate", {{"id", R"("a")"}, {"rotation", "-0.5"}}},
        {"submit", {{"id", R"("a")"}}}, {"input", {{"id", R"("a")"}}}, {"set_value", {{"id", R"("a")"}, {"value", "3"}}},
        {"toggle", {{"id", R"("a")"}}}, {"activate", {{"id", R"("a")"}, {"index", "2"}}},
        {"select", {{"id", R"("a")"}, {"index", "-1"}}}, {"reorder", {{"id", R"("a")"}, {"from", "0"}, {"to", "1"}}},
        {"undo", {}}, {"redo", {}}, {"expand", {{"id", R"("a")"}, {"row", R"("r")"}}},
        {"tree_move", {{"id", R"("a")"}, {"row", R"("r")"}}}, {"delete_row", {{"id", R"("a")"}, {"row", "3"}}},
        {"swipe_row", {{"id", R"("a")"}, {"row", "3"}}}, {"web_eval", {{"id", R"("a")"}, {"script", R"("1+1")"}}},
        {"context_menu", {{"id", R"("a")"}}}, {"menu", {}}, {"toolbar", {{"item", R"("bold")"}}},
        {"assert_visible", {{"id", R"("a")"}}}, {"assert_missing", {{"id", R"("a")"}}},
        {"assert_hidden", {{"id", R"("a")"}}}, {"assert_text", {{"id", R"("a")"}}},
        {"assert_value", {{"id", R"("a")"}, {"value", R"({"b":[1,null]})"}}}, {"assert_frame", {{"id", R"("a")"}}},
        {"assert_displayed", {{"id", R"("a")"}}},
        {"sample_pixel", {{"id", R"("a")"}, {"x", "1"}, {"y", "2.5"}, {"color", R"("#fff")"}}},
        {"assert_opened_url", {{"url", R"("https://x")"}}}, {"assert_announced", {{"text", R"("done")"}}},
        {"assert_native", {{"id", R"("a")"}}}, {"assert_no_placeholders", {}}, {"close_window", {}},
        {"screenshot", {{"name", R"("s")"}}}, {"pause", {{"secs", "0.5"}}}, {"deep_link", {{"url", R"("x:/")"}}},
        {"open_url", {{"url", R"("x:/")"}}}, {"navigate", {{"route", R"("home")"}}}, {"nav_back", {}},
        {"assert_route", {{"route", R"("home")"}}}, {"dialog_mode", {{"mode", R"("native")"}}},
        {"assert_not_presented", {}}, {"assert_presented", {}}, {"respond", {}}, {"a11y_audit", {}}, {"tests", {}},
        {"run_tests", {}}, {"focus", {{"id", R"("a")"}}}, {"assert_focused", {{"id", R"("a")"}}},
        {"expect_exit", {}}, {"size_class", {{"width", R"("compact")"}}}, {"resize", {}},
    };
    ASSERT_EQ(std::size(cases), protocol::step_count);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto d = decode_both(cases[i].op, cases[i].fields);
        ASSERT_TRUE(d.object.has_value()) << cases[i].op << ": " << d.object.error();
        EXPECT_EQ(d.object->index(), i) << cases[i].op;
        expect_all(d, d.object, cases[i].op);
    }
}

TEST(StepFields, LeftOutFieldsTakeTheirDefaults) {
    expect_all(decode_both("tap", {{"id", R"("ok")"}}), Step(steps::Tap{"ok", false, {}, {}, {}}), "tap");
    expect_all(decode_both("expand", {{"id", R"("t")"}, {"row", R"("r")"}}), Step(steps::Expand{"t", "r", true}),
               "expand");
    expect_all(decode_both("screenshot", {{"name", R"("s")"}}), Step(steps::Screenshot{"s", {}, {}, true}),
               "screenshot");
    expect_all(decode_both("swipe_row", {{"id", R"("l")"}, {"row", "2"}}), Step(steps::SwipeRow{"l", 2, {}, 0, {}, {}}),
               "swipe_row");
    expect_all(decode_both("run_tests", {}), Step(steps::RunTests{{}, protocol::ShotsPolicy::OnFailure, {}, {}}),
               "run_tests");
    expect_all(decode_both("run_tests", {{"filter", R"(["a","b"])"}, {"shots", R"("always")"}}),
               Step(steps::RunTests{{"a", "b"}, protocol::ShotsPolicy::Always, {}, {}}), "run_tests always");
    expect_all(decode_both("menu", {}), Step(steps::Menu{}), "menu");
    expect_all(decode_both("memory_usage", {}), Step(steps::MemoryUsage{}), "memory_usage");
}

// The failures of the fields as a whole; `object` and `array` are the step texts.
TEST(StepFields, PresenceDuplicateAndLengthRules) {
    struct Case {
        std::string step;
        std::string expected;
    } cases[] = {
        {R"({"op":"tap","ID":"x"})", "missing field `id`"},
        {R"({"op":"tap","id":"a","id":5})", "duplicate field `id`"},
        {R"({"op":"tap","id":"a","id":{"x":[1,2]}})", "duplicate field `id`"},
        {R"({"op":"drag","id":"a"})", "missing field `from`"},
        {R"({"op":"drag","junk":{"deep":[true,null]},"id":"a"})", "missing field `from`"},
        {R"({"op":"dialog_mode"})", "missing field `mode`"},
        {R"({"id":"a","repeat":-1,"op":"tap","at":"x"})", "invalid value: integer `-1`, expected u32"},
        {R"(["tap"])", "invalid length 0, expected struct variant Step::Tap with 5 elements"},
        {R"(["navigate","home","x"])", "invalid length 2, expected 1 element in sequence"},
        {R"(["drag","list",[0,0]])", "invalid length 2, expected struct variant Step::Drag with 6 elements"},
        {R"(["memory_watch"])", "invalid length 0, expected struct variant Step::MemoryWatch with 1 element"},
        {R"(["tap","ok",null])", "invalid type: null, expected a boolean"},
        {R"(["tap","ok",false,null,null,[],"extra"])", "invalid length 6, expected 5 elements in sequence"},
        {R"(["tap","ok",false,null,null,[1],"extra"])", "invalid type: integer `1`, expected a string"},
        {R"(["run_tests",[],null])", "invalid type: null, expected string or map"},
    };
    for (const auto& c : cases) EXPECT_EQ(from_line(c.step), refused(c.expected)) << c.step;
    EXPECT_EQ(from_line(R"(["tap","ok"])"), Step(steps::Tap{"ok"}));
    EXPECT_EQ(from_line(R"(["run_tests"])"), Step(steps::RunTests{}));
    EXPECT_EQ(from_line(R"({"op":"tap","id":"a","op2":1,"IF_PRESENT":"x"})"), Step(steps::Tap{"a"}));
}

}  // namespace
