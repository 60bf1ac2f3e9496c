// The value binding of an input control that shows the user's own value, as the
// toggle's state and the slider's position do.
//
// The control shows the user's value before it is written. Whatever the write
// does, the control ends up showing the bound value: a refused write re-applies it
// at once; a kept one that leaves the bound value elsewhere (the binding clamps it,
// or a snapped value equals the bound one, so no binding runs) sends it once the
// turn's effects have run.
#pragma once

#include <optional>
#include <utility>

#include "inputs/input_patch.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

template <class T>
struct ShownValue {
    core::ValueSlot<T> shown;  // for the control's handler to record what it shows
    core::KeptSink<T> write;   // the user's value to the binding, settling what is shown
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
    // Still in the slot after the effects ran: no binding run saw what the control
    // shows, so it differs from the bound value unless the user chose that value.
    auto settle = [owner = reactive::current_owner(), node, cell, shown, patch_of] {
        if (!reactive::scope_is_alive(owner)) return;
        const T bound = reactive::binding_value_untracked(cell);
        std::optional<T> showing = *shown->read();
        if (!showing || *showing == bound) return;
        *shown->write() = std::nullopt;
        send_input_patch(node, patch_of(bound), false);
    };
    auto write = [cell, settle](T value) {
        if (!reactive::binding_write(cell, std::move(value))) return false;
        // Handlers run inside the dispatcher's batch: the turn's end comes after the
        // effects the write queued.
        if (auto now = reactive::defer_to_turn_end(settle)) now();
        return true;
    };
    return {shown, std::move(write), [node, cell, patch_of] {
                send_input_patch(node, patch_of(reactive::binding_value_untracked(cell)), false);
            }};
}

}  // namespace yat::pieces
