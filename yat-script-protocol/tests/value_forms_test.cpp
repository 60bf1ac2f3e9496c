/*
 * Checks how one field's value in a step is decoded: which JSON values each kind of field takes,
 * what they become, and the exact text of a refusal. Each test holds a table of cases and passes
 * them to one shared checker, which spells every case as an object line, an array line and a JSON
 * value and expects the same outcome from all three. The cases share no changing state, so their
 * order is free. Inputs whose outcome depends on the spelling, such as a repeated key, stay
 * outside the tables and are decoded on their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "yat/base/json_value.hpp"
#include "step_decoding.hpp"

namespace {

namespace protocol = yat::script_protocol;
namespace steps = yat::script_protocol::steps;
using protocol::Point;
using protocol::Step;
using yat::json::Value;

using step_decoding::from_line;
using step_decoding::from_value;
using step_decoding::Outcome;
using step_decoding::refused;

// One value given to one field, after the fields before it (`before`, values in
// declaration order): decoded from the object form, the array form and a JSON value.
struct Case {
    // Pasted between quotes without escaping, so it must be plain text that JSON needs no escapes
    // for.
    std::string op;
    // The array form drops the names and matches by position, so every field declared ahead of the
    // tested one must be listed here, optional ones as null or a real value. A gap would shift the
    // tested value into another field.
    std::vector<std::pair<std::string, std::string>> before;
    std::string field;
    // JSON source text, not the decoded value: 7 is a number, while a string has to carry its own
    // quotes, as in R"("7")".
    std::string value;
    Outcome expected;
};

// Builds both spellings side by side. For tap with id "a", if_present false and repeat 3.0 they
// are {"op":"tap","id":"a","if_present":false,"repeat":3.0} and ["tap","a",false,3.0].
void check(const Case& c) {
    std::string object = R"({"op":")" + c.op + "\"";
    std::string array = "[\"" + c.op + "\"";
    // The operation is already written, so each addition starts with a comma and an empty list
    // still gives valid JSON, such as ["pause",7].
    for (const auto& [name, value] : c.before) {
        object += ",\"" + name + "\":" + value;
        array += "," + value;
    }
    object += ",\"" + c.field + "\":" + c.value + "}";
    array += "," + c.value + "]";
    // The label leaves out the earlier fields; it is what tells apart the rows of a table, since
    // they all fail at the same source line.
    const std::string label = c.op + "." + c.field + " = " + c.value;
    // EXPECT rather than ASSERT lets the other two forms, and the remaining cases, still run after
    // a mismatch.
    EXPECT_EQ(from_line(object), c.expected) << "object form: " << label;
    EXPECT_EQ(from_line(array), c.expected) << "array form: " << label;
    EXPECT_EQ(from_value(object), c.expected) << "JSON value: " << label;
}

// The inner quotes belong to the JSON text. Expected steps repeat this "a" as their id, so the two
// must change together.
const std::pair<std::string, std::string> id{"id", R"("a")"};

// A whole number outside the field's range is an "invalid value", while a number read as floating
// point is an "invalid type", even 3.0 or 1e2. That is why 4294967296 for a u32 fails by value,
// but 18446744073709551616, one past the largest u64, fails by type, as does -0. An f64 field
// takes integers too: 18446744073709551615 rounds up to 2^64, and 1e-400 underflows to 0. Null
// means absent for an optional field, which differs from an empty string, and is refused for a
// required one.
TEST(ValueForms, TextsNumbersAndFlags) {
    const Case cases[] = {
        {"submit", {}, "id", "5", refused("invalid type: integer `5`, expected a string")},
        {"submit", {}, "id", "null", refused("invalid type: null, expected a string")},
        {"submit", {}, "id", R"("say \"hi\"\n")", Step(steps::Submit{"say \"hi\"\n"})},
        {"key", {{"key", R"("k")"}}, "id", "null", Step(steps::Key{"k"})},
        {"key", {{"key", R"("k")"}}, "id", R"("")", Step(steps::Key{"k", ""})},
        {"pause", {}, "secs", "7", Step(steps::Pause{7.0})},
        {"pause", {}, "secs", "-2", Step(steps::Pause{-2.0})},
        {"pause", {}, "secs", "18446744073709551615", Step(steps::Pause{18446744073709551616.0})},
        {"pause", {}, "secs", "1e-400", Step(steps::Pause{0.0})},
        {"pause", {}, "secs", R"("7")", refused("invalid type: string \"7\", expected f64")},
        {"pause", {}, "secs", "true", refused("invalid type: boolean `true`, expected f64")},
        {"tap", {id, {"if_present", "false"}}, "repeat", "3.0", refused("invalid type: floating point `3.0`, expected u32")},
        {"tap", {id, {"if_present", "false"}}, "repeat", "-1", refused("invalid value: integer `-1`, expected u32")},
        {"tap", {id, {"if_present", "false"}}, "repeat", "4294967296",
         refused("invalid value: integer `4294967296`, expected u32")},
        {"tap", {id, {"if_present", "false"}}, "repeat", "4294967295", Step(steps::Tap{"a", false, 4294967295u})},
        {"tap", {id}, "if_present", "1", refused("invalid type: integer `1`, expected a boolean")},
        {"tap", {id}, "if_present", R"("true")", refused("invalid type: string \"true\", expected a boolean")},
        {"activate", {id}, "index", "-0", refused("invalid type: floating point `-0.0`, expected usize")},
        {"activate", {id}, "index", "1e2", refused("invalid type: floating point `100.0`, expected usize")},
        {"activate", {id}, "index", "-1", refused("invalid value: integer `-1`, expected usize")},
        {"activate", {id}, "index", R"("2")", refused("invalid type: string \"2\", expected usize")},
        {"activate", {id}, "index", "0", Step(steps::Activate{"a", 0})},
        {"activate", {id}, "index", "18446744073709551616",
         refused("invalid type: floating point `18446744073709551616.0`, expected usize")},
        {"memory_watch", {}, "interval_ms", "-5", refused("invalid value: integer `-5`, expected u64")},
        {"sample_pixel", {id, {"x", "1"}, {"y", "2"}, {"color", R"("#000")"}}, "tolerance", "256",
         refused("invalid value: integer `256`, expected u8")},
        {"sample_pixel", {id, {"x", "1"}, {"y", "2"}, {"color", R"("#000")"}}, "tolerance", "255",
         Step(steps::SamplePixel{"a", 1.0, 2.0, "#000", 255})},
        {"select", {id}, "index", "-3", Step(steps::Select{"a", -3})},
        {"select", {id}, "index", "-9223372036854775808", Step(steps::Select{"a", INT64_MIN})},
        {"select", {id}, "index", "9223372036854775808",
         refused("invalid value: integer `9223372036854775808`, expected i64")},
        {"select", {id}, "index", "1.5", refused("invalid type: floating point `1.5`, expected i64")},
        {"respond", {}, "button", "null", Step(steps::Respond{})},
        {"toggle", {id}, "value", "null", Step(steps::Toggle{"a"})},
        {"toggle", {id}, "value", "true", Step(steps::Toggle{"a", true})},
    };
    for (const auto& c : cases) check(c);
}

// A point needs exactly two numbers, and errors surface in reading order: [1, "x", 3] fails on
// "x", whereas [1, 2, "x"] fails on its length without the third element's type being reported.
// One bad element refuses the whole list. An empty list is a value, but null is refused for a
// required list.
TEST(ValueForms, PairsAndLists) {
    const Case cases[] = {
        {"long_press", {id}, "at", "[10, 20.5]", Step(steps::LongPress{"a", Point{10.0, 20.5}})},
        {"long_press", {id}, "at", "null", Step(steps::LongPress{"a"})},
        {"long_press", {id}, "at", "[]", refused("invalid length 0, expected an array of length 2")},
        {"long_press", {id}, "at", "[10]", refused("invalid length 1, expected an array of length 2")},
        {"long_press", {id}, "at", "[1, 2, 3]", refused("invalid length 3, expected 2 elements in sequence")},
        {"long_press", {id}, "at", R"([1, 2, "x"])", refused("invalid length 3, expected 2 elements in sequence")},
        {"long_press", {id}, "at", R"([1, "x", 3])", refused("invalid type: string \"x\", expected f64")},
        {"long_press", {id}, "at", R"({"x":1,"y":2})", refused("invalid type: map, expected an array of length 2")},
        {"touches", {id}, "points", "[]", Step(steps::Touches{"a", {}})},
        {"touches", {id}, "points", "[[0, 0], [1]]", refused("invalid length 1, expected an array of length 2")},
        {"touches", {id}, "points", "null", refused("invalid type: null, expected a sequence")},
        {"drop", {id}, "files", R"("f")", refused("invalid type: string \"f\", expected a sequence")},
        {"drop", {id}, "files", R"(["f", 1])", refused("invalid type: integer `1`, expected a string")},
        {"drop", {id}, "files", R"(["f", "g"])", Step(steps::Drop{"a", {"f", "g"}})},
        {"menu", {}, "id", "null", Step(steps::Menu{})},
        {"context_menu", {id, {"if_present", "true"}, {"item_id", "null"}, {"item", "null"}, {"key", "null"}}, "path",
         R"(["File"])", Step(steps::ContextMenu{"a", true, {}, {}, {}, std::vector<std::string>{"File"}})},
    };
    for (const auto& c : cases) check(c);
}

TEST(ValueForms, MapsAndJsonValues) {
    // The expected members are in byte order, "B" before "a", while the text gives "a" first: the
    // order of writing must not affect the result.
    yat::json::Object args{{"B", Value(std::uint64_t{2})}, {"a", Value(std::uint64_t{1})}};
    yat::json::Object later{{"n", Value("x")}};
    // The text and key fields come between id and args, so the array form needs them as
    // placeholders: ["input","a",null,null,{"a":1,"B":2}].
    const std::pair<std::string, std::string> no_text{"text", "null"}, no_key{"key", "null"};
    // Null leaves the optional args absent, but for assert_value it is itself the value to compare
    // with. The expected numbers are built as unsigned for 1, double for 1.0 and signed for -1.
    const Case cases[] = {
        {"input", {id, no_text, no_key}, "args", R"({"a":1,"B":2})", Step(steps::Input{"a", {}, {}, args})},
        {"input", {id, no_text, no_key}, "args", "null", Step(steps::Input{"a"})},
        {"input", {id, no_text, no_key}, "args", "[]", refused("invalid type: sequence, expected a map")},
        {"assert_value", {id}, "value", "1", Step(steps::AssertValue{"a", Value(std::uint64_t{1})})},
        {"assert_value", {id}, "value", "1.0", Step(steps::AssertValue{"a", Value(1.0)})},
        {"assert_value", {id}, "value", "-1", Step(steps::AssertValue{"a", Value(std::int64_t{-1})})},
        {"assert_value", {id}, "value", "null", Step(steps::AssertValue{"a", Value()})},
        {"assert_value", {id}, "value", R"({"b":[true],"a":"s"})",
         Step(steps::AssertValue{
             "a", Value(yat::json::Object{{"a", Value("s")}, {"b", Value(yat::json::Array{Value(true)})}})})},
    };
    for (const auto& c : cases) check(c);
    // In text a repeated key's later value wins; a JSON value cannot repeat a key.
    EXPECT_EQ(from_line(R"({"op":"input","id":"a","args":{"n":1,"n":"x"}})"), Step(steps::Input{"a", {}, {}, later}));
}

// A choice is a string or an object with a single member whose name is the choice and whose
// content is null or {}. Names match exactly, so "Native" and "on_failure" are refused. The
// refusal joins two names with "or" and lists three after "one of".
TEST(ValueForms, Choices) {
    using protocol::DialogMode;
    using protocol::ShotsPolicy;
    const Case cases[] = {
        {"dialog_mode", {}, "mode", R"("scripted")", Step(steps::DialogMode{DialogMode::Scripted})},
        {"dialog_mode", {}, "mode", R"({"scripted":null})", Step(steps::DialogMode{DialogMode::Scripted})},
        {"dialog_mode", {}, "mode", R"({"native":{}})", Step(steps::DialogMode{DialogMode::Native})},
        {"dialog_mode", {}, "mode", R"("Native")", refused("unknown variant `Native`, expected `native` or `scripted`")},
        {"dialog_mode", {}, "mode", R"({"Native":null})",
         refused("unknown variant `Native`, expected `native` or `scripted`")},
        {"dialog_mode", {}, "mode", "{}", refused("invalid value: map, expected map with a single key")},
        {"dialog_mode", {}, "mode", R"({"native":null,"scripted":null})",
         refused("invalid value: map, expected map with a single key")},
        {"dialog_mode", {}, "mode", R"({"native":1})", refused("invalid type: integer `1`, expected unit")},
        {"dialog_mode", {}, "mode", R"({"native":{"a":1}})", refused("invalid type: map, expected unit")},
        {"dialog_mode", {}, "mode", "1", refused("invalid type: integer `1`, expected string or map")},
        {"dialog_mode", {}, "mode", "null", refused("invalid type: null, expected string or map")},
        {"run_tests", {{"filter", "[]"}}, "shots", R"("on_failure")",
         refused("unknown variant `on_failure`, expected one of `never`, `on-failure`, `always`")},
        {"run_tests", {{"filter", "[]"}}, "shots", R"("always")", Step(steps::RunTests{{}, ShotsPolicy::Always})},
        {"run_tests", {{"filter", "[]"}}, "shots", R"({"never":null})", Step(steps::RunTests{{}, ShotsPolicy::Never})},
    };
    for (const auto& c : cases) check(c);
    // Two members with one key are two members.
    EXPECT_EQ(from_line(R"({"op":"dialog_mode","mode":{"native":null,"native":null}})"),
              refused("invalid value: map, expected map with a single key"));
}

TEST(ValueForms, StringDescriptionsUseTheQuotedForm) {
    const Case cases[] = {
        {"pause", {}, "secs", R"("a\"b\\c\t\u0001")", refused(R"(invalid type: string "a\"b\\c\t\u{1}", expected f64)")},
        {"pause", {}, "secs", "\"e\\u0301\"", refused(R"(invalid type: string "e\u{301}", expected f64)")},
        {"pause", {}, "secs", "\"caf\xC3\xA9\"", refused("invalid type: string \"caf\xC3\xA9\", expected f64")},
        {"pause", {}, "secs", "[]", refused("invalid type: sequence, expected f64")},
        {"pause", {}, "secs", "{}", refused("invalid type: map, expected f64")},
    };
    for (const auto& c : cases) check(c);
}

}  // namespace
