// The core's operations on the tree: one `with_tree` access each, so each ends
// with the flush (queued events dispatched, deferred callbacks run).
//
// They fail as `with_tree` does (a Panic without a tree or inside another access),
// except `try_node_text` and `spec_snapshot_of`, which answer none while the tree is
// busy or missing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

// Queries
std::shared_ptr<ListModel> query_list_model(NodeId list);
std::optional<NodeId> first_child(NodeId node);
std::optional<std::string> node_kind(NodeId node);
std::optional<NodeId> runtime_main_root();
InputKind primary_input_kind();
bool toolbar_query(NodeId node);
bool lifecycle_phase_supported(LifecyclePhase phase);
std::vector<DisplayInfo> displays();
std::optional<Rect> window_frame(NodeId window);
SupportLevel supports(Cap cap);
// PNG bytes of the main window, or the reason there are none.
CaptureResult capture_main_window();

// Text and snapshot reads for automation that never fail.
std::optional<std::string> try_node_text(NodeId node);
std::optional<AccessibilityRecord> spec_snapshot_of(NodeId node);

// Layout
void relayout();    // request a pass and run it now
void layout_now();  // run a pending pass

// Structure and windows
void append_child(NodeId parent, NodeId child);
void remove_node(NodeId node);
OpenWindowOutcome open_native_window(WindowOptions options, std::uint8_t flag);
void add_window_root(NodeId root);
void remove_window(NodeId root);  // unlists the window, then removes its root
void set_window_size(NodeId window, double width, double height);
void window_command(NodeId window, WindowCommand command);
void close_native_window(NodeId window);  // the registry's close_window asks through this
void activate_window(NodeId window);
void quit();

// Appearance, status, presentation
void set_appearance(Appearance appearance);
void prepare_status_host(bool flag);
void present(std::uint64_t presentation, PresentSpec request);
void dismiss_presented(std::uint64_t presentation);

// Sets a node's text as a user would: text fields and text areas natively, other
// nodes hear a "yat:synthesized-text" event carrying it.
void set_node_text(NodeId node, std::string text);
// Enables or disables a node's subtree; disabling cancels presses in progress.
// Callers that disable a node also post it a hover exit.
void set_disabled(NodeId node, bool enabled);
// Opens a URL with the platform's handler, or records it while conformance
// tests capture opened URLs.
void open_url(std::string url);
// True (and the URL recorded) while opened URLs are being captured.
bool capture_opened_url(const std::string& url);

}  // namespace yat::core
