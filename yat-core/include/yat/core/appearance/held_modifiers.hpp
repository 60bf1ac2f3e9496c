// The keyboard modifiers event handlers see as held, and the automation engine's
// override of them.
//
// A mask of bits: 1 shift, 2 the primary command modifier, 4 alt, 8 control. No
// native keyboard state reaches the core yet, so without an override nothing is
// held. The override lasts from `set_scripted_modifiers(true, mask)` to
// `set_scripted_modifiers(false, ...)`; a scripted gesture holds it only between
// its first and its last event. UI thread only.
//
// Trap: a handler that throws between the two calls would leave the modifiers
// held; callers end the override from an RAII guard.
#pragma once

#include <cstdint>

namespace yat::core {

// Starts (active) or ends the override; the mask is ignored when ending.
void set_scripted_modifiers(bool active, std::uint8_t mask);
// The modifiers held now: the override's mask while one is active, else 0. 0 once
// the thread's record is gone.
std::uint8_t held_modifiers();

}  // namespace yat::core
