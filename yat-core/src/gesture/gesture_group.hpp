// The gesture module's state in the core record: the per-node gesture records and the
// input-kind signal.
#pragma once

#include <cstdint>

#include "runtime/signal_cell.hpp"
#include "yat/base/guarded.hpp"
#include "yat/core/gesture/gesture_state.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::core {

struct GestureGroup {
    // One record per node that takes part in gesture recognition.
    Guarded<GestureStates> gesture_states;
    // The primary input kind; created by the dispatcher on the first input-kind event.
    SignalCell<reactive::Signal<std::uint8_t>> gesture_signal;
};

GestureGroup& gesture_group();

}  // namespace yat::core
