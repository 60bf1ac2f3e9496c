// Scrolling, canvases, opacity and transforms, native rebuilds, layout direction
// and the few native tweaks the tree forwards.
#include <cmath>

#include "tree/core_services.hpp"
#include "tree/tree.hpp"
#include "yat/core/list/list_model.hpp"
#include "yat/core/list/visible_rows.hpp"
#include "yat/base/log.hpp"
#include "yat/base/overloaded.hpp"

namespace yat::core {

// An element target is looked up by its element id and revealed in whichever scroll view or list
// holds it, so the node id passed in plays no part there. For the other targets the id must name a
// list or a scroll view. True means that the request was handed on, not that the scrolling has
// ended.
bool Tree::scroll_to(NodeId id, ScrollTarget target, bool animated) {
    if (const auto* element = std::get_if<scroll::Element>(&target)) {
        const auto found = find_by_element_id(element->id);
        return found && scroll_reveal(*found, animated);
    }
    const Node* n = node(id);
    if (!n) return false;
    if (n->kind == "yat.list") return scroll_list_to(id, target, animated);
    if (n->kind != "yat.scroll" || !n->native_view) return false;
    const double width = n->frame ? n->frame->width : 0.0;
    const double height = n->frame ? n->frame->height : 0.0;
    // Until a content size is known the content counts as large as the viewport, and before the
    // first layout both are 0.
    const double content_width = n->content_size ? n->content_size->width : width;
    const double content_height = n->content_size ? n->content_size->height : height;
    // The edges are asked for as rectangles one unit wide, so the far one starts one unit before
    // the end: a content width of 1000 gives 999. The clamp keeps empty content at 0 instead of
    // -1.
    const double far_x = std::fmax(content_width - 1.0, 0.0);
    const bool right_to_left = resolve_layout_direction(id);
    // Leading and trailing swap sides from right to left: with a content width of 1000, leading is
    // at 999 and trailing at 0. An offset asks for a rectangle of the viewport's size instead of a
    // single unit. The element case has already returned above and is here because std::visit must
    // cover each alternative.
    const Rect rect = std::visit(
        Overloaded{
            [](const scroll::Top&) { return Rect{0, 0, 1, 1}; },
            [&](const scroll::Bottom&) { return Rect{0, std::fmax(content_height - 1.0, 0.0), 1, 1}; },
            [&](const scroll::Leading&) { return Rect{right_to_left ? far_x : 0.0, 0, 1, 1}; },
            [&](const scroll::Trailing&) { return Rect{right_to_left ? 0.0 : far_x, 0, 1, 1}; },
            [&](const scroll::Offset& at) { return Rect{at.x, at.y, width, height}; },
            [](const scroll::Element&) { return Rect{}; },
        },
        target);
    backend_->scroll_to_rect(*n->native_view, rect, animated && !services::reduced_motion_active());
    return true;
}

// A list scrolls through its rows, which only its native view holds: to its first
// visible row or its last; it has no edges or offsets of its own.
bool Tree::scroll_list_to(NodeId id, const ScrollTarget& target, bool animated) {
    // The list is found through its model entry, not its native view. A node of the list kind
    // without an entry answers false.
    auto it = list_models_.find(id);
    if (it == list_models_.end()) return false;
    const bool top = std::holds_alternative<scroll::Top>(target);
    const bool bottom = std::holds_alternative<scroll::Bottom>(target);
    // Shared pointers held by value keep the model and its visible rows alive until the return,
    // whatever the reveal does to the list's entry.
    const std::shared_ptr<ListModel> model = it->second.model;
    const std::shared_ptr<VisibleRows> rows = it->second.rows;
    // With a visible-rows record the count covers only the rows now shown; otherwise it covers all
    // rows of the model.
    const std::uint64_t count = rows ? visible_count(*rows) : model->row_count();
    // An empty list is already at its top and its bottom, so those two succeed with nothing to do.
    // The other targets fail, as they do for a filled list.
    if (count == 0) return top || bottom;
    if (top) reveal_list_position(id, 0, 1, animated);
    else if (bottom) reveal_list_position(id, std::nullopt, 0, animated);
    return top || bottom;
}

// Scrolls the nearest scroll view above the node, or failing that the list whose row holds it.
// Outer scroll views are not moved. A node that has not been laid out has no rectangle to reveal
// and answers false.
bool Tree::scroll_reveal(NodeId id, bool animated) {
    const Node* n = node(id);
    if (!n || !n->frame) return false;
    Rect rect = *n->frame;
    // Frames are relative to the nearest native ancestor: adding those on the way
    // up lands the rectangle in the scroll view's content coordinates.
    NodeId top = id;
    for (NodeId up = n->parent; const Node* above = node(up); up = above->parent) {
        // Remembers the last live node of the climb. If no scroll view turns up, this is the top
        // of the detached piece, which is what a list entry records as its cell.
        top = up;
        // Tested before the frame is added: the scroll view's own position lies outside its
        // content coordinates and must not count.
        if (above->kind == "yat.scroll") {
            if (!above->native_view) return false;
            backend_->scroll_to_rect(*above->native_view, rect, animated && !services::reduced_motion_active());
            return true;
        }
        // Nodes without a native view are skipped because their offset is already part of the
        // frames below. A node at (5, 10) in a native box at (0, 200) ends up at (5, 210).
        if (above->native_view && above->frame) {
            rect.x += above->frame->x;
            rect.y += above->frame->y;
        }
    }
    // No scroll view above: content of a list row scrolls through its list.
    for (const auto& [list, entry] : list_models_) {
        for (const auto& [container, cell] : entry.cells) {
            if (cell.cell != top) continue;
            // The id is copied out of the map and the loops are left right after the reveal, so
            // nothing is read from the entry once the list has moved.
            const NodeId owner = list;
            const auto position = list_cell_position(entry, cell);
            if (!position) return false;
            reveal_list_position(owner, position, 0, animated);
            return true;
        }
    }
    return false;
}

// The commands are not kept in the tree: a node without a native view drops them. Before layout
// the size is passed as absent rather than as zero.
void Tree::update_canvas(NodeId id, std::vector<DrawCommand> commands) {
    const Node* n = node(id);
    if (!n || !n->native_view) return;
    std::optional<Size> frame;
    if (n->frame) frame = Size{n->frame->width, n->frame->height};
    backend_->draw_canvas(*n->native_view, commands, frame);
}

void Tree::set_opacity(NodeId id, double opacity) {
    const Node* n = node(id);
    if (n && n->native_view) backend_->set_opacity(*n->native_view, opacity, effective_transition(id));
}

// The size goes along with the transform and is 0 by 0 before the node has been laid out. Like the
// opacity, the change carries the transition in effect for this node.
void Tree::set_transform(NodeId id, Transform2D transform) {
    const Node* n = node(id);
    if (!n || !n->native_view) return;
    backend_->set_transform(*n->native_view, transform, n->frame ? n->frame->width : 0.0,
                            n->frame ? n->frame->height : 0.0, effective_transition(id));
}

void Tree::set_selectable(NodeId id, bool selectable) {
    const Node* n = node(id);
    if (!n || !n->native_view) return;
    // The backend may answer with a new native view in place of the old one. The handle in the
    // node must then be replaced, or later calls would go to the old view.
    const RebuiltView rebuilt = backend_->set_selectable(*n->native_view, selectable);
    adopt_rebuilt_view(id, rebuilt,
                       "`.selectable()` rebuilt this widget as a different native class, discarding an earlier "
                       "tweak's changes — apply `.selectable()` BEFORE the tweak so it runs against the widget "
                       "that ships (docs/tweaks.md).");
}

void Tree::set_secure(NodeId id, TextInputTraits options) {
    Node* n = node(id);
    if (!n) return;
    // Recorded before the native view is asked for, so that automation_snapshot masks the text
    // even while the node has no view.
    n->secure_entry = options.secure;
    services::mark_secure_entry(id, options.secure);
    if (!n->native_view) return;
    const RebuiltView rebuilt = backend_->set_secure(*n->native_view, options);
    if (!adopt_rebuilt_view(id, rebuilt,
                            "a text field's `.secure()` rebuilt this widget as a different native class, discarding "
                            "an earlier tweak's changes (docs/tweaks.md)."))
        return;
    // The new view has no frame yet: forgetting ours makes the next pass push one.
    node(id)->frame.reset();
    // Without this mark the cleared frame would wait for some other change to cause a layout pass.
    mark_needs_layout(id);
}

// Puts a replacement view in the node's place. Answers true only when the backend did rebuild and
// the node is still there; callers use that to decide on further work. An automation id that was
// applied to the old view is set on the new one too, since it does not carry over by itself.
bool Tree::adopt_rebuilt_view(NodeId id, RebuiltView rebuilt, std::string_view tweak_warning) {
    Node* n = node(id);
    if (!rebuilt.rebuilt || !n) return false;
    if (n->tweaked) YAT_LOG(warn, "yat_core::tree", "{}", tweak_warning);
    if (n->automation_id_applied)
        backend_->set_automation_id(rebuilt.handle, node(id)->automation.automation_id.value_or(std::string{}));
    node(id)->native_view = rebuilt.handle;
    return true;
}

// 0 declares left to right, 1 right to left, and a larger value withdraws the declaration so that
// the node inherits again. Declaring the same value twice, or withdrawing what was not declared,
// ends before the subtree walk.
void Tree::set_layout_direction(NodeId id, std::uint8_t direction) {
    if (!node(id)) return;
    if (direction <= 1) {
        const bool right_to_left = direction == 1;
        auto [it, inserted] = declared_direction_.try_emplace(id, right_to_left);
        if (!inserted && it->second == right_to_left) return;
        it->second = right_to_left;
    } else if (declared_direction_.erase(id) == 0) {
        return;
    }
    // Every node below mirrors its children otherwise, in the slot it keeps.
    for_each_in_subtree(
        id,
        [this](NodeId current, Node& n) {
            // Resolved anew for each node instead of handing down one value, because a declaration
            // deeper in the subtree takes precedence over this one. Row cells are walked too,
            // since they inherit from their list.
            apply_layout_direction(current, resolve_layout_direction(current));
            n.needs_arrange = true;
        },
        RowCells::walked);
    mark_needs_layout(id);
}

bool Tree::is_rtl(NodeId id) { return resolve_layout_direction(id); }

// A scale that is zero, negative, infinite or not a number falls back to 1.0, so callers can
// multiply or divide by the result without checking it.
double Tree::text_scale_factor() {
    const double scale = backend_->text_scale();
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

// The node may have no view of its own, so the cursor goes to the view native_view_below finds for
// it. Without one the call does nothing, while window_drag_region logs a warning.
void Tree::set_cursor(NodeId id, Cursor cursor) {
    const auto target = native_view_below(id);
    if (const Node* n = target ? node(*target) : nullptr; n && n->native_view)
        backend_->set_cursor(*n->native_view, cursor);
}

void Tree::window_drag_region(NodeId id, std::uint8_t flag) {
    const auto target = native_view_below(id);
    if (const Node* n = target ? node(*target) : nullptr; n && n->native_view) {
        backend_->set_drag_region(*n->native_view, flag);
        return;
    }
    YAT_LOG(warn, "yat_core::tree",
            "window_drag_region found no native view under the target node; give the region a piece with a native "
            "view (a background, a row)");
}

// Read back in adopt_rebuilt_view: a rebuild warns only for nodes marked here, since only their
// changes are lost.
void Tree::mark_tweaked(NodeId id) {
    if (Node* n = node(id)) n->tweaked = true;
}

}  // namespace yat::core
