// The primary input kind: what the user points with (0 touch, 1 mouse, 2 pen).
//
// A reactive value created once per thread, on first use, owned by the root
// scope; the dispatcher sets it from the backend's input-kind events.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/reactive/signal.hpp"

namespace yat::core {

// Starts from the tree's answer, or mouse without a tree.
reactive::Signal<std::uint8_t> input_kind_signal();
// The signal when it was created already; none otherwise.
std::optional<reactive::Signal<std::uint8_t>> existing_input_kind_signal();

}  // namespace yat::core
