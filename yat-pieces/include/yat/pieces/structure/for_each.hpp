// `ForEach<T>`: one row per item of a reactive collection, kept by key.
//
// Its build creates a transparent region node (its parent's stack lays the rows
// out as its own children) and one row per item, each in a scope of its own under
// the owner current at build. A reconcile effect follows the items and keys: a row
// whose key stays is moved and gets its key and item written again (never
// rebuilt), a new key gets a new row, a row whose key went has its scope disposed
// before its node is removed, and the region's children are set once per run.
// Equal key texts are rows of their own, matched in order.
//
//     auto steps = ForEach<Step>::make([=] { return task.get().steps; },
//                                      [](const Step& s) { return s.id; },
//                                      [](Signal<Step> step, Signal<std::string>) { return step_row(step); });
//
// The one trap: rows live as long as their key and the build's owner, not the
// effect; a row piece must follow its two signals rather than the item it was
// built with. UI thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/structure/keyed_rows.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

namespace detail {
// The region node: "yat.layout", transparent, laid out from its origin.
NodeId create_region_node(const NodeId& parent);
bool region_in_tree(NodeId node);
void remove_region_row(NodeId node);
void set_region_children(NodeId region, std::vector<NodeId> children);
}  // namespace detail

template <class T>
class ForEach final : public core::Piece {
public:
    using Row = std::shared_ptr<const std::function<core::BoxedPiece(reactive::Signal<T>, reactive::Signal<std::string>)>>;

    ForEach(std::shared_ptr<KeyedRows<T>> rows, Row row) : keyed_(std::move(rows)), row_(std::move(row)) {}

    template <class I, class K, class R>
    static core::BoxedPiece make(I&& items, K&& key, R&& row) {
        return std::make_unique<ForEach>(
            KeyedRows<T>::make(std::forward<I>(items), std::forward<K>(key)),
            std::make_shared<const std::function<core::BoxedPiece(reactive::Signal<T>, reactive::Signal<std::string>)>>(
                std::forward<R>(row)));
    }

    NodeId build(const NodeId& parent) override {
        if (!keyed_) panic("ForEach built once");
        auto state = std::make_shared<State>();
        state->node = detail::create_region_node(parent);
        state->owner = reactive::current_owner();
        state->keyed = std::move(keyed_);
        state->row = std::move(row_);
        const std::vector<std::uint64_t> first = *reactive::untrack([&] { return state->keyed->refresh(); });
        if (detail::region_in_tree(state->node)) {
            std::vector<ForEachRow> built;
            for (std::size_t i = 0; i < first.size(); ++i)
                if (auto row = make_row(*state, i, first[i])) built.push_back(*row);
            *state->rows.write() = std::move(built);
        }
        reactive::create_effect([state] { reconcile(*state); }, reactive::default_priority);
        return state->node;
    }

private:
    struct ForEachRow {
        KeyedSignals<T> signals;
        ScopeKey scope;
        NodeId node;
        std::uint64_t key_hash = 0;
    };
    struct State {
        NodeId node;
        ScopeKey owner;
        std::shared_ptr<KeyedRows<T>> keyed;
        Row row;
        Guarded<std::vector<ForEachRow>> rows;
        Guarded<std::optional<std::vector<std::uint64_t>>> previous;  // none before the first run
    };

    static std::optional<ForEachRow> make_row(State& state, std::size_t at, std::uint64_t hash) {
        const ScopeKey scope = reactive::with_owner(state.owner, [] { return reactive::create_child_scope(); });
        std::optional<ForEachRow> made;
        reactive::with_owner(scope, [&] {
            auto signals = state.keyed->row_signals(at);
            if (!signals) return;
            const ScopeKey content = reactive::create_child_scope();
            const NodeId node = reactive::with_owner(
                content, [&] { return core::build_boxed_piece((*state.row)(signals->item, signals->key), state.node); });
            made = ForEachRow{*signals, scope, node, hash};
        });
        if (!made) reactive::dispose_scope(scope);
        return made;
    }

    static void reconcile(State& state) {
        std::vector<std::uint64_t> hashes = *state.keyed->refresh();
        std::optional<std::vector<std::uint64_t>> old;
        {
            auto previous = state.previous.write();
            old = std::exchange(*previous, hashes);
        }
        if (!old) return;  // the build made the first rows
        reactive::untrack([&] {
            if (!detail::region_in_tree(state.node)) return;
            // Out of its cell while rows are built, so a row build never finds it borrowed.
            std::vector<ForEachRow> remaining = std::move(*state.rows.write());
            std::vector<ForEachRow> rows;
            rows.reserve(hashes.size());
            for (std::size_t i = 0; i < hashes.size(); ++i) {
                auto found = std::find_if(remaining.begin(), remaining.end(),
                                          [&](const ForEachRow& r) { return r.key_hash == hashes[i]; });
                if (found != remaining.end()) {
                    ForEachRow kept = *found;
                    remaining.erase(found);
                    state.keyed->update_row(i, kept.signals);
                    rows.push_back(kept);
                } else if (auto made = make_row(state, i, hashes[i])) {
                    rows.push_back(*made);
                }
            }
            for (const ForEachRow& gone : remaining) {
                reactive::dispose_scope(gone.scope);
                detail::remove_region_row(gone.node);
            }
            std::vector<NodeId> nodes;
            nodes.reserve(rows.size());
            for (const ForEachRow& r : rows) nodes.push_back(r.node);
            detail::set_region_children(state.node, std::move(nodes));
            *state.rows.write() = std::move(rows);
        });
    }

    std::shared_ptr<KeyedRows<T>> keyed_;
    Row row_;
};

}  // namespace yat::pieces
