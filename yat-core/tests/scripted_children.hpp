// A scripted child accessor for the layout tests: each child answers sizes per
// proposal, parameters, baselines and children as scripted, and every
// measurement and placement is recorded.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "yat/core/layout/protocol.hpp"

namespace yat::core::testing {

using Sizer = std::function<Size(Proposal)>;

// Always its natural size.
inline Sizer rigid(double w, double h) {
    return [=](Proposal) { return Size{w, h}; };
}
// Takes a proposed component, else its natural extent.
inline Sizer filling(double w, double h) {
    return [=](Proposal p) { return Size{p.width.value_or(w), p.height.value_or(h)}; };
}
// Shrinks to a smaller proposed component, never grows.
inline Sizer shrinking(double w, double h) {
    // With shrinking(100, 20), a proposed width of 60 gives 60 by 20, and a width of 200 gives 100
    // by 20.
    return [=](Proposal p) {
        return Size{p.width ? std::fmin(w, *p.width) : w, p.height ? std::fmin(h, *p.height) : h};
    };
}

// Left at its defaults, a child measures zero by zero and has no baseline and no children.
struct ScriptedChild {
    Sizer size = rigid(0, 0);
    LayoutParams params{};
    // Called with the child's width and height. An empty function means the child has no baseline.
    std::function<std::optional<double>(double, double)> baseline{};
    std::vector<NodeId> children{};
};

struct Placement {
    NodeId id;
    Rect rect;
    bool mirrored;  // given with place_child rather than place_child_unmirrored
};

class ScriptedChildren final : public LayoutChildren {
public:
    // Ids follow the order of adding: the first child has index 0, in the one version that find
    // accepts.
    NodeId add(ScriptedChild child) {
        children_.push_back(std::move(child));
        return NodeId{1, static_cast<std::uint32_t>(children_.size() - 1)};
    }
    NodeId add(Sizer size, LayoutParams params = {}) { return add(ScriptedChild{std::move(size), params}); }

    Size measure_child(NodeId id, Proposal p) override {
        // Recorded before the look-up, so a measurement of an unknown id shows up too, although it
        // answers a zero size.
        measured.emplace_back(id, p);
        auto* c = find(id);
        return c ? c->size(p) : Size{};
    }
    void place_child(NodeId id, Rect r) override { placed.push_back({id, r, true}); }
    void place_child_unmirrored(NodeId id, Rect r) override { placed.push_back({id, r, false}); }
    LayoutParams child_params(NodeId id) override {
        auto* c = find(id);
        return c ? c->params : LayoutParams{};
    }
    std::vector<NodeId> child_children(NodeId id) override {
        auto* c = find(id);
        return c ? c->children : std::vector<NodeId>{};
    }
    Size intrinsic_size(Proposal p) override {
        // The answer is the same for every proposal; the proposals are kept so that a test can
        // check what was asked.
        intrinsic_asked.push_back(p);
        return intrinsic;
    }
    std::optional<double> child_baseline(NodeId id, double w, double h) override {
        auto* c = find(id);
        // An empty std::function throws when called, so it is checked first.
        return c && c->baseline ? c->baseline(w, h) : std::nullopt;
    }
    // Only the latest size is kept, and the optional stays empty if none was ever set.
    void set_content_size(double w, double h) override { content_size = Size{w, h}; }
    double scroll_bar_inset(bool) override { return bar_inset; }
    void report_overflow(double content, double available) override { overflows.emplace_back(content, available); }

    // Takes only ids that add returned, as there is no null check. Adding another child may move
    // the storage and invalidate the reference.
    ScriptedChild& at(NodeId id) { return *find(id); }

    // The proposals a child was measured with, in order.
    std::vector<Proposal> proposals_of(NodeId id) const {
        std::vector<Proposal> out;
        for (auto& [who, p] : measured)
            if (who == id) out.push_back(p);
        return out;
    }
    // If a child was placed more than once, the last placement counts; a child never placed gives
    // nullopt.
    std::optional<Rect> rect_of(NodeId id) const {
        std::optional<Rect> out;
        for (auto& p : placed)
            if (p.id == id) out = p.rect;
        return out;
    }

    // These records only grow, so a test that runs a layout twice sees both passes unless it
    // clears them in between.
    std::vector<std::pair<NodeId, Proposal>> measured;
    std::vector<Placement> placed;
    std::vector<Proposal> intrinsic_asked;
    std::optional<Size> content_size;
    std::vector<std::pair<double, double>> overflows;
    double bar_inset = 0.0;
    Size intrinsic{};

private:
    ScriptedChild* find(NodeId id) {
        // An id of another version or past the end gives null, which the overrides above turn into
        // default answers.
        if (id.version != 1 || id.index >= children_.size()) return nullptr;
        return &children_[id.index];
    }
    std::vector<ScriptedChild> children_;
};

inline LayoutParams spacer() {
    LayoutParams p;
    p.is_spacer = true;
    return p;
}
// The weight stays 0 unless a test sets it, so filling an axis and having a weight can be tested
// apart.
inline LayoutParams fills(bool width, bool height, double weight = 0.0) {
    LayoutParams p;
    p.fills_width = width;
    p.fills_height = height;
    p.weight = weight;
    return p;
}

}  // namespace yat::core::testing
