// Short texts of `TreeHost` arguments for the recording host's call log.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "yat/base/key_format.hpp"

namespace yat::core::testing {

// The first branch that fits wins, so their order matters: text is caught ahead of fmt and comes
// out quoted, and an enum prints its number. A type that fits no branch prints "_".
template <class T>
std::string describe(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        return fmt::format("{}", static_cast<long long>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return fmt::format("\"{}\"", std::string_view(value));
    } else if constexpr (fmt::is_formattable<T>::value) {
        return fmt::format("{}", value);
    } else if constexpr (requires { value.has_value(); *value; }) {
        // Recurses into the held value, so an optional holding the string a prints with its
        // quotes.
        return value.has_value() ? describe(*value) : std::string("none");
    } else if constexpr (requires { value.size(); value.begin(); }) {
        return fmt::format("[{} items]", value.size());
    } else {
        return "_";
    }
}

template <class... A>
std::string describe_args(const A&... args) {
    // The separator depends on `text` being empty, so arguments true and 3 give "true, 3".
    std::string text;
    ((text += (text.empty() ? "" : ", ") + describe(args)), ...);
    return text;
}

}  // namespace yat::core::testing
