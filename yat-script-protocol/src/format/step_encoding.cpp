/*
 * Encodes a step by expanding steps.def into one `add_fields` specialization per operation.
 * `encode_step` writes "op", then visits the variant to reach the specialization of the
 * alternative held. There each field passes `left_out` and is converted by the `form_value`
 * overload that its form tag selects. A new form in the table needs an overload here, or the
 * expansion does not compile.
 */
#include "yat/script_protocol/format/step_encoding.hpp"

#include <cmath>
#include <type_traits>

namespace yat::script_protocol {

namespace {

// Every float on its way into a step's fields comes through here, alone, in an optional or in a
// pair, so a point with a NaN x and a y of 2 becomes [null, 2.0].
json::Value float_value(double value) {
    // The JSON model holds no NaN or infinity.
    if (!std::isfinite(value)) return nullptr;
    return value;
}

json::Value pair_value(const Point& point) { return json::Array{float_value(point.x), float_value(point.y)}; }

json::Value texts_value(const std::vector<std::string>& texts) {
    json::Array array;
    array.reserve(texts.size());
    for (const auto& text : texts) array.emplace_back(text);
    return array;
}

// Shared by the optional forms: an empty optional becomes null, and otherwise `convert` sees the
// contained value. An optional empty list therefore gives [], distinct from null.
template <class T, class Convert>
json::Value optional_value(const std::optional<T>& value, Convert convert) {
    if (!value) return nullptr;
    return convert(*value);
}

// The unnamed first parameter is a tag that picks the overload. The C++ type alone would not do:
// `OptU64` and `MemorySize` both hold an optional 64-bit count.
json::Value form_value(forms::Text, const std::string& v) { return v; }
json::Value form_value(forms::OptText, const std::optional<std::string>& v) {
    return optional_value(v, [](const std::string& s) { return json::Value(s); });
}
json::Value form_value(forms::F64, double v) { return float_value(v); }
json::Value form_value(forms::OptF64, const std::optional<double>& v) { return optional_value(v, float_value); }
json::Value form_value(forms::Flag, bool v) { return v; }
json::Value form_value(forms::OptFlag, const std::optional<bool>& v) {
    return optional_value(v, [](bool b) { return json::Value(b); });
}
json::Value form_value(forms::U64, std::uint64_t v) { return v; }
template <class Unsigned>
json::Value optional_unsigned(const std::optional<Unsigned>& v) {
    // Widens to 64 bits first, so an 8-bit 7 is stored as the integer 7 like any other unsigned
    // field. The braces reject a type that would narrow.
    return optional_value(v, [](Unsigned n) { return json::Value(std::uint64_t{n}); });
}
json::Value form_value(forms::OptU64, const std::optional<std::uint64_t>& v) { return optional_unsigned(v); }
json::Value form_value(forms::OptU32, const std::optional<std::uint32_t>& v) { return optional_unsigned(v); }
json::Value form_value(forms::OptU8, const std::optional<std::uint8_t>& v) { return optional_unsigned(v); }
json::Value form_value(forms::MemorySize, const std::optional<std::uint64_t>& v) { return optional_unsigned(v); }
json::Value form_value(forms::I64, std::int64_t v) { return v; }
json::Value form_value(forms::OptI64, const std::optional<std::int64_t>& v) {
    return optional_value(v, [](std::int64_t n) { return json::Value(n); });
}
json::Value form_value(forms::Pair, const Point& v) { return pair_value(v); }
json::Value form_value(forms::OptPair, const std::optional<Point>& v) { return optional_value(v, pair_value); }
json::Value form_value(forms::Pairs, const std::vector<Point>& v) {
    json::Array array;
    array.reserve(v.size());
    for (const auto& point : v) array.push_back(pair_value(point));
    return array;
}
json::Value form_value(forms::Texts, const std::vector<std::string>& v) { return texts_value(v); }
json::Value form_value(forms::OptTexts, const std::optional<std::vector<std::string>>& v) {
    return optional_value(v, texts_value);
}
json::Value form_value(forms::OptMap, const std::optional<json::Object>& v) {
    return optional_value(v, [](const json::Object& o) { return json::Value(o); });
}
json::Value form_value(forms::Json, const json::Value& v) { return v; }
json::Value form_value(forms::Mode, DialogMode v) { return v == DialogMode::Native ? "native" : "scripted"; }
json::Value form_value(forms::Shots, ShotsPolicy v) {
    switch (v) {
        case ShotsPolicy::Never: return "never";
        case ShotsPolicy::OnFailure: return "on-failure";
        case ShotsPolicy::Always: return "always";
    }
    // Reached only by a value outside the three enumerators; it keeps every path returning a text.
    return "on-failure";
}

// The three members that are left out rather than written as their default.
template <class Alternative>
bool left_out(const Alternative& step, std::string_view field) {
    // `if constexpr` matters here: the template is instantiated for every operation, and
    // `step.timeout_secs` need only exist in the alternative that the condition names.
    if constexpr (std::is_same_v<Alternative, steps::Screenshot>) return field == "timeout_secs" && !step.timeout_secs;
    if constexpr (std::is_same_v<Alternative, steps::Select>) return field == "if_present" && !step.if_present;
    if constexpr (std::is_same_v<Alternative, steps::NavBack>) return field == "native" && !step.native;
    return false;
}

// Declared without a body on purpose of dispatch: the specializations generated below supply one
// for each row of the table, and they must precede the visit in `encode_step`.
template <class Alternative>
void add_fields(const Alternative& step, json::Object& object);

// `#name` serves as both the JSON key and the name given to `left_out`, so the struct member and
// the wire member cannot drift apart. The semicolon is part of the macro, because a row's fields
// follow one another with nothing between them.
#define YAT_FIELD(name, form, expectation, presence, default_) \
    if (!left_out(step, #name)) object.insert_or_assign(#name, form_value(forms::form{}, step.name));
// `fields` expands to one statement per field. For an operation without fields it is empty, and
// the two casts to void keep the parameters from being reported as unused.
#define YAT_STEP(index, wire, Alternative, evidence, fields)                             \
    template <>                                                                          \
    [[maybe_unused]] void add_fields(const steps::Alternative& step, json::Object& object) { \
        (void)step;                                                                      \
        (void)object;                                                                    \
        fields                                                                           \
    }
#include "yat/script_protocol/step/steps.def"
#undef YAT_STEP
#undef YAT_FIELD

}  // namespace

json::Object encode_step(const Step& step) {
    json::Object object;
    object.emplace("op", std::string(wire_name(step)));
    // The generic lambda receives the concrete alternative, so overload and specialization are
    // settled at compile time. An operation without fields adds nothing, leaving an object with
    // "op" alone.
    std::visit([&object](const auto& alternative) { add_fields(alternative, object); }, step);
    return object;
}

}  // namespace yat::script_protocol
