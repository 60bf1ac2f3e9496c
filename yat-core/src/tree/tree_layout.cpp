// The layout pass: measuring and arranging every window root, the per-node
// measure and baseline caches, and the context through which layout objects reach
// their children.
//
// Layout is lazy. Operations mark nodes (needs-arrange, measure-invalid) and set
// the tree's layout-dirty flag; `layout_if_needed` runs once at the end of the
// reactive turn. Frames are kept in the coordinates of the nearest native
// ancestor, and a frame that moved by at most 0.25 in every component is not
// pushed to the native view again.
#include <cmath>
#include <optional>

#include "tree/core_services.hpp"
#include "tree/tree.hpp"
#include "yat/base/convert.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/layout/size_callbacks.hpp"
#include "yat/core/list/list_model.hpp"

namespace yat::core {

namespace {

constexpr double frame_tolerance = 0.25;

// A proposed dimension in tenths, halves away from zero, floored at 0; NaN gives
// 0 and an absent dimension all ones.
std::uint64_t measure_key(std::optional<double> dimension) {
    if (!dimension) return ~std::uint64_t{0};
    return saturating_cast<std::uint64_t>(std::round(*dimension * 10.0));
}

bool within_tolerance(double a, double b) { return std::fabs(a - b) <= frame_tolerance; }

bool differs(double a, double b) { return !within_tolerance(a, b); }

// What a layout object sees of the tree while it measures or places one node.
class LayoutContext final : public LayoutChildren {
public:
    LayoutContext(Tree& tree, NodeId node, Point offset, Size size, bool right_to_left)
        : tree_(tree), node_(node), offset_(offset), size_(size), rtl_(right_to_left) {}

    Size measure_child(NodeId child, Proposal proposal) override { return tree_.measure_node(child, proposal); }

    void place_child(NodeId child, Rect rect) override {
        if (rtl_) rect.x = size_.width - rect.x - rect.width;
        tree_.arrange_node(child, rect, offset_, false);
    }

    void place_child_unmirrored(NodeId child, Rect rect) override { tree_.arrange_node(child, rect, offset_, false); }

    LayoutParams child_params(NodeId child) override {
        const Node* n = tree_.node(child);
        return n ? n->layout_params : LayoutParams{};
    }

    std::vector<NodeId> child_children(NodeId child) override {
        const Node* n = tree_.node(child);
        return n ? n->children : std::vector<NodeId>{};
    }

    Size intrinsic_size(Proposal proposal) override {
        const Node* n = tree_.node(node_);
        if (!n || !n->native_view) return {};
        return tree_.backend().native_measure(*n->native_view, n->kind, proposal);
    }

    std::optional<double> child_baseline(NodeId child, double width, double height) override {
        return tree_.baseline_of(child, width, height);
    }

    void set_content_size(double width, double height) override {
        Node* n = tree_.node(node_);
        if (!n) return;
        const std::optional<Size> before = n->content_size;
        n->content_size = Size{width, height};
        if (!n->native_view) return;
        const NativeHandle view = *n->native_view;
        const std::optional<Rect> frame = n->frame;
        tree_.backend().set_content_size(view, width, height);
        // Right-to-left content that starts to overflow opens at its trailing edge.
        if (rtl_ && frame && frame->width > 0.0) {
            const double limit = frame->width + 0.5;
            if (width > limit && (!before || !(before->width > limit)))
                tree_.backend().scroll_to_rect(view, Rect{std::fmax(width - 1.0, 0.0), 0.0, 1.0, 1.0}, false);
        }
    }

    double scroll_bar_inset(bool) override { return 0.0; }
    void report_overflow(double, double) override {}

private:
    Tree& tree_;
    NodeId node_;
    Point offset_;
    Size size_;
    bool rtl_;
};

}  // namespace

// ---- Operations -------------------------------------------------------------------------

void Tree::mark_needs_layout(NodeId id) { invalidate_upward(id); }

void Tree::invalidate_all_layout() {
    nodes_.for_each([](NodeId, Node& n) {
        n.measure_invalid = true;
        n.needs_arrange = true;
        n.measure_cache.clear();
    });
    // Row cells remember the width they were laid out at; forgetting it makes each
    // one measure again at its next layout.
    for (auto& [list, entry] : list_models_)
        for (auto& [container, cell] : entry.cells) cell.laid_out_width.reset();
    for (auto& [outline, entry] : outline_models_)
        for (auto& [container, cell] : entry.cells) cell.laid_out_width.reset();
    layout_dirty_ = true;
}

void Tree::set_main_window_size(double width, double height) {
    set_window_entry_size(main_window().root, width, height);
}

void Tree::route_changed(std::string) {}

bool Tree::set_window_entry_size(NodeId root, double width, double height) {
    for (auto& entry : windows_) {
        if (entry.root != root) continue;
        // NaN never equals itself, so a NaN size always counts as a change.
        if (entry.width == width && entry.height == height) return true;
        entry.width = width;
        entry.height = height;
        invalidate_upward(root);
        layout_dirty_ = true;
        return true;
    }
    return false;
}

void Tree::layout_if_needed() {
    if (!layout_dirty_) return;
    std::erase_if(placed_every_pass_, [&](NodeId id) {
        if (!contains(id)) return true;
        mark_arrange_upward(id);
        return false;
    });
    layout_dirty_ = false;

    // Entries may be added or dropped by layout objects' callbacks, so the list is
    // walked by index.
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        WindowEntry entry = windows_[i];
        if (!entry.anchor.is_none()) {
            if (!contains(entry.root)) {
                // A popover whose content went away on its own: forget it, keep going.
                windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
                --i;
                continue;
            }
            const Size size = popover_content_size(entry.anchor, entry.root);
            if (size.width != entry.width || size.height != entry.height) {
                windows_[i].width = entry.width = size.width;
                windows_[i].height = entry.height = size.height;
                if (const Node* r = node(entry.root); r && r->native_view)
                    backend_->set_root_size(*r->native_view, size.width, size.height);
            }
        }
        measure_node(entry.root, Proposal{entry.width, entry.height});
        arrange_node(entry.root, Rect{0.0, 0.0, entry.width, entry.height}, Point{}, true);
    }

    // Row cells that were marked while their list was laid out get their own pass.
    std::vector<std::pair<NodeId, std::uint64_t>> outline_cells;
    std::vector<std::pair<NodeId, std::uint64_t>> list_cells;
    for (const auto& [list, entry] : list_models_)
        for (const auto& [container, cell] : entry.cells)
            if (const Node* c = node(cell.cell); c && c->needs_arrange) list_cells.emplace_back(list, container);
    for (const auto& [outline, entry] : outline_models_)
        for (const auto& [container, cell] : entry.cells)
            if (const Node* c = node(cell.cell); c && c->needs_arrange) outline_cells.emplace_back(outline, container);
    for (const auto& [outline, container] : outline_cells) tree_layout_cell(outline, container);
    for (const auto& [list, container] : list_cells) list_layout_cell(list, container);

    // Before the old views are released: the backend hands its focus over while
    // the window still has a focused control to take it from.
    hand_focus_to_successor();
    auto releases = std::exchange(pending_releases_, {});
    for (auto& release : releases) {
        backend_->run_release_hook(release.kind, release.view);
        backend_->release_view(release.view);
    }
}

// ---- The pass's steps ----------------------------------------------------------------------

Size Tree::measure_node(NodeId id, Proposal proposal) {
    Node* n = node(id);
    if (!n) return {};
    const std::uint64_t width_key = measure_key(proposal.width);
    const std::uint64_t height_key = measure_key(proposal.height);
    if (!n->measure_invalid)
        for (const auto& entry : n->measure_cache)
            if (entry.width_key == width_key && entry.height_key == height_key) return {entry.width, entry.height};

    Size result;
    if (std::shared_ptr<Layout> layout = n->layout) {
        const std::vector<NodeId> children = n->children;
        LayoutContext cx(*this, id, Point{}, Size{}, services::locale_is_rtl());
        result = layout->measure(cx, children, proposal);
    }
    if (Node* after = node(id)) {
        after->measure_invalid = false;
        if (after->measure_cache.size() >= 4) after->measure_cache.clear();
        after->measure_cache.push_back({width_key, height_key, result.width, result.height});
    }
    return result;
}

void Tree::arrange_node(NodeId id, Rect frame, Point offset, bool root) {
    Node* n = node(id);
    if (!n) return;
    const double ax = offset.x + frame.x;
    const double ay = offset.y + frame.y;
    const Point children_offset = n->native_view ? Point{} : Point{ax, ay};
    const std::optional<Rect> old = n->frame;
    const Rect placed{ax, ay, frame.width, frame.height};
    // Placing is a function of the slot, the children's measures and
    // parameters and the direction, each of which marks the way down to what it
    // changed: in the slot it had, unmarked, all of the subtree stays as it is.
    if (!n->needs_arrange && old == placed) return;

    if (n->native_view && !root && n->kind != "yat.cover") {
        const bool unchanged = old && within_tolerance(old->x, ax) && within_tolerance(old->y, ay) &&
                               within_tolerance(old->width, frame.width) &&
                               within_tolerance(old->height, frame.height);
        if (!unchanged) {
            backend_->set_frame(*n->native_view, placed, effective_transition(id));
            if (SharedSizeCallback callback = node_size_callback(id)) {
                const std::optional<BoxedProps> update = (*callback)(frame.width, frame.height);
                if (update && !update->empty())
                    if (const Node* live = node(id); live && live->native_view)
                        backend_->update_native(*live->native_view, live->kind, *update, std::nullopt);
            }
            if (const Node* live = node(id); live && live->kind == "yat.canvas")
                services::post_size_event(id, frame.width, frame.height);
            n = node(id);
            if (!n) return;
        }
    }

    // A list's realized rows measure again when its width changes; with an
    // empty-list placeholder, which fills the height the rows leave, also when its
    // height changes. A list laid out for the first time builds its rows itself.
    bool rows_changed = false;
    if (n->kind == "yat.list") {
        rows_changed = old && differs(old->width, frame.width);
        if (!old || differs(old->height, frame.height)) {
            auto it = list_models_.find(id);
            const ListModel* model = it != list_models_.end() ? it->second.model.get() : nullptr;
            if (model && model->empty) rows_changed = true;
            else if (!old) rows_changed = false;
        }
    }

    n->frame = placed;
    n->needs_arrange = false;

    if (rows_changed)
        if (auto it = list_models_.find(id); it != list_models_.end()) {
            std::vector<std::uint64_t> containers;
            for (const auto& [container, cell] : it->second.cells) containers.push_back(container);
            for (std::uint64_t container : containers) list_layout_cell(id, container);
        }

    bool right_to_left = services::locale_is_rtl();
    if (!declared_direction_.empty() || !applied_direction_.empty()) {
        right_to_left = resolve_layout_direction(id);
        apply_layout_direction(id, right_to_left);
    }

    n = node(id);
    if (!n || !n->layout) return;
    std::shared_ptr<Layout> layout = n->layout;
    const std::vector<NodeId> children = n->children;
    LayoutContext cx(*this, id, children_offset, Size{frame.width, frame.height}, right_to_left);
    layout->place(cx, children, Rect{0.0, 0.0, frame.width, frame.height});
}

std::optional<double> Tree::baseline_of(NodeId id, double width, double height) {
    Node* n = node(id);
    if (!n) return std::nullopt;
    const std::uint64_t width_key = measure_key(width);
    const std::uint64_t height_key = measure_key(height);
    if (!n->measure_invalid && n->baseline.state != 2 && n->baseline.width_key == width_key &&
        n->baseline.height_key == height_key)
        return n->baseline.state == 1 ? std::optional(n->baseline.value) : std::nullopt;

    std::optional<double> answer;
    if (n->native_view && n->children.empty()) {
        const double native = backend_->native_baseline(*n->native_view, n->kind, width, height);
        if (native >= 0.0) answer = native;
    } else if (std::shared_ptr<Layout> layout = n->layout) {
        const std::vector<NodeId> children = n->children;
        LayoutContext cx(*this, id, Point{}, Size{width, height}, services::locale_is_rtl());
        answer = layout->baseline(cx, children, width, height);
    }
    if (Node* after = node(id)) {
        after->baseline = {width_key, height_key, static_cast<std::uint8_t>(answer ? 1 : 0), answer.value_or(0.0)};
    }
    return answer;
}

Size Tree::popover_content_size(NodeId anchor, NodeId root) {
    const WindowEntry* found = nullptr;
    NodeId current = anchor;
    for (int steps = 0; steps < 4096 && !found; ++steps) {
        const Node* n = node(current);
        if (!n) break;
        const WindowEntry* entry = nullptr;
        for (const auto& w : windows_)
            if (w.root == current) {
                entry = &w;
                break;
            }
        if (entry) {
            if (entry->anchor.is_none()) {
                found = entry;
                break;
            }
            current = entry->anchor;
            continue;
        }
        if (n->parent.is_null() || n->parent == current) {
            auto owner = row_cell_owner(current);
            if (!owner) break;
            current = *owner;
        } else {
            current = n->parent;
        }
    }
    const WindowEntry& window = found ? *found : main_window();
    const double proposal = std::fmin(320.0, std::fmax(1.0, window.width - 24.0));
    const double max_height = std::fmax(1.0, window.height - 24.0);
    const Size measured = measure_node(root, Proposal{proposal, std::nullopt});
    return {std::fmin(std::fmax(measured.width, 1.0), proposal), std::fmin(std::fmax(measured.height, 1.0), max_height)};
}

std::optional<Transition> Tree::effective_transition(NodeId id) const {
    if (services::reduced_motion_active()) return std::nullopt;
    if (auto ambient = services::ambient_transition()) return ambient;
    if (transition_count_ == 0) return std::nullopt;
    NodeId current = id;
    while (const Node* n = node(current)) {
        if (n->transition) return n->transition;
        if (n->parent.is_null() || n->parent == current) break;
        current = n->parent;
    }
    return std::nullopt;
}

}  // namespace yat::core
