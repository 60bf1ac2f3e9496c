// One element's measure and arrange inside the slot the layout pass gives it:
// its margin, size limits and alignment, then its content as its class lays it
// out (element_layout.cpp). The pass (layout_pass.cpp) keeps the records that
// spare them.
#pragma once

#include "model/node.hpp"

namespace xaml::impl {

void measure_own(Node& n, double aw, double ah);
void arrange_own(Node& n, double x, double y, double w, double h);
// A popup's child is laid out over the island, not inside the popup.
bool is_popup(const Node& n);

}  // namespace xaml::impl
