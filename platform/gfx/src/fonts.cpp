/*
 * Maps a font request to a file, opens it with FreeType and answers metric queries from per-face
 * caches. load_font first looks in the family cache, then lets font_file_for choose a path and
 * open_font open it or return the face already held for that path. All of this state sits in one
 * process-wide Fonts object, and none of the functions here lock it themselves. A caller takes
 * font_lock() before loading or measuring and keeps it while it uses the face.
 */
#include "fonts.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include <cairo-ft.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "yat/base/panic.hpp"
#include "yat/spec/font_files.hpp"

namespace yat::platform::gfx {

// Completed only here, so code that sees just the header handles fonts through pointers and the
// accessor functions.
class LoadedFont {
public:
    FT_Face face = nullptr;
    cairo_font_face_t* cairo = nullptr;
    FaceMetrics metrics;
    std::unordered_map<std::uint32_t, double> advances;
    // A missing key means not measured yet; a stored empty box means the glyph was measured and
    // has no outline.
    std::unordered_map<std::uint32_t, std::optional<GlyphBox>> boxes;
};

namespace {

constexpr const char* dejavu_folder = "/usr/share/fonts/truetype/dejavu/";

struct Fonts {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::map<std::string, std::unique_ptr<LoadedFont>> by_file;
    // A family's answer is kept: resolving it lists the application's font folder.
    std::map<std::tuple<std::string, bool, bool>, const LoadedFont*> by_family;
};

// Leaked on purpose: faces are shared by threads that may outlive static destruction.
Fonts& fonts() {
    static Fonts* f = new Fonts;
    return *f;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, so the byte passes through unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "A, B" names fallbacks and "file.ttf#Family" a file's family; the first family counts.
std::string primary_family(std::string_view family) {
    // The file part goes first and the fallbacks second: "a.ttf#Foo, Bar" becomes "Foo, Bar" and
    // then "Foo".
    if (auto hash = family.rfind('#'); hash != std::string_view::npos) family = family.substr(hash + 1);
    if (auto comma = family.find(','); comma != std::string_view::npos) family = family.substr(0, comma);
    while (!family.empty() && family.front() == ' ') family.remove_prefix(1);
    while (!family.empty() && family.back() == ' ') family.remove_suffix(1);
    return std::string(family);
}

bool is_icon_family(const std::string& lowered) {
    return lowered == "segoe fluent icons" || lowered == "segoe mdl2 assets" || lowered == "symbolthemefontfamily" ||
           lowered.ends_with(" icons");
}

// A mono request at weight 700 in italic gives DejaVuSansMono-BoldOblique.ttf.
std::string dejavu_file(bool mono, const FontSpec& spec) {
    bool bold = spec.weight >= 600;
    bool italic = spec.style == FontStyle::italic;
    std::string name = mono ? "DejaVuSansMono" : "DejaVuSans";
    if (bold && italic) name += "-BoldOblique";
    else if (bold) name += "-Bold";
    else if (italic) name += "-Oblique";
    return dejavu_folder + name + ".ttf";
}

// The returned pointer stays valid as the map grows, because each font has its own allocation. A
// file that fails to open is not remembered, so asking for it again tries again.
LoadedFont* open_font(Fonts& f, const std::string& file) {
    auto found = f.by_file.find(file);
    if (found != f.by_file.end()) return found->second.get();
    if (f.library == nullptr && FT_Init_FreeType(&f.library) != 0) yat::panic("FreeType cannot start");
    FT_Face face = nullptr;
    if (FT_New_Face(f.library, file.c_str(), 0, &face) != 0) return nullptr;
    auto font = std::make_unique<LoadedFont>();
    font->face = face;
    // The cairo face refers to the FreeType face without owning it, so the FT_Face must live at
    // least as long.
    font->cairo = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    double upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    // FreeType gives the descender as a negative number, while FaceMetrics wants it positive.
    font->metrics = {upem, static_cast<double>(face->ascender), -static_cast<double>(face->descender),
                     static_cast<double>(face->underline_position), static_cast<double>(face->underline_thickness)};
    LoadedFont* raw = font.get();
    f.by_file.emplace(file, std::move(font));
    return raw;
}

}  // namespace

std::optional<std::string> font_file_for(const FontSpec& spec) {
    std::string family = primary_family(spec.family);
    std::string lowered = lower(family);
    if (is_icon_family(lowered)) return std::nullopt;
    if (lowered == "consolas" || lowered == "monospace" || lowered == "dejavu sans mono" ||
        lowered == "cascadia mono" || lowered == "cascadia code" || lowered == "courier new")
        return dejavu_file(true, spec);
    // The fixed aliases above win over the application's own fonts; an empty family goes straight
    // to DejaVu Sans.
    if (lowered != "dejavu sans" && !family.empty())
        if (auto own = yat::spec::find_font_file(family)) return own->string();
    return dejavu_file(false, spec);
}

// The mutex is not recursive: a thread that already holds this lock must not ask for it again.
std::unique_lock<std::mutex> font_lock() { return std::unique_lock(fonts().mutex); }

const LoadedFont* load_font(const FontSpec& spec) {
    Fonts& f = fonts();
    // Only what changes the chosen file is in the key, so weights 600 and 700 share an entry and
    // the size plays no part.
    auto key = std::make_tuple(spec.family, spec.weight >= 600, spec.style == FontStyle::italic);
    if (auto known = f.by_family.find(key); known != f.by_family.end()) return known->second;
    const LoadedFont* font = nullptr;
    if (std::optional<std::string> file = font_file_for(spec)) {
        font = open_font(f, *file);
        if (font == nullptr) font = open_font(f, dejavu_file(false, spec));
        if (font == nullptr) yat::panic("DejaVu Sans cannot be opened from " + std::string(dejavu_folder));
    }
    // The null answer for an icon family is stored too, which is why a hit above may return null.
    f.by_family.emplace(std::move(key), font);
    return font;
}

const LoadedFont* load_font_file(const std::string& file) { return open_font(fonts(), file); }

const FaceMetrics& face_metrics(const LoadedFont& font) { return font.metrics; }

std::uint32_t glyph_index(const LoadedFont& font, std::uint32_t code_point) {
    return FT_Get_Char_Index(font.face, code_point);
}

double glyph_advance(const LoadedFont& font, std::uint32_t index) {
    // The cache fills behind a const reference, so even this query writes shared state and needs
    // the font lock.
    auto& cache = const_cast<LoadedFont&>(font).advances;
    if (auto it = cache.find(index); it != cache.end()) return it->second;
    FT_Fixed advance = 0;
    // A glyph whose advance cannot be read counts as zero wide, and that zero is cached as well.
    if (FT_Get_Advance(font.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0) advance = 0;
    cache.emplace(index, static_cast<double>(advance));
    return static_cast<double>(advance);
}

cairo_font_face_t* cairo_face(const LoadedFont& font) { return font.cairo; }

std::optional<GlyphBox> glyph_box(const LoadedFont& font, std::uint32_t index) {
    auto& cache = const_cast<LoadedFont&>(font).boxes;
    if (auto it = cache.find(index); it != cache.end()) return it->second;
    std::optional<GlyphBox> box;
    // Unscaled and unhinted, like the advances: the exact outline box, not the control box.
    if (FT_Load_Glyph(font.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0 &&
        font.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && font.face->glyph->outline.n_points > 0) {
        FT_BBox b{};
        FT_Outline_Get_BBox(&font.face->glyph->outline, &b);
        box = GlyphBox{static_cast<double>(b.xMin), static_cast<double>(b.yMin), static_cast<double>(b.xMax),
                       static_cast<double>(b.yMax)};
    }
    cache.emplace(index, box);
    return box;
}

}  // namespace yat::platform::gfx
