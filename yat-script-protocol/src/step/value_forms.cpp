#include "value_forms.hpp"

#include <array>
#include <limits>

#include <fmt/format.h>

#include "memory/memory_size_value.hpp"

namespace yat::script_protocol {

namespace {

bool is_null(const HeldValue& value) { return std::holds_alternative<std::nullptr_t>(value.data); }

template <class Integer>
std::string out_of_range(Integer integer, std::string_view expected) {
    return fmt::format("invalid value: integer `{}`, expected {}", integer, expected);
}

std::string wrong_length(std::size_t length, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", length, expected);
}

// The optional forms: only null reads as absent; anything else goes to the form
// that does not accept null, whose refusal is the optional form's.
template <class Form>
auto decode_optional(HeldValue&& value, std::string_view expected)
    -> Decoded<std::optional<typename decltype(decode(Form{}, std::move(value), expected))::value_type>> {
    if (is_null(value)) return std::nullopt;
    auto decoded = decode(Form{}, std::move(value), expected);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    return std::move(*decoded);
}

Decoded<std::uint64_t> decode_unsigned(HeldValue&& value, std::uint64_t largest, std::string_view expected) {
    if (auto* n = std::get_if<std::uint64_t>(&value.data)) {
        if (*n > largest) return std::unexpected(out_of_range(*n, expected));
        return *n;
    }
    if (auto* n = std::get_if<std::int64_t>(&value.data)) return std::unexpected(out_of_range(*n, expected));
    return std::unexpected(wrong_kind(value, expected));
}

template <class Unsigned>
Decoded<std::optional<Unsigned>> decode_optional_unsigned(HeldValue&& value, std::string_view expected) {
    if (is_null(value)) return std::nullopt;
    auto n = decode_unsigned(std::move(value), std::numeric_limits<Unsigned>::max(), expected);
    if (!n) return std::unexpected(std::move(n.error()));
    return static_cast<Unsigned>(*n);
}

// Dialog mode and shots policy: a name given as a string, or as an object whose
// one member's key is the name and whose value is null or an empty object.
template <class Choice, std::size_t N>
Decoded<Choice> decode_choice(HeldValue&& value, const std::array<std::string_view, N>& names,
                              std::string_view unknown_expectation, std::string_view expected) {
    std::string name;
    HeldValue* content = nullptr;
    if (auto* text = std::get_if<std::string>(&value.data)) {
        name = std::move(*text);
    } else if (auto* members = std::get_if<HeldMembers>(&value.data)) {
        if (members->size() != 1) return std::unexpected("invalid value: map, expected map with a single key");
        name = std::move(members->front().key);
        content = &members->front().value;
    } else {
        return std::unexpected(wrong_kind(value, expected));
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] != name) continue;
        if (content && !is_null(*content)) {
            auto* inner = std::get_if<HeldMembers>(&content->data);
            if (!inner || !inner->empty()) return std::unexpected(wrong_kind(*content, "unit"));
        }
        return static_cast<Choice>(i);
    }
    return std::unexpected(fmt::format("unknown variant `{}`, expected {}", name, unknown_expectation));
}

}  // namespace

std::string wrong_kind(const HeldValue& value, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", describe(value), expected);
}

Decoded<std::string> decode(forms::Text, HeldValue&& value, std::string_view expected) {
    if (auto* text = std::get_if<std::string>(&value.data)) return std::move(*text);
    return std::unexpected(wrong_kind(value, expected));
}

Decoded<std::optional<std::string>> decode(forms::OptText, HeldValue&& value, std::string_view expected) {
    return decode_optional<forms::Text>(std::move(value), expected);
}

Decoded<double> decode(forms::F64, HeldValue&& value, std::string_view expected) {
    // Integers go to the nearest double, ties to even: the conversion's own rounding.
    if (auto* n = std::get_if<double>(&value.data)) return *n;
    if (auto* n = std::get_if<std::uint64_t>(&value.data)) return static_cast<double>(*n);
    if (auto* n = std::get_if<std::int64_t>(&value.data)) return static_cast<double>(*n);
    return std::unexpected(wrong_kind(value, expected));
}

Decoded<std::optional<double>> decode(forms::OptF64, HeldValue&& value, std::string_view expected) {
    return decode_optional<forms::F64>(std::move(value), expected);
}

Decoded<bool> decode(forms::Flag, HeldValue&& value, std::string_view expected) {
    if (auto* b = std::get_if<bool>(&value.data)) return *b;
    return std::unexpected(wrong_kind(value, expected));
}

Decoded<std::optional<bool>> decode(forms::OptFlag, HeldValue&& value, std::string_view expected) {
    return decode_optional<forms::Flag>(std::move(value), expected);
}

Decoded<std::uint64_t> decode(forms::U64, HeldValue&& value, std::string_view expected) {
    return decode_unsigned(std::move(value), std::numeric_limits<std::uint64_t>::max(), expected);
}

Decoded<std::optional<std::uint64_t>> decode(forms::OptU64, HeldValue&& value, std::string_view expected) {
    return decode_optional_unsigned<std::uint64_t>(std::move(value), expected);
}

Decoded<std::optional<std::uint32_t>> decode(forms::OptU32, HeldValue&& value, std::string_view expected) {
    return decode_optional_unsigned<std::uint32_t>(std::move(value), expected);
}

Decoded<std::optional<std::uint8_t>> decode(forms::OptU8, HeldValue&& value, std::string_view expected) {
    return decode_optional_unsigned<std::uint8_t>(std::move(value), expected);
}

Decoded<std::int64_t> decode(forms::I64, HeldValue&& value, std::string_view expected) {
    if (auto* n = std::get_if<std::int64_t>(&value.data)) return *n;
    if (auto* n = std::get_if<std::uint64_t>(&value.data)) {
        if (*n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::unexpected(out_of_range(*n, expected));
        return static_cast<std::int64_t>(*n);
    }
    return std::unexpected(wrong_kind(value, expected));
}

Decoded<std::optional<std::int64_t>> decode(forms::OptI64, HeldValue&& value, std::string_view expected) {
    return decode_optional<forms::I64>(std::move(value), expected);
}

Decoded<Point> decode(forms::Pair, HeldValue&& value, std::string_view expected) {
    auto* elements = std::get_if<HeldArray>(&value.data);
    if (!elements) return std::unexpected(wrong_kind(value, expected));
    // Elements are read one at a time, so a faulty second element is reported
    // before a third one makes the pair too long.
    double numbers[2];
    for (std::size_t i = 0; i < 2; ++i) {
        if (elements->size() == i) return std::unexpected(wrong_length(i, expected));
        auto number = decode(forms::F64{}, std::move((*elements)[i]), "f64");
        if (!number) return std::unexpected(std::move(number.error()));
        numbers[i] = *number;
    }
    if (elements->size() > 2) return std::unexpected(wrong_length(elements->size(), "2 elements in sequence"));
    return Point{numbers[0], numbers[1]};
}

Decoded<std::optional<Point>> decode(forms::OptPair, HeldValue&& value, std::string_view expected) {
    return decode_optional<forms::Pair>(std::move(value), expected);
}

namespace {

template <class Element, class Result>
Decoded<Result> decode_list(HeldValue&& value, std::string_view expected, std::string_view element_expected) {
    auto* elements = std::get_if<HeldArray>(&value.data);
    if (!elements) return std::unexpected(wrong_kind(value, expected));
    Result list;
    list.reserve(elements->size());
    for (HeldValue& element : *elements) {
        auto decoded = decode(Element{}, std::move(element), element_expected);
        if (!decoded) return std::unexpected(std::move(decoded.error()));
        list.push_back(std::move(*decoded));
    }
    return list;
}

}  // namespace

Decoded<std::vector<Point>> decode(forms::Pairs, HeldValue&& value, std::string_view expected) {
    return decode_list<forms::Pair, std::vector<Point>>(std::move(value), expected, "an array of length 2");
}

Decoded<std::vector<std::string>> decode(forms::Texts, HeldValue&& value, std::string_view expected) {
    return decode_list<forms::Text, std::vector<std::string>>(std::move(value), expected, "a string");
}

Decoded<std::optional<std::vector<std::string>>> decode(forms::OptTexts, HeldValue&& value,
                                                         std::string_view expected) {
    return decode_optional<forms::Texts>(std::move(value), expected);
}

Decoded<std::optional<json::Object>> decode(forms::OptMap, HeldValue&& value, std::string_view expected) {
    if (is_null(value)) return std::nullopt;
    if (!std::holds_alternative<HeldMembers>(value.data)) return std::unexpected(wrong_kind(value, expected));
    return std::get<json::Object>(to_json(std::move(value)).data);
}

Decoded<json::Value> decode(forms::Json, HeldValue&& value, std::string_view) { return to_json(std::move(value)); }

Decoded<std::optional<std::uint64_t>> decode(forms::MemorySize, HeldValue&& value, std::string_view) {
    if (is_null(value)) return std::nullopt;
    return deserialize_memory_size(std::move(value));
}

Decoded<DialogMode> decode(forms::Mode, HeldValue&& value, std::string_view expected) {
    static constexpr std::array<std::string_view, 2> names{"native", "scripted"};
    return decode_choice<DialogMode>(std::move(value), names, "`native` or `scripted`", expected);
}

Decoded<ShotsPolicy> decode(forms::Shots, HeldValue&& value, std::string_view expected) {
    static constexpr std::array<std::string_view, 3> names{"never", "on-failure", "always"};
    return decode_choice<ShotsPolicy>(std::move(value), names, "one of `never`, `on-failure`, `always`", expected);
}

}  // namespace yat::script_protocol
