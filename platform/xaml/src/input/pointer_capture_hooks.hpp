// What input routing asks of pointer capture (pointer_capture.cpp).
#pragma once

#include "model/node.hpp"

namespace xaml::impl {

// The live element holding the pointer `pointer_id` of the island, or null.
NodePtr pointer_captor(Node& island, std::uint32_t pointer_id);
// The pointer was released: forgets its capture and answers the element that
// held it (null when none did), which is to hear PointerCaptureLost.
NodePtr end_pointer_capture(Node& island, std::uint32_t pointer_id);

}  // namespace xaml::impl
