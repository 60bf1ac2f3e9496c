#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "step_decoding.hpp"
#include "yat/script_protocol/format/step_encoding.hpp"

namespace {

namespace steps = yat::script_protocol::steps;
using yat::json::Object;
using yat::json::Value;
using yat::script_protocol::encode_step;
using yat::script_protocol::Step;

std::string text_of(const Step& step) {
    yat::json::Writer writer;
    yat::json::write_value(writer, encode_step(step));
    return writer.take();
}

std::string encoded(const std::string& step_json) {
    auto step = step_decoding::from_line(step_json);
    if (!step) return "refused: " + step.error();
    return text_of(*step);
}

TEST(StepEncodingTest, MembersFormsAndOmissions) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"op":"undo"})", R"({"op":"undo"})"},
        {R"({"op":"tests"})", R"({"op":"tests"})"},
        {R"({"op":"assert_not_presented"})", R"({"op":"assert_not_presented"})"},
        {R"({"op":"wait_for","id":"a"})", R"({"id":"a","op":"wait_for","timeout_secs":null})"},
        {R"({"op":"screenshot","name":"s"})", R"({"in_process":true,"name":"s","op":"screenshot","window":null})"},
        {R"({"op":"select","id":"l","index":-3})", R"({"id":"l","index":-3,"op":"select"})"},
        {R"({"op":"select","id":"l","index":1,"if_present":true})", R"({"id":"l","if_present":true,"index":1,"op":"select"})"},
        {R"({"op":"nav_back"})", R"({"op":"nav_back"})"},
        {R"({"op":"nav_back","native":true})", R"({"native":true,"op":"nav_back"})"},
        {R"({"op":"tap","id":"t"})", R"({"at":null,"id":"t","if_present":false,"modifiers":[],"op":"tap","repeat":null})"},
        {R"({"op":"tap","id":"t","at":[1,2.5],"repeat":3,"modifiers":["shift"],"if_present":true})",
         R"({"at":[1.0,2.5],"id":"t","if_present":true,"modifiers":["shift"],"op":"tap","repeat":3})"},
        {R"({"op":"context_menu","id":"l","path":[]})",
         R"({"id":"l","if_present":false,"item":null,"item_id":null,"key":null,"op":"context_menu","path":[]})"},
        {R"({"op":"menu"})", R"({"id":null,"item":null,"key":null,"op":"menu","path":null})"},
        {R"({"op":"pause","secs":2})", R"({"op":"pause","secs":2.0})"},
        {R"({"op":"activate","id":"a","index":2})", R"({"id":"a","index":2,"op":"activate"})"},
        {R"({"op":"respond","button":-1})", R"({"button":-1,"dismiss":false,"op":"respond","path":null,"text":null})"},
        {R"({"op":"memory_usage","fail_if_above":"1KB"})", R"({"fail_if_above":1000,"op":"memory_usage"})"},
        {R"({"op":"memory_usage"})", R"({"fail_if_above":null,"op":"memory_usage"})"},
        {R"({"op":"assert_value","id":"v","value":{"z":1,"a":[{"y":null,"b":-0.5}]}})",
         R"({"id":"v","op":"assert_value","value":{"a":[{"b":-0.5,"y":null}],"z":1}})"},
        {R"({"op":"dialog_mode","mode":"scripted"})", R"({"mode":"scripted","op":"dialog_mode"})"},
        {R"({"op":"run_tests"})", R"({"case_timeout_secs":null,"filter":[],"op":"run_tests","shots":"on-failure","timeout_secs":null})"},
        {R"({"op":"run_tests","shots":"always"})", R"({"case_timeout_secs":null,"filter":[],"op":"run_tests","shots":"always","timeout_secs":null})"},
        {R"({"op":"touches","id":"c","points":[[1,2],[3,4]]})", R"({"id":"c","op":"touches","phase":null,"points":[[1.0,2.0],[3.0,4.0]]})"},
        {R"({"op":"assert_no_placeholders"})", R"({"allow":[],"op":"assert_no_placeholders"})"},
        {R"({"op":"input","id":"i","args":{"n":1}})", R"({"args":{"n":1},"id":"i","key":null,"op":"input","text":null})"},
    };
    for (const auto& [step, expected] : cases) EXPECT_EQ(encoded(step), expected) << step;
}

TEST(StepEncodingTest, NonFiniteFloatsAreNull) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(text_of(steps::Screenshot{"s", std::nan(""), std::nullopt, true}),
              R"({"in_process":true,"name":"s","op":"screenshot","timeout_secs":null,"window":null})");
    EXPECT_EQ(text_of(steps::Pan{"p", {inf, 3}, std::nullopt}), R"({"by":[null,3.0],"id":"p","op":"pan","steps":null})");
    EXPECT_EQ(text_of(steps::Pause{-inf}), R"({"op":"pause","secs":null})");
}

// Every operation's encoding decodes back to the same step, so the encoder names
// and forms every field as the decoder reads it.
TEST(StepEncodingTest, EveryOperationDecodesBackToItself) {
    const std::string samples[] = {
        R"({"op":"id_catalog"})", R"({"op":"wait_for","id":"a","timeout_secs":1.5})",
        R"({"op":"memory_watch","interval_ms":100})", R"({"op":"scroll_to","id":"a","edge":"top","x":1,"y":-2})",
        R"({"op":"key","key":"Enter","id":"k","modifiers":["ctrl","shift"],"phase":"down"})",
        R"({"op":"press","id":"a","at":[1,2],"release":true})", R"({"op":"pointer","kind":"touch"})",
        R"({"op":"drop","id":"d","files":["/a b"],"text":"t","at":[0,0],"phase":"enter"})",
        R"({"op":"drag","id":"d","from":[0,1],"to":[2,3],"steps":4,"modifiers":[],"velocity":[5,6]})",
        R"({"op":"swipe_row","id":"l","row":2,"edge":"leading","action":1,"label":"x","key":"k"})",
        R"({"op":"web_eval","id":"w","script":"1+1","contains":"2","timeout_secs":3})",
        R"({"op":"toolbar","item":"save","text":"t","args":{"a":[1]},"on":false,"index":7,"submit":true})",
        R"({"op":"tree_move","id":"t","row":"r","parent":"p","index":0})",
        R"({"op":"assert_frame","id":"b","width":1,"height":2,"x":3,"y":4,"relative_to":"p","tolerance":0.5})",
        R"({"op":"sample_pixel","id":"p","x":1,"y":2,"color":"#fff","tolerance":255})",
        R"({"op":"assert_native","id":"n","text":"t","number":-1e300,"checked":true,"enabled":false,"visible":true})",
        R"({"op":"dialog_mode","mode":"native"})", R"({"op":"run_tests","filter":["a"],"shots":"never","case_timeout_secs":9})",
        R"({"op":"size_class","width":"compact","height":"medium"})", R"({"op":"resize","width":300,"restore":true})",
        R"({"op":"assert_value","id":"v","value":[null,true,-1,18446744073709551615,0.1,"s"]})",
    };
    for (const auto& sample : samples) {
        const auto step = step_decoding::from_line(sample);
        ASSERT_TRUE(step.has_value()) << sample << ": " << step.error();
        const auto again = step_decoding::from_value(text_of(*step));
        ASSERT_TRUE(again.has_value()) << sample << ": " << again.error();
        EXPECT_EQ(*again, *step) << sample;
    }
}

}  // namespace
