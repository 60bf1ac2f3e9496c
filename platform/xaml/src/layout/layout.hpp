// Measure and arrange in exact doubles, and the live tree's Loaded, Unloaded
// and SizeChanged.
//
// Text is measured with the renderer's own layout of the same font files, so
// what is measured is what is painted.
#pragma once

#include "model/node.hpp"
#include "yat/platform/gfx/text.hpp"

namespace xaml::impl {

struct TextSize {
    double width = 0;
    double height = 0;
};
// `line_height` 0 takes the font's pitch; `spacing` adds thousandths of an em per character.
TextSize measure_text(std::u16string_view text, const yat::platform::gfx::FontSpec& font, bool wrap,
                      double available_width, double line_height = 0, std::int32_t spacing = 0);
// The font a TextBlock or a Control's text is drawn in.
yat::platform::gfx::FontSpec font_of(const Node& node);

void measure(Node& node, double available_w, double available_h);
void arrange(Node& node, double x, double y, double w, double h);
// One layout pass of an island's content at its size, and of its open popups,
// then SizeChanged and Loaded as they fall due.
void run_layout(const NodePtr& root, double w, double h, const std::vector<NodePtr>& open_popups);
// The elements' measures and arranges the calling thread ran that no record spared.
std::uint64_t measures_run();
std::uint64_t arranges_run();
// The element's top-left in its island's coordinates.
std::pair<double, double> origin_of(const Node& node);
bool collapsed(const Node& node);

}  // namespace xaml::impl
