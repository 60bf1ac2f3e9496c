#include "yat/base/json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using yat::json::ReadErrorKind;
using yat::json::Reader;
using yat::json::Token;

// Reads the whole text and writes it back through the writer: the canonical form.
std::optional<std::string> rewrite(std::string_view text) {
    Reader reader(text);
    yat::json::Writer writer;
    for (;;) {
        auto token = reader.next();
        if (!token) return std::nullopt;
        switch (*token) {
            case Token::BeginObject: writer.begin_object(); break;
            case Token::EndObject: writer.end_object(); break;
            case Token::BeginArray: writer.begin_array(); break;
            case Token::EndArray: writer.end_array(); break;
            case Token::Key: writer.key(reader.text()); break;
            case Token::String: writer.string(reader.text()); break;
            case Token::Number: writer.raw(reader.text()); break;
            case Token::True: writer.boolean(true); break;
            case Token::False: writer.boolean(false); break;
            case Token::Null: writer.null(); break;
            case Token::End: return writer.take();
        }
    }
}

std::optional<ReadErrorKind> first_error(std::string_view text) {
    Reader reader(text);
    for (;;) {
        auto token = reader.next();
        if (!token) return token.error().kind;
        if (*token == Token::End) return std::nullopt;
    }
}

TEST(JsonReader, AcceptsAndRefusesLikeTheOracle) {
    const char* texts[] = {
        "{}", "[]", " {\"a\" : [1, -2, 3.5e+2, 0, -0, true, false, null]} \r\n\t", "\"x\"", "0", "-0.0E-0",
        "[[[]]]", "{\"a\":{\"b\":{}}}", "\"\\ud83d\\ude00\"", "\"\\u00e9/\\/\"", "\"\xc3\xa9\"",
        // refused
        "", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "01", "1.", ".5", "1e", "+1", "-",
        "\"\\x\"", "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83d\\u0041\"", "\"a\nb\"", "\"\xff\"", "\"\xc0\xaf\"",
        "{} {}", "[1] x", "tru", "nul", "[1 2]", "\"abc", "\"\\u12\"", "{\"a\":}", "[,1]",
        "'a'", "NaN", "[-]", "[1.e5]", "\"\\uD800\\uDBFF\"",
    };
    for (const char* text : texts) {
        bool oracle = nlohmann::json::accept(text);
        bool ours = !first_error(text).has_value();
        EXPECT_EQ(ours, oracle) << "text: " << text;
        if (ours && oracle) {
            // Strings decode alike: compare the decoded value of a top-level string.
            auto parsed = nlohmann::json::parse(text);
            if (parsed.is_string()) {
                Reader reader(text);
                ASSERT_EQ(*reader.next(), Token::String);
                EXPECT_EQ(reader.text(), parsed.get<std::string>()) << text;
            }
        }
    }
}

TEST(JsonReader, ReportsTheKindOfFault) {
    // The oracle skips a byte-order mark; RFC 8259 text never starts with one.
    struct Case {
        const char* text;
        ReadErrorKind kind;
    } cases[] = {
        {"", ReadErrorKind::UnexpectedEnd},
        {"\xef\xbb\xbf{}", ReadErrorKind::UnexpectedCharacter},
        {"[1,", ReadErrorKind::UnexpectedEnd},
        {"[1,]", ReadErrorKind::UnexpectedCharacter},
        {"\"\\q\"", ReadErrorKind::InvalidEscape},
        {"\"\\ud800x\"", ReadErrorKind::UnpairedSurrogate},
        {"\"\xed\xa0\x80\"", ReadErrorKind::InvalidUtf8},  // a raw surrogate
        {"\"a\\n\xfe\"", ReadErrorKind::InvalidUtf8},     // after an escape as well
        {"\"\t\"", ReadErrorKind::ControlCharacter},
        {"1.x", ReadErrorKind::InvalidNumber},
        {"01", ReadErrorKind::TrailingCharacters},
        {"{} x", ReadErrorKind::TrailingCharacters},
    };
    for (const auto& c : cases) EXPECT_EQ(first_error(c.text), c.kind) << c.text;
}

TEST(JsonReader, BoundsNesting) {
    std::string deep(300, '[');
    EXPECT_EQ(first_error(deep), ReadErrorKind::TooDeep);
    std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_EQ(first_error(fine), std::nullopt);
}

TEST(JsonReader, HandsOutKeysAndNumbersAsWritten) {
    Reader reader(R"({"k\"ey":18446744073709551616,"n":-0})");
    ASSERT_EQ(*reader.next(), Token::BeginObject);
    ASSERT_EQ(*reader.next(), Token::Key);
    EXPECT_EQ(reader.text(), "k\"ey");
    ASSERT_EQ(*reader.next(), Token::Number);
    EXPECT_EQ(reader.text(), "18446744073709551616");
    ASSERT_EQ(*reader.next(), Token::Key);
    EXPECT_EQ(reader.depth(), 1u);
    ASSERT_EQ(*reader.next(), Token::Number);
    EXPECT_EQ(reader.text(), "-0");
    EXPECT_EQ(*reader.next(), Token::EndObject);
    EXPECT_EQ(*reader.next(), Token::End);
}

TEST(JsonReader, SkipsWholeValues) {
    Reader reader(R"({"a":{"b":[1,{"c":2}]},"d":3})");
    ASSERT_EQ(*reader.next(), Token::BeginObject);
    ASSERT_EQ(*reader.next(), Token::Key);
    EXPECT_EQ(*reader.skip_value(), Token::BeginObject);
    ASSERT_EQ(*reader.next(), Token::Key);
    EXPECT_EQ(reader.text(), "d");
    EXPECT_EQ(*reader.skip_value(), Token::Number);
    EXPECT_EQ(*reader.next(), Token::EndObject);
    EXPECT_EQ(*reader.next(), Token::End);
}

TEST(JsonNumbers, ParseUnsignedTakesDigitsOnly) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"-0", std::nullopt},
        {"-1", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(yat::json::parse_unsigned(c.text), c.value) << c.text;
}

TEST(JsonWriter, WritesTheCanonicalForm) {
    EXPECT_EQ(rewrite(" { \"a\" : [ 1 , \"x\\/y\" , null , true ] , \"b\" : { } } "),
              R"({"a":[1,"x/y",null,true],"b":{}})");
    std::string out;
    yat::json::append_string(out, std::string("q\"b\\\b\t\n\f\r\x01\x1f\x7f/\xc3\xa9", 15));
    EXPECT_EQ(out, "\"q\\\"b\\\\\\b\\t\\n\\f\\r\\u0001\\u001f\x7f/\xc3\xa9\"");
    // Every string the writer makes reads back to the same text.
    std::string all;
    for (int c = 1; c < 128; ++c) all.push_back(static_cast<char>(c));
    std::string encoded;
    yat::json::append_string(encoded, all);
    EXPECT_EQ(nlohmann::json::parse(encoded).get<std::string>(), all);
    yat::json::Writer w;
    w.begin_array().number(std::uint64_t{18446744073709551615u}).number(std::int64_t{-5}).end_array();
    EXPECT_EQ(w.text(), "[18446744073709551615,-5]");
}

}  // namespace
