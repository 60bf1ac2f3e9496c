// The small integer the native backend uses for each built-in piece kind, so
// per-kind decisions are table look-ups. Kinds outside the table (pieces with
// renderers of their own) are 255.
#pragma once

#include <cstdint>
#include <string_view>

namespace yat::spec {

inline constexpr std::uint8_t custom_native_kind = 255;

// Exact, case-sensitive match of the kind text.
std::uint8_t native_kind_code(std::string_view kind) noexcept;

// Whether layout asks the native element for its text baseline: labels,
// buttons, text fields and areas, pickers, trees, list items and custom kinds.
bool kind_has_text_baseline(std::string_view kind) noexcept;

}  // namespace yat::spec
