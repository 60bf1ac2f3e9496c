// Plain geometric values shared by events, the tree and layout.
//
// Logical units are 64-bit floats. Comparisons are plain float comparisons, so a
// value holding NaN is never equal to anything, itself included.
#pragma once

#include <optional>

namespace yat::core {

struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const Size&, const Size&) = default;
};

// x, y, width, height; a child's rectangle is relative to its layout parent.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// What a parent proposes to a child; an absent component is unconstrained.
struct Proposal {
    std::optional<double> width;
    std::optional<double> height;
    friend bool operator==(const Proposal&, const Proposal&) = default;
};

struct EdgeInsets {
    double top = 0.0;
    double leading = 0.0;
    double bottom = 0.0;
    double trailing = 0.0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Transform2D {
    double translate_x = 0.0;
    double translate_y = 0.0;
    double scale_x = 1.0;
    double scale_y = 1.0;
    double rotation = 0.0;
    friend bool operator==(const Transform2D&, const Transform2D&) = default;
};

}  // namespace yat::core
