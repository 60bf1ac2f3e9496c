// Element ids and their static names, automation ids, accessibility descriptions,
// announcements, popovers and toasts.
#include "tree/tree.hpp"
#include "yat/core/conformance/capture.hpp"
#include "yat/core/element_id/element_id.hpp"

namespace yat::core {

void Tree::set_element_id(NodeId id, std::string element_id) {
    Node* n = node(id);
    if (!n) return;
    register_element_name(element_id);
    n->element_id = element_id;
    spec::AccessibilityPatch identifier;
    identifier.element_id = std::move(element_id);
    identifier.merge_into(n->accessibility);
    if (!n->native_view) return;
    backend_->apply_accessibility(*n->native_view, n->accessibility);
    // An explicit automation id wins over the identifier: applied after it.
    if (n->automation_id_applied)
        backend_->set_automation_id(*n->native_view, n->automation.automation_id.value_or(std::string()));
}

std::vector<std::string> Tree::element_id_names() { return {element_ids_.begin(), element_ids_.end()}; }

void Tree::set_automation_id(NodeId id, std::string text) {
    const auto found = representative_native(id);
    if (!found) return;
    backend_->set_automation_id(found->view, text);
    Node* r = node(found->node);
    r->automation_id_applied = true;
    r->automation.automation_id = text.empty() ? std::nullopt : std::optional(std::move(text));
}

bool Tree::show_popover(NodeId anchor, NodeId content) {
    const auto anchor_view = representative_native(anchor);
    if (!anchor_view) return false;
    const Node* c = node(content);
    if (!c || !c->native_view) return false;
    if (popovers_.contains(anchor)) return false;
    const Size size = popover_content_size(anchor, content);
    if (!backend_->show_popover(anchor_view->view, *c->native_view, size.width, size.height, content.bits()))
        return false;
    popovers_[anchor] = content;
    windows_.push_back(WindowEntry{content, anchor, size.width, size.height});
    layout_dirty_ = true;
    arrange_node(content, Rect{0.0, 0.0, size.width, size.height}, Point{}, true);
    return true;
}

void Tree::close_popover(NodeId anchor, NodeId content) {
    if (auto it = popovers_.find(anchor); it != popovers_.end() && it->second == content) {
        popovers_.erase(it);
        std::erase_if(windows_, [&](const WindowEntry& w) { return w.root == content; });
        if (const Node* c = node(content); c && c->native_view) backend_->close_popover(*c->native_view);
    }
    // The content goes whether or not it was shown as the anchor's popover.
    if (contains(content)) remove_node(content);
}

void Tree::show_toast(NodeId id, std::string text) {
    if (const auto found = representative_native(id)) backend_->show_toast(found->view, std::move(text));
}

void Tree::set_accessibility(NodeId id, AccessibilityPatch patch) {
    Node* n = node(id);
    if (!n) return;
    patch.merge_into(n->accessibility);
    // A canvas has no text of its own: automation reads its description.
    if (n->kind == "yat.canvas") {
        if (n->accessibility.value) n->automation.text = *n->accessibility.value;
        else if (n->accessibility.label) n->automation.text = *n->accessibility.label;
    }
    if (n->native_view) backend_->apply_accessibility(*n->native_view, n->accessibility);
}

void Tree::announce(std::string text, std::uint8_t flag) {
    // Recorded only while a conformance run captures, so that a script can check
    // what a screen reader was told; the announcement goes out either way.
    capture_item(text);
    backend_->announce(std::move(text), flag);
}

}  // namespace yat::core
