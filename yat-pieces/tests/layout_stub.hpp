// A child accessor for layout tests: children are ids 1, 2, ... whose measure is
// a scripted function of the proposal; placements, and the proposals the node's
// own intrinsic size was asked for, are recorded.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "yat/core/layout/protocol.hpp"

namespace yat::pieces::testing {

// Lets a layout be measured or placed without a tree: a test adds children, hands their ids to the
// layout, then reads back the placements, overflows and intrinsic proposals. Measures, params and
// baselines are looked up with at(), so an id unknown to this stub throws instead of giving a
// default. placed_at likewise throws for a child the layout did not place.
class LayoutStub final : public core::LayoutChildren {
public:
    using Measure = std::function<core::Size(core::Proposal)>;

    NodeId add(Measure measure, std::optional<double> baseline = std::nullopt, bool fills_width = false) {
        // Counts from 1 within one stub, so two stubs hand out equal ids and their children must
        // not be mixed.
        const NodeId id{static_cast<std::uint32_t>(ids.size() + 1), 1};
        ids.push_back(id);
        children[id.bits()] = Child{std::move(measure), baseline, fills_width};
        return id;
    }
    // A child of one fixed size whatever it is offered.
    NodeId add_fixed(double width, double height, std::optional<double> baseline = std::nullopt) {
        // Captured by copy, because the function is kept after this call returns.
        return add([=](core::Proposal) { return core::Size{width, height}; }, baseline);
    }

    core::Size measure_child(NodeId child, core::Proposal proposal) override {
        return children.at(child.bits()).measure(proposal);
    }
    // Both kinds of placement write the same map and a later one replaces the earlier, so a test
    // sees only the last rect.
    void place_child(NodeId child, core::Rect rect) override { placed[child.bits()] = rect; }
    void place_child_unmirrored(NodeId child, core::Rect rect) override { placed[child.bits()] = rect; }
    core::LayoutParams child_params(NodeId child) override {
        core::LayoutParams params;
        params.fills_width = children.at(child.bits()).fills_width;
        return params;
    }
    std::vector<NodeId> child_children(NodeId) override { return {}; }
    core::Size intrinsic_size(core::Proposal proposal) override {
        // Recorded before the script runs; without a script the answer is a default Size.
        intrinsic_asked.push_back(proposal);
        return intrinsic ? intrinsic(proposal) : core::Size{};
    }
    std::optional<double> child_baseline(NodeId child, double, double) override {
        return children.at(child.bits()).baseline;
    }
    void set_content_size(double, double) override {}
    double scroll_bar_inset(bool) override { return 0.0; }
    void report_overflow(double content, double available) override { overflows.push_back({content, available}); }

    core::Rect placed_at(NodeId child) const { return placed.at(child.bits()); }

    struct Child {
        Measure measure;
        std::optional<double> baseline;
        bool fills_width = false;
    };
    std::vector<NodeId> ids;
    std::map<std::uint64_t, Child> children;
    std::map<std::uint64_t, core::Rect> placed;
    Measure intrinsic;
    std::vector<std::pair<double, double>> overflows;  // (content, available)
    std::vector<core::Proposal> intrinsic_asked;
};

}  // namespace yat::pieces::testing
