/*
 * Parses a packed font list into families and faces, and converts between numeric weights, weight
 * indexes and face names. Records are split at 0x1E; a record holds a family name, then groups of
 * face name, weight and italic flag split at 0x1F. A FontWeight is used as an index from 0 to 8,
 * so the name table, the rounding and the number conversion have to keep the same order.
 */
#include "yat/spec/font.hpp"
#include "yat/base/white_space.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "text/text_util.hpp"

namespace yat::spec {
namespace {

constexpr std::array<std::string_view, 9> face_names = {
    "Ultra Light", "Thin", "Light", "Regular", "Medium", "Semibold", "Bold", "Heavy", "Black",
};

// A decimal weight that fits 16 bits, with an optional "+".
std::optional<std::uint16_t> parse_weight(std::string_view field) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty() || field.front() < '0' || field.front() > '9') return std::nullopt;
    std::uint16_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be used up and fit, so "700px" and "65536" both give nullopt.
    if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
    return value;
}

FontWeight weight_index(std::uint16_t weight) {
    const int clamped = std::clamp<int>(weight, 100, 900);
    // 449 gives 499 / 100 - 1 = 3 (Regular), while 450 gives 500 / 100 - 1 = 4 (Medium).
    return static_cast<FontWeight>((clamped + 50) / 100 - 1);  // halves round up
}

}  // namespace

std::string font_face_name(FontWeight weight, bool italic) {
    std::string name(face_names[static_cast<std::size_t>(weight)]);
    if (italic) name += " Italic";
    return name;
}

int font_weight_number(std::optional<FontWeight> weight) noexcept {
    // Index 6 gives 700; 0 is free to mean "no weight" because real weights start at 100.
    return weight ? 100 * (static_cast<int>(*weight) + 1) : 0;
}

std::vector<FontFamily> parse_font_families(std::string_view text) {
    std::vector<FontFamily> families;
    for (std::string_view record : detail::split(text, "\x1E")) {
        const std::size_t first = record.find('\x1F');
        FontFamily family;
        // Without a 0x1F, first is npos and substr takes the whole record as the name, which gives
        // a family with no faces.
        family.name = std::string(trim_white_space(record.substr(0, first)));
        if (family.name.empty()) continue;
        if (first != std::string_view::npos) {
            const std::vector<std::string_view> fields = detail::split(record.substr(first + 1), "\x1F");
            // A trailing group of fewer than three fields is dropped: five fields give one face.
            for (std::size_t i = 0; i + 3 <= fields.size(); i += 3) {
                const std::optional<std::uint16_t> weight = parse_weight(trim_white_space(fields[i + 1]));
                if (!weight) continue;
                const std::string_view flag = trim_white_space(fields[i + 2]);
                FontFace face{std::string(trim_white_space(fields[i])), flag == "true" || flag == "1", weight_index(*weight)};
                if (face.name.empty()) face.name = font_face_name(face.weight, face.italic);
                // Faces are compared after rounding, so 390 and 400 with the same italic flag
                // clash and the first one stays.
                const bool seen = std::ranges::any_of(family.faces, [&](const FontFace& other) {
                    return other.weight == face.weight && other.italic == face.italic;
                });
                if (!seen) family.faces.push_back(std::move(face));
            }
        }
        families.push_back(std::move(family));
    }
    return families;
}

}  // namespace yat::spec
