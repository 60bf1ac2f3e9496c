/*
 * Checks the JSON line a reply is written as, down to the order of its members. Fixed replies are
 * compared byte for byte, without and with the closing line feed, and failure is compared with a
 * reply filled in by hand. Random replies then go through the same writer and are read back with
 * another JSON library, which covers mixes of members and characters that the fixed cases do not
 * spell out.
 */
#include <gtest/gtest.h>

#include <random>

#include <nlohmann/json.hpp>

#include "yat/script_protocol/reply/response.hpp"

namespace {

using yat::json::Array;
using yat::json::Object;
using yat::json::Value;
using namespace yat::script_protocol;

TEST(ResponseTest, LinesAreWrittenByteForByte) {
    Response stalled = Response::failure("late", false);
    stalled.main_thread_stalled = true;
    Response sample = Response::success();
    sample.memory_sample = MemorySample{123, "working_set"};
    Response unread = Response::success();
    // A sample whose bytes are unknown is still written, with bytes as null; a reply with no
    // sample leaves the member out.
    unread.memory_sample = MemorySample{std::nullopt, "working_set"};
    Response revision = Response::success();
    // Zero is a set value and is written: what counts is whether the optional holds something, not
    // what it holds.
    revision.capture_revision = 0;
    revision.png_base64 = "iVBO";
    Response animations = Response::success();
    animations.fast_animations = false;
    // Set here yet absent from the expected line: this flag does not go on the wire.
    animations.fast_retry = true;
    Response evidence = Response::success();
    evidence.id_evidence.push_back({"sidebar", EvidenceClass::Interaction});
    // The literal is split after \x01 because the following e would count as another hex digit.
    // Quotes, backslashes and control characters below 20 hex are escaped, while the slash, the
    // bytes C3 A9 and 7F pass through as they are.
    Response escaped = Response::failure("a\"b\\c\nd\x01" "e/f\xC3\xA9\x7F\x1B\b\f\r\t", true);
    Response data = Response::success();
    // The keys are given out of order and come out sorted: bytes, message, metric.
    data.data = Object{{"message", "m"}, {"metric", "working_set"}, {"bytes", std::uint64_t{5}}};
    Response floats = Response::success();
    // 2.0 keeps its fraction, so a reader still sees a floating point number, and NaN, which JSON
    // cannot express, is written as null.
    floats.data = Array{2.0, std::nan(""), std::int64_t{-3}, Value{}};
    Response null_data = Response::success();
    // Data that holds a null value is written as null, unlike unset data, which is left out.
    null_data.data = Value{};

    const std::pair<Response, std::string_view> cases[] = {
        {Response::success(), R"({"ok":true,"retryable":false,"screenshot_unsupported":false})"},
        {Response::failure("bad token", false),
         R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})"},
        {stalled, R"({"ok":false,"error":"late","retryable":false,"screenshot_unsupported":false,"main_thread_stalled":true})"},
        {sample,
         R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"memory_sample":{"bytes":123,"metric":"working_set"}})"},
        {unread,
         R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"memory_sample":{"bytes":null,"metric":"working_set"}})"},
        {revision,
         R"({"ok":true,"retryable":false,"png_base64":"iVBO","screenshot_unsupported":false,"capture_revision":0})"},
        {animations, R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"fast_animations":false})"},
        {evidence,
         R"({"id_evidence":[{"family":"sidebar","class":"interaction"}],"ok":true,"retryable":false,"screenshot_unsupported":false})"},
        {escaped, "{\"ok\":false,\"error\":\"a\\\"b\\\\c\\nd\\u0001e/f\xC3\xA9\x7F\\u001b\\b\\f\\r\\t\","
                  "\"retryable\":true,\"screenshot_unsupported\":false}"},
        {data,
         R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":{"bytes":5,"message":"m","metric":"working_set"}})"},
        {floats, R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":[2.0,null,-3,null]})"},
        {null_data, R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":null})"},
    };
    for (const auto& [response, expected] : cases) {
        EXPECT_EQ(encode_response(response), expected);
        EXPECT_EQ(response_line(response), std::string(expected) + "\n");
    }
}

TEST(ResponseTest, FailureHoldsTheDefaults) {
    const Response failure = Response::failure("the app is still starting", true);
    // ok stays at its default, so equality needs a fresh Response to be not ok.
    Response expected;
    expected.error = "the app is still starting";
    expected.retryable = true;
    EXPECT_EQ(failure, expected);
    EXPECT_EQ(evidence_class_name(EvidenceClass::Negative), "negative");
    EXPECT_EQ(evidence_class_name(EvidenceClass::Observed), "observed");
    EXPECT_EQ(evidence_class_name(EvidenceClass::Assertion), "assertion");
}

// Generated replies: each line is one JSON object (read back by nlohmann), ends in
// its only line feed, and holds no CR, and no blank or tab outside strings.
TEST(ResponseTest, GeneratedRepliesAreSingleCompactLines) {
    std::mt19937 random(80);
    // C3 A9 is one piece, so a text cannot hold half a character; the parser below refuses strings
    // that are not UTF-8.
    const std::vector<std::string> pieces = {"a", "b", " ", "\t", "\r", "\n", "\"", "\\", "/", "\x01", "\x7F", "\xC3\xA9"};
    auto text = [&] {
        std::string s;
        for (auto length = random() % 8; length > 0; --length) s += pieces[random() % pieces.size()];
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        Response r = random() % 2 ? Response::success() : Response::failure(text(), random() % 2);
        if (random() % 2) r.id_evidence.push_back({text(), EvidenceClass(random() % 4)});
        if (random() % 2) r.png_base64 = text();
        if (random() % 2) r.capture_revision = random();
        if (random() % 2) r.fast_animations = random() % 2;
        if (random() % 2) r.data = Object{{text(), Array{text(), 0.5, std::uint64_t{random()}}}};
        if (random() % 2) r.memory_sample = MemorySample{random() % 2 ? std::optional<std::uint64_t>(random()) : std::nullopt, text()};
        r.main_thread_stalled = random() % 2;
        r.fast_retry = random() % 2;
        r.screenshot_unsupported = random() % 2;
        const std::string line = response_line(r);
        // The first line feed has to be the last byte, which proves in one test that it is there
        // and that it is alone.
        ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
        ASSERT_EQ(line.find('\r'), std::string::npos) << line;
        bool in_string = false;
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            // Steps over the escaped character, so that an escaped quote inside a string does not
            // count as its end.
            if (in_string && line[i] == '\\') {
                ++i;
            } else if (line[i] == '"') {
                in_string = !in_string;
            } else if (!in_string) {
                ASSERT_TRUE(line[i] != ' ' && line[i] != '\t') << line;
            }
        }
        // Malformed text makes parse throw, which fails the test.
        const auto parsed = nlohmann::json::parse(line);
        ASSERT_TRUE(parsed.is_object());
        EXPECT_EQ(parsed["ok"], r.ok);
        EXPECT_FALSE(parsed.contains("fast_retry"));
        if (r.error) {
            EXPECT_EQ(parsed["error"], *r.error);
        }
        EXPECT_EQ(parsed.contains("capture_revision"), r.capture_revision.has_value());
        // Written only when true, so the member's presence has to equal the flag.
        EXPECT_EQ(parsed.contains("main_thread_stalled"), r.main_thread_stalled);
    }
}

}  // namespace
