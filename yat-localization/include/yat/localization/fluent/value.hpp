// Values of the Fluent runtime: what a placeable, a variable or a function yields.
//
// A value is text, a number with its formatting options, a custom value (a boxed
// object that knows how to write itself, such as a date-time), nothing, or the
// error value a function returns when it cannot produce anything. Values are plain
// copyable data; a custom value is duplicated through its own `clone`.
//
// Text is owned (`std::string`) or lent (`std::string_view`): formatting passes a
// string literal of the resource and a variable's text as they stand, for the
// length of the call, so a long one costs nothing to pass. Read text through
// `text_of`, which answers both. The trap: a function may answer lent text only of
// what outlives the call, such as a lent argument passed back as it came.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace yat::localization::fluent {

class FormatterCache;

enum class NumberStyle : std::uint8_t { decimal, currency, percent };
enum class CurrencyDisplay : std::uint8_t { symbol, code, name };
enum class PluralType : std::uint8_t { cardinal, ordinal };

// The options a number carries from NUMBER() or a literal to the formatter.
struct NumberOptions {
    std::optional<std::uint64_t> minimum_integer_digits;
    std::optional<std::uint64_t> minimum_fraction_digits;
    std::optional<std::uint64_t> maximum_fraction_digits;
    std::optional<std::uint64_t> minimum_significant_digits;
    std::optional<std::uint64_t> maximum_significant_digits;
    NumberStyle style = NumberStyle::decimal;
    bool use_grouping = true;
    std::optional<std::string> currency;
    CurrencyDisplay currency_display = CurrencyDisplay::symbol;
    PluralType type = PluralType::cardinal;

    bool operator==(const NumberOptions&) const = default;
};

struct Number {
    double value = 0;
    NumberOptions options;

    bool operator==(const Number&) const = default;
};

// A value of a type of its own. Lives only while one message is formatted.
class CustomValue {
public:
    virtual ~CustomValue() = default;
    // For logs and test failures.
    virtual std::string debug() const = 0;
    virtual bool equals(const CustomValue& other) const = 0;
    virtual std::unique_ptr<CustomValue> clone() const = 0;
    // The text in a message of the bundle that owns `cache`.
    virtual std::string text(FormatterCache& cache) const = 0;
    // The text where no bundle's formatters may be used (a bundle shared between
    // threads).
    virtual std::string text_threadsafe() const = 0;
};

// A copyable box around a custom value.
class Custom {
public:
    explicit Custom(std::unique_ptr<CustomValue> value) : value_(std::move(value)) {}
    Custom(const Custom& other) : value_(other.value_->clone()) {}
    Custom(Custom&&) noexcept = default;
    Custom& operator=(const Custom& other) {
        if (this != &other) value_ = other.value_->clone();
        return *this;
    }
    Custom& operator=(Custom&&) noexcept = default;

    const CustomValue& get() const { return *value_; }
    bool operator==(const Custom& other) const { return value_->equals(*other.value_); }

private:
    std::unique_ptr<CustomValue> value_;
};

struct None {
    bool operator==(const None&) const = default;
};
struct Error {
    bool operator==(const Error&) const = default;
};

using Value = std::variant<None, std::string, std::string_view, Number, Custom, Error>;

inline Value number(double value) { return Number{value, {}}; }

// The text of a value that is text, owned or lent; nothing for any other value.
inline std::optional<std::string_view> text_of(const Value& value) {
    if (const auto* owned = std::get_if<std::string>(&value)) return *owned;
    if (const auto* lent = std::get_if<std::string_view>(&value)) return *lent;
    return std::nullopt;
}

// Named arguments: an ordered list in which a name occurs once; setting a name again
// replaces its value in place. Setting and getting take constant time also for the
// thousands of names one call may carry.
class Args {
public:
    void set(std::string_view name, Value value);
    const Value* get(std::string_view name) const;
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::size_t find(std::string_view name) const;  // size() when absent
    void index_last();

    std::vector<std::pair<std::string, Value>> entries_;
    // Past a few entries, an open-addressed table of positions in `entries_` by the
    // hash of their name: 0 is a free slot, else the position plus one.
    std::vector<std::size_t> index_;
};

// A variable as one formatting call finds it: a value, or text its caller lends for
// the length of the call (written and passed as it is, never copied).
struct Variable {
    const Value* value = nullptr;
    std::string_view text;
    bool found = false;
};

// The variables of one formatting call, read by name. `Args` serves through
// `Bundle::format_pattern`; a caller with an argument list of its own reads it in
// place instead of copying names and texts into `Args` for every call.
class Variables {
public:
    virtual Variable find(std::string_view name) const = 0;

protected:
    ~Variables() = default;
};

// A function callable from FTL: positional values in call order, named arguments.
// Their lent texts live as long as the formatting call (the trap above).
using Function = std::function<Value(std::span<const Value> positional, const Args& named)>;

// The runtime's own rendering of a number: the shortest decimal that reads back as
// the same double, without exponent, grouping or locale, padded to
// `minimumFractionDigits`; "NaN", "inf" and "-inf" for the values that are not finite.
std::string default_number_text(const Number& number);

}  // namespace yat::localization::fluent
