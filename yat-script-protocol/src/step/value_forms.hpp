// The value decoders of step fields, one per form: each takes a held value over and
// gives the field's value or a refusal text (no position; the request reader adds
// one). `expected` is the row's expectation text in steps.def.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "held_value.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script_protocol {

// The refusal sits on the error side, so it stays distinct from a decoded std::string, the result
// of the Text form; a refusal has to be wrapped in std::unexpected.
template <class T>
using Decoded = std::expected<T, std::string>;

// "invalid type: {description}, expected {expected}"
std::string wrong_kind(const HeldValue& value, std::string_view expected);

// The unnamed first argument is a tag whose type picks the overload, so the form settles the
// result type at compile time. HeldValue&& binds to rvalues, so a caller has to std::move a named
// value and must not count on its contents afterwards.
Decoded<std::string> decode(forms::Text, HeldValue&& value, std::string_view expected);
// An Opt form has three outcomes: a refusal, a decoded empty optional and a decoded value. Testing
// the Decoded alone does not tell the last two apart.
Decoded<std::optional<std::string>> decode(forms::OptText, HeldValue&& value, std::string_view expected);
Decoded<double> decode(forms::F64, HeldValue&& value, std::string_view expected);
Decoded<std::optional<double>> decode(forms::OptF64, HeldValue&& value, std::string_view expected);
Decoded<bool> decode(forms::Flag, HeldValue&& value, std::string_view expected);
Decoded<std::optional<bool>> decode(forms::OptFlag, HeldValue&& value, std::string_view expected);
Decoded<std::uint64_t> decode(forms::U64, HeldValue&& value, std::string_view expected);
Decoded<std::optional<std::uint64_t>> decode(forms::OptU64, HeldValue&& value, std::string_view expected);
Decoded<std::optional<std::uint32_t>> decode(forms::OptU32, HeldValue&& value, std::string_view expected);
Decoded<std::optional<std::uint8_t>> decode(forms::OptU8, HeldValue&& value, std::string_view expected);
Decoded<std::int64_t> decode(forms::I64, HeldValue&& value, std::string_view expected);
Decoded<std::optional<std::int64_t>> decode(forms::OptI64, HeldValue&& value, std::string_view expected);
Decoded<Point> decode(forms::Pair, HeldValue&& value, std::string_view expected);
Decoded<std::optional<Point>> decode(forms::OptPair, HeldValue&& value, std::string_view expected);
Decoded<std::vector<Point>> decode(forms::Pairs, HeldValue&& value, std::string_view expected);
Decoded<std::vector<std::string>> decode(forms::Texts, HeldValue&& value, std::string_view expected);
// An empty optional and a present but empty vector are different results here.
Decoded<std::optional<std::vector<std::string>>> decode(forms::OptTexts, HeldValue&& value, std::string_view expected);
Decoded<std::optional<json::Object>> decode(forms::OptMap, HeldValue&& value, std::string_view expected);
Decoded<json::Value> decode(forms::Json, HeldValue&& value, std::string_view expected);
// Has the same result type as OptU64, so only the tag keeps the two apart; swapping the forms
// would still compile.
Decoded<std::optional<std::uint64_t>> decode(forms::MemorySize, HeldValue&& value, std::string_view expected);
Decoded<DialogMode> decode(forms::Mode, HeldValue&& value, std::string_view expected);
Decoded<ShotsPolicy> decode(forms::Shots, HeldValue&& value, std::string_view expected);

}  // namespace yat::script_protocol
