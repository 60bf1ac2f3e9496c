// The tree's forwarding groups: system appearance and badge, the disabled state of
// subtrees, drag and drop, and context-menu providers.
#include <algorithm>
#include <atomic>

#include "tree/tree.hpp"
#include "yat/base/log.hpp"
#include "yat/core/tree/piece_menu_hand_over.hpp"

namespace yat::core {

// ---- System appearance ----------------------------------------------------------------

bool Tree::prefers_dark() { return backend_->prefers_dark(); }

// The dark setting is read again on each call, so a colour asked for after a switch of appearance
// follows it. A colour kept by the caller does not.
Color Tree::semantic_color(std::uint8_t slot) { return backend_->semantic_color(slot, backend_->prefers_dark()); }

bool Tree::reduce_motion() { return backend_->reduce_motion(); }

void Tree::set_appearance(Appearance appearance) {
    // The backend counts 0 follow the system, 1 light, 2 dark.
    std::uint8_t mode = 0;
    switch (appearance) {
        case Appearance::System: mode = 0; break;
        case Appearance::Light: mode = 1; break;
        case Appearance::Dark: mode = 2; break;
    }
    backend_->set_appearance(mode);
}

void Tree::set_badge(Badge badge) {
    // This platform's badge shows counts only; a text badge leaves it as it is.
    if (std::holds_alternative<std::monostate>(badge)) backend_->set_badge(0, 0);
    else if (const auto* count = std::get_if<std::uint32_t>(&badge)) backend_->set_badge(1, *count);
}

// ---- Disabled state ----------------------------------------------------------------------

void Tree::set_disabled(NodeId id, bool enabled) {
    // Enabling takes the id out of the set, disabling puts it in, and a call that changes nothing
    // ends here. The set does not count: after two disables a single enable is enough.
    if (enabled ? disabled_.erase(id) == 0 : !disabled_.insert(id).second) return;
    for_each_nearest_native(id, [&](NodeId native, const Node& n) {
        backend_->set_view_disabled(*n.native_view, native.bits(), enabled);
    });
    // Must come after the set has changed, because the refresh reads it. A subtree enabled here
    // stays disabled while an ancestor is still in the set.
    refresh_enabled_subtree(id);
}

bool Tree::is_disabled(NodeId id) { return disabled_by_set(id); }

// ---- Drag and drop and context-menu providers ----------------------------------------------

void Tree::set_drag_source(NodeId id, DragSourceProvider provider) {
    if (const Node* n = node(id); n && n->native_view) backend_->set_drag_source(*n->native_view, std::move(provider));
}

void Tree::set_drop_target(NodeId id, DropTargetConfig config) {
    // Kept even when the node has no native view. The copy is made first because the original is
    // moved into the backend on the next line.
    drop_targets_[id] = config;
    if (const Node* n = node(id); n && n->native_view) backend_->set_drop_target(*n->native_view, std::move(config));
}

// Files the builder under the node and under its first native view, so that a look-up starting at
// either finds it. When the node has the view itself, both are the same entry.
void Tree::context_menu_fn(NodeId id, ContextMenuProvider builder) {
    std::optional<NodeId> target;
    if (const auto views = native_views_of(id); !views.empty()) target = views.front();
    if (!target) {
        YAT_LOG(warn, "yat_core::tree", "context_menu_fn on a subtree with no native view \u2014 menu dropped");
        return;
    }
    context_menus_[id] = builder;
    context_menus_[*target] = std::move(builder);
    // The hook is optional. It receives the view together with the id the caller named, which may
    // be a node above that view.
    if (const PieceMenuHandOver hand_over = piece_menu_hand_over())
        if (const Node* n = node(*target); n && n->native_view) hand_over(*n->native_view, id);
}

namespace {
// Atomic, so that setting the hook while another thread reads it is no data race. Null means that
// none is installed.
std::atomic<PieceMenuHandOver> piece_menu_hand_over_slot{nullptr};
}  // namespace

void set_piece_menu_hand_over(PieceMenuHandOver hand_over) noexcept { piece_menu_hand_over_slot.store(hand_over); }
PieceMenuHandOver piece_menu_hand_over() noexcept { return piece_menu_hand_over_slot.load(); }

void Tree::set_context_menu_provider(NodeId id, ContextMenuProvider provider) {
    // Stored first and regardless of the view, so context_menu_provider_for finds the provider on
    // nodes without one.
    context_menu_providers_[id] = provider;
    if (const Node* n = node(id); n && n->native_view)
        backend_->set_context_menu_provider(*n->native_view, id, std::move(provider));
}

// Climbs from the node and takes the nearest menu. On one node a provider comes before an entry of
// context_menus_. Null means that neither the node nor an ancestor has one.
ContextMenuProvider Tree::context_menu_provider_for(NodeId id) {
    for (NodeId current = id; const Node* n = node(current); current = n->parent) {
        if (auto it = context_menu_providers_.find(current); it != context_menu_providers_.end()) return it->second;
        if (auto it = context_menus_.find(current); it != context_menus_.end()) {
            if (const auto* builder = std::get_if<ContextMenuProvider>(&it->second)) return *builder;
            // A fixed list is copied and wrapped in a function that ignores the point, so callers
            // handle fixed and built menus alike. The copy also keeps the result valid if the
            // stored menu changes later.
            auto entries = std::get<std::vector<MenuEntry>>(it->second);
            return std::make_shared<const std::function<std::vector<MenuEntry>(double, double)>>(
                [entries = std::move(entries)](double, double) { return entries; });
        }
        if (n->parent.is_null()) break;
    }
    return nullptr;
}

}  // namespace yat::core
