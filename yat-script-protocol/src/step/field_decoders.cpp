#include "field_decoders.hpp"

#include <array>
#include <iterator>

#include <fmt/format.h>

#include "value_forms.hpp"

namespace yat::script_protocol {

namespace {

enum class Presence : bool { optional, required };

template <class Alternative>
struct FieldRow {
    std::string_view name;
    bool required = false;
    std::optional<std::string> (*read)(Alternative&, HeldValue&&) = nullptr;
};

template <class Form, class T>
std::optional<std::string> read_into(T& field, HeldValue&& value, std::string_view expected) {
    auto decoded = decode(Form{}, std::move(value), expected);
    if (!decoded) return std::move(decoded.error());
    field = std::move(*decoded);
    return std::nullopt;
}

template <class Alternative>
struct FieldTable;

// Each table ends in an empty row, so that operations without fields have one too.
#define YAT_FIELD(name, form, expectation, presence, default_)                                                   \
    FieldRow<Self>{#name, Presence::presence == Presence::required, [](Self& step, HeldValue&& value) {          \
                       return read_into<forms::form>(step.name, std::move(value), expectation);                 \
                   }},
#define YAT_STEP(index, wire, Alternative, evidence, fields)                                     \
    template <>                                                                        \
    struct FieldTable<steps::Alternative> {                                            \
        using Self = steps::Alternative;                                               \
        static constexpr std::string_view alternative_name = #Alternative;             \
        static constexpr FieldRow<Self> rows[] = {fields FieldRow<Self>{}};            \
        static constexpr std::size_t count = std::size(rows) - 1;                      \
    };
#include "yat/script_protocol/step/steps.def"
#undef YAT_STEP
#undef YAT_FIELD

std::string elements_in_sequence(std::size_t count) {
    return fmt::format("{} element{} in sequence", count, count == 1 ? "" : "s");
}

template <class Alternative>
std::expected<Step, std::string> decode_object_form(HeldMembers&& members) {
    using Table = FieldTable<Alternative>;
    Alternative step{};
    std::array<bool, Table::count + 1> set{};
    for (auto& [key, value] : members) {
        std::size_t field = 0;
        while (field < Table::count && Table::rows[field].name != key) ++field;
        if (field == Table::count) continue;  // not a field of this operation: ignored unread
        if (set[field]) return std::unexpected(fmt::format("duplicate field `{}`", key));
        if (auto refusal = Table::rows[field].read(step, std::move(value))) return std::unexpected(std::move(*refusal));
        set[field] = true;
    }
    for (std::size_t field = 0; field < Table::count; ++field)
        if (Table::rows[field].required && !set[field])
            return std::unexpected(fmt::format("missing field `{}`", Table::rows[field].name));
    return Step{std::move(step)};
}

template <class Alternative>
std::expected<Step, std::string> decode_array_form(HeldArray&& elements) {
    using Table = FieldTable<Alternative>;
    Alternative step{};
    const std::size_t supplied = elements.size();
    for (std::size_t field = 0; field < Table::count; ++field) {
        if (field == supplied) {
            // Required fields come first, so the first one left without an element
            // stands right here.
            if (Table::rows[field].required)
                return std::unexpected(fmt::format("invalid length {}, expected struct variant Step::{} with {}", supplied,
                                                   Table::alternative_name,
                                                   Table::count == 1 ? std::string("1 element")
                                                                     : fmt::format("{} elements", Table::count)));
            break;
        }
        if (auto refusal = Table::rows[field].read(step, std::move(elements[field])))
            return std::unexpected(std::move(*refusal));
    }
    if (supplied > Table::count)
        return std::unexpected(fmt::format("invalid length {}, expected {}", supplied, elements_in_sequence(Table::count)));
    return Step{std::move(step)};
}

template <class Alternative>
std::expected<Step, std::string> decode_alternative(StepInput&& input) {
    if constexpr (FieldTable<Alternative>::count == 0) {
        // An operation without fields ignores every member, but an element after
        // its name in the array form is one too many.
        if (input.array_form && !input.elements.empty())
            return std::unexpected(
                fmt::format("invalid length {}, expected {}", input.elements.size(), elements_in_sequence(0)));
        return Step{Alternative{}};
    } else {
        if (input.array_form) return decode_array_form<Alternative>(std::move(input.elements));
        return decode_object_form<Alternative>(std::move(input.members));
    }
}

using Decoder = std::expected<Step, std::string> (*)(StepInput&&);

#define YAT_STEP(index, wire, Alternative, evidence, fields) &decode_alternative<steps::Alternative>,
constexpr Decoder decoders[] = {
#include "yat/script_protocol/step/steps.def"
};
#undef YAT_STEP

#define YAT_STEP(index, wire, Alternative, evidence, fields) #wire,
constexpr std::string_view wire_names[] = {
#include "yat/script_protocol/step/steps.def"
};
#undef YAT_STEP

#define YAT_STEP(index, wire, Alternative, evidence, fields) FieldTable<steps::Alternative>::alternative_name,
constexpr std::string_view alternative_names[] = {
#include "yat/script_protocol/step/steps.def"
};
#undef YAT_STEP

#define YAT_STEP(index, wire, Alternative, evidence, fields) FieldTable<steps::Alternative>::count,
constexpr std::size_t field_counts[] = {
#include "yat/script_protocol/step/steps.def"
};
#undef YAT_STEP

// The table's index column must be the row's position, which is the variant index.
#define YAT_STEP(index, wire, Alternative, evidence, fields) \
    static_assert(std::is_same_v<std::variant_alternative_t<index, Step>, steps::Alternative>);
#include "yat/script_protocol/step/steps.def"
#undef YAT_STEP

static_assert(std::size(decoders) == step_count && std::size(wire_names) == step_count);

}  // namespace

std::string_view step_wire_name(std::size_t index) noexcept { return index < step_count ? wire_names[index] : ""; }

std::string_view step_alternative_name(std::size_t index) noexcept {
    return index < step_count ? alternative_names[index] : "";
}

std::size_t step_field_count(std::size_t index) noexcept { return index < step_count ? field_counts[index] : 0; }

std::optional<std::size_t> step_index(std::string_view wire_name) noexcept {
    for (std::size_t i = 0; i < step_count; ++i)
        if (wire_names[i] == wire_name) return i;
    return std::nullopt;
}

std::string unknown_step_message(std::string_view name) {
    static const std::string expected = [] {
        std::string list = "one of ";
        for (std::size_t i = 0; i < step_count; ++i) list += fmt::format("{}`{}`", i ? ", " : "", wire_names[i]);
        return list;
    }();
    return fmt::format("unknown variant `{}`, expected {}", name, expected);
}

std::expected<Step, std::string> decode_operation_fields(std::size_t index, StepInput&& input) {
    return decoders[index](std::move(input));
}

}  // namespace yat::script_protocol
