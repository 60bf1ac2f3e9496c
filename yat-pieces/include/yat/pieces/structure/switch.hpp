// `Switch<K>`: a region that shows the branch of the current key.
//
// Its build creates its own "yat.layout" node under the parent (laid out as its
// `SwitchNode` says; by default a transparent region, so the parent's stack lays
// the branch out in the switch's place), builds the branch
// of the key the condition answers then (read untracked) in a child scope of the
// owner current at build time, and creates an effect that rebuilds the branch
// whenever the key changes: the old branch's scope is disposed first (its effects
// go before its nodes), then every child of the switch's node is removed, then the
// new branch is built. A key equal to the previous one rebuilds nothing; an absent
// key leaves the region empty. The switch never lays out itself: removing and
// attaching nodes mark the tree, and the turn's layout pass follows.
//
// The application's root view is a `Switch<std::uint32_t>`. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {
class Layout;
}

namespace yat::pieces {

using core::BoxedPiece;
using yat::NodeId;
using yat::ScopeKey;

// How the switch's own node is laid out among its siblings and lays out its branch.
struct SwitchNode {
    std::shared_ptr<core::Layout> layout;  // none: laid out from its origin
    core::LayoutParams params = region_params();

    static core::LayoutParams region_params() {
        core::LayoutParams params;
        params.transparent = 1;
        return params;
    }
};

namespace detail {
// The switch's own node, without layout boundary.
NodeId create_switch_node(const NodeId& parent, const SwitchNode& shape);
bool switch_node_alive(NodeId node);
// Removes every child of the node, first child first; stops when a removal leaves
// the count unchanged, so a structural fault cannot hang the UI thread.
void clear_switch_node(NodeId node);
// A new child scope of `owner`, made with `owner` current.
ScopeKey branch_scope_under(ScopeKey owner);
}  // namespace detail

template <class K>
class Switch final : public core::Piece {
public:
    using Condition = std::shared_ptr<const std::function<std::optional<K>()>>;
    using Builder = std::shared_ptr<const std::function<BoxedPiece(const K&)>>;

    Switch(Condition condition, Builder builder, SwitchNode shape = {})
        : condition_(std::move(condition)), builder_(std::move(builder)), shape_(std::move(shape)) {}

    template <class C, class B>
    static BoxedPiece make(C&& condition, B&& builder, SwitchNode shape = {}) {
        return std::make_unique<Switch>(
            std::make_shared<const std::function<std::optional<K>()>>(std::forward<C>(condition)),
            std::make_shared<const std::function<BoxedPiece(const K&)>>(std::forward<B>(builder)), std::move(shape));
    }

    NodeId build(const NodeId& parent) override {
        auto state = std::make_shared<State>();
        state->condition = std::move(condition_);
        state->builder = std::move(builder_);
        state->node = detail::create_switch_node(parent, shape_);
        state->owner = reactive::current_owner();

        const std::optional<K> first = reactive::untrack([&] { return (*state->condition)(); });
        if (first && detail::switch_node_alive(state->node)) build_branch(*state, *first);

        reactive::create_effect([state] { run(*state); }, reactive::default_priority);
        return state->node;
    }

private:
    struct State {
        Condition condition;
        Builder builder;
        NodeId node;
        ScopeKey owner;
        Guarded<std::optional<ScopeKey>> branch_scope;
        Guarded<std::optional<std::optional<K>>> last_key;  // empty before the first run
    };

    static void build_branch(State& state, const K& key) {
        const ScopeKey branch = detail::branch_scope_under(state.owner);
        reactive::with_owner(branch, [&] { core::build_boxed_piece((*state.builder)(key), state.node); });
        // A branch whose build failed is not stored; it stays under the owner.
        *state.branch_scope.write() = branch;
    }

    static void run(State& state) {
        std::optional<K> key = (*state.condition)();
        std::optional<std::optional<K>> previous;
        {
            auto last = state.last_key.write();
            previous = std::exchange(*last, key);
        }
        if (!previous) return;  // the effect's first run only records the key
        reactive::untrack([&] {
            if (key == *previous) return;
            if (!detail::switch_node_alive(state.node)) return;
            std::optional<ScopeKey> old = std::exchange(*state.branch_scope.write(), std::nullopt);
            if (old) {
                reactive::dispose_scope(*old);
                detail::clear_switch_node(state.node);
            }
            if (key) build_branch(state, *key);
        });
    }

    Condition condition_;
    Builder builder_;
    SwitchNode shape_;
};

}  // namespace yat::pieces
