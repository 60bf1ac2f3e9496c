// The one way the input pieces reach their nodes after the build: one patch per
// tree access, whose flush dispatches what the patch queued before the caller goes
// on. UI thread only.
#pragma once

#include <utility>

#include "yat/base/keys.hpp"
#include "yat/core/tree/props.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::pieces {

template <class Patch>
void send_input_patch(NodeId node, Patch patch, bool relayout) {
    core::with_tree(
        [&](core::TreeHost& tree) { tree.update_props(node, core::BoxedProps::make(std::move(patch)), relayout); });
}

}  // namespace yat::pieces
