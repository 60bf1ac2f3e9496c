// `Slider`: a value along a range ("yat.slider"), bound two-way to a number.
//
// The slider is created with the bound value and the range, and follows every
// later change of the value, one `Value` patch per change (a NaN differs from
// everything, so a NaN value is sent again on every run). What the user drags or
// commits is snapped to `min + n * step` (n the nearest whole number) when `step`
// is a finite number above 0, kept within the range and written, also when it
// equals the bound value; a report that is not a finite number writes nothing,
// and a range whose bound is NaN or inverted fails each report with a contained
// panic ("min > max, or either was NaN. ..."). A computed `enabled` is sent once right after the build, then on each
// change; a fixed one only rides in the props.
//
//     Slider volume(make_binding_cell(volume_signal), 0.0, 1.0);
//     volume.step = 0.1;
//
// The one trap: the effects and the handler end with the owner scope current at
// the build, not with the node. UI thread only.
#pragma once

#include <optional>

#include "yat/core/piece/piece.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

struct Slider final : core::Piece {
    Slider(reactive::BindingCell<double> value_, double min_, double max_) : value(value_), min(min_), max(max_) {}

    reactive::BindingCell<double> value;
    double min = 0.0;
    double max = 1.0;
    std::optional<double> step;  // none, or not above 0: no snapping
    BoolSource enabled = true;

    NodeId build(const NodeId& parent) override;
};

}  // namespace yat::pieces
