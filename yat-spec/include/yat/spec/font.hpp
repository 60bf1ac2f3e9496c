// Fonts: the label's font value, the nine-step weight index, and the family list
// the native side reports for font pickers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yat::spec {

// Index 0..8; the numeric weight of index i is 100 × (i + 1).
enum class FontWeight : std::uint8_t {
    UltraLight = 0,
    Thin,
    Light,
    Regular,
    Medium,
    Semibold,
    Bold,
    Heavy,
    Black,
};

// A font: one of the eleven named text styles (0..10; 6 is the label's default),
// a custom size (11), or a custom family and size (12).
struct Font {
    std::uint8_t style = 6;
    double size = 0;     // styles 11 and 12
    std::string family;  // style 12

    static Font text_style(std::uint8_t style) { return Font{style, 0, {}}; }
    static Font custom_size(double size) { return Font{11, size, {}}; }
    static Font custom(std::string family, double size) { return Font{12, size, std::move(family)}; }
    friend bool operator==(const Font&, const Font&) = default;
};

struct FontFace {
    std::string name;
    bool italic = false;
    FontWeight weight = FontWeight::Regular;
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

struct FontFamily {
    std::string name;
    std::vector<FontFace> faces;
    friend bool operator==(const FontFamily&, const FontFamily&) = default;
};

// "Bold", "Bold Italic", ...
std::string font_face_name(FontWeight weight, bool italic);
// 100 × (index + 1), or 0 when absent.
int font_weight_number(std::optional<FontWeight> weight) noexcept;

// Reads the family list the native side reports: records separated by U+001E,
// fields by U+001F; the family name, then (face name, weight, italic) triples.
// Malformed parts are skipped.
std::vector<FontFamily> parse_font_families(std::string_view text);

}  // namespace yat::spec
