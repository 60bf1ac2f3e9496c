// Images: `Image` shows a picture given by name, path or URL, by shared encoded
// bytes or by bytes stored in the program; `SymbolImage` shows a named symbol in
// one of three weights ("name__light", "name", "name__bold").
//
// Both create one "yat.image" node and keep computed inputs current with
// bindings that send only real changes. Sources compare as `core::ImageSource`
// does: shared bytes by allocation, so equal content in a new allocation is sent
// again. An image with an aspect ratio is laid out as the largest box of that
// ratio inside the proposal.
//
//     SymbolImage star;
//     star.name = std::string("star");
//     star.weight = 2;   // shown as "star__bold"
//
// UI thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/pieces/sources/value_source.hpp"

namespace yat::pieces {

struct Image final : core::Piece {
    std::optional<double> aspect_ratio;  // width ÷ height; none: the picture's own size
    ValueSource<core::ImageSource> source = core::ImageSource();
    std::optional<spec::Color> tint;
    // A tint computed by a closure (tracked): replaces a fixed tint and any closure
    // set before; the image follows it, one patch per change.
    std::shared_ptr<const std::function<spec::Color()>> dynamic_tint;
    std::array<std::uint8_t, 3> options{};  // the backend's, passed through

    Image& tint_with(std::function<spec::Color()> closure) {
        dynamic_tint = std::make_shared<const std::function<spec::Color()>>(std::move(closure));
        tint.reset();
        return *this;
    }
    NodeId build(const NodeId& parent) override;
};

struct SymbolImage final : core::Piece {
    TextSource name = std::string();
    std::optional<ColorSource> tint;
    std::array<std::uint8_t, 2> options{};
    std::uint8_t weight = 1;  // 0 light, 1 regular, 2 or more bold

    NodeId build(const NodeId& parent) override;
};

// The symbol's resource name at a weight.
std::string weighted_symbol_name(std::string_view name, std::uint8_t weight);

}  // namespace yat::pieces
