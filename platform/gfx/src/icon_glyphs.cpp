// The system icon font's code points drawn from the Material Icons font that
// Debian packages. Only the symbols the toolkit, the pieces and their
// applications name are mapped; any other code point of an icon font draws
// nothing (and says so once), never a box.
#include <algorithm>
#include <array>
#include <mutex>
#include <set>
#include <utility>

#include "fonts.hpp"
#include "yat/base/log.hpp"

namespace yat::platform::gfx {

namespace {

constexpr const char* kIconFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Sorted by the system font's code point.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 62> kIcons{{
    {0xE107, 0xE872},  // Delete (the symbol enumeration's codes)
    {0xE109, 0xE145},  // Add
    {0xE10A, 0xE5CD},  // Cancel
    {0xE10C, 0xE5D3},  // More
    {0xE10F, 0xE88A},  // Home
    {0xE115, 0xE8B8},  // Setting
    {0xE11A, 0xE8B6},  // Find
    {0xE149, 0xE5D5},  // Refresh
    {0xE700, 0xE5D2},  // GlobalNavigationButton
    {0xE706, 0xE430},  // Brightness
    {0xE708, 0xE51C},  // QuietHours
    {0xE70D, 0xE5CF},  // ChevronDown
    {0xE70E, 0xE5CE},  // ChevronUp
    {0xE70F, 0xE3C9},  // Edit
    {0xE710, 0xE145},  // Add
    {0xE711, 0xE5CD},  // Cancel
    {0xE712, 0xE5D3},  // More
    {0xE713, 0xE8B8},  // Setting
    {0xE715, 0xE158},  // Mail
    {0xE71A, 0xE047},  // Stop
    {0xE71C, 0xE152},  // Filter
    {0xE71F, 0xE900},  // ZoomOut
    {0xE721, 0xE8B6},  // Search
    {0xE722, 0xE412},  // Camera
    {0xE72A, 0xE5C8},  // Forward
    {0xE72B, 0xE5C4},  // Back
    {0xE72C, 0xE5D5},  // Refresh
    {0xE72D, 0xE80D},  // Share
    {0xE72E, 0xE897},  // Lock
    {0xE734, 0xE83A},  // FavoriteStar
    {0xE735, 0xE838},  // FavoriteStarFill
    {0xE738, 0xE15B},  // Remove
    {0xE739, 0xE835},  // Checkbox
    {0xE73E, 0xE5CA},  // CheckMark
    {0xE749, 0xE8AD},  // Print
    {0xE74D, 0xE872},  // Delete
    {0xE74E, 0xE161},  // Save
    {0xE768, 0xE037},  // Play
    {0xE769, 0xE034},  // Pause
    {0xE76C, 0xE5CC},  // ChevronRight
    {0xE77F, 0xE14F},  // Paste
    {0xE7A6, 0xE15A},  // Redo
    {0xE7A7, 0xE166},  // Undo
    {0xE7BA, 0xE002},  // Warning
    {0xE7C3, 0xE873},  // Page
    {0xE7C4, 0xE8E9},  // TaskView
    {0xE80F, 0xE88A},  // Home
    {0xE81C, 0xE889},  // History
    {0xE81D, 0xE55F},  // Location
    {0xE8A3, 0xE8FF},  // ZoomIn
    {0xE8A5, 0xEF42},  // Document
    {0xE8A7, 0xE89E},  // OpenInNewWindow
    {0xE8B7, 0xE2C7},  // Folder
    {0xE8C6, 0xE14E},  // Cut
    {0xE8C8, 0xE14D},  // Copy
    {0xE8CB, 0xE164},  // Sort
    {0xE8E5, 0xE2C8},  // OpenFile
    {0xE8F1, 0xE02F},  // Library
    {0xE8FD, 0xE241},  // BulletedList
    {0xE943, 0xE86F},  // Code
    {0xE946, 0xE88E},  // Info
    {0xE974, 0xE5CC},  // ChevronRightMed
}};

struct IconState {
    std::mutex mutex;
    std::set<std::uint32_t> told;
};
IconState& icon_state() {
    static auto* state = new IconState;  // leaked: painting threads may outlive statics
    return *state;
}

void tell_once(std::uint32_t code, const char* why) {
    IconState& state = icon_state();
    std::lock_guard lock(state.mutex);
    if (!state.told.insert(code).second) return;
    YAT_LOG(warn, "yat::gfx", "icon U+{:04X} draws nothing: {}", code, why);
}

}  // namespace

std::optional<std::uint32_t> icon_code_point(std::uint32_t code) {
    static_assert(std::ranges::is_sorted(kIcons, {}, &std::pair<std::uint32_t, std::uint32_t>::first));
    auto found = std::ranges::lower_bound(kIcons, code, {}, &std::pair<std::uint32_t, std::uint32_t>::first);
    if (found == kIcons.end() || found->first != code) return std::nullopt;
    return found->second;
}

// Under the font lock.
IconGlyph icon_glyph(std::uint32_t code) {
    std::optional<std::uint32_t> mapped = icon_code_point(code);
    if (!mapped) {
        tell_once(code, "the icon font has no symbol mapped to it");
        return {};
    }
    const LoadedFont* font = load_font_file(kIconFile);
    if (font == nullptr) {
        tell_once(code, "the Material Icons font is not installed");
        return {};
    }
    std::uint32_t index = glyph_index(*font, *mapped);
    if (index == 0) tell_once(code, "the Material Icons font lacks its symbol");
    return {font, index};
}

std::optional<IconPlacement> place_icon(std::uint32_t code, double size, double cell_width, double cell_height) {
    IconGlyph icon = icon_glyph(code);
    if (icon.index == 0) return std::nullopt;
    std::optional<GlyphBox> box = glyph_box(*icon.font, icon.index);
    if (!box) return std::nullopt;
    double scale = size / face_metrics(*icon.font).units_per_em;
    double width = (box->x_max - box->x_min) * scale, height = (box->y_max - box->y_min) * scale;
    double left = (cell_width - width) / 2, top = (cell_height - height) / 2;
    return IconPlacement{left - box->x_min * scale, top + box->y_max * scale, Rect{left, top, width, height}};
}

}  // namespace yat::platform::gfx
