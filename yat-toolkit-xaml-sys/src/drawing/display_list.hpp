// The display list a canvas paints: fixed nine-number records (code and eight
// operands) plus the strings some records take, and the small text formats
// those strings carry (gradient stops, polygon points, path data, dashes).
//
// Numbers in the texts are read as single-precision decimals with
// `std::from_chars`, never through a locale. Every reader stops at the first
// item that does not fit its form and keeps what it read until then.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/conic_gradient.hpp"
#include "yat/platform/gfx/geometry.hpp"

namespace yat::xaml {

inline constexpr std::size_t display_record_size = 9;

struct CanvasDisplayList {
    std::vector<double> values;        // whole records only are read
    std::vector<std::string> strings;  // at least one, maybe empty
};

// `count` doubles (none for a null array or a count below 1) and the text
// split at every 0x1F, empty pieces included: an empty or null text is one
// empty string.
void set_display_list(CanvasDisplayList& list, const double* values, std::int32_t count, const char* strings);

// "offset,AARRGGBB" items separated by spaces, ordered by offset (equal
// offsets keep their order).
std::vector<GradientStopValue> parse_gradient_stops(std::string_view text);
// One closed outline through the pairs; non-zero fill. An unpaired last number is dropped.
platform::gfx::Path parse_polygon_points(std::string_view text);
// M, L, Q, C and Z with absolute coordinates; even-odd fill for code 1.
platform::gfx::Path parse_path_data(std::string_view text, std::int64_t fill_rule);
// Dash and gap lengths, as written.
std::vector<double> parse_dash_pattern(std::string_view text);

}  // namespace yat::xaml
