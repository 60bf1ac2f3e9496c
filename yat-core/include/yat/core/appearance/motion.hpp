// Whether animations are off, and the core's ambient transition.
//
// The tree reports the system's reduce-motion setting; `YAT_TEST_FAST=1` or
// `YAT_REDUCE_MOTION=1` switch animations off for the whole process. While they
// are off, native changes carry no transition and frames move at once.
#pragma once

#include <optional>

#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

// Reads the tree's reduce-motion setting and stores it (and publishes it when its
// signal exists); nothing while the tree is busy or missing.
void refresh_reduce_motion();
// The stored setting, or the process-wide override.
bool reduced_motion_active();
// The same, told apart from "not known yet": true under the process-wide override,
// else the tree's setting once it was read, else none.
std::optional<bool> motion_reduced();
// The transition every native change uses while one is set.
std::optional<Transition> current_ambient_transition();
void set_ambient_transition(std::optional<Transition> transition);

}  // namespace yat::core
