// The framework's built-in monochrome symbol icons.
//
// Each index 0..54 is one SVG path in a 24 × 24 box, filled with the even-odd
// rule, so pieces can show an icon without any image file. Index 53 has no path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yat::spec {

struct SymbolIcon {
    std::uint8_t index = 0;

    static constexpr std::uint8_t count = 55;

    // The path data; none for 53 and for any index above 54.
    static std::optional<std::string_view> path(std::uint8_t index) noexcept;
    // A one-line SVG document around the path; none where `path` is none.
    static std::optional<std::string> to_svg(std::uint8_t index);

    std::optional<std::string_view> path() const noexcept { return path(index); }
    friend bool operator==(SymbolIcon, SymbolIcon) = default;
};

}  // namespace yat::spec
