// The application's own font files: where they are, which there are, and the
// family each one names in its name table.
//
// Font files are outside input: every offset read from one is checked against
// the file before it is followed, so a malformed or hostile file only makes
// that file nameless.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yat::spec {

struct FontNames {
    std::string family;
    std::optional<std::string> postscript_name;
    friend bool operator==(const FontNames&, const FontNames&) = default;
};

// `YAT_FONT_ROOT` when it names a folder, else the first of "../Resources/fonts",
// "Resources/fonts" and "fonts" beside the executable that is a folder.
std::optional<std::filesystem::path> font_root();

// The ".ttf", ".otf" and ".ttc" files (any letter case) directly in the folder,
// in path order; empty when it cannot be read.
std::vector<std::filesystem::path> list_font_files(const std::filesystem::path& folder);
std::vector<std::filesystem::path> font_files();

// The typographic family (name id 16), else the family (1), with the PostScript
// name (6); the best platform wins: Windows English, other Windows, Unicode,
// Macintosh Roman.
std::optional<FontNames> font_family_name(std::span<const std::uint8_t> file);

// The first font file whose family, else whose PostScript name, equals `family`
// ignoring ASCII case.
std::optional<std::filesystem::path> find_font_file(std::string_view family);

}  // namespace yat::spec
