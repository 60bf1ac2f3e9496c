// Writes the planner's named symbols as vector icons ("{name}.xamlgeom" in the
// folder given), drawn from the Material Icons font Debian installs: the
// outline of each symbol's glyph on a 24 x 24 box, one nonzero-filled path of
// absolute M, L, C and Z commands, black for the tint to replace. Run at build
// time, so the symbols follow the installed font and nothing of it is copied
// into the sources.
//
// The planner's own symbol, a check in a disc, is its window icon too: the
// same outline painted in the accent's blue at 16, 32 and 48 px with the
// platform's renderer, written as an icon file (the third argument).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace {

namespace gfx = yat::platform::gfx;

struct Symbol {
    std::string_view name;
    unsigned code;  // in the Material Icons font
};
// The names the planner's sidebar, view header and rows ask for.
constexpr Symbol kSymbols[] = {
    {"inbox", 0xE156},     {"sun", 0xE430},       {"calendar", 0xE935}, {"star", 0xE838},
    {"stack", 0xE53B},     {"kind_note", 0xF1FC}, {"kind_todo", 0xE86C}, {"trash_bin", 0xE872},
    {"tag", 0xE892},       {"cloud", 0xE2BD},     {"planner", 0xE86C},
};
constexpr std::string_view kPlanner = "planner";
constexpr std::uint32_t kPlannerInk = 0xFF0A66FF;  // the accent's blue in the light theme
constexpr int kIconSizes[] = {16, 32, 48};

// The outline as path data and as the renderer's path, in the icon's units.
struct Writer {
    std::string data;
    gfx::Path path;
    double scale = 1;
    double top = 0;  // the em's top in font units: y grows down in the icon
    FT_Vector last{};

    gfx::Point point(const FT_Vector& p) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f,%.3f", p.x * scale, (top - p.y) * scale);
        data += text;
        return {p.x * scale, (top - p.y) * scale};
    }
};

int move_to(const FT_Vector* to, void* user) {
    auto& w = *static_cast<Writer*>(user);
    if (!w.data.empty()) {
        w.data += " Z ";
        w.path.close();
    }
    w.data += "M ";
    w.path.move_to(w.point(*to));
    w.last = *to;
    return 0;
}
int line_to(const FT_Vector* to, void* user) {
    auto& w = *static_cast<Writer*>(user);
    w.data += " L ";
    w.path.line_to(w.point(*to));
    w.last = *to;
    return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto& w = *static_cast<Writer*>(user);
    w.data += " C ";
    const gfx::Point first = w.point(*c1);
    w.data += " ";
    const gfx::Point second = w.point(*c2);
    w.data += " ";
    w.path.cubic_to(first, second, w.point(*to));
    w.last = *to;
    return 0;
}
// A quadratic piece as the cubic that traces it.
int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto& w = *static_cast<Writer*>(user);
    FT_Vector c1{w.last.x + 2 * (control->x - w.last.x) / 3, w.last.y + 2 * (control->y - w.last.y) / 3};
    FT_Vector c2{to->x + 2 * (control->x - to->x) / 3, to->y + 2 * (control->y - to->y) / 3};
    return cubic_to(&c1, &c2, to, user);
}

// The outline on a 24-unit box, filled in the planner's ink at each icon size.
bool write_icon(gfx::Path outline, const std::filesystem::path& file) {
    outline.fill_rule = gfx::FillRule::nonzero;
    std::vector<gfx::Surface> images;
    for (int size : kIconSizes) {
        gfx::Surface& image = images.emplace_back(size, size);
        gfx::Painter painter(image);
        painter.transform(gfx::Matrix::scaling(size / 24.0, size / 24.0));
        painter.fill(outline, gfx::Color::from_argb(kPlannerInk));
    }
    auto bytes = gfx::encode_ico(images);
    if (!bytes) {
        std::fprintf(stderr, "the icon cannot be made: %s\n", bytes.error().message.c_str());
        return false;
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    out.close();
    if (!out) std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FONT OUTPUT_FOLDER ICON_FILE\n", argv[0]);
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "%s cannot be opened\n", argv[1]);
        return 1;
    }
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    const FT_Outline_Funcs funcs{&move_to, &line_to, &conic_to, &cubic_to, 0, 0};
    for (const Symbol& symbol : kSymbols) {
        FT_UInt index = FT_Get_Char_Index(face, symbol.code);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            std::fprintf(stderr, "the font has no glyph for %s\n", std::string(symbol.name).c_str());
            return 1;
        }
        Writer writer;
        writer.scale = 24.0 / face->units_per_EM;
        writer.top = face->units_per_EM;
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &writer);
        if (!writer.data.empty()) {
            writer.data += " Z";
            writer.path.close();
        }
        std::ofstream out(folder / (std::string(symbol.name) + ".xamlgeom"), std::ios::binary);
        out << "V 24 24\nP #FF000000 0 #00000000 0\t" << writer.data << "\n";
        if (symbol.name == kPlanner && !write_icon(writer.path, argv[3])) return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
