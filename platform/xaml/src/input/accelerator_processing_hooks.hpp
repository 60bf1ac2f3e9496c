// What accelerator lookup asks before it starts (accelerator_processing.cpp).
#pragma once

#include "model/node.hpp"

namespace xaml::impl {

// Raises ProcessKeyboardAccelerators from `target` up to the root until one
// handles it; true when one did, and no accelerator may run for the press.
bool accelerators_taken(const NodePtr& target, WORD key, std::uint32_t modifiers);

}  // namespace xaml::impl
