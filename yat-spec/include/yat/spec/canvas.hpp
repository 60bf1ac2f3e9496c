// Canvas drawings and the display list the toolkit shim draws.
//
// A canvas piece describes its drawing as `CanvasCommand` values. Before the
// backend hands a drawing to the shim, `encode_display_list` flattens it into
// fixed nine-number records (opcode and eight operands) plus the texts some
// records carry, consumed strictly in record order. Colours are resolved here
// against the thread's current theme and packed as 32-bit ARGB, so the shim
// never sees a themed colour.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "yat/base/float_text.hpp"
#include "yat/spec/color.hpp"
#include "yat/spec/font.hpp"

namespace yat::spec {

struct CanvasPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};

struct PathElement {
    struct MoveTo { double x = 0, y = 0; friend bool operator==(const MoveTo&, const MoveTo&) = default; };
    struct LineTo { double x = 0, y = 0; friend bool operator==(const LineTo&, const LineTo&) = default; };
    struct QuadTo {
        double cx = 0, cy = 0, x = 0, y = 0;
        friend bool operator==(const QuadTo&, const QuadTo&) = default;
    };
    struct CubicTo {
        double c1x = 0, c1y = 0, c2x = 0, c2y = 0, x = 0, y = 0;
        friend bool operator==(const CubicTo&, const CubicTo&) = default;
    };
    struct Close { friend bool operator==(Close, Close) = default; };

    std::variant<MoveTo, LineTo, QuadTo, CubicTo, Close> value;  // kinds 0..4
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

// Geometry in canvas units; angles in degrees, clockwise from the positive x
// axis on screen.
struct CanvasShape {
    struct Rect { double x = 0, y = 0, width = 0, height = 0; friend bool operator==(const Rect&, const Rect&) = default; };
    struct RoundedRect {
        double radius = 0, x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
    };
    struct Ellipse {
        double x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Ellipse&, const Ellipse&) = default;
    };
    struct Arc {
        double start_angle = 0, sweep_angle = 0, x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Arc&, const Arc&) = default;
    };
    struct Line { double x1 = 0, y1 = 0, x2 = 0, y2 = 0; friend bool operator==(const Line&, const Line&) = default; };
    struct Polyline {
        std::vector<CanvasPoint> points;
        friend bool operator==(const Polyline&, const Polyline&) = default;
    };
    struct Path {
        std::vector<PathElement> elements;
        bool even_odd = false;
        friend bool operator==(const Path&, const Path&) = default;
    };

    std::variant<Rect, RoundedRect, Ellipse, Arc, Line, Polyline, Path> value;  // kinds 0..6
    friend bool operator==(const CanvasShape&, const CanvasShape&) = default;
};

struct StrokeStyle {
    double width = 1.0;
    std::vector<double> dashes;
    double miter_limit = 10.0;
    double dash_offset = 0.0;
    std::uint8_t cap = 0;   // 0 butt, 1 round, 2 square
    std::uint8_t join = 0;  // 0 miter, 1 round, 2 bevel
    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

struct CanvasRect {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

struct CanvasCommand {
    struct Fill {
        CanvasShape shape;
        Paint paint;
        friend bool operator==(const Fill&, const Fill&) = default;
    };
    struct Stroke {
        CanvasShape shape;
        StrokeStyle style;
        Paint paint;
        friend bool operator==(const Stroke&, const Stroke&) = default;
    };
    struct DrawText {
        std::string text;
        std::optional<std::string> family;
        bool italic = false;
        std::optional<FontWeight> weight;
        double x = 0, y = 0;  // the anchor
        double size = 0;
        Rgba color;
        std::uint8_t h_align = 0;  // 0 left, 1 centre, 2 right
        std::uint8_t v_align = 0;  // 0 top, 1 middle, 2 baseline, 3 bottom
        friend bool operator==(const DrawText&, const DrawText&) = default;
    };
    // The shape drawn once at each offset; filled when `style` is absent.
    struct PointsShape {
        std::vector<CanvasPoint> offsets;
        CanvasShape shape;
        std::optional<StrokeStyle> style;
        Paint paint;
        friend bool operator==(const PointsShape&, const PointsShape&) = default;
    };
    struct DrawImage {
        std::optional<CanvasRect> source;
        std::uint64_t image_id = 0;
        CanvasRect destination;
        double opacity = 1.0;
        friend bool operator==(const DrawImage&, const DrawImage&) = default;
    };
    struct Clip {
        CanvasShape shape;
        friend bool operator==(const Clip&, const Clip&) = default;
    };
    struct Shadow {
        std::optional<Color> color;  // none: no shadow
        double blur = 0;
        double offset_x = 0, offset_y = 0;
        // Without a colour nothing is drawn, so the numbers do not count.
        friend bool operator==(const Shadow& a, const Shadow& b) {
            if (!a.color && !b.color) return true;
            return a.color == b.color && a.blur == b.blur && a.offset_x == b.offset_x && a.offset_y == b.offset_y;
        }
    };
    // Blend mode 0..7: normal, multiply, screen, overlay, darken, lighten, add,
    // erase; it governs everything drawn after it until the next one or the
    // matching `Restore`.
    struct Setting {
        std::uint8_t blend_mode = 0;
        friend bool operator==(const Setting&, const Setting&) = default;
    };
    struct Save {
        friend bool operator==(Save, Save) = default;
    };
    struct Restore {
        friend bool operator==(Restore, Restore) = default;
    };
    struct Transform {
        double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
        friend bool operator==(const Transform&, const Transform&) = default;
    };

    std::variant<Fill, Stroke, DrawText, PointsShape, DrawImage, Clip, Shadow, Setting, Save, Restore, Transform> value;
    friend bool operator==(const CanvasCommand&, const CanvasCommand&) = default;
};

struct DisplayList {
    std::vector<double> numbers;     // a multiple of nine
    std::vector<std::string> texts;  // the backend joins them with U+001F
    friend bool operator==(const DisplayList&, const DisplayList&) = default;
};

DisplayList encode_display_list(std::span<const CanvasCommand> commands);

// ceil(width × scale) × ceil(height × scale), saturated to 0..2^32-1.
std::pair<std::uint32_t, std::uint32_t> canvas_pixel_size(double width, double height, double scale) noexcept;

// The shape's rectangle; for lines, polylines and paths the smallest rectangle
// around every point (control points included). No points: all zeros.
CanvasRect shape_bounds(const CanvasShape& shape) noexcept;

// A 53-bit hash of a polyline's points or a path's elements, never 0: 64-bit
// FNV-1a over each path element's kind byte and then its coordinates' IEEE-754
// bits as 8 little-endian bytes (a polyline: each point's x then y; a path: the
// even-odd byte last), masked to 53 bits. Other shapes hash nothing.
double geometry_hash(const CanvasShape& shape) noexcept;

// A colour packed as A·2^24 + R·2^16 + G·2^8 + B; each channel truncated from
// c × 255, 255 above 1, 0 for negatives and NaN.
std::uint32_t pack_color(const Rgba& color) noexcept;

// The shortest text that reads back to the same double, never with an exponent
// ("1", "0.25"); NaN is "NaN".
using yat::shortest_text;

// The display list's number text: millionths, rounded half away from zero.
std::string display_number_text(double value);

}  // namespace yat::spec
