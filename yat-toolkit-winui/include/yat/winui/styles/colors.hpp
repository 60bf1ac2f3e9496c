// Colours, texts and handles as they cross to the shim, and the glyphs of
// symbol icons.
//
// Wire colour: 0xAARRGGBB, each channel of the colour resolved against a theme,
// clamped to 0..1 (NaN 0), times 255, truncated (0.999 gives 254); an absent
// colour is 0 without consulting the theme. Shim text: a NUL-terminated UTF-8
// copy made for one call, with NUL bytes inside dropped rather than cutting the
// text short. UI thread only (the palette asks the shim).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yat/core/tree/tree_types.hpp"
#include "yat/spec/color.hpp"

namespace yat::winui {

// The shim's element pointer behind a native handle.
inline void* shim_element(core::NativeHandle handle) noexcept { return reinterpret_cast<void*>(handle); }

std::uint32_t to_argb(const spec::Color& color, const spec::Theme& theme);
std::uint32_t to_argb(const std::optional<spec::Color>& color, const spec::Theme& theme);

// A text owned for the duration of one shim call.
class ShimText {
public:
    explicit ShimText(std::string text) : text_(std::move(text)) {}
    const char* c_str() const noexcept { return text_.c_str(); }
    const std::string& str() const noexcept { return text_; }

private:
    std::string text_;
};
ShimText to_c_string(std::string_view text);

// Four upper-case hex digits of the system icon font's code point; empty for
// indexes without a glyph (34, 48, 49, 52, 53, above 57).
std::string_view symbol_glyph(std::uint8_t index) noexcept;

// One palette slot as the system shows it: its resource keys tried in order
// (alpha scaled by the slot's factor), else the slot's built-in fallback.
spec::Rgba system_palette_color(std::uint8_t slot, bool dark);
// The sixteen slots of the light or dark system theme.
spec::Theme system_theme(bool dark);

}  // namespace yat::winui
