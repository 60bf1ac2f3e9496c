// An effect that hands a computed list of rows to the UI thread when it changes.
//
// Each run computes the list with tracking on; when it equals the last list posted
// nothing happens, else a copy is posted through `MAIN_POSTER` together with the
// target node, and the sink given here receives both on the UI thread. The list
// piece wires the tree's row update and flush into the sink. Needs `MAIN_POSTER`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::reactive {

template <class Row>
using RowSink = std::function<void(NodeId target, std::vector<Row> rows)>;

template <class Row>
NodeKey post_on_change(std::function<std::vector<Row>()> compute, NodeId target, RowSink<Row> sink,
                       std::uint8_t priority = binding_priority, SourceLocation where = SourceLocation::current()) {
    struct State {
        State(std::function<std::vector<Row>()> fn, NodeId node, RowSink<Row> to)
            : compute(std::move(fn)), target(node), sink(std::make_shared<const RowSink<Row>>(std::move(to))) {}
        std::function<std::vector<Row>()> compute;
        NodeId target;
        std::shared_ptr<const RowSink<Row>> sink;
        Guarded<std::optional<std::vector<Row>>> last_posted;
    };
    auto state = std::make_shared<State>(std::move(compute), target, std::move(sink));
    return create_effect(
        [state] {
            std::vector<Row> rows = state->compute();
            {
                auto last = state->last_posted.read();
                if (last->has_value() && **last == rows) return;
            }
            untrack([&] {
                post_to_main([copy = rows, target = state->target, sink = state->sink]() mutable {
                    (*sink)(target, std::move(copy));
                });
            });
            *state->last_posted.write() = std::move(rows);
        },
        priority, where);
}

}  // namespace yat::reactive
