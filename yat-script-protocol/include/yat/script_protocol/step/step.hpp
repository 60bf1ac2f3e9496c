// `Step`: one automation step, a closed set of 69 operations.
//
// The operations, their fields, forms and defaults are one table, steps.def; this
// header turns it into one struct per operation in namespace `steps` (named after
// the wire name in upper camel case: `tap` is `steps::Tap`) and `Step`, the variant
// of all 69 whose index is the op number. A step owns its texts, lists and JSON
// values; copying one copies everything and shares nothing.
//
// What a field means is the step executor's business; this library only reads and
// names steps. Trap: a field that is not required holds its default when the client
// left it out, so "left out" and "sent as the default" cannot be told apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/base/json_value.hpp"

namespace yat::script_protocol {

// Two numbers, in the order the client sent them; the operation says what they are.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

enum class DialogMode : std::uint8_t { Native, Scripted };
enum class ShotsPolicy : std::uint8_t { Never, OnFailure, Always };

// The value forms of step fields, each with the C++ type it decodes to.
namespace forms {
struct Text { using type = std::string; };
struct OptText { using type = std::optional<std::string>; };
struct F64 { using type = double; };
struct OptF64 { using type = std::optional<double>; };
struct Flag { using type = bool; };
struct OptFlag { using type = std::optional<bool>; };
struct U64 { using type = std::uint64_t; };
struct OptU64 { using type = std::optional<std::uint64_t>; };
struct OptU32 { using type = std::optional<std::uint32_t>; };
struct OptU8 { using type = std::optional<std::uint8_t>; };
struct I64 { using type = std::int64_t; };
struct OptI64 { using type = std::optional<std::int64_t>; };
struct Pair { using type = Point; };
struct OptPair { using type = std::optional<Point>; };
struct Pairs { using type = std::vector<Point>; };
struct Texts { using type = std::vector<std::string>; };
struct OptTexts { using type = std::optional<std::vector<std::string>>; };
struct OptMap { using type = std::optional<json::Object>; };
struct Json { using type = json::Value; };
struct MemorySize { using type = std::optional<std::uint64_t>; };  // a byte count
struct Mode { using type = DialogMode; };
struct Shots { using type = ShotsPolicy; };
}  // namespace forms

namespace steps {
#define YAT_FIELD(name, form, expectation, presence, default_) forms::form::type name = default_;
#define YAT_STEP(index, wire, Alternative, evidence, fields)                  \
    struct Alternative {                                            \
        fields bool operator==(const Alternative&) const = default; \
    };
#include "yat/script_protocol/step/steps.def"
#undef YAT_STEP
#undef YAT_FIELD
}  // namespace steps

namespace detail {
// Each row adds ", steps::X"; the leading `void` takes the first comma.
template <class Leading, class... Alternatives>
using VariantOf = std::variant<Alternatives...>;
}  // namespace detail

#define YAT_STEP(index, wire, Alternative, evidence, fields) , steps::Alternative
using Step = detail::VariantOf<void
#include "yat/script_protocol/step/steps.def"
                               >;
#undef YAT_STEP

inline constexpr std::size_t step_count = std::variant_size_v<Step>;
static_assert(step_count == 69);

// The wire name ("tap") and the alternative name ("Tap") of op number `index`.
std::string_view step_wire_name(std::size_t index) noexcept;
std::string_view step_alternative_name(std::size_t index) noexcept;
// How many fields op number `index` has (0 for the seven without fields).
std::size_t step_field_count(std::size_t index) noexcept;

// The wire name of a step's operation.
inline std::string_view wire_name(const Step& step) noexcept { return step_wire_name(step.index()); }

}  // namespace yat::script_protocol
