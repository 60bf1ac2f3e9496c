// The fixture of the scrolling pieces: the pieces' fixture, also keeping the
// creation props and layout parameters of every node, the scroll props, the zoom
// patches and scroll requests sent, the content sizes the native views were given,
// and answering the capability questions from `support` (unlisted: supported).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "pieces_fixture.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/reactive/inspect.hpp"

namespace yat::pieces::testing {

// The effects a scope owns directly.
inline std::size_t effects_in(ScopeKey scope) {
    std::size_t count = 0;
    const auto info = reactive::inspect::scope(scope);
    for (NodeKey key : info->nodes)
        if (auto node = reactive::inspect::node(key); node && node->kind == 2) ++count;
    return count;
}

class ScrollingTest : public PiecesTest {
public:
    // Starts the pieces' fixture with a fresh record.
    void start_scrolling(double width, double height) {
        start(width, height);
        support.clear();
        scroll_props.clear();
        created.clear();
        zooms.clear();
        scrolled.clear();
        content_sizes.clear();
        auto& answers = recording->answers;
        answers.create_node = [this, next = answers.create_node](std::string_view kind, core::PropsRef props,
                                                                 std::shared_ptr<core::Layout> layout,
                                                                 core::LayoutParams params, bool native, bool boundary,
                                                                 ScopeKey owner) {
            const NodeId id = next(kind, props, std::move(layout), params, native, boundary, owner);
            if (const auto* scroll = props.get<core::ScrollProps>()) scroll_props[id.bits()] = *scroll;
            created[id.bits()] = {params, boundary};
            return id;
        };
        answers.update_props = [this, next = answers.update_props](NodeId node, core::BoxedProps props, bool relayout) {
            if (const auto* zoom = props.get<core::ZoomPatch>()) zooms.emplace_back(node, *zoom);
            next(node, std::move(props), relayout);
        };
        answers.scroll_to = [this](NodeId node, core::ScrollTarget target, bool animated) {
            scrolled.push_back({node, target, animated});
            return real->scroll_to(node, std::move(target), animated);
        };
        fake->answers.supports = [this](core::Cap cap) {
            auto found = support.find(cap);
            return found == support.end() ? core::SupportLevel::Supported : found->second;
        };
        fake->answers.set_content_size = [this](core::NativeHandle view, double w, double h) {
            content_sizes[view] = core::Size{w, h};
        };
    }

    std::size_t questions() const { return recording->count(core::TreeOp::supports); }

    struct Scrolled {
        NodeId node;
        core::ScrollTarget target;
        bool animated;
    };
    std::map<core::Cap, core::SupportLevel> support;
    std::map<std::uint64_t, core::ScrollProps> scroll_props;
    std::map<std::uint64_t, std::pair<core::LayoutParams, bool>> created;  // with the layout-boundary flag
    std::vector<std::pair<NodeId, core::ZoomPatch>> zooms;
    std::vector<Scrolled> scrolled;
    std::map<core::NativeHandle, core::Size> content_sizes;
};

}  // namespace yat::pieces::testing
