// `Toggle`: an on/off switch ("yat.toggle") bound two-way to a flag.
//
// The switch is created with the bound state and follows every later change of
// it, one `On` patch per change; a flip by the user is written only when it
// differs from the bound state, and a binding that refuses the write has the
// switch set back to the bound state. A computed `enabled` is sent once right after the build, then on each
// change; a fixed one only rides in the props.
//
//     Toggle done(make_binding_cell(done_signal));
//     done.enabled = computed([=] { return editable.get(); });
//
// The one trap: the effects and the handler end with the owner scope current at
// the build, not with the node. UI thread only.
#pragma once

#include "yat/core/piece/piece.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

struct Toggle final : core::Piece {
    explicit Toggle(reactive::BindingCell<bool> value_) : value(value_) {}

    reactive::BindingCell<bool> value;
    BoolSource enabled = true;

    NodeId build(const NodeId& parent) override;
};

}  // namespace yat::pieces
