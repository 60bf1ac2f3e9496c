/*
 * Checks the JSON reader, writer and value tree, partly against tables and partly against
 * nlohmann::json as an oracle. Small helpers drive the reader token by token until an error or
 * Token::End, and return the rewritten text or the fault. The sweeping tests slide a quotation
 * mark, escape, control character or bad byte through a 25-byte string, because a reader that
 * takes several bytes at a time can go wrong at one alignment alone. The later tests build values
 * from the reader, write them back and compare the results by meaning, then check how doubles are
 * written.
 */
#include "yat/base/json.hpp"

#include <cmath>

#include "yat/base/float_text.hpp"
#include "yat/base/json_value.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using yat::json::ReadErrorKind;
using yat::json::Reader;
using yat::json::Token;

// Reads the whole text and writes it back through the writer: the canonical form.
std::optional<std::string> rewrite(std::string_view text) {
    // The loop ends in one of two ways: nullopt at the first error, or the writer's text at
    // Token::End. Text after the first value is thus an error too and cannot be dropped unnoticed.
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
            // The number's source text is copied as it stands. Going through a double would change
            // large integers such as 18446744073709551615.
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
            // Agreeing on what is valid does not show that escapes decode alike, so top-level
            // strings are compared by content too, such as the surrogate pair that becomes one
            // four-byte character.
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
        {"01", ReadErrorKind::InvalidNumber},
        {"[-01]", ReadErrorKind::InvalidNumber},
        {"{} x", ReadErrorKind::TrailingCharacters},
    };
    for (const auto& c : cases) EXPECT_EQ(first_error(c.text), c.kind) << c.text;
}

TEST(JsonReader, BoundsNesting) {
    // These brackets are not closed, yet the error must be TooDeep and not UnexpectedEnd: the
    // bound has to act while the text is being read. The default bound thus allows 200 levels and
    // refuses 300.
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
    // This is 2^64, one more than a uint64 holds. The reader hands numbers out as text, so range
    // is a matter for whoever converts them, and the sign of -0 below survives as well.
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
    // Called after a key, skip_value consumes the whole value and returns the token it began with.
    // The nested "b" and "c" are passed over, so the next token is the outer key "d".
    EXPECT_EQ(*reader.skip_value(), Token::BeginObject);
    ASSERT_EQ(*reader.next(), Token::Key);
    EXPECT_EQ(reader.text(), "d");
    EXPECT_EQ(*reader.skip_value(), Token::Number);
    EXPECT_EQ(*reader.next(), Token::EndObject);
    EXPECT_EQ(*reader.next(), Token::End);
}

TEST(JsonNumbers, ParseUnsignedTakesDigitsOnly) {
    // The form counts, not the value: -0, 1.0 and 1e3 are whole numbers yet refused, since a sign,
    // point or exponent is no digit. One past UINT64_MAX gives nullopt and does not wrap.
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

TEST(JsonWriter, EscapesWhatStopsAStringAtEveryPlace) {
    const std::string plain = "abcdefgh\xc3\xa9jklmnopqrstuvw\x7f";  // 25 bytes: a two-byte letter, DEL
    // at runs up to and including size(), so the stop is also tried after the last byte. Place 9
    // is left out because splitting the letter would make invalid UTF-8, on which the oracle's
    // dump() throws.
    for (std::size_t at = 0; at <= plain.size(); ++at) {
        if (at == 9) continue;  // within the two-byte letter
        for (char stop : {'"', '\\', '\n', '\x01', '\x1f'}) {
            // The stop stands once inside the text and twice at its end, which also covers two
            // escapes side by side and one as the last byte.
            const std::string text = plain.substr(0, at) + stop + plain.substr(at) + stop + stop;
            std::string out = "[";
            yat::json::append_string(out, text);
            EXPECT_EQ(out, "[" + nlohmann::json(text).dump()) << "byte " << int(stop) << " at " << at;
        }
    }
}

}  // namespace

namespace {

using yat::json::ReadContext;
using yat::json::Value;

// Like first_error, but keeps the offset, context and open bracket beside the kind.
std::optional<yat::json::ReadError> first_fault(std::string_view text) {
    Reader reader(text);
    for (;;) {
        auto token = reader.next();
        if (!token) return token.error();
        if (*token == Token::End) return std::nullopt;
    }
}

TEST(JsonReader, NamesTheByteAtFaultAndWhatItWaitedFor) {
    struct Case {
        const char* text;
        ReadErrorKind kind;
        std::size_t offset;
        ReadContext context;
        // The bracket of the container the fault lies in, or 0 at the top level.
        char open;
    } cases[] = {
        {"", ReadErrorKind::UnexpectedEnd, 0, ReadContext::Value, 0},
        {"[", ReadErrorKind::UnexpectedEnd, 1, ReadContext::FirstElement, '['},
        {"[1", ReadErrorKind::UnexpectedEnd, 2, ReadContext::CommaOrEnd, '['},
        {"[1,", ReadErrorKind::UnexpectedEnd, 3, ReadContext::NextElement, '['},
        {"[1,]", ReadErrorKind::UnexpectedCharacter, 3, ReadContext::NextElement, '['},
        {"[1 2]", ReadErrorKind::UnexpectedCharacter, 3, ReadContext::CommaOrEnd, '['},
        {"{", ReadErrorKind::UnexpectedEnd, 1, ReadContext::FirstKey, '{'},
        {"{1:2}", ReadErrorKind::UnexpectedCharacter, 1, ReadContext::FirstKey, '{'},
        {"{\"a\":1,}", ReadErrorKind::UnexpectedCharacter, 7, ReadContext::NextKey, '{'},
        {"{\"a\" 1}", ReadErrorKind::UnexpectedCharacter, 5, ReadContext::Colon, '{'},
        {"{\"a\"", ReadErrorKind::UnexpectedEnd, 4, ReadContext::Colon, '{'},
        {"{\"a\":1 x", ReadErrorKind::UnexpectedCharacter, 7, ReadContext::CommaOrEnd, '{'},
        {"[tru]", ReadErrorKind::UnexpectedCharacter, 4, ReadContext::Literal, '['},
        {"nul", ReadErrorKind::UnexpectedEnd, 3, ReadContext::Literal, 0},
        {"-", ReadErrorKind::UnexpectedEnd, 1, ReadContext::Number, 0},
        {"1.x", ReadErrorKind::InvalidNumber, 2, ReadContext::Number, 0},
        {"\"ab", ReadErrorKind::UnexpectedEnd, 3, ReadContext::String, 0},
        {"\"a\tb\"", ReadErrorKind::ControlCharacter, 2, ReadContext::String, 0},
        {"\"\\q\"", ReadErrorKind::InvalidEscape, 2, ReadContext::String, 0},
        {"\"\\u12x4\"", ReadErrorKind::InvalidEscape, 5, ReadContext::HexEscape, 0},
        {"\"\\u12\"", ReadErrorKind::UnexpectedEnd, 6, ReadContext::HexEscape, 0},
        {"\"\\udc00\"", ReadErrorKind::UnpairedSurrogate, 6, ReadContext::HexEscape, 0},
        {"\"\\ud800\\u0041\"", ReadErrorKind::UnpairedSurrogate, 12, ReadContext::HexEscape, 0},
        {"\"\\ud800x\"", ReadErrorKind::UnpairedSurrogate, 7, ReadContext::SurrogateEscape, 0},
        {"\"\\ud800\\n\"", ReadErrorKind::UnpairedSurrogate, 8, ReadContext::SurrogateEscape, 0},
        {"{} x", ReadErrorKind::TrailingCharacters, 3, ReadContext::AfterValue, 0},
    };
    for (const auto& c : cases) {
        auto fault = first_fault(c.text);
        ASSERT_TRUE(fault.has_value()) << c.text;
        EXPECT_EQ(*fault, (yat::json::ReadError{c.kind, c.offset, c.context, c.open})) << c.text;
    }
}

// A string's plain bytes are stepped over eight at a time: whatever ends the
// string, escapes or is refused is met at each place of a long run, in the middle
// of a word of eight and at its edges.
TEST(JsonReader, MeetsWhatStopsAStringAtEveryPlace) {
    const std::string plain = "abcdefgh\xc3\xa9jklmnopqrstuvw\x7f";  // 25 bytes: a two-byte letter, DEL
    for (std::size_t at = 0; at <= plain.size(); ++at) {
        const std::string before = plain.substr(0, at), after = plain.substr(at);
        // Reads one token only, so what follows the string is not judged. The text is copied
        // because the reader it comes from ends with the lambda.
        auto string_of = [](const std::string& json) -> std::optional<std::string> {
            Reader reader(json);
            auto token = reader.next();
            if (!token || *token != Token::String) return std::nullopt;
            return std::string(reader.text());
        };
        // Within the two-byte letter a quotation mark or an escape leaves half a letter.
        if (at != 9) {
            // The quotation mark closes the string early, leaving just the part before it; the
            // rest would be an error, but is not read.
            EXPECT_EQ(string_of("\"" + before + "\"" + after + "\""), before) << "a quotation mark at " << at;
            EXPECT_EQ(string_of("\"" + before + "\\n" + after + "\""), before + "\n" + after) << "an escape at " << at;
        }
        EXPECT_EQ(string_of("\"" + before + after + "\""), plain) << "whole, " << at;
        // The opening quotation mark is byte 0, hence 1 + at. At place 9 the part before ends in
        // half a letter, and the control character must still be what is reported. The zero byte
        // does not cut the text short, as it travels in a std::string with its length.
        for (char control : {'\0', '\t', '\x1f'}) {
            EXPECT_EQ(first_fault("\"" + before + control + after + "\""),
                      (yat::json::ReadError{ReadErrorKind::ControlCharacter, 1 + at, ReadContext::String, 0}))
                << "control " << int(control) << " at " << at;
        }
        EXPECT_EQ(first_fault("\"" + before + "\xff" + after + "\"").value_or(yat::json::ReadError{}).kind,
                  ReadErrorKind::InvalidUtf8)
            << "a byte that is no UTF-8 at " << at;
        EXPECT_EQ(first_fault("\"" + before), (yat::json::ReadError{ReadErrorKind::UnexpectedEnd, 1 + at,
                                                                     ReadContext::String, 0}))
            << "the end at " << at;
    }
}

// An ASCII string is taken without a check of its UTF-8: bytes that are no UTF-8
// are still refused at every place of an otherwise ASCII run, whole or around an
// escape.
TEST(JsonReader, RefusesWhatIsNoUtf8InAnAsciiRunAtEveryPlace) {
    const std::string plain = "abcdefghijklmnopqrstuvwxy";
    for (std::size_t at = 0; at <= plain.size(); ++at) {
        const std::string before = plain.substr(0, at), after = plain.substr(at);
        // The samples are a byte that UTF-8 does not use, a lead byte without its continuation, a
        // raw surrogate and accented letters in a one-byte encoding. The three texts around them
        // have no escape, one after and one before, as an escape may send the string down another
        // path.
        for (const std::string bad : {"\xff", "\xc3", "\xed\xa0\x80", "\xe9t\xe9"}) {
            for (const std::string& text : {"\"" + before + bad + after + "\"", "\"" + before + bad + after + "\\n\"",
                                            "\"\\n" + before + bad + after + "\""}) {
                EXPECT_EQ(first_fault(text).value_or(yat::json::ReadError{}).kind, ReadErrorKind::InvalidUtf8)
                    << text;
            }
        }
        // The counterpart: a valid two-byte letter at the same places must be accepted, so
        // refusing whatever is not ASCII would not pass.
        const std::string letter = "\"" + before + "\xc3\xa9" + after + "\"";
        Reader reader(letter);
        ASSERT_EQ(reader.next(), Token::String);
        EXPECT_EQ(reader.text(), before + "\xc3\xa9" + after);
    }
}

TEST(JsonReader, SkipsADroppedValueDeeperThanItsBound) {
    const std::string deep = "[" + std::string(300, '[') + std::string(300, ']') + ",1]";
    // The bound is 8, but the dropped value is 300 deep. The unbounded skip must bring the depth
    // back to 1, so that the number and the closing bracket after it read as usual.
    Reader reader(deep, 8);
    ASSERT_EQ(*reader.next(), Token::BeginArray);
    EXPECT_EQ(*reader.skip_value_unbounded(), Token::BeginArray);
    EXPECT_EQ(reader.depth(), 1u);
    ASSERT_EQ(*reader.next(), Token::Number);  // the bound holds again after the skip
    EXPECT_EQ(*reader.next(), Token::EndArray);

    // The ordinary skip keeps to the bound: the fourth bracket exceeds 3 even though the value
    // would be thrown away.
    Reader bounded("[[[[1]]]]", 3);
    ASSERT_EQ(*bounded.next(), Token::BeginArray);
    EXPECT_EQ(bounded.skip_value().error().kind, ReadErrorKind::TooDeep);
}

TEST(JsonValue, ClassifiesNumbersByTheirText) {
    // Whole numbers without a sign become uint64 and negative ones int64, as far as they fit; the
    // rest become double. -0 is a double because an integer would lose its sign. Too small a
    // number becomes zero, while one too large for a double gives nullopt instead of infinity.
    struct Case {
        const char* text;
        std::optional<Value> value;
    } cases[] = {
        {"0", Value(std::uint64_t{0})},
        {"18446744073709551615", Value(std::uint64_t{18446744073709551615u})},
        {"18446744073709551616", Value(18446744073709551616.0)},
        {"-1", Value(std::int64_t{-1})},
        {"-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
        {"-9223372036854775809", Value(-9223372036854775809.0)},
        {"-0", Value(-0.0)},
        {"3.0", Value(3.0)},
        {"1e2", Value(100.0)},
        {"1e-400", Value(0.0)},
        {"-1e-400", Value(-0.0)},
        {"0.0000000000000000000000000000000000000000000000001e-300", Value(0.0)},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"100000000000000000000000000000e300", std::nullopt},
        {"1e99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        auto value = yat::json::number_value(c.text);
        EXPECT_EQ(value, c.value) << c.text;
        if (value && value->is<double>() && std::get<double>(value->data) == 0.0) {
            // 0.0 and -0.0 compare equal as doubles, so the check above could miss a lost sign;
            // the sign bit shows it.
            EXPECT_EQ(std::signbit(std::get<double>(value->data)), c.text[0] == '-') << c.text;
        }
    }
}

TEST(JsonValue, ReadsLikeTheOracleWithTheLaterKeyWinning) {
    const char* texts[] = {
        R"({"b":[1,-2,2.5,true,null,"x"],"a":{"n":1,"n":"two"},"B":{}})",
        R"([[],{},"\u00e9",-0.0,1e2,18446744073709551615])",
    };
    for (const char* text : texts) {
        Reader reader(text);
        auto value = yat::json::read_value(reader);
        ASSERT_TRUE(value.has_value()) << text;
        // read_value stops after its value and leaves the rest unread, so the end of the text is
        // checked apart.
        EXPECT_EQ(*reader.next(), Token::End);
        yat::json::Writer writer;
        write_value(writer, *value);
        // The oracle keeps the last of repeated keys and sorts members by key too.
        EXPECT_EQ(nlohmann::json::parse(writer.text()), nlohmann::json::parse(text)) << text;
    }
    Reader reader(R"({"n":1,"n":"two"})");
    auto value = yat::json::read_value(reader);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(std::get<yat::json::Object>(value->data).at("n"), Value("two"));

    Reader too_large("[1e999]");
    auto fault = yat::json::read_value(too_large);
    ASSERT_FALSE(fault.has_value());
    EXPECT_EQ(fault.error().kind, ReadErrorKind::NumberOutOfRange);
    EXPECT_EQ(fault.error().offset, 5u);  // the number's last byte
}

TEST(FloatText, ShortestFixedFormReadsBack) {
    // shortest is the fewest digits that read back to the same double, without an exponent;
    // float_text adds ".0" to a whole number so that it still looks like a float. NaN and infinity
    // stay words and get no suffix.
    struct Case {
        double value;
        const char* shortest;
        const char* float_text;
    } cases[] = {
        {3.0, "3", "3.0"},
        {-0.0, "-0", "-0.0"},
        {0.25, "0.25", "0.25"},
        {1e16, "10000000000000000", "10000000000000000.0"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {18446744073709551616.0, "18446744073709551616", "18446744073709551616.0"},
        {std::nan(""), "NaN", "NaN"},
        {-INFINITY, "-inf", "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(yat::shortest_text(c.value), c.shortest);
        EXPECT_EQ(yat::float_text(c.value), c.float_text);
    }
    // The smallest positive double needs "0.", 323 zeros and a 5 in fixed form, 326 characters, so
    // a buffer sized for ordinary numbers would not do.
    const std::string tiny = yat::float_text(5e-324);
    EXPECT_GT(tiny.size(), 320u);
    EXPECT_EQ(std::strtod(tiny.c_str(), nullptr), 5e-324);

    yat::json::Writer writer;
    // JSON has no NaN, so the writer puts null in its place; 7.0 keeps its ".0".
    writer.begin_array().number(2.5).number(7.0).number(std::nan("")).end_array();
    EXPECT_EQ(writer.text(), "[2.5,7.0,null]");
}

}  // namespace
