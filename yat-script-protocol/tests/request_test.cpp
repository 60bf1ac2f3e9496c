/*
 * Checks how a request line becomes a token and a step, and with what text a bad line is refused.
 * One large table sends its lines through outcome, which folds success and failure into a single
 * string to compare. Two smaller tests look at the decoded fields themselves and at decode_step,
 * which starts from a JSON value already in memory and so has no line or column to report. The
 * texts are compared in full, so a change in wording or in reading order shows up here.
 */
#include "yat/script_protocol/request/request.hpp"

#include <gtest/gtest.h>

#include "yat/base/json_value.hpp"

namespace {

using yat::script_protocol::decode_request;
using yat::script_protocol::decode_step;
using yat::script_protocol::Step;
namespace steps = yat::script_protocol::steps;

// Ends up inside the unknown variant texts, so an operation added, renamed or moved changes what
// this has to say. Adjacent literals join into one string, and each line but the last therefore
// needs its trailing blank.
const std::string all_op_names =
    "one of `id_catalog`, `id_mounted`, `wait_for`, `wait_idle`, `memory_usage`, `memory_watch`, `scroll_to`, "
    "`tap`, `key`, `press`, `long_press`, `double_tap`, `touches`, `pointer`, `drop`, `drag`, `hover`, `pan`, "
    "`pinch`, `rotate`, `submit`, `input`, `set_value`, `toggle`, `activate`, `select`, `reorder`, `undo`, "
    "`redo`, `expand`, `tree_move`, `delete_row`, `swipe_row`, `web_eval`, `context_menu`, `menu`, `toolbar`, "
    "`assert_visible`, `assert_missing`, `assert_hidden`, `assert_text`, `assert_value`, `assert_frame`, "
    "`assert_displayed`, `sample_pixel`, `assert_opened_url`, `assert_announced`, `assert_native`, "
    "`assert_no_placeholders`, `close_window`, `screenshot`, `pause`, `deep_link`, `open_url`, `navigate`, "
    "`nav_back`, `assert_route`, `dialog_mode`, `assert_not_presented`, `assert_presented`, `respond`, "
    "`a11y_audit`, `tests`, `run_tests`, `focus`, `assert_focused`, `expect_exit`, `size_class`, `resize`";

// The innermost brackets hold nothing: nested(2) is [[]], 4 bytes long. The n-th opening bracket
// lies n columns past whatever stands before it.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// What decode_request makes of a line: "ok <op>" or the error's full text.
std::string outcome(std::string_view line) {
    auto request = decode_request(line);
    // Comes first because request holds no value to dereference after a refusal.
    if (!request) return request.error().text();
    return "ok " + std::string(yat::script_protocol::wire_name(request->step)) + " " + request->token;
}

TEST(DecodeRequest, EveryLineGivesItsExactText) {
    // With nested(125) the innermost bracket is level 2 + 125 = 127 and the line is read. With
    // nested(126) the last opening bracket is level 128 and is refused at column 37 + 126 = 163.
    // The limit does not touch the unknown request member deep, which is skipped at 200 levels. A
    // longer or shorter prefix shifts the expected column.
    const std::string step_prefix = R"({"token":"t","step":{"op":"undo","x":)";  // 37 bytes, 2 levels open
    // Columns count from 1. A member missing from the request points at the closing brace, so {}
    // gives column 2. For a tap without its id the place depends on what follows the step: as the
    // last member it gives column 33, the end of the request, and ahead of the token it gives
    // column 20, the end of the step itself.
    struct Case {
        // Unknown members of a step object are ignored, which lets wait_idle pass with an id of 5,
        // but the array form counts its elements, so undo with one argument is refused for its
        // length. The arguments are still read as JSON beforehand: 1e999 fails as out of range,
        // while 1e-999 passes as a number and the length is what fails.
        std::string line;
        std::string expected;
    } cases[] = {
        // Both forms, and a step as an array.
        {R"({"token":"t","step":{"op":"undo"}})", "ok undo t"},
        {R"(["t",{"op":"undo"}])", "ok undo t"},
        {R"(["t",["undo"]])", "ok undo t"},
        {" \t{\"step\" : {\"x\":[1,{}],\"op\":\"redo\"} ,\"token\":\"\\u00e9\", \"more\":{\"a\":[null]}}\r\n",
         "ok redo \xC3\xA9"},
        {R"({"token":"t","step":{"op":"wait_idle","id":5,"timeout_secs":"x"}})", "ok wait_idle t"},
        // The request as a whole.
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{}", "missing field `token` at line 1 column 2"},
        {R"({"step":{"op":"undo"}})", "missing field `token` at line 1 column 22"},
        {R"({"token":"t"})", "missing field `step` at line 1 column 13"},
        {"5", "invalid type: integer `5`, expected struct Request at line 1 column 1"},
        {"\"t\"", "invalid type: string \"t\", expected struct Request at line 1 column 3"},
        {"nope", "expected ident at line 1 column 2"},
        {"x", "expected value at line 1 column 1"},
        {R"({"token":5})", "invalid type: integer `5`, expected a string at line 1 column 10"},
        {R"({"token":[1,2]})", "invalid type: sequence, expected a string at line 1 column 14"},
        {R"({"token":"t","token":"u"})", "duplicate field `token` at line 1 column 21"},
        {R"({"token":"t","step":{"op":"undo"},"step":1})", "duplicate field `step` at line 1 column 41"},
        {"[]", "invalid length 0, expected struct Request with 2 elements at line 1 column 2"},
        {R"(["t"])", "invalid length 1, expected struct Request with 2 elements at line 1 column 5"},
        {R"([5,["undo"]])", "invalid type: integer `5`, expected a string at line 1 column 2"},
        {R"(["t",["undo"],3])", "trailing characters at line 1 column 15"},
        {R"(["t",["undo"], ])", "trailing comma at line 1 column 16"},
        {R"(["t",["undo"])", "EOF while parsing a list at line 1 column 13"},
        {R"({"token":"t","step":{"op":"undo"}} x)", "trailing characters at line 1 column 36"},
        {R"({"token":"t","step":{"op":"undo"}}{})", "trailing characters at line 1 column 35"},
        // The step's operation.
        {R"({"token":"t","step":{"op":"Undo"}})", "unknown variant `Undo`, expected " + all_op_names +
                                                      " at line 1 column 32"},
        {R"({"token":"t","step":{"op":5}})", "invalid type: integer `5`, expected variant identifier at line 1 column 27"},
        {R"({"token":"t","step":{"op":null}})", "invalid type: null, expected variant identifier at line 1 column 30"},
        {R"({"token":"t","step":["undo",1]})", "invalid length 1, expected 0 elements in sequence at line 1 column 31"},
        {R"({"token":"t","step":"undo"})",
         "invalid type: string \"undo\", expected internally tagged enum Step at line 1 column 26"},
        {R"({"token":"t","step":{}})", "missing field `op` at line 1 column 22"},
        {R"({"token":"t","step":[]})", "missing field `op` at line 1 column 22"},
        {R"({"token":"t","step":{"op":"undo","op":"redo"}})", "duplicate field `op` at line 1 column 38"},
        // The operation's name fails first, whatever follows it.
        {R"({"token":"t","step":{"op":"Undo",)", "unknown variant `Undo`, expected " + all_op_names +
                                                     " at line 1 column 32"},
        // A field failure is reported once the request is closed.
        {R"({"token":"t","step":{"op":"tap"}})", "missing field `id` at line 1 column 33"},
        {R"(["t",{"op":"tap"}])", "missing field `id` at line 1 column 18"},
        {R"({"step":{"op":"tap"},"token":"t"})", "missing field `id` at line 1 column 20"},
        {"{\"token\":\"t\",\n\"step\":{\"op\":\"tap\"}}", "missing field `id` at line 2 column 20"},
        // Nesting: 127 levels, the request's included, are read; the 128th is refused.
        {step_prefix + nested(125) + "}}", "ok undo t"},
        {step_prefix + nested(126) + "}}", "recursion limit exceeded at line 1 column 163"},
        {R"({"token":"t","deep":)" + nested(200) + R"(,"step":["undo"]})", "ok undo t"},
        {R"({"token":"t","deep":[)" + nested(200) + R"(,],"step":["undo"]})",
         "trailing comma at line 1 column 423"},
        // Syntax faults.
        {R"({"token" "t"})", "expected `:` at line 1 column 10"},
        {R"({"token":"t",)", "EOF while parsing a value at line 1 column 13"},
        {R"({"token":"t")", "EOF while parsing an object at line 1 column 12"},
        {R"({"token":"t)", "EOF while parsing a string at line 1 column 11"},
        {R"({"token":"t","step":[)", "EOF while parsing a list at line 1 column 21"},
        {R"({"token":tru})", "expected ident at line 1 column 13"},
        {R"({"token":"t",})", "trailing comma at line 1 column 14"},
        {R"({"token":"t",1:2})", "key must be a string at line 1 column 14"},
        {R"({"token":"t" "step":1})", "expected `,` or `}` at line 1 column 14"},
        {R"({"token":"t","step":["undo" 2]})", "expected `,` or `]` at line 1 column 29"},
        {R"({"token":"t","step":["undo",]})", "trailing comma at line 1 column 29"},
        {R"({"token":"\q"})", "invalid escape at line 1 column 12"},
        {R"({"token":"\u12g4"})", "invalid escape at line 1 column 15"},
        {R"({"token":01})", "invalid number at line 1 column 11"},
        {R"({"token":-})", "invalid number at line 1 column 11"},
        {R"({"token":"t","step":["undo",1e999]})", "number out of range at line 1 column 33"},
        {R"({"token":"t","step":["undo",1e-999]})",
         "invalid length 1, expected 0 elements in sequence at line 1 column 36"},
        {R"({"token":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 16"},
        {R"({"token":"\ud800\u0041"})", "lone leading surrogate in hex escape at line 1 column 22"},
        {R"({"token":"\ud800x"})", "unexpected end of hex escape at line 1 column 17"},
        {R"({"token":"\ud800)", "EOF while parsing a string at line 1 column 16"},
        {"{\"token\":\"a\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 12"},
        {"{\"token\":\"a\rb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 12"},
        {R"({"token":"\ud83d\ude00","step":["undo"]})", "ok undo \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.line), c.expected) << c.line;
}

TEST(DecodeRequest, KeepsTheTokenAndTheStepsFields) {
    // The at member stands before op, so its value has to be held until the operation is known and
    // the field can be decoded.
    auto request = decode_request(R"(["secret",{"at":[1,2.5],"op":"long_press","id":"row:1"}])");
    ASSERT_TRUE(request.has_value()) << request.error().text();
    EXPECT_EQ(request->token, "secret");
    // The integer 1 comes back as the double 1.0.
    EXPECT_EQ(request->step, Step(steps::LongPress{"row:1", yat::script_protocol::Point{1.0, 2.5}}));
}

TEST(DecodeStep, ReadsAJsonValueAndReportsNoPosition) {
    using yat::json::Object;
    using yat::json::Value;
    // The extra id does not belong to wait_idle and causes no refusal, just as in a request line;
    // the result equals a step left at its defaults.
    auto wait_idle = decode_step(Value(Object{{"op", "wait_idle"}, {"id", Value(std::uint64_t{5})}}));
    ASSERT_TRUE(wait_idle.has_value());
    EXPECT_EQ(*wait_idle, Step(steps::WaitIdle{}));

    // Where the request table has the same fault, the text here is the same less its position.
    struct Case {
        Value step;
        std::string expected;
    } cases[] = {
        {Value("undo"), "invalid type: string \"undo\", expected internally tagged enum Step"},
        {Value(2.0), "invalid type: floating point `2.0`, expected internally tagged enum Step"},
        {Value(Object{}), "missing field `op`"},
        {Value(yat::json::Array{}), "missing field `op`"},
        {Value(Object{{"op", Value(true)}}), "invalid type: boolean `true`, expected variant identifier"},
        {Value(Object{{"op", "Undo"}}), "unknown variant `Undo`, expected " + all_op_names},
        {Value(yat::json::Array{"undo", Value(nullptr)}), "invalid length 1, expected 0 elements in sequence"},
        {Value(Object{{"op", "tap"}}), "missing field `id`"},
    };
    for (auto& c : cases) {
        auto step = decode_step(c.step);
        // Ends the test on an unexpected success, since error() must not be read while a step is
        // held.
        ASSERT_FALSE(step.has_value()) << c.expected;
        // With no position, text() is the message alone, without a line and column.
        EXPECT_EQ(step.error().position, std::nullopt);
        EXPECT_EQ(step.error().text(), c.expected);
    }
}

}  // namespace
