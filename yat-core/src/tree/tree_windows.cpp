// Windows, status items and taskbar: every window is a root node of the one tree,
// listed in the window list with its content size; requests for a window go to
// the native window that owns the node's view. The first entry is the main window;
// the list never becomes empty.
#include <algorithm>

#include "tree/tree.hpp"
#include "yat/core/layout/default_container_layout.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

OpenWindowOutcome Tree::open_window(WindowOptions options, std::uint8_t flag) {
    Node root;
    root.kind = "yat.container";
    root.layout = default_container_layout();
    root.owner = reactive::current_owner();
    const NodeId id = nodes_.insert(std::move(root));
    const NativeWindowOpening opening = backend_->open_window(options, id, flag != 0);
    switch (opening.kind) {
        case NativeWindowOpening::Kind::Failed:
            nodes_.remove(id);
            return {OpenWindowOutcome::Kind::Failed, NodeId::none()};
        case NativeWindowOpening::Kind::Kept:
            return {OpenWindowOutcome::Kind::Kept, id};
        case NativeWindowOpening::Kind::Opened:
            break;
    }
    nodes_.at(id).native_view = opening.root_view;
    windows_.push_back({id, NodeId::none(), options.width, options.height});
    layout_dirty_ = true;
    return {OpenWindowOutcome::Kind::Opened, id};
}

bool Tree::mount_window_root(NodeId id, NativeHandle root_view, double width, double height) {
    Node* n = node(id);
    if (!n) return false;
    n->native_view = root_view;
    n->measure_invalid = true;
    windows_.push_back({id, NodeId::none(), width, height});
    layout_dirty_ = true;
    return true;
}

void Tree::destroy_window_root(NodeId id) {
    // A sole entry stays, so `main_root` keeps answering after the last window.
    if (windows_.size() > 1) std::erase_if(windows_, [&](const WindowEntry& w) { return w.root == id; });
    detach_and_destroy(id);
    layout_dirty_ = true;
}

void Tree::set_window_size(NodeId id, double width, double height) { set_window_entry_size(id, width, height); }

void Tree::set_window_size_alt(NodeId id, double width, double height) { set_window_size(id, width, height); }

void Tree::add_window_root(NodeId id, double width, double height) {
    if (std::ranges::any_of(windows_, [&](const WindowEntry& w) { return w.root == id; })) return;
    windows_.push_back({id, NodeId::none(), width, height});
    layout_dirty_ = true;
}

void Tree::remove_window_root(NodeId id) {
    std::erase_if(windows_, [&](const WindowEntry& w) { return w.root == id; });
}

void Tree::close_window(NodeId id) {
    // Only asks: the close request comes back as an event and the close path decides.
    if (const Node* n = node(id); n && n->native_view) backend_->close_window(*n->native_view);
}

void Tree::quit() { backend_->quit(); }

void Tree::activate_window(NodeId id) {
    if (const Node* n = node(id); n && n->native_view) backend_->activate_window(*n->native_view);
}

void Tree::set_window_title(NodeId id, std::string title) {
    if (const Node* n = node(id); n && n->native_view) backend_->set_window_title(*n->native_view, std::move(title));
}

void Tree::window_command(NodeId id, WindowCommand command) {
    if (const Node* n = node(id); n && n->native_view) backend_->window_command(*n->native_view, command);
}

void Tree::set_status_items(std::vector<StatusItem> items) { backend_->set_status_items(items); }

void Tree::set_taskbar_progress(std::uint8_t state, double fraction) {
    // Only the normal, paused and error bars show a fraction.
    backend_->set_taskbar_progress(state, state >= 2 ? fraction : 0.0);
}

void Tree::prepare_status_host(bool flag) { backend_->prepare_status_host(flag); }

std::optional<Rect> Tree::window_frame(NodeId id) {
    const Node* n = node(id);
    if (!n || !n->native_view) return std::nullopt;
    return backend_->window_frame(*n->native_view);
}

}  // namespace yat::core
