// The animated layer of property values: what a running or filling storyboard
// gives a property, read before the local value.
#pragma once

#include <functional>

#include "model/node.hpp"

namespace xaml::impl {

// The animated value of `property` on `node`, or null (then the value in effect is the usual one).
const Value* animated_value(const Node& node, const PropertyInfo& property);
// Writes through the change rules of properties.cpp: change callbacks, layout, the next frame.
void change_animated(Node& node, const PropertyInfo& property, const std::function<void()>& mutate);
// One frame of the thread's begun storyboards (the islands' tick).
void step_storyboards();
// Whether a begun storyboard has frames to come: the islands keep their frames running.
bool storyboards_running();

}  // namespace xaml::impl
