// `SqlValue`: one value crossing the driver, in SQLite's five storage classes.
//
// Copies are deep. Equality is `values_equal`, deliberately not `==`: values of
// different classes never compare equal (Int 1 is not Real 1.0), -0.0 equals
// +0.0 and a NaN equals nothing. The debug form ("Int(5)", "Text(\"a\")") is the
// one decode messages show.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/persistence/store_error.hpp"

namespace yat::persistence {

using Blob = std::vector<std::uint8_t>;

// Tag numbers follow the order of the storage classes.
enum class SqlTag : std::uint8_t { Null = 0, Int = 1, Real = 2, Text = 3, Blob = 4 };

class SqlValue {
public:
    using Variant = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

    SqlValue() = default;  // Null
    template <std::signed_integral I>
    SqlValue(I value) : value_(static_cast<std::int64_t>(value)) {}
    template <std::floating_point F>
    SqlValue(F value) : value_(static_cast<double>(value)) {}
    SqlValue(std::string text) : value_(std::move(text)) {}
    SqlValue(std::string_view text) : value_(std::string(text)) {}
    SqlValue(const char* text) : value_(std::string(text)) {}
    SqlValue(Blob bytes) : value_(std::move(bytes)) {}

    SqlTag tag() const noexcept { return static_cast<SqlTag>(value_.index()); }
    bool is_null() const noexcept { return tag() == SqlTag::Null; }
    const std::int64_t* as_int() const noexcept { return std::get_if<std::int64_t>(&value_); }
    const double* as_real() const noexcept { return std::get_if<double>(&value_); }
    const std::string* as_text() const noexcept { return std::get_if<std::string>(&value_); }
    const Blob* as_blob() const noexcept { return std::get_if<Blob>(&value_); }
    const Variant& variant() const noexcept { return value_; }

private:
    Variant value_;
};

bool values_equal(const SqlValue& a, const SqlValue& b) noexcept;
bool values_equal(std::span<const SqlValue> a, std::span<const SqlValue> b) noexcept;

// "Null", "Int(5)", "Real(1.0)", "Real(2.5e-5)", "Text(\"a\\n\")", "Blob([1, 2])".
std::string debug_form(const SqlValue& value);

// Text gives its text; anything else fails with Decode "expected TEXT, found {}".
StoreResult<std::string> value_into_text(SqlValue value);

}  // namespace yat::persistence
