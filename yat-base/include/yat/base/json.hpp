// The system's one JSON reader and writer.
//
// `Reader` is a strict pull parser for RFC 8259 text: it hands out one token at a
// time and never builds a tree, so a caller walks the exact shape it expects and
// refuses anything else. It is meant for untrusted input: raw control characters,
// bad escapes, unpaired surrogates and bytes that are not UTF-8 are errors, numbers
// are handed out as their exact digit text (the caller decides what range it
// accepts), and nesting is bounded. Size limits belong to the caller, checked
// before reading starts.
//
// `Writer` produces compact text (no blanks) with one canonical string form, so
// equal values always give equal bytes.
//
// Trap: `Reader::text()` is a view into the input or into the reader's own buffer
// and is only valid until the next call of `next()`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yat::json {

enum class Token : std::uint8_t {
    BeginObject,
    EndObject,
    BeginArray,
    EndArray,
    Key,     // an object member's name; text() holds it decoded
    String,  // text() holds the decoded string
    Number,  // text() holds the number exactly as written
    True,
    False,
    Null,
    End,  // the value is complete and only white space followed it
};

enum class ReadErrorKind : std::uint8_t {
    UnexpectedEnd,        // the text ended inside a value
    UnexpectedCharacter,  // a character that cannot stand here
    InvalidEscape,        // an unknown escape or a malformed \u escape
    UnpairedSurrogate,    // a \u escape of half a surrogate pair
    InvalidUtf8,          // string bytes that are not UTF-8
    ControlCharacter,     // a raw character below U+0020 inside a string
    InvalidNumber,        // a number that breaks the JSON grammar
    TrailingCharacters,   // something other than white space after the value
    TooDeep,              // more nested arrays and objects than allowed
    NumberOutOfRange,     // a number past the range of a 64-bit float (`read_value` only)
};

// Where the reader stood when it failed: what it was reading or waiting for. With
// the kind and the innermost open container it tells a caller that words its own
// messages "a comma before a closing bracket" from "a key that is not a string".
enum class ReadContext : std::uint8_t {
    Value,          // a value must start: the top level or after a key
    FirstElement,   // just after '['
    NextElement,    // after a comma in an array
    FirstKey,       // just after '{'
    NextKey,        // after a comma in an object
    Colon,          // after a key
    CommaOrEnd,     // after an element or a member
    AfterValue,     // the value is complete
    Literal,        // inside true, false or null
    Number,         // inside a number
    String,         // inside a string or a key
    HexEscape,      // inside the four digits of a \u escape
    SurrogateEscape,  // where the \u escape of a low surrogate must follow a high one
};

struct ReadError {
    ReadErrorKind kind;
    // Byte offset in the input of the byte at fault: the character that cannot stand
    // there, or the input's size where it ended too early.
    std::size_t offset;
    ReadContext context = ReadContext::Value;
    char open = 0;  // '{' or '[' of the innermost open container, 0 at the top level
    bool operator==(const ReadError&) const = default;
};

// A short English description of the kind ("unexpected end of input", ...).
std::string_view describe(ReadErrorKind kind) noexcept;

class Reader {
public:
    static constexpr std::size_t default_max_depth = 256;

    explicit Reader(std::string_view input, std::size_t max_depth = default_max_depth) noexcept
        : input_(input), max_depth_(max_depth) {}

    // The next token; after an error the reader stays failed with the same error.
    [[nodiscard]] std::expected<Token, ReadError> next();

    // The text of the last Key, String or Number token.
    std::string_view text() const noexcept { return text_; }

    // Skips one whole value; call it where a value is due (after a Key, or where an
    // array element may start). Returns the value's first token, so a caller can
    // tell what it skipped; an array's end in place of an element is returned too.
    [[nodiscard]] std::expected<Token, ReadError> skip_value();

    // As `skip_value`, without the nesting bound: a value the caller drops costs no
    // stack of its own, so it may nest deeper than what the caller reads.
    [[nodiscard]] std::expected<Token, ReadError> skip_value_unbounded();

    // The next byte after white space, not consumed; none at the end of the input.
    std::optional<char> peek() noexcept;

    // How many arrays and objects are open.
    std::size_t depth() const noexcept { return stack_.size(); }
    std::size_t offset() const noexcept { return pos_; }

private:
    enum class Expect : std::uint8_t { Value, ValueOrEndArray, NextElement, KeyOrEndObject, Key, CommaOrEnd, Done };

    std::expected<Token, ReadError> fail(ReadErrorKind kind, std::size_t at);
    std::expected<Token, ReadError> fail(ReadErrorKind kind, std::size_t at, ReadContext context);
    ReadContext context() const noexcept;
    std::expected<Token, ReadError> read_value();
    std::expected<void, ReadError> read_string();
    std::expected<void, ReadError> read_number();
    std::expected<Token, ReadError> read_literal(std::string_view word, Token token);
    std::expected<Token, ReadError> close(char bracket);
    void after_value() noexcept;
    void skip_blanks() noexcept;

    std::string_view input_;
    std::size_t pos_ = 0;
    std::size_t max_depth_;
    Expect expect_ = Expect::Value;
    std::vector<char> stack_;  // '{' or '[' per open container
    std::string buffer_;       // decoded strings that held escapes
    std::string_view text_;
    std::optional<ReadError> error_;
};

// A number token's text as an unsigned 64-bit integer: digits only. A minus sign
// ("-0" too), a fraction, an exponent or a value past 2^64 - 1 give none.
std::optional<std::uint64_t> parse_unsigned(std::string_view number) noexcept;

// Appends `text` as a JSON string in the canonical form: quotation mark and reverse
// solidus escaped with a reverse solidus, U+0008, U+0009, U+000A, U+000C and U+000D
// as \b \t \n \f \r, every other character below U+0020 as \u00XX with lower-case
// hex digits, everything else (solidus, U+007F, non-ASCII) as its own bytes.
void append_string(std::string& out, std::string_view text);

// Compact JSON text, built value by value; the writer places commas and colons.
// It does not check the shape: closing what was not opened is the caller's fault.
class Writer {
public:
    Writer& begin_object();
    Writer& end_object();
    Writer& begin_array();
    Writer& end_array();
    Writer& key(std::string_view name);
    Writer& string(std::string_view value);
    Writer& number(std::uint64_t value);
    Writer& number(std::int64_t value);
    // The shortest fixed text that reads back as the value, "3.0" for a whole one
    // (`float_text`); NaN and the infinities, which JSON cannot hold, as null.
    Writer& number(double value);
    Writer& boolean(bool value);
    Writer& null();
    // Text that is already JSON, placed as one value.
    Writer& raw(std::string_view json);

    std::size_t size() const noexcept { return out_.size(); }
    const std::string& text() const noexcept { return out_; }
    std::string take() noexcept { return std::move(out_); }

private:
    void separate();
    std::string out_;
    bool need_comma_ = false;
};

}  // namespace yat::json
