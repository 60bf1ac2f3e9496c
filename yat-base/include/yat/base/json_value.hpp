// A JSON value held whole, for the places that keep or hand on a document rather
// than walk it once: script steps, replies, feeds read into a tree.
//
// An object holds one member per key in ascending byte order of the keys; where the
// text had a key twice, the later member replaced the earlier one. Numbers keep
// their kind: an unsigned 64-bit integer, a negative integer (`std::int64_t`, always
// below 0) or a 64-bit float, as `number_value` classifies the text.
//
// Trap: `Value{5}` is ambiguous on purpose; say which kind of number you mean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/base/json.hpp"

namespace yat::json {

struct Value;
using Array = std::vector<Value>;
using Object = std::map<std::string, Value, std::less<>>;

struct Value {
    std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> data;

    Value() noexcept : data(nullptr) {}
    Value(std::nullptr_t) noexcept : data(nullptr) {}
    Value(bool b) noexcept : data(b) {}
    Value(std::uint64_t n) noexcept : data(n) {}
    Value(std::int64_t n) noexcept : data(n) {}
    Value(double n) noexcept : data(n) {}
    Value(std::string s) noexcept : data(std::move(s)) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(Array a) noexcept : data(std::move(a)) {}
    Value(Object o) noexcept : data(std::move(o)) {}

    template <class T>
    bool is() const noexcept {
        return std::holds_alternative<T>(data);
    }
    bool operator==(const Value&) const = default;
};

// A number token's text classified: digits alone within 2^64 - 1 are unsigned; a
// minus sign and digits within -2^63 are negative; everything else (a fraction, an
// exponent, -0, integers outside both ranges) is a float. None when the float's
// magnitude is past the largest double; a number too small to represent is 0.
std::optional<Value> number_value(std::string_view number);

// Reads one whole value where the reader stands (top level, after a key, or where
// an element may start). A number past the float range fails with
// `NumberOutOfRange` at its last byte.
[[nodiscard]] std::expected<Value, ReadError> read_value(Reader& reader);

// The value as compact JSON through `writer`; object members in key order.
void write_value(Writer& writer, const Value& value);

}  // namespace yat::json
