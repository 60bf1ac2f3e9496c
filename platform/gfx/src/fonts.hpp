// The process's open fonts: one FreeType face per file, with its cairo face and
// its advances, opened on first use and kept for the process. Every use of a
// face (measuring or painting) holds `font_lock()`, as a FreeType face is not
// safe to share between threads.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <mutex>
#include <optional>

#include "yat/platform/gfx/text.hpp"

namespace yat::platform::gfx {

class LoadedFont;

std::unique_lock<std::mutex> font_lock();

// Nothing for the icon fonts. Falls back to DejaVu Sans when a file cannot be
// opened; panics when DejaVu Sans itself cannot (the installation is broken).
const LoadedFont* load_font(const FontSpec& spec);

// In font units.
struct FaceMetrics {
    double units_per_em = 2048;
    double ascender = 0, descender = 0;  // descender positive, below the baseline
    double underline_position = 0, underline_thickness = 0;
};
const FaceMetrics& face_metrics(const LoadedFont& font);
std::uint32_t glyph_index(const LoadedFont& font, std::uint32_t code_point);
// The unhinted advance in font units.
double glyph_advance(const LoadedFont& font, std::uint32_t index);
cairo_font_face_t* cairo_face(const LoadedFont& font);

// A glyph's outline box in font units, y up from the baseline on the pen's
// origin; nothing for a glyph without ink (a space).
struct GlyphBox {
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
std::optional<GlyphBox> glyph_box(const LoadedFont& font, std::uint32_t index);

// Private use areas of the BMP and the supplementary planes.
inline bool is_private_use(std::uint32_t c) {
    return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFD);
}

// A file opened as it is, with no family lookup; nothing when it cannot be.
const LoadedFont* load_font_file(const std::string& file);

// Icons: a code point of the system icon font (or of a private use area)
// drawn as a glyph of the icon font that stands in for it. An unmapped code, or
// one whose font is missing, has index 0 and draws nothing.
std::optional<std::uint32_t> icon_code_point(std::uint32_t code);
struct IconGlyph {
    const LoadedFont* font = nullptr;
    std::uint32_t index = 0;
};
IconGlyph icon_glyph(std::uint32_t code);
// Where an icon glyph of `size` px is drawn: its ink centred in its cell (the
// glyph's advance) and in the line. The pen position and the ink box, both
// relative to the cell's top-left.
struct IconPlacement {
    double pen_x = 0, baseline = 0;
    Rect ink;
};
std::optional<IconPlacement> place_icon(std::uint32_t code, double size, double cell_width, double cell_height);

}  // namespace yat::platform::gfx
