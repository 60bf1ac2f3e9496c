// Vector icons as text: a view size and paint records, each with a fill, a
// stroke and path data of absolute M, L, C and Z commands (one record a line,
// "V width height" and "P fill rule stroke width [cap [join]]<TAB>data").
// Nothing caches a parsed icon: builders parse the text again each time.
//
// The head of a record keeps the widths of the format's C reader: colour
// tokens are cut at 31 characters, cap and join at 15, and the rest of a cut
// token is read as the next field (so such a line, as a rule, is dropped).
// Numbers are read without a locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/platform/xaml/geometry.hpp"

namespace yat::xaml {

struct VectorIconPath {
    std::string data;         // everything after the line's first TAB, as written
    std::uint32_t fill = 0;   // ARGB; 0: no fill
    bool even_odd = false;
    std::uint32_t stroke = 0; // ARGB; 0: no stroke
    double stroke_width = 0;
    std::string cap;          // "Round", "Square", else flat
    std::string join;         // "Round", "Bevel", else miter
    friend bool operator==(const VectorIconPath&, const VectorIconPath&) = default;
};

struct VectorIcon {
    double width = 0;
    double height = 0;
    std::vector<VectorIconPath> paths;  // in painting order
    // Builders make nothing of an icon without paths or without a positive, finite size.
    bool usable() const;
};

// Never fails: malformed lines are skipped; null is the empty icon.
VectorIcon parse_vector_icon(const char* text);

// A colour token: exactly "#" and eight hex digits AARRGGBB, read up to the
// first character that is not a hex digit; anything else is 0, no paint.
std::uint32_t parse_icon_colour(std::string_view token);

// One record's path data, read into figures.
struct IconPoint {
    float x = 0, y = 0;
    friend bool operator==(IconPoint, IconPoint) = default;
};
struct IconSegment {
    bool cubic = false;
    IconPoint points[3];  // a line's end in [0]; a curve's two controls and its end
};
struct IconFigure {
    IconPoint start;
    bool closed = false;
    std::vector<IconSegment> segments;
};
// Nothing when the data is invalid: an L or C before the first M, any other
// character where a command stands, or no figure at all.
std::optional<std::vector<IconFigure>> parse_icon_path_data(std::string_view data);

// The record's geometry (EvenOdd or Nonzero, one filled figure per M); null for
// invalid data or when a platform call fails while building it.
::xaml::Microsoft::UI::Xaml::Media::PathGeometry build_path_geometry(const VectorIconPath& path);

}  // namespace yat::xaml
