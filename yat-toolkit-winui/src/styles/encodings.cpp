/*
 * Encodes colors, texts, icons, gradient stops and shortcuts as plain strings and arrays. The list
 * functions share one form: entries in input order with a newline between them, and an empty entry
 * where a value is missing, so an entry's position still tells which item it belongs to. Shortcut
 * lines use a tab between title and URL, so tabs and newlines inside either part are blanked
 * first.
 */
#include "yat/winui/styles/encodings.hpp"

#include <algorithm>
#include <cstring>

#include "yat/base/utf8.hpp"
#include "yat/localization/translate.hpp"
#include "yat/winui/images/images.hpp"
#include "yat/winui/styles/colors.hpp"

namespace yat::winui {
namespace {

std::string blank_line_breaks(std::string_view text) {
    std::string out(text);
    std::ranges::replace(out, '\t', ' ');
    std::ranges::replace(out, '\n', ' ');
    return out;
}

template <class T, class F>
std::string join_lines(const std::vector<T>& items, F&& entry) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator goes before every entry but the first, so empty entries still hold their
        // place: "a", nothing, "b" becomes "a\n\nb".
        if (i != 0) out.push_back('\n');
        out += entry(items[i]);
    }
    return out;
}

}  // namespace

std::string color_list_entry(const std::optional<spec::Color>& color, const spec::Theme& theme) {
    return std::to_string(to_argb(color, theme));
}

std::string text_list_entry(const std::optional<std::string>& text) {
    return text ? to_c_string(*text).str() : std::string();
}

ShimStops shim_stops(const std::vector<spec::GradientStop>& stops, const spec::Theme& theme) {
    ShimStops out;
    out.offsets.reserve(stops.size());
    out.colors.reserve(stops.size());
    for (const spec::GradientStop& stop : stops) {
        // Offsets outside the range are pulled to its ends, so 1.2 becomes 1.0. Each pass pushes
        // one offset and one color, which keeps equal indexes paired.
        out.offsets.push_back(std::clamp(stop.offset, 0.0, 1.0));
        out.colors.push_back(to_argb(stop.color, theme));
    }
    return out;
}

std::string shortcut_title(std::string_view title, bool is_message_id) {
    return is_message_id ? localization::translate(title) : std::string(title);
}

std::string shortcut_line(std::string_view title, std::string_view url) {
    return blank_line_breaks(title) + "\t" + blank_line_breaks(url);
}

std::string display_name(const YatXamlMonitor& monitor) {
    // The name may fill its array with no terminator, so the length is bounded by the array size.
    const std::size_t length = strnlen(monitor.name, sizeof monitor.name);
    return decode_utf8_lossy(std::string_view(monitor.name, length));
}

std::string icon_lines(const std::vector<std::optional<std::string>>& icon_names) {
    return join_lines(icon_names, [](const std::optional<std::string>& name) {
        std::string entry = text_list_entry(name ? icon_text(*name) : std::nullopt);
        // An icon's text can span lines; swapping its newlines for \x1f keeps it a single entry in
        // the list.
        std::ranges::replace(entry, '\n', '\x1f');
        return entry;
    });
}

std::string tint_lines(const std::vector<std::optional<spec::Color>>& tints) {
    // Read once, so all tints in the list are resolved against the same theme.
    const spec::Theme theme = spec::Theme::current();
    return join_lines(tints, [&](const std::optional<spec::Color>& tint) { return color_list_entry(tint, theme); });
}

std::string text_lines(const std::vector<std::optional<std::string>>& texts) {
    return join_lines(texts, [](const std::optional<std::string>& text) { return text_list_entry(text); });
}

std::string line_list(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace yat::winui
