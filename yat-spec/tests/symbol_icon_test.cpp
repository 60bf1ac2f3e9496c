/*
 * Verifies the built-in icon outlines by parsing each one and checking that it stays within a 24
 * by 24 box. PathReader walks the path text once, keeping a pen position and collecting points,
 * and returns an error text that is empty on success. The tests feed it the icon table and also
 * malformed paths, since a reader that accepted anything would prove nothing. The last test pins
 * single entries, the SVG wrapping and the uniqueness of the pictures.
 */
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "yat/spec/symbol_icon.hpp"

namespace {

using yat::spec::SymbolIcon;

// A small reader of SVG path data: every command of the grammar, implicit
// repetition, relative forms and arcs. It reports every point the outline
// passes through (curves by their control points, arcs sampled along the arc),
// so a caller can check that the drawing stays inside its box.
class PathReader {
public:
    // Keeps only a view of the text, which must outlive the reader. The position is never reset,
    // so one reader serves for one read.
    explicit PathReader(std::string_view d) : d_(d) {}

    // The error, or empty when the whole path parsed.
    std::string read(std::vector<std::pair<double, double>>& points) {
        char command = 0;
        // The pen, the start of the current subpath (where z returns to) and the last control
        // point, which a smooth curve reflects.
        double x = 0, y = 0, start_x = 0, start_y = 0, last_cx = 0, last_cy = 0;
        bool first = true;
        while (true) {
            skip_separators();
            if (pos_ == d_.size()) break;
            const char c = d_[pos_];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                if (std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) == std::string_view::npos)
                    return "unknown command " + std::string(1, c);
                command = c;
                ++pos_;
                if (c == 'z' || c == 'Z') {
                    x = start_x, y = start_y;
                    last_cx = x, last_cy = y;
                    continue;
                }
            } else if (command == 0 || command == 'z' || command == 'Z') {
                // A number without a letter repeats the previous command. That needs a command
                // that takes arguments, so it is an error at the start and after z.
                return "number without command at " + std::to_string(pos_);
            }
            if (first && command != 'M' && command != 'm') return "path must start with a move";
            first = false;
            const bool rel = std::islower(static_cast<unsigned char>(command));
            // Taken once per command, before the pen moves: all pairs of a relative curve count
            // from the point where the curve begins.
            const double ox = rel ? x : 0, oy = rel ? y : 0;
            // Seven is the largest argument count, that of an arc.
            double n[7];
            auto take = [&](int count) {
                for (int i = 0; i < count; ++i)
                    if (!number(n[i])) return false;
                return true;
            };
            switch (std::tolower(static_cast<unsigned char>(command))) {
            case 'm':
                if (!take(2)) return error();
                x = ox + n[0], y = oy + n[1];
                start_x = x, start_y = y;
                command = rel ? 'l' : 'L';  // further pairs are lines
                break;
            case 'l':
                if (!take(2)) return error();
                x = ox + n[0], y = oy + n[1];
                break;
            case 'h':
                if (!take(1)) return error();
                x = ox + n[0];
                break;
            case 'v':
                if (!take(1)) return error();
                y = oy + n[0];
                break;
            case 'c':
                if (!take(6)) return error();
                points.push_back({ox + n[0], oy + n[1]});
                last_cx = ox + n[2], last_cy = oy + n[3];
                points.push_back({last_cx, last_cy});
                x = ox + n[4], y = oy + n[5];
                points.push_back({x, y});
                continue;
            case 's':
            case 'q':
                if (!take(4)) return error();
                points.push_back({2 * x - last_cx, 2 * y - last_cy});
                last_cx = ox + n[0], last_cy = oy + n[1];
                points.push_back({last_cx, last_cy});
                x = ox + n[2], y = oy + n[3];
                points.push_back({x, y});
                continue;
            case 't':
                if (!take(2)) return error();
                x = ox + n[0], y = oy + n[1];
                break;
            case 'a': {
                if (!number(n[0]) || !number(n[1]) || !number(n[2]) || !flag(n[3]) || !flag(n[4]) || !number(n[5]) ||
                    !number(n[6]))
                    return error();
                const double to_x = ox + n[5], to_y = oy + n[6];
                // sample_arc has no rotation term, so a rotated arc would give wrong points; it is
                // reported instead.
                if (n[2] != 0) return "rotated arcs are not expected";
                // Must run before the pen moves, since x and y are still the start of the arc.
                sample_arc(x, y, n[0], n[1], n[3] != 0, n[4] != 0, to_x, to_y, points);
                x = to_x, y = to_y;
                break;
            }
            }
            // Lines, moves and arcs have no control point. Setting it to the pen makes the
            // reflection in a following S come out as the pen itself: 2x - x = x.
            last_cx = x, last_cy = y;
            points.push_back({x, y});
        }
        if (first) return "empty path";
        return {};
    }

private:
    std::string error() const { return "malformed arguments at " + std::to_string(pos_); }

    void skip_separators() {
        while (pos_ < d_.size() && (d_[pos_] == ' ' || d_[pos_] == ',')) ++pos_;
    }

    // Reads the longest number from here and leaves the position behind it. A second dot or a sign
    // ends it, as compact paths need: "1.5.5" is 1.5 and .5, and "5-6" is 5 and -6. Exponents are
    // not read.
    bool number(double& out) {
        skip_separators();
        const std::size_t begin = pos_;
        if (pos_ < d_.size() && (d_[pos_] == '-' || d_[pos_] == '+')) ++pos_;
        bool digits = false, dot = false;
        while (pos_ < d_.size()) {
            const char c = d_[pos_];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                digits = true;
            } else if (c == '.' && !dot) {
                dot = true;
            } else {
                break;
            }
            ++pos_;
        }
        // A lone sign or dot stops here; std::stod would throw on it.
        if (!digits) return false;
        out = std::stod(std::string(d_.substr(begin, pos_ - begin)));
        return true;
    }

    // A flag is exactly one character and may touch what follows: "0110" is flag 0, flag 1 and
    // then the number 10. Reading it as a number would swallow all four.
    bool flag(double& out) {
        skip_separators();
        if (pos_ == d_.size() || (d_[pos_] != '0' && d_[pos_] != '1')) return false;
        out = d_[pos_++] - '0';
        return true;
    }

    // The endpoint-to-centre conversion of the SVG implementation notes, for an
    // unrotated arc, then points along it.
    static void sample_arc(double x1, double y1, double rx, double ry, bool large, bool sweep, double x2, double y2,
                           std::vector<std::pair<double, double>>& points) {
        rx = std::abs(rx), ry = std::abs(ry);
        // With a zero radius there is no ellipse to sample; the caller still adds the end point.
        if (rx == 0 || ry == 0) return;
        const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
        const double lambda = dx * dx / (rx * rx) + dy * dy / (ry * ry);
        // Radii too small to span the end points grow until they just reach. With both radii 1 and
        // ends 4 apart, lambda is 4 and the radii become 2.
        if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
        const double num = rx * rx * ry * ry - rx * rx * dy * dy - ry * ry * dx * dx;
        const double den = rx * rx * dy * dy + ry * ry * dx * dx;
        // After that scaling the numerator should be 0 but may round to slightly below, which
        // would make the root not a number.
        double k = std::sqrt(std::max(0.0, num / den));
        // Two ellipses pass through both ends; the flags choose the centre by the sign of k.
        if (large == sweep) k = -k;
        const double cxp = k * rx * dy / ry, cyp = -k * ry * dx / rx;
        const double cx = cxp + (x1 + x2) / 2, cy = cyp + (y1 + y2) / 2;
        const double t1 = std::atan2((dy - cyp) / ry, (dx - cxp) / rx);
        double dt = std::atan2((-dy - cyp) / ry, (-dx - cxp) / rx) - t1;
        // Turns the angle the way the sweep flag asks. From (0,0) to (2,0) with radius 1 the
        // centre is (1,0), t1 is pi and dt is -pi; with sweep set dt becomes +pi, and the arc
        // passes (1,-1).
        if (sweep && dt < 0) dt += 2 * std::numbers::pi;
        if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
        for (int i = 0; i <= 64; ++i) {
            const double t = t1 + dt * i / 64;
            points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
        }
    }

    std::string_view d_;
    std::size_t pos_ = 0;
};

TEST(SymbolIcon, EveryPathParsesAndStaysInsideItsBox) {
    for (int index = 0; index < SymbolIcon::count; ++index) {
        const auto path = SymbolIcon::path(static_cast<std::uint8_t>(index));
        // This index lies within the count but has no picture.
        if (index == 53) {
            EXPECT_FALSE(path);
            continue;
        }
        ASSERT_TRUE(path) << index;
        std::vector<std::pair<double, double>> points;
        EXPECT_EQ(PathReader(*path).read(points), "") << "icon " << index;
        // A Bezier curve stays within the hull of its control points, so control points inside the
        // box keep the curve inside. The small tolerance absorbs rounding in the sampled arcs.
        for (auto [x, y] : points) {
            EXPECT_TRUE(x >= -1e-9 && x <= 24 + 1e-9 && y >= -1e-9 && y <= 24 + 1e-9)
                << "icon " << index << " reaches (" << x << ", " << y << ")";
        }
    }
}

TEST(SymbolIcon, ReaderRejectsMalformedPaths) {
    std::vector<std::pair<double, double>> points;
    // Each entry fails for its own reason: empty, no leading move, missing y, unknown letter, an
    // arc flag of 2, and a command without its argument.
    for (std::string_view bad : {"", "L1 1", "M1", "M1 1X", "M1 1a1 1 0 2 0 3 3", "M1 1h"})
        EXPECT_NE(PathReader(bad).read(points), "") << bad;
}

TEST(SymbolIcon, TableAndSvgForm) {
    EXPECT_EQ(SymbolIcon::path(0), "M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z");
    EXPECT_EQ(SymbolIcon::path(1), "M5 11h14v2H5z");
    EXPECT_EQ(SymbolIcon::path(5), SymbolIcon::path(41));
    EXPECT_EQ(SymbolIcon::to_svg(0),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill-rule=\"evenodd\" "
              "d=\"M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z\"/></svg>");
    EXPECT_FALSE(SymbolIcon::to_svg(53));
    EXPECT_FALSE(SymbolIcon::to_svg(55));
    EXPECT_FALSE(SymbolIcon::path(255));
    // Apart from the folder, every picture is its own.
    for (int a = 0; a < SymbolIcon::count; ++a) {
        // Starting b after a compares each pair once. Index 53 still appears as b, where its empty
        // result must differ from every earlier path.
        for (int b = a + 1; b < SymbolIcon::count; ++b) {
            if (a == 53 || (a == 5 && b == 41)) continue;
            EXPECT_NE(SymbolIcon::path(a), SymbolIcon::path(b)) << a << " " << b;
        }
    }
}

}  // namespace
