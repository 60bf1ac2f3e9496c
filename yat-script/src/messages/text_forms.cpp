/*
 * Turns optional texts, size classes, roles, support levels and capabilities into fixed strings
 * for messages. The size class functions build on one another, so a changed name shows in the
 * plain and the optional form alike.
 */
#include "yat/script/messages/text_forms.hpp"

#include <array>

#include <fmt/format.h>

#include "yat/base/debug_text.hpp"

namespace yat::script {

std::string optional_quoted(std::optional<std::string_view> text) {
    if (!text) return "None";
    return "Some(" + debug_quoted(*text) + ")";
}

std::string_view width_class_name(std::uint8_t width) noexcept {
    static constexpr std::array<std::string_view, 5> names = {"Compact", "Medium", "Expanded", "Large", "ExtraLarge"};
    // The bounds test also catches the undetermined or any other unexpected number, which would
    // index past the table.
    return width < names.size() ? names[width] : "Unknown";
}

std::string_view height_class_name(std::uint8_t height) noexcept {
    // Heights share the first three width names and stop there: 2 gives "Expanded", while 3 gives
    // "Unknown" and not "Large".
    return height < 3 ? width_class_name(height) : "Unknown";
}

std::string size_class_text(core::SizeClass size_class) {
    // Doubled braces are fmt's escape for a literal brace: width 0 and height 1 give "SizeClass {
    // width: Compact, height: Medium }".
    return fmt::format("SizeClass {{ width: {}, height: {} }}", width_class_name(size_class.width),
                       height_class_name(size_class.height));
}

std::string optional_size_class_text(std::optional<core::SizeClass> size_class) {
    // The width alone marks the value as undetermined; the height is not looked at.
    if (!size_class || size_class->width == undetermined_size_class) return "None";
    return "Some(" + size_class_text(*size_class) + ")";
}

std::string accessibility_role_text(std::uint8_t role, std::uint8_t heading_level) {
    static constexpr std::array<std::string_view, 13> names = {
        "None", "Button", "Toggle", "Slider", "TextInput", "Heading", "Image",
        "Meter", "Group", "Tree", "TreeItem", "Tab", "TabList"};
    if (role >= names.size()) return fmt::format("Unknown({})", role);
    // 5 is the position of "Heading" in the table, so reordering the names means changing this
    // test too.
    if (role == 5) return fmt::format("Heading({})", heading_level);
    return std::string(names[role]);
}

std::string_view support_mark(core::SupportLevel level) noexcept {
    switch (level) {
        case core::SupportLevel::Supported: return "N";
        case core::SupportLevel::Partial: return "E";
        case core::SupportLevel::Unsupported: return "-";
    }
    return "-";
}

std::vector<std::string> capability_names(std::span<const core::Cap> caps) {
    std::vector<std::string> names;
    names.reserve(caps.size());
    for (const auto cap : caps) names.emplace_back(core::cap_name(cap));
    return names;
}

std::optional<std::string> unsupported_capability_reason(std::span<const core::Cap> caps,
                                                         const std::function<core::SupportLevel(core::Cap)>& supports) {
    // Stops at the first unsupported capability in the order of caps; a Partial one passes.
    for (const auto cap : caps)
        if (supports(cap) == core::SupportLevel::Unsupported)
            return fmt::format("Cap::{} is Unsupported on this toolkit", core::cap_name(cap));
    return std::nullopt;
}

}  // namespace yat::script
