// Coalesced relayout after text fields change size.
//
// A text field that grows or shrinks asks for layout; any number of such reports
// between two turns of the message loop become one posted flush and one layout
// pass. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace yat::winui {

// The body of the text fields' size-changed callback: remembers the node and, on
// the first one of a batch, posts `pending_relayout_flush`.
void text_field_size_body(std::uint64_t node);

// Takes the whole batch. With a tree installed and free, marks each node that is
// still live (in key order), runs one layout pass and lets the access dispatch
// the queued events and run the deferred callbacks; otherwise drops the batch.
void pending_relayout_flush();

// One tree access: marks the nodes that are still live (in the given order) and
// runs one layout pass; nothing when the tree is busy or missing.
void relayout_live_nodes(const std::vector<std::uint64_t>& nodes);

}  // namespace yat::winui
