// Lets a test see every node the pieces create, with its props and layout params,
// by wrapping the recording host's creation answer (after `PiecesTest::start`).
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "yat/core/layout/layout_params.hpp"
#include "yat/core/testing/recording_tree_host.hpp"
#include "yat/core/tree/props.hpp"

namespace yat::pieces::testing {

using NodeSeen = std::function<void(NodeId node, core::PropsRef props, const core::LayoutParams& params)>;

inline void on_node_created(core::testing::RecordingTreeHost& host, NodeSeen seen) {
    auto before = host.answers.create_node;
    host.answers.create_node = [before, seen = std::move(seen)](std::string_view kind, core::PropsRef props,
                                                               std::shared_ptr<core::Layout> layout,
                                                               core::LayoutParams params, bool native, bool boundary,
                                                               ScopeKey owner) {
        const NodeId node = before(kind, props, std::move(layout), params, native, boundary, owner);
        seen(node, props, params);
        return node;
    };
}

}  // namespace yat::pieces::testing
