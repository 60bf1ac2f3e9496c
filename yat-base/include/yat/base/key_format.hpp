// Text form of generational keys in log messages: the 64-bit form in decimal,
// "NodeId(4294967297)" for the node key with index 1 and version 1.
#pragma once

#include <fmt/format.h>

#include "yat/base/keys.hpp"

namespace yat::detail {
template <class Tag>
constexpr std::string_view key_type_name() noexcept {
    if constexpr (std::is_same_v<GenKey<Tag>, NodeId>) return "NodeId";
    else if constexpr (std::is_same_v<GenKey<Tag>, ScopeKey>) return "ScopeKey";
    else if constexpr (std::is_same_v<GenKey<Tag>, NodeKey>) return "NodeKey";
    else return "Key";
}
}  // namespace yat::detail

template <class Tag>
struct fmt::formatter<yat::GenKey<Tag>> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(yat::GenKey<Tag> key, Context& ctx) const {
        return fmt::format_to(ctx.out(), "{}({})", yat::detail::key_type_name<Tag>(), key.bits());
    }
};
