// Measure and arrange in exact doubles, and the live tree's Loaded, Unloaded
// and SizeChanged.
//
// Text is measured by a placeholder until the software renderer brings font
// metrics: every character advances half the font size and a line is 4/3 of
// the font size high. Layout code asks `measure_text`
// only, so the fonts replace that one function.
#pragma once

#include "node.hpp"

namespace xaml::impl {

struct TextSize {
    double width = 0;
    double height = 0;
};
// `line_height` 0 takes the font's pitch; `spacing` adds thousandths of an em per character.
TextSize measure_text(std::u16string_view text, double font_size, bool wrap, double available_width,
                      double line_height = 0, std::int32_t spacing = 0);

void measure(Node& node, double available_w, double available_h);
void arrange(Node& node, double x, double y, double w, double h);
// One layout pass of an island's content at its size, and of its open popups,
// then SizeChanged and Loaded as they fall due.
void run_layout(const NodePtr& root, double w, double h, const std::vector<NodePtr>& open_popups);
// The element's top-left in its island's coordinates.
std::pair<double, double> origin_of(const Node& node);
bool collapsed(const Node& node);

}  // namespace xaml::impl
