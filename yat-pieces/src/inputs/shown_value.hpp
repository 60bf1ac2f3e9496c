// The value binding of an input control that shows the user's own value, as the
// toggle's state and the slider's position do.
#pragma once

#include <utility>

#include "inputs/input_patch.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

template <class T>
struct ShownValue {
    core::ValueSlot<T> shown;  // for the control's handler to record what it shows
    core::Action reapply;      // shows the bound value again after a refused write
};

// Sends `patch_of(value)` for each new bound value after `seed`, the built one,
// except a value the control shows already because the user put it there.
template <class T, class PatchOf>
ShownValue<T> bind_shown_value(NodeId node, reactive::BindingCell<T> cell, T seed, PatchOf patch_of) {
    auto shown = core::make_value_slot<T>();
    bind_value_seeded(std::move(seed), [cell] { return reactive::binding_value(cell); },
                      [node, shown, patch_of](const T& next) {
                          if (!core::shows_already(shown, next)) send_input_patch(node, patch_of(next), false);
                      });
    return {std::move(shown), [node, cell, patch_of] {
                send_input_patch(node, patch_of(reactive::binding_value_untracked(cell)), false);
            }};
}

}  // namespace yat::pieces
