// What the island's input and frame tick tell press-and-hold (holding.cpp).
#pragma once

#include "model/node.hpp"

namespace xaml::impl {

// Every pointer message of an island, before it is routed.
void hold_pointer(Node& island, UINT message, const NodePtr& hit, double x, double y,
                  Microsoft::UI::Input::PointerDeviceType device);
// A contact lifted: true when it ended a hold (Completed and RightTapped raised; no tap follows).
bool hold_released(Node& island, double x, double y);
// The island's frame: a contact held long enough starts its hold.
void holding_frame(Node& island);

}  // namespace xaml::impl
