// `DatePicker`: a calendar date between optional bounds ("yat.piece.datepicker",
// created with `DateProps`), bound two-way to a date.
//
// The picker is built with the bound date kept within the bounds, and a stored
// date outside them is corrected in the binding at once. Later changes of the
// binding reach the control unclamped, once per different date. What the user
// chooses (a date text, or a day count since 1970-01-01 with an empty text) is
// kept within the bounds and written every time; a text that names no date and a
// count beyond the years a date holds are ignored. A date the binding refuses is
// replaced by the bound one. With `min` after `max` every
// date ends at `max`.
//
//     DatePicker due(make_binding_cell(due_signal));
//     due.min = spec::Date::make(2024, 1, 1);
//
// The one trap: the effect and the handler end with the owner scope current at
// the build. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/core/piece/piece.hpp"
#include "yat/reactive/value_binding.hpp"
#include "yat/spec/date.hpp"

namespace yat::pieces {

struct DatePicker final : core::Piece {
    explicit DatePicker(reactive::BindingCell<spec::Date> value_) : value(value_) {}

    reactive::BindingCell<spec::Date> value;
    std::optional<spec::Date> min{};
    std::optional<spec::Date> max{};
    std::uint8_t style = 0;  // 2: an inline calendar; else a compact field

    NodeId build(const NodeId& parent) override;
};

// `date` kept within the bounds: first raised to `min`, then lowered to `max`.
spec::Date clamp_date(spec::Date date, const std::optional<spec::Date>& min, const std::optional<spec::Date>& max);

}  // namespace yat::pieces
