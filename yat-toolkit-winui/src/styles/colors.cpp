/*
 * Resolves colours to packed 32-bit values and builds the theme palette from the system's own
 * resources. For each palette slot the named XAML resources are tried in order, and a fixed light
 * or dark colour stands in when none is found. Also holds the text and glyph helpers used on the
 * way to the shim.
 */
#include "yat/winui/styles/colors.hpp"

#include <array>
#include <initializer_list>

#include "yat/spec/canvas.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

std::uint32_t to_argb(const spec::Color& color, const spec::Theme& theme) {
    return spec::pack_color(color.resolve(theme));
}

// No colour becomes 0, which is fully transparent black.
std::uint32_t to_argb(const std::optional<spec::Color>& color, const spec::Theme& theme) {
    return color ? to_argb(*color, theme) : 0u;
}

// Drops embedded NUL characters, since a C reader would stop at the first one and lose the rest:
// "a", NUL, "b" arrives as "ab".
ShimText to_c_string(std::string_view text) {
    std::string copy;
    copy.reserve(text.size());
    for (char c : text)
        if (c != '\0') copy.push_back(c);
    return ShimText(std::move(copy));
}

std::string_view symbol_glyph(std::uint8_t index) noexcept {
    static constexpr std::array<std::string_view, 58> glyphs{
        "E710", "E738", "E74D", "E70F", "E7C3", "E8E5", "E74E", "E749", "E72C", "E721",  // 0-9
        "E72D", "E713", "E946", "E734", "E8A4", "E72B", "E72A", "E70E", "E70D", "E80F",  // 10-19
        "E700", "E71C", "E8CB", "E712", "E768", "E769", "E71A", "E722", "E943", "E706",  // 20-29
        "E708", "E793", "E8A3", "E71F", "",     "E7A7", "E7A6", "E8C8", "E8C6", "E77F",  // 30-39
        "E715", "E8B7", "E8A5", "E73E", "E711", "E7BA", "E739", "E91F", "",     "",      // 40-49
        "E93B", "E8FD", "",     "",     "E81D", "E7C4", "E8F1", "E81C",                  // 50-57
    };
    // An index of 58 or more gives an empty view instead of reading past the table.
    return index < glyphs.size() ? glyphs[index] : std::string_view();
}

namespace {

struct PaletteSource {
    // Resource names in order of preference; the first one found wins.
    std::initializer_list<const char*> keys;
    // Scales the alpha of a system colour only. The fallback colours below already carry their
    // final alpha.
    double alpha_factor;
    std::array<double, 4> light;  // bytes out of 255, alpha a fraction
    std::array<double, 4> dark;
};

// The position of an entry is its slot number, so reordering the rows would give slots each
// other's colours.
const std::array<PaletteSource, spec::theme_slot_count>& palette_sources() {
    static const std::array<PaletteSource, spec::theme_slot_count> sources{{
        {{"AccentFillColorDefaultBrush"}, 1, {10, 102, 255, 1}, {63, 131, 255, 1}},
        {{"TextFillColorPrimaryBrush"}, 1, {29, 29, 31, 1}, {245, 245, 247, 1}},
        {{"TextFillColorSecondaryBrush"}, 1, {110, 110, 115, 1}, {152, 152, 157, 1}},
        {{"SolidBackgroundFillColorBaseBrush"}, 1, {255, 255, 255, 1}, {30, 30, 32, 1}},
        {{"CardBackgroundFillColorDefaultBrush"}, 1, {243, 242, 247, 1}, {44, 44, 46, 1}},
        {{"TextFillColorTertiaryBrush"}, 1, {60, 60, 67, 0.3}, {235, 235, 245, 0.3}},
        {{"TextControlPlaceholderForeground", "TextFillColorSecondaryBrush"}, 1, {60, 60, 67, 0.3},
         {235, 235, 245, 0.3}},
        {{"HyperlinkForeground", "AccentTextFillColorPrimaryBrush"}, 1, {0, 102, 204, 1}, {77, 163, 255, 1}},
        {{"DividerStrokeColorDefaultBrush"}, 1, {60, 60, 67, 0.29}, {84, 84, 88, 0.6}},
        {{"ControlFillColorDefaultBrush"}, 1, {120, 120, 128, 0.2}, {120, 120, 128, 0.36}},
        {{"SolidBackgroundFillColorBaseBrush"}, 1, {242, 242, 247, 1}, {22, 22, 24, 1}},
        {{"SolidBackgroundFillColorTertiaryBrush"}, 1, {255, 255, 255, 1}, {58, 58, 60, 1}},
        {{"TextControlSelectionHighlightColor", "AccentFillColorDefaultBrush"}, 0.35, {10, 102, 255, 0.25},
         {63, 131, 255, 0.35}},
        {{"SystemFillColorCriticalBrush"}, 1, {255, 59, 48, 1}, {255, 69, 58, 1}},
        {{"SystemFillColorSuccessBrush"}, 1, {52, 199, 89, 1}, {48, 209, 88, 1}},
        {{"SystemFillColorCautionBrush"}, 1, {255, 149, 0, 1}, {255, 159, 10, 1}},
    }};
    return sources;
}

// Picks one channel and scales it to the range 0 to 1: for 0x80FF0000, shift 24 gives 128 / 255,
// about 0.502, and shift 16 gives 1.
double byte_of(std::uint32_t argb, int shift) { return static_cast<double>((argb >> shift) & 0xFFu) / 255.0; }

}  // namespace

// A slot past the end wraps round instead of reading outside the table.
spec::Rgba system_palette_color(std::uint8_t slot, bool dark) {
    const PaletteSource& source = palette_sources()[slot % spec::theme_slot_count];
    for (const char* key : source.keys) {
        std::uint32_t argb = 0;
        // A zero result means that this name gave no colour, so the next one is tried.
        if (yat_xaml_theme_color(key, dark ? 1 : 0, &argb) == 0) continue;
        // With an alpha byte of 255 and a factor of 0.35, the resulting alpha is 0.35.
        return {byte_of(argb, 16), byte_of(argb, 8), byte_of(argb, 0), byte_of(argb, 24) * source.alpha_factor};
    }
    // Here only the colour channels are divided by 255. Light slot 5 gives about 0.235, 0.235,
    // 0.263 with alpha 0.3 unchanged; dividing that too would make it nearly invisible.
    const auto& fallback = dark ? source.dark : source.light;
    return {fallback[0] / 255.0, fallback[1] / 255.0, fallback[2] / 255.0, fallback[3]};
}

// Takes a snapshot: the palette does not follow later changes of the system colours, so a new
// theme has to be built for them.
spec::Theme system_theme(bool dark) {
    spec::Theme theme;
    theme.dark = dark;
    for (std::uint8_t slot = 0; slot < spec::theme_slot_count; ++slot) theme.palette[slot] = system_palette_color(slot, dark);
    return theme;
}

}  // namespace yat::winui
