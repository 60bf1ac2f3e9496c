// The core's reactive values that are created once per thread, on first use.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/reactive/signal.hpp"
#include "yat/reactive/trigger.hpp"

namespace yat::core {

// Whether the platform (or the forced appearance) is dark; first read from the
// tree, so it fails without one.
reactive::Signal<bool> dark_appearance_signal();
// A trigger the backend fires when the environment a tree query depends on changes.
reactive::Trigger environment_trigger();
// The primary input kind (0 touch, 1 mouse, 2 pen), owned by the root scope;
// starts from the tree's answer, or mouse without a tree.
reactive::Signal<std::uint8_t> input_kind_signal();
std::optional<reactive::Signal<std::uint8_t>> existing_input_kind_signal();

}  // namespace yat::core
