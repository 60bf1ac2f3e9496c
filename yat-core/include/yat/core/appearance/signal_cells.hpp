// The appearance's reactive values that are created once per thread, on first use.
// (The primary input kind, created the same way, is the gesture module's:
// input_kind.hpp.)
#pragma once

#include "yat/reactive/signal.hpp"
#include "yat/reactive/trigger.hpp"

namespace yat::core {

// Whether the platform (or the forced appearance) is dark; first read from the
// tree, so it fails without one.
reactive::Signal<bool> dark_appearance_signal();
// A trigger the backend fires when the environment a tree query depends on changes.
reactive::Trigger environment_trigger();

}  // namespace yat::core
