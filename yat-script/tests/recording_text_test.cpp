// The recorder's texts: action lines, label cleaning and the label comments of the
// recording file, which yaml-cpp must read back as the plain script.

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "record/recording_text.hpp"

namespace yat::script {
namespace {

namespace steps = script_protocol::steps;
using Label = std::optional<std::string>;

steps::Tap tap(std::string id) { return {.id = std::move(id), .if_present = false, .repeat = 1, .at = {}, .modifiers = {}}; }

TEST(ActionLine, OneLinePerOperationInBothPrefixes) {
    const struct {
        script_protocol::Step step;
        Label label;
        bool recording;
        std::optional<std::string> line;
    } rows[] = {
        {tap("save_button"), "Save", true, "yat record ▸ tap save_button  \"Save\"\n"},
        {steps::Input{.id = "title", .text = "Buy milk"}, {}, false, "yatscript ▸ input title = \"Buy milk\"\n"},
        {steps::Input{.id = "t", .text = "a\"b\\\n\x1b"}, {}, false, "yatscript ▸ input t = \"a\\\"b\\\\\\n\\u{1b}\"\n"},
        {steps::SetValue{.id = "v", .value = 0.5}, {}, false, "yatscript ▸ set_value v = 0.5\n"},
        {steps::SetValue{.id = "v", .value = 3}, {}, false, "yatscript ▸ set_value v = 3\n"},
        {steps::SetValue{.id = "v", .value = -2.25}, {}, false, "yatscript ▸ set_value v = -2.25\n"},
        {steps::SetValue{.id = "v", .value = 1e21}, {}, false, "yatscript ▸ set_value v = 1000000000000000000000\n"},
        {steps::Activate{.id = "rows", .index = 18446744073709551615u}, {}, true,
         "yat record ▸ activate rows = 18446744073709551615\n"},
        {steps::Select{.id = "priority", .index = -1}, "Priority", true, "yat record ▸ select priority = -1  \"Priority\"\n"},
        {steps::Toggle{.id = "done", .value = true}, {}, true, "yat record ▸ toggle done = true\n"},
        {steps::Toggle{.id = "done", .value = false}, {}, false, "yatscript ▸ toggle done = false\n"},
        {steps::Navigate{.route = "lists/inbox"}, "Inbox", true, "yat record ▸ navigate → lists/inbox  \"Inbox\"\n"},
        {steps::Navigate{.route = ""}, {}, false, "yatscript ▸ navigate → /\n"},
        // Outside text: a label keeps its quote but collapses its white space; a
        // control character left in a label or a route is escaped.
        {tap("b"), "  Buy\n  milk ", false, "yatscript ▸ tap b  \"Buy milk\"\n"},
        {tap("b"), "Say \"hi\"", false, "yatscript ▸ tap b  \"Say \"hi\"\"\n"},
        {tap("b"), "\x1b[2Jx\u00a0\u3000y", false, "yatscript ▸ tap b  \"\\u{1b}[2Jx y\"\n"},
        {steps::Navigate{.route = "x\x1b]0;t\x07"}, {}, false, "yatscript ▸ navigate → x\\u{1b}]0;t\\u{7}\n"},
        {tap("b"), "", false, "yatscript ▸ tap b  \"\"\n"},
        {steps::Undo{}, "x", true, std::nullopt},
        {steps::WaitFor{.id = "x"}, {}, true, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(action_line(row.step, row.label, row.recording), row.line)
            << row.line.value_or("(none) for op " + std::to_string(row.step.index()));
}

TEST(ActionLine, SecureInputShowsNeitherTextNorMask) {
    EXPECT_EQ(secure_input_line("server_password", "Password", true),
              "yat record ▸ input server_password = <secure text not recorded>  \"Password\"\n");
    EXPECT_EQ(secure_input_line("pin", std::nullopt, false), "yatscript ▸ input pin = <secure text not recorded>\n");
}

TEST(CollapseWhiteSpace, EveryUnicodeWhiteSpaceRunIsOneBlank) {
    const std::pair<std::string, std::string> rows[] = {
        {"  Buy\n  milk ", "Buy milk"}, {"\u2028a\u2029\u0085b\t", "a b"}, {" \r\n ", ""},
        {"a\u200bb", "a\u200bb"},  // a zero-width space is no White_Space
        {"a\xff b", "a\uFFFD b"},
    };
    for (const auto& [label, collapsed] : rows) EXPECT_EQ(collapse_white_space(label), collapsed) << label;
}

TEST(AnnotateScriptLabels, TheRecordingOfATapByteForByte) {
    const std::string text = annotate_script_labels({tap("save_button")}, {Label("Save")});
    EXPECT_EQ(text, "flow:\n- tap:\n    id: save_button # \"Save\"\n    if_present: false\n    modifiers: []\n"
                    "    repeat: 1\n");
    const YAML::Node read = YAML::Load(text);
    ASSERT_TRUE(read["flow"].IsSequence());
    const YAML::Node step = read["flow"][0]["tap"];
    EXPECT_EQ(step["id"].as<std::string>(), "save_button");
    EXPECT_EQ(step["repeat"].as<int>(), 1);
    EXPECT_FALSE(step["if_present"].as<bool>());
    EXPECT_EQ(annotate_script_labels({}, {}), "flow: []\n");
}

TEST(AnnotateScriptLabels, OneCleanCommentPerLabelledStepOnItsIdOrRouteLine) {
    const std::vector<script_protocol::Step> recorded = {
        steps::Input{.id = "notes", .text = "id: not a field\n- nor a step"},
        steps::SetValue{.id = "volume", .value = 2},
        steps::Navigate{.route = "lists"},
        steps::Select{.id = "priority", .index = 2},
        steps::Toggle{.id = "done", .value = true},
        tap("plain"),
        steps::Activate{.id = "rows", .index = 1},
    };
    const std::vector<Label> labels = {"Notes", "Volume", "  The \"inbox\"\n list", "Pri # ority", "\x1b" "Done",
                                       std::nullopt, "Rows"};
    const std::string text = annotate_script_labels(recorded, labels);
    EXPECT_EQ(text,
              "flow:\n"
              "- input:\n    id: notes # \"Notes\"\n    text: |-\n      id: not a field\n      - nor a step\n"
              "- set_value:\n    id: volume\n    value: 2.0\n"
              "- navigate:\n    route: lists # \"The inbox list\"\n"
              "- select:\n    id: priority # \"Pri # ority\"\n    index: 2\n"
              "- toggle:\n    id: done # \"\\u{1b}Done\"\n    value: true\n"
              "- tap:\n    id: plain\n    if_present: false\n    modifiers: []\n    repeat: 1\n"
              "- activate:\n    id: rows # \"Rows\"\n    index: 1\n");
    const YAML::Node flow = YAML::Load(text)["flow"];
    ASSERT_EQ(flow.size(), recorded.size());
    EXPECT_EQ(flow[0]["input"]["text"].as<std::string>(), "id: not a field\n- nor a step");
    EXPECT_EQ(flow[2]["navigate"]["route"].as<std::string>(), "lists");
    EXPECT_EQ(flow[3]["select"]["id"].as<std::string>(), "priority");
}

}  // namespace
}  // namespace yat::script
