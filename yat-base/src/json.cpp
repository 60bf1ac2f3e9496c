/*
 * Reads JSON one token per call and writes it piece by piece into a string. For the reader,
 * `expect_` says what may come next and `stack_` holds one opening bracket per open container, so
 * that a comma is known to lead to a key or to an element. Keys, strings and numbers leave their
 * text in `text_`. The first error is kept, and `next` returns it again from then on. The writer
 * remembers only whether a comma is due, so its caller must make the calls in an order that forms
 * valid JSON.
 */
#include "yat/base/json.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "yat/base/float_text.hpp"
#include "yat/base/utf8.hpp"

namespace yat::json {

namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string_view describe(ReadErrorKind kind) noexcept {
    switch (kind) {
        case ReadErrorKind::UnexpectedEnd: return "unexpected end of input";
        case ReadErrorKind::UnexpectedCharacter: return "unexpected character";
        case ReadErrorKind::InvalidEscape: return "invalid escape";
        case ReadErrorKind::UnpairedSurrogate: return "unpaired surrogate";
        case ReadErrorKind::InvalidUtf8: return "invalid UTF-8";
        case ReadErrorKind::ControlCharacter: return "control character in string";
        case ReadErrorKind::InvalidNumber: return "invalid number";
        case ReadErrorKind::TrailingCharacters: return "trailing characters";
        case ReadErrorKind::TooDeep: return "nesting too deep";
        case ReadErrorKind::NumberOutOfRange: return "number out of range";
    }
    return "invalid JSON";
}

ReadContext Reader::context() const noexcept {
    switch (expect_) {
        case Expect::Value: return ReadContext::Value;
        case Expect::ValueOrEndArray: return ReadContext::FirstElement;
        case Expect::NextElement: return ReadContext::NextElement;
        case Expect::KeyOrEndObject: return ReadContext::FirstKey;
        case Expect::Key: return ReadContext::NextKey;
        case Expect::CommaOrEnd: return ReadContext::CommaOrEnd;
        case Expect::Done: return ReadContext::AfterValue;
    }
    return ReadContext::Value;
}

// Takes the context from `expect_`, so it must run before the state moves on.
std::expected<Token, ReadError> Reader::fail(ReadErrorKind kind, std::size_t at) {
    return fail(kind, at, context());
}

// Storing the error is what makes a failure final. The innermost open bracket goes with it, or
// '\0' outside any container.
std::expected<Token, ReadError> Reader::fail(ReadErrorKind kind, std::size_t at, ReadContext context) {
    error_ = ReadError{kind, at, context, stack_.empty() ? '\0' : stack_.back()};
    return std::unexpected(*error_);
}

// Moves past blanks but takes no token, and looks at neither `error_` nor `expect_`: the character
// returned may be one that `next` refuses.
std::optional<char> Reader::peek() noexcept {
    skip_blanks();
    if (pos_ >= input_.size()) return std::nullopt;
    return input_[pos_];
}

void Reader::skip_blanks() noexcept {
    while (pos_ < input_.size()) {
        char c = input_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++pos_;
    }
}

// Called after a whole value, never after a key. With no container open the document is complete;
// otherwise a comma or a closing bracket must follow.
void Reader::after_value() noexcept { expect_ = stack_.empty() ? Expect::Done : Expect::CommaOrEnd; }

// The caller has already matched `bracket` with the top of the stack. The pop comes before
// `after_value`, which reads the stack: closing `[1]` empties it and so leads to `Done`.
std::expected<Token, ReadError> Reader::close(char bracket) {
    ++pos_;
    stack_.pop_back();
    after_value();
    return bracket == '}' ? Token::EndObject : Token::EndArray;
}

std::expected<Token, ReadError> Reader::next() {
    if (error_) return std::unexpected(*error_);
    // Goes round again only after a comma, which is no token of its own.
    for (;;) {
        skip_blanks();
        // Comes before the check for the end of input, because here the end is what should follow.
        // Further calls give `End` again.
        if (expect_ == Expect::Done) {
            if (pos_ < input_.size()) return fail(ReadErrorKind::TrailingCharacters, pos_);
            return Token::End;
        }
        if (pos_ >= input_.size()) return fail(ReadErrorKind::UnexpectedEnd, pos_);
        char c = input_[pos_];
        switch (expect_) {
            case Expect::KeyOrEndObject:
                // Only right after `{`. A comma leads to `Key` instead, so `{"a":1,}` fails at its
                // closing brace.
                if (c == '}') return close('}');
                [[fallthrough]];
            case Expect::Key: {
                if (c != '"') return fail(ReadErrorKind::UnexpectedCharacter, pos_);
                if (auto r = read_string(); !r) return std::unexpected(r.error());
                skip_blanks();
                if (pos_ >= input_.size()) return fail(ReadErrorKind::UnexpectedEnd, pos_, ReadContext::Colon);
                if (input_[pos_] != ':') return fail(ReadErrorKind::UnexpectedCharacter, pos_, ReadContext::Colon);
                ++pos_;
                expect_ = Expect::Value;
                return Token::Key;
            }
            case Expect::ValueOrEndArray:
                if (c == ']') return close(']');
                return read_value();
            case Expect::Value:
            case Expect::NextElement:
                return read_value();
            case Expect::CommaOrEnd: {
                char open = stack_.back();
                if (c == ',') {
                    ++pos_;
                    // After a comma a closing bracket no longer fits: `[1,]` goes to `read_value`
                    // at the `]` and fails as an unexpected character.
                    expect_ = open == '{' ? Expect::Key : Expect::NextElement;
                    continue;
                }
                if ((open == '{' && c == '}') || (open == '[' && c == ']')) return close(c);
                return fail(ReadErrorKind::UnexpectedCharacter, pos_);
            }
            case Expect::Done:
                break;
        }
    }
}

// `next` has skipped the blanks and made sure that a byte is left at `pos_`.
std::expected<Token, ReadError> Reader::read_value() {
    char c = input_[pos_];
    switch (c) {
        case '{':
        case '[':
            // Checked before the push: with a bound of 2, `[[` opens both arrays and a third
            // bracket fails at its own position.
            if (stack_.size() >= max_depth_) return fail(ReadErrorKind::TooDeep, pos_);
            ++pos_;
            stack_.push_back(c);
            expect_ = c == '{' ? Expect::KeyOrEndObject : Expect::ValueOrEndArray;
            return c == '{' ? Token::BeginObject : Token::BeginArray;
        case '"':
            if (auto r = read_string(); !r) return std::unexpected(r.error());
            after_value();
            return Token::String;
        case 't': return read_literal("true", Token::True);
        case 'f': return read_literal("false", Token::False);
        case 'n': return read_literal("null", Token::Null);
        default:
            if (c == '-' || is_digit(c)) {
                if (auto r = read_number(); !r) return std::unexpected(r.error());
                after_value();
                return Token::Number;
            }
            return fail(ReadErrorKind::UnexpectedCharacter, pos_);
    }
}

// The fault lies at the first byte that differs: `trux` fails at offset 3, and `tru` at the end of
// the input. What follows the word is left to the next call, which refuses the `x` of `truex`.
std::expected<Token, ReadError> Reader::read_literal(std::string_view word, Token token) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (pos_ + i >= input_.size()) return fail(ReadErrorKind::UnexpectedEnd, input_.size(), ReadContext::Literal);
        if (input_[pos_ + i] != word[i])
            return fail(ReadErrorKind::UnexpectedCharacter, pos_ + i, ReadContext::Literal);
    }
    pos_ += word.size();
    after_value();
    return token;
}

// Checks the grammar and converts nothing: `text_` gets the number as written, so the caller picks
// the type and no digits are lost to rounding here.
std::expected<void, ReadError> Reader::read_number() {
    const std::size_t start = pos_;
    auto at_end = [&] { return pos_ >= input_.size(); };
    // Tells a number cut short from a wrong one: `1.` at the end of the input is an unexpected
    // end, while `1.x` is invalid at the `x`.
    auto bad = [&]() -> std::expected<void, ReadError> {
        return std::unexpected(fail(at_end() ? ReadErrorKind::UnexpectedEnd : ReadErrorKind::InvalidNumber, pos_,
                                    ReadContext::Number)
                                   .error());
    };
    if (input_[pos_] == '-') ++pos_;
    if (at_end() || !is_digit(input_[pos_])) return bad();
    if (input_[pos_] == '0') {
        ++pos_;
        // One leading zero only: "01" is a malformed number, not a zero and a stray digit.
        if (!at_end() && is_digit(input_[pos_])) return bad();
    } else {
        while (!at_end() && is_digit(input_[pos_])) ++pos_;
    }
    if (!at_end() && input_[pos_] == '.') {
        ++pos_;
        if (at_end() || !is_digit(input_[pos_])) return bad();
        while (!at_end() && is_digit(input_[pos_])) ++pos_;
    }
    if (!at_end() && (input_[pos_] == 'e' || input_[pos_] == 'E')) {
        ++pos_;
        if (!at_end() && (input_[pos_] == '+' || input_[pos_] == '-')) ++pos_;
        if (at_end() || !is_digit(input_[pos_])) return bad();
        while (!at_end() && is_digit(input_[pos_])) ++pos_;
    }
    text_ = input_.substr(start, pos_ - start);
    return {};
}

namespace {

// Whether any byte of a word is below `n` (at most 128): exact for the word as a
// whole, which is all that is asked here.
constexpr bool has_byte_below(std::uint64_t word, std::uint64_t n) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    // A byte below `n` borrows and gets its high bit set; `~word` drops bytes that had it before.
    // The borrow can also mark the next byte up, as with 0x20 above 0x1F for `n` = 0x20, but only
    // when a lower byte truly is below `n`. So the yes or no is right, while the marked position
    // may not be.
    return ((word - ones * n) & ~word & ones * 0x80) != 0;
}

// The xor turns each byte equal to `byte` into 0, the one value below 1.
constexpr bool has_byte(std::uint64_t word, unsigned char byte) noexcept {
    return has_byte_below(word ^ (0x0101010101010101u * byte), 1);
}

#if defined(__SSE2__)
// One bit for each of sixteen bytes that ends a string, starts an escape or is a
// control character.
unsigned string_stops(__m128i bytes) noexcept {
    // SSE2 compares bytes for order only as signed, which would take 0x80 and up for control
    // characters. The unsigned maximum with 0x1F equals 0x1F just for bytes up to 0x1F.
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i stop = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))), control);
    return static_cast<unsigned>(_mm_movemask_epi8(stop));
}
#endif

// The first byte of `text` from `at` on that ends a string, starts an escape or
// is a control character, stepped to sixteen or eight bytes at a time: ids,
// actors, values and notes are long runs of plain bytes. The text's size when
// none does. The bytes passed over are or-ed into `bits`, whose high bits then
// tell whether they were all ASCII.
std::size_t next_string_stop(std::string_view text, std::size_t at, std::uint64_t& bits) noexcept {
#if defined(__SSE2__)
    // Loads only while sixteen bytes are left, so nothing past the text is read; the shorter loops
    // below take the rest.
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const unsigned stops = string_stops(bytes);
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (stops != 0) {
            const int plain = std::countr_zero(stops);
            // Only the bytes before the stop count: with the stop at index 3 the mask is 0b111. A
            // non-ASCII byte after the closing quotation mark thus does not cost this string a
            // UTF-8 check.
            if (high & ((1u << plain) - 1)) bits |= 0x80;
            return at + static_cast<std::size_t>(plain);
        }
        if (high) bits |= 0x80;
    }
#endif
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        // The word test tells that a stop is present, not where. Leaving before the word is or-ed
        // in lets the byte loop find the place and add just the bytes ahead of it.
        if (has_byte(word, '"') || has_byte(word, '\\') || has_byte_below(word, 0x20)) break;
        bits |= word;
    }
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c == '"' || c == '\\') return at;
        bits |= c;
    }
    return at;
}

}  // namespace

// Works in two ways. Without an escape the text is cut straight from the input. The first escape
// switches to `buffer_`, where raw runs and decoded escapes are appended in turn: for `a\nb` the
// run "a", a line feed, then the run "b" at the closing quotation mark.
std::expected<void, ReadError> Reader::read_string() {
    ++pos_;  // opening quotation mark
    const std::size_t start = pos_;
    bool copied = false;
    std::size_t run = start;  // start of the raw run not yet copied
    // The bytes met so far or-ed: an ASCII string, the most of a document's keys,
    // ids and values, needs no check of its UTF-8.
    std::uint64_t bits = 0;
    // All eight high bits are tested because the word loop ors in whole words, so a non-ASCII byte
    // may show up at any of the eight places.
    auto ascii = [&] { return (bits & 0x8080808080808080u) == 0; };
    // Checking run by run loses nothing: a run ends before a quotation mark or a backslash, both
    // ASCII, and no well-formed sequence has an ASCII byte inside it.
    auto flush_run = [&](std::size_t end) -> bool {
        std::string_view raw = input_.substr(run, end - run);
        if (!ascii() && !is_valid_utf8(raw)) return false;
        buffer_.append(raw);
        return true;
    };
    // Every fault names the byte at fault, so a caller counting columns counts it.
    auto failed = [&](ReadErrorKind kind, std::size_t at,
                      ReadContext context = ReadContext::String) -> std::expected<void, ReadError> {
        return std::unexpected(fail(kind, at, context).error());
    };
    // Takes exactly four digits and leaves `pos_` after them; `00e9` builds 0, 0, 14, then 14 * 16
    // + 9 = 233. The length is checked first, so the loop may index freely.
    auto read_hex4 = [&](char32_t& out) -> std::expected<void, ReadError> {
        if (pos_ + 4 > input_.size()) return failed(ReadErrorKind::UnexpectedEnd, input_.size(), ReadContext::HexEscape);
        out = 0;
        for (int i = 0; i < 4; ++i, ++pos_) {
            int v = hex_value(input_[pos_]);
            if (v < 0) return failed(ReadErrorKind::InvalidEscape, pos_, ReadContext::HexEscape);
            out = out * 16 + static_cast<char32_t>(v);
        }
        return {};
    };
    for (;;) {
        pos_ = next_string_stop(input_, pos_, bits);
        if (pos_ >= input_.size()) return failed(ReadErrorKind::UnexpectedEnd, pos_);
        auto c = static_cast<unsigned char>(input_[pos_]);
        if (c == '"') {
            if (!copied) {
                text_ = input_.substr(start, pos_ - start);
                if (!ascii() && !is_valid_utf8(text_)) return failed(ReadErrorKind::InvalidUtf8, start);
            } else {
                if (!flush_run(pos_)) return failed(ReadErrorKind::InvalidUtf8, run);
                text_ = buffer_;
            }
            ++pos_;
            return {};
        }
        // Past this line only a backslash is left, as `next_string_stop` halts at nothing else.
        if (c < 0x20) return failed(ReadErrorKind::ControlCharacter, pos_);
        // An escape.
        if (!copied) {
            // The buffer is shared by all strings of the reader, so the text of an earlier one
            // must go first.
            buffer_.clear();
            copied = true;
        }
        // The raw bytes ahead of the escape go in before its decoded character, which keeps the
        // order of the text.
        if (!flush_run(pos_)) return failed(ReadErrorKind::InvalidUtf8, run);
        ++pos_;
        if (pos_ >= input_.size()) return failed(ReadErrorKind::UnexpectedEnd, pos_);
        // `pos_` is now past the escape's letter, which is why the faults below step back by one.
        char e = input_[pos_++];
        switch (e) {
            case '"': buffer_.push_back('"'); break;
            case '\\': buffer_.push_back('\\'); break;
            case '/': buffer_.push_back('/'); break;
            case 'b': buffer_.push_back('\b'); break;
            case 'f': buffer_.push_back('\f'); break;
            case 'n': buffer_.push_back('\n'); break;
            case 'r': buffer_.push_back('\r'); break;
            case 't': buffer_.push_back('\t'); break;
            case 'u': {
                char32_t cp;
                if (auto r = read_hex4(cp); !r) return r;
                // A low half that comes first has no partner, whatever follows it.
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    return failed(ReadErrorKind::UnpairedSurrogate, pos_ - 1, ReadContext::HexEscape);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    for (char expected : {'\\', 'u'}) {
                        if (pos_ >= input_.size()) return failed(ReadErrorKind::UnexpectedEnd, pos_);
                        if (input_[pos_] != expected)
                            return failed(ReadErrorKind::UnpairedSurrogate, pos_, ReadContext::SurrogateEscape);
                        ++pos_;
                    }
                    char32_t low;
                    if (auto r = read_hex4(low); !r) return r;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return failed(ReadErrorKind::UnpairedSurrogate, pos_ - 1, ReadContext::HexEscape);
                    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                // `append_utf8` does not check its argument. Lone halves were refused above, and a
                // pair reaches 0x10FFFF at most.
                append_utf8(buffer_, cp);
                break;
            }
            default:
                return failed(ReadErrorKind::InvalidEscape, pos_ - 1);
        }
        // The next raw run starts after the escape; otherwise the escape's own characters would be
        // copied as text.
        run = pos_;
    }
}

// Returns the first token of what it skipped. For a container it reads on until the stack is back
// at its old depth. Any other token is returned as it comes: at the `]` of an array it closes the
// array and gives `EndArray`, and before a key it takes the key alone, not its value.
std::expected<Token, ReadError> Reader::skip_value() {
    const std::size_t base = stack_.size();
    auto first = next();
    if (!first) return first;
    Token t = *first;
    if (t != Token::BeginObject && t != Token::BeginArray) return t;
    while (stack_.size() > base) {
        auto r = next();
        if (!r) return r;
    }
    return t;
}

std::expected<Token, ReadError> Reader::skip_value_unbounded() {
    // Lifting the bound for the skip alone: the reader keeps one byte per open
    // container, so depth costs memory in proportion to the input and no stack.
    const std::size_t bound = std::exchange(max_depth_, std::numeric_limits<std::size_t>::max());
    auto first = skip_value();
    // An error comes back as a value, so the bound is restored on failure too.
    max_depth_ = bound;
    return first;
}

// Takes digits only, so `-0`, `1.0` and `1e3` give none although they are valid JSON numbers. A
// value past 64 bits, from 18446744073709551616 on, gives none as well. Leading zeros pass here:
// "007" is 7.
std::optional<std::uint64_t> parse_unsigned(std::string_view number) noexcept {
    if (number.empty()) return std::nullopt;
    for (char c : number)
        if (!is_digit(c)) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    return value;
}

// Plain bytes are stepped over sixteen or eight at a time and copied in runs,
// into room made for the text once: a note's whole text is written at each save,
// and a long one grown by doubling would be copied again at each step.
void append_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Counts the two quotation marks but no escapes; a text with escapes may still make the string
    // grow.
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    std::size_t run = 0;
    std::uint64_t bits = 0;  // unasked: any text is written as it is
    // `run` is the first byte not yet written, and each search starts there, past the byte just
    // escaped. For `a"b` the stop is at 1: "a" and the escaped mark are written, `run` becomes 2,
    // and "b" follows after the loop.
    for (std::size_t at = next_string_stop(text, 0, bits); at < text.size(); at = next_string_stop(text, run, bits)) {
        const auto c = static_cast<unsigned char>(text[at]);
        out.append(text.substr(run, at - run));
        run = at + 1;
        out.push_back('\\');
        switch (c) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '\b': out.push_back('b'); break;
            case '\t': out.push_back('t'); break;
            case '\n': out.push_back('n'); break;
            case '\f': out.push_back('f'); break;
            case '\r': out.push_back('r'); break;
            default:
                out.append("u00");
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xF]);
        }
    }
    out.append(text.substr(run));
    out.push_back('"');
}

// Commas are written ahead of an item, never behind one, so none is left hanging before a closing
// bracket. Whatever writes an item must call this first and then set `need_comma_` for the next.
void Writer::separate() {
    if (need_comma_) out_.push_back(',');
}

Writer& Writer::begin_object() {
    separate();
    out_.push_back('{');
    need_comma_ = false;
    return *this;
}

// The flag is set even for an empty object, because the object is itself an item of its parent: in
// `[{},1]` the comma is due after `{}`. Nothing checks that an object is what is open.
Writer& Writer::end_object() {
    out_.push_back('}');
    need_comma_ = true;
    return *this;
}

Writer& Writer::begin_array() {
    separate();
    out_.push_back('[');
    need_comma_ = false;
    return *this;
}

Writer& Writer::end_array() {
    out_.push_back(']');
    need_comma_ = true;
    return *this;
}

// Clears the flag after the colon, so that the value follows without a comma.
Writer& Writer::key(std::string_view name) {
    separate();
    append_string(out_, name);
    out_.push_back(':');
    need_comma_ = false;
    return *this;
}

Writer& Writer::string(std::string_view value) {
    separate();
    append_string(out_, value);
    need_comma_ = true;
    return *this;
}

Writer& Writer::number(std::uint64_t value) {
    separate();
    // The longest value has 20 digits, so it fits and `ec` needs no check.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, end);
    need_comma_ = true;
    return *this;
}

Writer& Writer::number(std::int64_t value) {
    separate();
    // The lowest value takes 20 characters with its sign.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, end);
    need_comma_ = true;
    return *this;
}

Writer& Writer::number(double value) {
    // JSON has no NaN or infinity. This leaves before `separate`, as `null` calls it too and a
    // second comma would be written.
    if (!std::isfinite(value)) return null();
    separate();
    // `float_text` keeps a whole number recognisable as a float: 3 is written as 3.0, which
    // `parse_unsigned` does not accept.
    out_ += float_text(value);
    need_comma_ = true;
    return *this;
}

Writer& Writer::boolean(bool value) {
    separate();
    out_.append(value ? "true" : "false");
    need_comma_ = true;
    return *this;
}

Writer& Writer::null() {
    separate();
    out_.append("null");
    need_comma_ = true;
    return *this;
}

// `json` must be exactly one complete value: it is copied unchecked and counted as one item.
Writer& Writer::raw(std::string_view json) {
    separate();
    out_.append(json);
    need_comma_ = true;
    return *this;
}

}  // namespace yat::json
