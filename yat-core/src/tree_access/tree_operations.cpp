#include "yat/core/tree_access/tree_operations.hpp"

#include "yat/core/conformance/capture.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

std::shared_ptr<ListModel> query_list_model(NodeId list) {
    return with_tree([&](TreeHost& tree) { return tree.list_model(list); });
}

std::optional<NodeId> first_child(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.first_child(node); });
}

std::optional<std::string> node_kind(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.kind(node); });
}

std::optional<NodeId> runtime_main_root() {
    const NodeId root = with_tree([](TreeHost& tree) { return tree.main_root(); });
    if (root.is_none()) return std::nullopt;
    return root;
}

InputKind primary_input_kind() {
    return with_tree([](TreeHost& tree) { return tree.primary_input_kind(); });
}

bool toolbar_query(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.toolbar_query(node); });
}

bool lifecycle_phase_supported(LifecyclePhase phase) {
    return with_tree([&](TreeHost& tree) { return tree.lifecycle_phase_supported(phase); });
}

std::vector<DisplayInfo> displays() {
    return with_tree([](TreeHost& tree) { return tree.displays(); });
}

std::optional<Rect> window_frame(NodeId window) {
    return with_tree([&](TreeHost& tree) { return tree.window_frame(window); });
}

SupportLevel supports(Cap cap) {
    return with_tree([&](TreeHost& tree) { return tree.supports(cap); });
}

CaptureResult capture_main_window() {
    return with_tree([](TreeHost& tree) { return tree.capture_window(tree.main_root()); });
}

std::optional<std::string> try_node_text(NodeId node) {
    auto snapshot = try_with_tree([&](TreeHost& tree) { return tree.automation_snapshot(node); });
    if (!snapshot || !*snapshot) return std::nullopt;
    return std::move((*snapshot)->text);
}

std::optional<AccessibilityRecord> spec_snapshot_of(NodeId node) {
    auto snapshot = try_with_tree([&](TreeHost& tree) { return tree.spec_snapshot(node); });
    if (!snapshot) return std::nullopt;
    return std::move(*snapshot);
}

void relayout() {
    with_tree([](TreeHost& tree) {
        tree.request_layout();
        tree.layout_if_needed();
    });
}

void layout_now() {
    with_tree([](TreeHost& tree) { tree.layout_if_needed(); });
}

void append_child(NodeId parent, NodeId child) {
    with_tree([&](TreeHost& tree) { tree.append_child(parent, child); });
}

void remove_node(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.remove_node(node); });
}

OpenWindowOutcome open_native_window(WindowOptions options, std::uint8_t flag) {
    return with_tree([&](TreeHost& tree) { return tree.open_window(std::move(options), flag); });
}

void add_window_root(NodeId root) {
    with_tree([&](TreeHost& tree) { tree.add_window_root(root, 0.0, 0.0); });
}

void remove_window(NodeId root) {
    with_tree([&](TreeHost& tree) {
        tree.remove_window_root(root);
        tree.remove_node(root);
    });
}

void set_window_size(NodeId window, double width, double height) {
    with_tree([&](TreeHost& tree) { tree.set_window_size(window, width, height); });
}

void window_command(NodeId window, WindowCommand command) {
    with_tree([&](TreeHost& tree) { tree.window_command(window, std::move(command)); });
}

void close_native_window(NodeId window) {
    with_tree([&](TreeHost& tree) { tree.close_window(window); });
}

void activate_window(NodeId window) {
    with_tree([&](TreeHost& tree) { tree.activate_window(window); });
}

void quit() {
    with_tree([](TreeHost& tree) { tree.quit(); });
}

void set_appearance(Appearance appearance) {
    with_tree([&](TreeHost& tree) { tree.set_appearance(appearance); });
}

void prepare_status_host(bool flag) {
    with_tree([&](TreeHost& tree) { tree.prepare_status_host(flag); });
}

void present(std::uint64_t presentation, PresentSpec request) {
    with_tree([&](TreeHost& tree) { tree.present(presentation, std::move(request)); });
}

void dismiss_presented(std::uint64_t presentation) {
    with_tree([&](TreeHost& tree) { tree.dismiss_presented(presentation); });
}

void set_node_text(NodeId node, std::string text) {
    const auto kind = with_tree_no_flush([&](TreeHost& tree) { return tree.kind(node); });
    std::optional<BoxedProps> update;
    if (kind && (*kind == "yat.text_field" || *kind == "yat.text_area"))
        update = handoff::text_props_update(*kind, text);
    if (update)
        with_tree_no_flush([&](TreeHost& tree) { tree.update_props(node, std::move(*update), false); });
    else
        post_event(node, ev::Custom{std::move(text), "yat:synthesized-text", 0.0});
    flush_tree_work();
}

void set_disabled(NodeId node, bool enabled) {
    with_tree([&](TreeHost& tree) { tree.set_disabled(node, enabled); });
    if (!enabled) handoff::cancel_presses_on_disabled();
}

bool capture_opened_url(const std::string& url) { return capture_url(url); }

void open_url(std::string url) {
    if (capture_opened_url(url)) return;
    with_tree([&](TreeHost& tree) { tree.open_url(std::move(url)); });
}

}  // namespace yat::core
