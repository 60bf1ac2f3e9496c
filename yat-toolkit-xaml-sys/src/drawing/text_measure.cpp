#include "drawing/text_measure.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "host/guard.hpp"

namespace yat::xaml {

namespace gfx = platform::gfx;

std::optional<gfx::FontSpec> drawing_font(double size, std::int32_t weight, bool italic, std::string_view family) {
    // The platform takes the size in single precision: a double that is
    // positive but rounds to 0, or overflows to infinity, is no size either.
    if (!(size > 0) || size > std::numeric_limits<float>::max()) return std::nullopt;
    auto single = static_cast<float>(size);
    if (!(single > 0)) return std::nullopt;
    if (weight == 0) weight = 400;
    if (weight < 1 || weight > 999) return std::nullopt;
    gfx::FontSpec font;
    font.family = family.empty() ? std::string("Segoe UI") : std::string(family);
    font.size = single;
    font.weight = weight;
    font.style = italic ? gfx::FontStyle::italic : gfx::FontStyle::normal;
    return font;
}

TextMeasure measure_text_run(std::string_view text, const gfx::FontSpec& font) {
    auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    gfx::TextLayout layout(text, font);
    gfx::Rect ink = gfx::ink_bounds(layout);
    gfx::Rect cap = gfx::ink_bounds(gfx::TextLayout("H", font));
    double baseline = layout.lines().empty() ? 0 : layout.lines().front().baseline;
    return {single(layout.width()), single(layout.height()), single(baseline), single(cap.height),
            single(ink.x),          single(ink.y),           single(ink.width), single(ink.height)};
}

namespace body {

std::int32_t yat_xaml_measure_text(const char* text, double size, std::int32_t weight, std::int32_t italic,
                                   const char* family, double* out) {
    if (out == nullptr) return 1;
    std::optional<gfx::FontSpec> font = drawing_font(size, weight, italic != 0, family ? family : "");
    if (!font) return 1;
    // Measured whole before out is written: a failure leaves out untouched.
    TextMeasure measure = measure_text_run(text ? text : "", *font);
    std::copy(measure.begin(), measure.end(), out);
    return 0;
}

}  // namespace body

}  // namespace yat::xaml
