// Gesture recognisers' per-thread state.
#pragma once

#include <cstdint>

#include "yat/core/state/signal_cell.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::core {

struct GestureGroup {
    // The primary input kind; created by the dispatcher on the first input-kind event.
    SignalCell<reactive::Signal<std::uint8_t>> gesture_signal;
};

}  // namespace yat::core
