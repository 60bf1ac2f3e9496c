// Gesture recognisers' per-thread state: the per-node gesture records and the
// input-kind signal.
#pragma once

#include <cstdint>

#include "yat/base/guarded.hpp"
#include "yat/core/gesture_state.hpp"
#include "yat/core/state/signal_cell.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::core {

struct GestureGroup {
    // One record per node that takes part in gesture recognition.
    Guarded<GestureStates> gesture_states;
    // The primary input kind; created by the dispatcher on the first input-kind event.
    SignalCell<reactive::Signal<std::uint8_t>> gesture_signal;
};

}  // namespace yat::core
