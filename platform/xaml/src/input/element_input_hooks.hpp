// What input routing asks of the element-level input state kept in
// manipulation.cpp: whether an element that is no control takes focus.
#pragma once

#include "model/node.hpp"

namespace xaml::impl {

// IsTabStop of an element that is not a control (false unless set).
bool element_tab_stop(const Node& node);

}  // namespace xaml::impl
