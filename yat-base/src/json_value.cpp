/*
 * Builds a tree of values from the tokens a reader hands out, and walks such a tree to feed a
 * writer. Both directions recurse, one call per nested value, and pass the same reader or writer
 * down, so its position is what the levels share. Number text goes through a separate conversion
 * that tries integers before floating point. The first error ends the whole read and drops what
 * was built so far.
 */
#include "yat/base/json_value.hpp"

#include <charconv>
#include <limits>

namespace yat::json {

namespace {

// Whether a number that `from_chars` found out of range is too large rather than
// too small: its first significant digit stands left of the point once the exponent
// is applied. Too small reads as zero; only too large is refused.
bool beyond_largest(std::string_view number) {
    // In "0.001e400" the two zeros after the point bring place to -2, and -2 + 400 is above 0, so
    // it is too large. "1e-400" gives 1 - 400 and is too small.
    std::size_t i = number.starts_with('-') ? 1 : 0;
    long long place = 0;  // position of the first significant digit relative to the point
    bool seen_point = false, found = false;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        if (number[i] == '.') {
            seen_point = true;
            continue;
        }
        if (!found && number[i] != '0') found = true;
        if (found && !seen_point) ++place;
        if (!found && seen_point) --place;
    }
    long long exponent = 0;
    if (i < number.size()) {
        ++i;
        bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        for (; i < number.size(); ++i) {
            // The cap keeps a long row of exponent digits from overflowing: the largest
            // intermediate is ten times the cap plus 9, which long long holds.
            exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000'000'000LL);  // saturates
        }
        if (negative) exponent = -exponent;
    }
    return place + exponent > 0;
}

}  // namespace

std::optional<Value> number_value(std::string_view number) {
    if (auto u = parse_unsigned(number)) return Value(*u);
    const char* first = number.data();
    const char* last = first + number.size();
    // "-0" is kept out because an integer would lose its sign; the double conversion below keeps
    // it. A whole number below the int64 range, such as -9223372036854775809, fails here and falls
    // through to the nearest double.
    if (number.starts_with('-') && number.find_first_of(".eE") == std::string_view::npos && number != "-0") {
        std::int64_t n = 0;
        auto [end, ec] = std::from_chars(first, last, n);
        if (ec == std::errc{} && end == last) return Value(n);
    }
    double d = 0;
    auto [end, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range) {
        if (beyond_largest(number)) return std::nullopt;
        return Value(number.starts_with('-') ? -0.0 : 0.0);
    }
    if (ec != std::errc{} || end != last) return std::nullopt;
    return Value(d);
}

std::expected<Value, ReadError> read_value(Reader& reader) {
    auto token = reader.next();
    if (!token) return std::unexpected(token.error());
    switch (*token) {
        case Token::Null: return Value();
        case Token::True: return Value(true);
        case Token::False: return Value(false);
        case Token::String: return Value(std::string(reader.text()));
        case Token::Number: {
            if (auto n = number_value(reader.text())) return std::move(*n);
            return std::unexpected(ReadError{ReadErrorKind::NumberOutOfRange, reader.offset() - 1,
                                             ReadContext::Number, 0});
        }
        case Token::BeginArray: {
            Array array;
            // Peeking leaves the token in place, since read_value takes the element's first token
            // itself. An empty array skips the loop.
            while (reader.peek() != ']') {
                auto element = read_value(reader);
                if (!element) return element;
                array.push_back(std::move(*element));
            }
            if (auto end = reader.next(); !end) return std::unexpected(end.error());
            return Value(std::move(array));
        }
        case Token::BeginObject: {
            Object object;
            for (;;) {
                auto next = reader.next();
                if (!next) return std::unexpected(next.error());
                if (*next == Token::EndObject) break;
                // Whatever is not the end of the object is taken as a key. Its text is copied
                // before the recursive call moves the reader on.
                std::string key(reader.text());
                auto member = read_value(reader);
                if (!member) return member;
                // A repeated key keeps its last value: {"a":1,"a":2} ends with a as 2.
                object.insert_or_assign(std::move(key), std::move(*member));
            }
            return Value(std::move(object));
        }
        case Token::EndObject:
        case Token::EndArray:
        case Token::Key:
        case Token::End:
            break;
    }
    // Only a caller that asked where no value can stand gets here.
    return std::unexpected(ReadError{ReadErrorKind::UnexpectedCharacter, reader.offset(), ReadContext::Value, 0});
}

void write_value(Writer& writer, const Value& value) {
    // One overload per stored type, so signed, unsigned and floating-point numbers each reach the
    // writer call as the type they were stored with.
    struct Visit {
        Writer& w;
        void operator()(std::nullptr_t) { w.null(); }
        void operator()(bool b) { w.boolean(b); }
        void operator()(std::uint64_t n) { w.number(n); }
        void operator()(std::int64_t n) { w.number(n); }
        void operator()(double n) { w.number(n); }
        void operator()(const std::string& s) { w.string(s); }
        void operator()(const Array& a) {
            w.begin_array();
            for (const Value& element : a) write_value(w, element);
            w.end_array();
        }
        void operator()(const Object& o) {
            w.begin_object();
            for (const auto& [key, member] : o) {
                w.key(key);
                write_value(w, member);
            }
            w.end_object();
        }
    };
    std::visit(Visit{writer}, value.data);
}

}  // namespace yat::json
