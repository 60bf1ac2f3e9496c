// A piece of a scripted size for layout tests over the real tree: one "yat.layout"
// node that measures `size` whatever it is offered (optionally with a baseline),
// and a fixture that keeps the layout object each node was created with.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "widgets_fixture.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree_access/builders.hpp"

namespace yat::pieces::testing {

class ScriptedSizeLayout final : public core::Layout {
public:
    ScriptedSizeLayout(core::Size size, std::optional<double> baseline) : size_(size), baseline_(baseline) {}
    core::Size measure(core::LayoutChildren&, std::span<const NodeId>, core::Proposal) const override { return size_; }
    void place(core::LayoutChildren&, std::span<const NodeId>, core::Rect) const override {}
    std::optional<double> baseline(core::LayoutChildren&, std::span<const NodeId>, double, double) const override {
        return baseline_;
    }

private:
    core::Size size_;
    std::optional<double> baseline_;
};

struct Sized {
    Sized(double width_, double height_, std::optional<double> baseline_ = std::nullopt)
        : width(width_), height(height_), baseline(baseline_) {}
    double width;
    double height;
    std::optional<double> baseline;
    NodeId build(const NodeId& parent) && {
        return core::append_layout_child(
            parent, std::make_shared<ScriptedSizeLayout>(core::Size{width, height}, baseline), core::LayoutParams{},
            false);
    }
};

class LayoutTreeTest : public WidgetsTest {
public:
    void start_layouts() {
        start_widgets();
        auto& answers = recording->answers;
        answers.create_node = [this, next = answers.create_node](std::string_view kind, core::PropsRef props,
                                                                 std::shared_ptr<core::Layout> layout,
                                                                 core::LayoutParams params, bool native, bool boundary,
                                                                 ScopeKey owner) {
            const NodeId id = next(kind, props, layout, params, native, boundary, owner);
            layouts[id.bits()] = std::move(layout);
            boundaries[id.bits()] = boundary;
            return id;
        };
    }
    // Builds a descriptor under the main root.
    template <class P>
    NodeId mount(core::PieceDescriptor<P> descriptor) {
        return core::build_decorated(std::move(descriptor), tree->main_root());
    }
    template <class L>
    std::shared_ptr<L> layout_of(NodeId node) const {
        auto it = layouts.find(node.bits());
        return it == layouts.end() ? nullptr : std::dynamic_pointer_cast<L>(it->second);
    }
    std::vector<NodeId> children_of(NodeId node) const { return core::TreeInspector::children(*structure, node); }
    core::Rect frame_of(NodeId node) const { return tree->frame(node).value_or(core::Rect{-1, -1, -1, -1}); }

    std::map<std::uint64_t, std::shared_ptr<core::Layout>> layouts;
    std::map<std::uint64_t, bool> boundaries;
};

}  // namespace yat::pieces::testing
