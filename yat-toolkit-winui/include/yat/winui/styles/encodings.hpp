// Values the shim takes as text or packed numbers: entries of colour and text
// lists, gradient stops, launcher-shortcut lines, display names and the lines of
// navigation items. The callers join entries with line feeds and call the shim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/spec/color.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

// The wire colour resolved against `theme`, as unsigned decimal; absent is "0".
std::string color_list_entry(const std::optional<spec::Color>& color, const spec::Theme& theme);
// An absent text is an empty entry; NUL bytes are dropped.
std::string text_list_entry(const std::optional<std::string>& text);

// Offsets clamped to 0..1 and wire colours, in stop order, as parallel lists.
struct ShimStops {
    std::vector<double> offsets;
    std::vector<std::uint32_t> colors;
};
ShimStops shim_stops(const std::vector<spec::GradientStop>& stops, const spec::Theme& theme);

// A shortcut's title: the message's text in the current locale for a message id,
// else the title itself.
std::string shortcut_title(std::string_view title, bool is_message_id);
// "title<TAB>url", with tabs and line feeds inside either replaced by a blank.
std::string shortcut_line(std::string_view title, std::string_view url);

// A monitor's name as text (the record's bytes up to the first NUL; ill-formed
// UTF-8 replaced by U+FFFD).
std::string display_name(const YatXamlMonitor& monitor);

// The texts joined by line feeds, without a trailing one (option and item lists).
std::string line_list(const std::vector<std::string>& lines);

// Lines of navigation items, joined by line feeds without a trailing one.
// Each named icon's vector icon text (empty without an icon or a text) with its
// line feeds written as 0x1F; tints as colour-list entries; optional texts as
// text-list entries.
std::string icon_lines(const std::vector<std::optional<std::string>>& icon_names);
std::string tint_lines(const std::vector<std::optional<spec::Color>>& tints);
std::string text_lines(const std::vector<std::optional<std::string>>& texts);

}  // namespace yat::winui
