// The background decorator: a "yat.container" node around a piece, drawn with a
// fill, a border, a shadow and rounded corners.
//
// A radius is absolute (layout units) or a fraction of half the node's shorter
// side, so a fraction of 1 gives fully rounded ends. A fractional radius, and any
// computed background, keeps a size observer on the node for as long as the owner
// current at build time lives: after a layout pass that moved the size by more
// than 0.25 either way it resolves the props again. A fixed background with an
// absolute radius is final at creation. Before the first layout the size is 0 by
// 0, so a fractional radius starts at 0.
//
//     descriptor.push_wrapper(background(Background{CornerRadius::fraction(1), ...}, false));
//
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/pieces/sources/value_source.hpp"

namespace yat::pieces {

struct CornerRadius {
    enum class Kind : std::uint8_t { Absolute = 0, Fraction = 1 };
    Kind kind = Kind::Absolute;
    double value = 0.0;

    static CornerRadius absolute(double radius) noexcept { return {Kind::Absolute, radius}; }
    static CornerRadius fraction(double fraction) noexcept { return {Kind::Fraction, fraction}; }
    friend bool operator==(const CornerRadius&, const CornerRadius&) = default;
};

// Equality is memberwise; floats compare numerically, so a NaN is never equal.
struct Background {
    CornerRadius corner_radius;
    std::optional<core::ContainerBorder> border;
    std::optional<core::ContainerShadow> shadow;
    std::optional<spec::Paint> fill;
    std::uint8_t corners = 15;  // all four

    // The container props for a node of this size. The content is clipped when
    // `clip` asks for it, or when the corners are (or may become) round and no
    // shadow would be cut off.
    core::ContainerProps resolve(double width, double height, bool clip) const;
    friend bool operator==(const Background&, const Background&) = default;
};

using BackgroundSource = ValueSource<Background>;

core::Wrapper background(BackgroundSource background, bool clip);

}  // namespace yat::pieces
