// The `Tree` record: the node arena, the window list and the per-node tables.
//
// Nodes live in a generational arena keyed by `NodeId`; children are ordered id
// lists, and a node without a native view is transparent for the native side: its
// nearest native descendants become native children of its nearest native
// ancestor, at the position the logical order implies. The operation groups of
// `TreeHost` each keep their tables here; every table is keyed by `NodeId` and
// loses its entries when the node is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "tree/stale_tree_host.hpp"
#include "yat/base/slot_map.hpp"
#include "yat/core/tree/native_backend.hpp"
#include "yat/core/tree/tree.hpp"

namespace yat::core {

class VisibleRows;

struct Node {
    std::optional<NativeHandle> native_view;
    std::optional<Rect> frame;
    std::optional<Size> content_size;
    struct BaselineCache {
        std::uint64_t width_key = 0;
        std::uint64_t height_key = 0;
        std::uint8_t state = 2;  // 2 empty, 0 cached absence, 1 cached value
        double value = 0.0;
    } baseline;
    std::optional<Transition> transition;
    AutomationSnapshot automation;
    std::vector<NodeId> children;
    struct MeasureEntry {
        std::uint64_t width_key;
        std::uint64_t height_key;
        double width;
        double height;
    };
    std::vector<MeasureEntry> measure_cache;  // at most 4
    std::optional<std::string> element_id;
    std::optional<std::string> withdrawn_element_id;
    AccessibilityRecord accessibility;
    LayoutParams layout_params;
    std::string kind;
    NodeId parent = NodeId::null();
    std::shared_ptr<Layout> layout;
    ScopeKey owner;
    bool automation_id_applied = false;
    bool measure_invalid = true;
    bool needs_arrange = true;
    bool layout_boundary = false;
    bool tweaked = false;
    bool secure_entry = false;  // a text field taking a password: automation never reads its text
};

struct WindowEntry {
    NodeId root;
    NodeId anchor;  // none for a window; the anchor node of a popover
    double width = 0.0;
    double height = 0.0;
};

// A list node's state: its model, the row cells realized in the native list's
// containers (keyed by the container's handle) and its visible-row mapping. Cell
// nodes have no parent; their native view is the container the native list made.
struct ListEntry {
    struct Cell {
        std::optional<double> given_width;     // what the native list last gave the container
        std::optional<double> laid_out_width;  // none: the next layout measures again
        std::optional<double> height;
        NodeId cell;
        ScopeKey content_scope;
        std::shared_ptr<CellContent> content;
        std::uint64_t row_id = 0;
        bool in_use = true;
        bool detached = false;  // built only to be measured
        CellKind kind = CellKind::Row;
    };
    std::shared_ptr<ListModel> model;
    std::unordered_map<std::uint64_t, Cell> cells;
    std::shared_ptr<VisibleRows> rows;  // none: visible positions are model rows
    bool empty = true;                  // the list is known to show no rows
};

// An outline node's state. Any cell shows any row, and the native tree view may
// impose a cell's height.
struct OutlineEntry {
    struct Cell {
        std::optional<double> given_width;
        std::optional<double> given_height;
        std::optional<double> laid_out_width;
        std::optional<double> height;
        NodeId cell;
        ScopeKey content_scope;
        std::shared_ptr<CellContent> content;
    };
    std::shared_ptr<OutlineModel> model;
    std::unordered_map<std::uint64_t, Cell> cells;
};

using ContextMenuEntry = std::variant<std::vector<MenuEntry>, ContextMenuProvider>;

class Tree final : public detail::StaleTreeHost {
public:
    Tree(std::unique_ptr<NativeBackend> backend, NativeHandle main_root_view, double width, double height);
    ~Tree() override;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // Nodes and structure
    NodeId create_node(std::string_view kind, PropsRef props, std::shared_ptr<Layout> layout, LayoutParams params,
                       bool native_view, bool layout_boundary, ScopeKey owner) override;
    void append_child(NodeId parent, NodeId child) override;
    bool reparent(NodeId node, NodeId new_parent) override;
    void filter_live_nodes(std::vector<NodeId> nodes) override;
    void insert_child(NodeId parent, NodeId child, std::size_t index) override;
    void set_children(NodeId node, std::vector<NodeId> children) override;
    void remove_node(NodeId node) override;
    bool contains(NodeId node) override;
    void request_layout() override;
    NodeId main_root() override;

    // System appearance
    bool prefers_dark() override;
    Color semantic_color(std::uint8_t slot) override;
    bool reduce_motion() override;
    void set_appearance(Appearance appearance) override;
    void set_badge(Badge badge) override;

    // Events, gestures and input routing
    void add_event_handler(NodeId node, EventHandler handler) override;
    std::vector<EventHandler> event_handlers(NodeId node) override;
    std::optional<NodeId> native_view_below(NodeId node) override;
    std::vector<NodeId> wrapper_chain(NodeId node) override;
    std::optional<NodeId> gesture_target(NodeId node, GestureKind kind) override;
    void route_input_to(NodeId from, NodeId to) override;
    void pair_nodes(NodeId a, NodeId b) override;
    NodeId paired_node(NodeId node) override;
    void enable_gesture(NodeId node, GestureKind kind) override;

    // Element ids, accessibility, popovers and toasts
    void set_element_id(NodeId node, std::string id) override;
    std::vector<std::string> element_id_names() override;
    void set_automation_id(NodeId node, std::string text) override;
    bool show_popover(NodeId anchor, NodeId content) override;
    void close_popover(NodeId anchor, NodeId content) override;
    void show_toast(NodeId node, std::string text) override;
    void set_accessibility(NodeId node, AccessibilityPatch patch) override;
    void announce(std::string text, std::uint8_t flag) override;

    // Focus, menus, context menus and toolbars
    void focus(NodeId node, std::uint8_t flag) override;
    void set_focusable(NodeId node, bool focusable) override;
    void set_focus_state(NodeId node, bool focused) override;
    void set_menu_bar(std::vector<MenuEntry> entries) override;
    void context_menu(NodeId node, std::vector<MenuEntry> entries) override;
    bool set_toolbar_items(NodeId node, std::vector<ToolbarChange> changes) override;
    bool update_toolbar(NodeId node, ToolbarUpdate update) override;
    bool bind_sidebar_toggle(NodeId node) override;

    // Props updates and node values
    void set_layout_bits(NodeId node, std::uint64_t bits) override;
    void copy_node_flag(NodeId destination, NodeId source) override;
    void set_optional_u64(NodeId node, std::optional<std::uint64_t> value) override;
    void set_value_and_text(NodeId node, double value, std::string_view text) override;
    void update_props(NodeId node, BoxedProps props, bool needs_layout) override;
    void set_transition(NodeId node, std::optional<Transition> transition) override;
    FrameRequestHandle request_frame(NodeId node, FrameCallback callback) override;

    // Scrolling, canvases, opacity, native rebuilds and direction
    bool scroll_to(NodeId node, ScrollTarget target, bool animated) override;
    bool scroll_reveal(NodeId node, bool animated) override;
    void update_canvas(NodeId node, std::vector<DrawCommand> commands) override;
    void set_opacity(NodeId node, double opacity) override;
    void set_transform(NodeId node, Transform2D transform) override;
    void set_selectable(NodeId node, bool selectable) override;
    void set_layout_direction(NodeId node, std::uint8_t direction) override;
    bool is_rtl(NodeId node) override;
    double text_scale_factor() override;
    void set_secure(NodeId node, TextInputTraits options) override;
    void set_cursor(NodeId node, Cursor cursor) override;
    void window_drag_region(NodeId node, std::uint8_t flag) override;
    void mark_tweaked(NodeId node) override;

    // Layout
    void mark_needs_layout(NodeId node) override;
    void invalidate_all_layout() override;
    void layout_if_needed() override;
    void set_main_window_size(double width, double height) override;
    void route_changed(std::string route) override;

    // Queries and captures
    std::size_t child_count(NodeId node) override;
    std::optional<NodeId> first_child(NodeId node) override;
    std::optional<NodeId> parent(NodeId node) override;
    std::optional<std::string> kind(NodeId node) override;
    std::optional<std::string> node_element_id(NodeId node) override;
    std::optional<NativeHandle> native_handle(NodeId node) override;
    std::optional<Rect> frame(NodeId node) override;
    std::optional<AutomationSnapshot> automation_snapshot(NodeId node) override;
    std::optional<AccessibilityRecord> spec_snapshot(NodeId node) override;
    std::optional<NativeState> native_state(NodeId node) override;
    std::optional<DisplayedState> displayed_state(NodeId node) override;
    std::vector<NodeId> all_nodes() override;
    std::optional<NodeId> find_by_element_id(std::string id) override;
    bool toolbar_query(NodeId node) override;
    CheckpointResult capture_checkpoint(std::optional<NodeId> window) override;
    void set_system_back_enabled(bool enabled) override;
    CaptureResult capture_window(NodeId window) override;
    std::optional<std::vector<std::uint8_t>> capture_in_process() override;
    CaptureResult capture_window_alt(NodeId window) override;

    // Windows, status items and taskbar
    OpenWindowOutcome open_window(WindowOptions options, std::uint8_t flag) override;
    bool mount_window_root(NodeId node, NativeHandle root_view, double width, double height) override;
    void destroy_window_root(NodeId node) override;
    void set_window_size(NodeId node, double width, double height) override;
    void set_window_size_alt(NodeId node, double width, double height) override;
    void add_window_root(NodeId node, double width, double height) override;
    void remove_window_root(NodeId node) override;
    void close_window(NodeId node) override;
    void quit() override;
    void activate_window(NodeId node) override;
    void set_window_title(NodeId node, std::string title) override;
    void window_command(NodeId node, WindowCommand command) override;
    void set_status_items(std::vector<StatusItem> items) override;
    void set_taskbar_progress(std::uint8_t state, double fraction) override;
    void prepare_status_host(bool flag) override;
    std::optional<Rect> window_frame(NodeId node) override;

    // Images, fonts and text
    void load_image(std::uint64_t request, std::uint64_t image, std::vector<std::uint8_t> bytes) override;
    std::optional<NativeViewRecord> native_view_record(NativeHandle view, std::uint64_t value) override;
    void load_image_pixels(std::uint64_t request, std::uint64_t image, PixelRequest pixels) override;
    std::vector<std::uint8_t> image_support_bytes() override;
    void release_image(std::uint64_t image) override;
    void rasterize_drawing(std::uint64_t request, std::vector<DrawCommand> commands, double width, double height,
                           double scale) override;
    SupportLevel snapshot_support() override;
    std::vector<std::string> font_families() override;
    std::optional<TextMetrics> measure_text(std::string text, double max_width, FontDescription font) override;
    bool ui_idle(std::uint64_t first, std::uint64_t second) override;

    // System services
    std::vector<DisplayInfo> displays() override;
    void install_launcher_shortcuts(std::vector<LauncherShortcutItem> items) override;
    CaptureResult capture_node(NodeId node) override;
    SupportLevel supports(Cap cap) override;
    void set_visible(NodeId node, bool visible) override;
    bool lifecycle_phase_supported(LifecyclePhase phase) override;
    void present(std::uint64_t presentation, PresentSpec request) override;
    void dismiss_presented(std::uint64_t presentation) override;
    void open_url(std::string url) override;
    void share(std::optional<NodeId> node, ShareRequest request) override;

    // Input kind, hit slop and disabled state
    InputKind primary_input_kind() override;
    void hit_slop(NodeId node, EdgeInsets insets) override;
    EdgeInsets hit_slop_of(NodeId node) override;
    void set_pan_axis(NodeId node, PanAxis axis) override;
    void set_disabled(NodeId node, bool enabled) override;
    bool is_disabled(NodeId node) override;
    std::optional<DropTargetConfig> drop_target_of(NodeId node) override;
    std::optional<NodeId> ancestor_gesture(NodeId node, GestureKind kind) override;
    std::optional<Point> frame_in_ancestor(NodeId node, NodeId ancestor) override;

    // List models
    void list_configure(NodeId node, std::shared_ptr<ListModel> model) override;
    std::shared_ptr<ListModel> list_model(NodeId node) override;
    BoundCell list_bind_cell(NodeId node, std::uint64_t container, NativeHandle view, CellKind cell_kind,
                             std::uint64_t row_id) override;
    void list_register_cell(NodeId node, std::uint64_t container, NodeId cell, ScopeKey content_scope,
                            std::shared_ptr<CellContent> content, CellKind cell_kind, std::uint64_t row_id) override;
    void list_layout_cell(NodeId node, std::uint64_t container) override;
    void list_set_cell_width(NodeId node, std::uint64_t container, double width) override;
    double list_cell_height(NodeId node, std::uint64_t container) override;
    std::vector<std::uint64_t> list_cell_handles(NodeId node) override;
    void list_release_cell(NodeId node, std::uint64_t container) override;
    void list_remove_cell(NodeId node, std::uint64_t container) override;
    void list_detach_cell(NodeId node, std::uint64_t container) override;
    void list_reload(NodeId node) override;
    void list_apply(NodeId node, std::vector<RowChange> changes) override;
    void list_apply_rows(NodeId node, std::vector<RowChange> changes) override;
    std::vector<LiveCell> list_live_cells(NodeId node) override;
    void list_reveal_row(NodeId node, std::optional<std::uint64_t> row, std::uint8_t alignment,
                         bool animated) override;
    void list_set_selection(NodeId node, std::vector<std::uint64_t> rows) override;
    void list_set_mode(NodeId node, bool flag) override;
    // Outline models
    void tree_configure(NodeId node, std::shared_ptr<OutlineModel> model) override;
    BoundCell tree_bind_cell(NodeId node, std::uint64_t container, NativeHandle view) override;
    void tree_register_cell(NodeId node, std::uint64_t container, NodeId cell, ScopeKey content_scope,
                            std::shared_ptr<CellContent> content) override;
    void tree_layout_cell(NodeId node, std::uint64_t container) override;
    void tree_set_cell_width(NodeId node, std::uint64_t container, double width) override;
    void tree_set_cell_size(NodeId node, std::uint64_t container, double width, double height) override;
    double tree_cell_height(NodeId node, std::uint64_t container) override;
    void tree_release_cell(NodeId node, std::uint64_t container) override;
    void tree_reload(NodeId node) override;
    void tree_set_expanded(NodeId node, std::uint64_t row_key, bool expanded) override;
    void tree_set_selection(NodeId node, std::vector<std::uint64_t> row_keys) override;
    void tree_reveal_row(NodeId node, std::uint64_t row_key) override;
    std::shared_ptr<OutlineModel> tree_model(NodeId node) override;

    // Drag and drop and context-menu providers
    void set_drag_source(NodeId node, DragSourceProvider provider) override;
    void set_drop_target(NodeId node, DropTargetConfig config) override;
    void context_menu_fn(NodeId node, ContextMenuProvider builder) override;
    void set_context_menu_provider(NodeId node, ContextMenuProvider provider) override;
    ContextMenuProvider context_menu_provider_for(NodeId node) override;

    // ---- Shared procedures of the operation groups ----------------------------------
    Node* node(NodeId id) noexcept { return nodes_.get(id); }
    const Node* node(NodeId id) const noexcept { return nodes_.get(id); }
    NativeBackend& backend() noexcept { return *backend_; }

    void attach_child(NodeId parent, NodeId child, std::size_t index);
    void detach_and_destroy(NodeId id);
    void destroy_subtree(NodeId id);
    // The first node from `start` upward with a native view, whose view holds the
    // native views below it. Nothing when the walk ends at a node that is no window
    // root: a subtree built apart has nowhere to show its views until it is attached,
    // and attaching it inserts them then.
    std::optional<NodeId> native_ancestor(NodeId start);
    // Whether a subtree walk also takes the row cells of the lists and outlines it
    // meets: they are no node's children, yet they end with their list and take its
    // layout direction.
    enum class RowCells { left_out, walked };
    // Visits `root` and every live node below it, each before its children and the
    // children in order (row cells after them), with an explicit stack: a deep tree
    // must not exhaust the call stack. What lies below a node is read before its
    // visit, so the visit may end the node or reach the backend.
    void for_each_in_subtree(NodeId root, const std::function<void(NodeId, Node&)>& visit,
                             RowCells row_cells = RowCells::left_out);
    // Visits the nodes from `root` down that have a native view and no native
    // ancestor below `root`: `root` alone when it is native. In order.
    void for_each_nearest_native(NodeId root, const std::function<void(NodeId, const Node&)>& visit) const;
    bool native_index_before(NodeId subtree, NodeId target, std::size_t& counter) const;
    bool is_in_subtree(NodeId id, NodeId target) const;
    std::size_t native_index(NodeId ancestor, NodeId target) const;
    // The node itself when native, else its topmost native descendants.
    std::vector<NodeId> native_views_of(NodeId id) const;
    struct Representative {
        NativeHandle view;
        NodeId node;
    };
    std::optional<Representative> representative_native(NodeId id) const;
    std::optional<NodeId> row_cell_owner(NodeId cell) const;
    // Ends a row cell that left its table: its content's scope is disposed and its
    // node destroyed, so no content outlives its entry.
    void discard_row_cell(NodeId cell, ScopeKey content_scope);
    // A cell recorded over another under the same container: the replaced one is
    // discarded, except for the node and scope the new record keeps.
    void discard_replaced_cell(NodeId old_cell, ScopeKey old_scope, NodeId new_cell, ScopeKey new_scope);
    // Disposes the scope a row cell's node was made with.
    void end_cell_scope(NodeId cell);
    // The list's or outline's cell recorded under a container, or none.
    ListEntry::Cell* list_cell(NodeId list, std::uint64_t container);
    OutlineEntry::Cell* outline_cell(NodeId outline, std::uint64_t container);
    // The width a row cell is laid out at when nothing passes one: the width the
    // native view last gave it, else its list's or outline's frame, else the main
    // window's.
    double row_cell_width(NodeId owner, std::optional<double> given);
    // Lays an outline cell out at a width: its height is the one the native view
    // imposed, else its content's (self-sizing rows), else the model's row height.
    void outline_cell_layout(NodeId outline, std::uint64_t container, double width);
    void send_outline_command(NodeId outline, OutlineCommand command);
    // Takes the view the backend rebuilt a control as; false when it kept the old one.
    bool adopt_rebuilt_view(NodeId id, RebuiltView rebuilt, std::string_view tweak_warning);
    void refresh_enabled_subtree(NodeId id);
    bool disabled_by_set(NodeId id) const;
    void invalidate_measure_subtree(NodeId id);
    void invalidate_upward(NodeId start);
    // Marks `start` and its ancestors to be placed again, their measures kept.
    void mark_arrange_upward(NodeId start);
    void mark_arrange_subtree(NodeId start);
    void withdraw_element_ids(NodeId id);
    // Before `start`'s subtree goes: when it holds the focused element, remembers
    // the element id it is known by, so its successor can take the focus.
    void note_focus_leaving(NodeId start);
    // After a pass built the successor: focuses it and forgets the note.
    void hand_focus_to_successor();
    void restore_element_ids(NodeId id);
    bool resolve_layout_direction(NodeId id) const;
    void apply_layout_direction(NodeId id, bool right_to_left);
    WindowEntry& main_window();
    // The transition a node's native changes animate with: none while animations
    // are off, else the ambient one, else the nearest one on the node or above it.
    std::optional<Transition> effective_transition(NodeId id) const;
    // The size a popover's content gets in the window that holds its anchor.
    Size popover_content_size(NodeId anchor, NodeId root);
    // The layout pass's steps; `tree_layout.cpp` keeps the context they share.
    Size measure_node(NodeId id, Proposal proposal);
    void arrange_node(NodeId id, Rect frame, Point offset, bool root);
    std::optional<double> baseline_of(NodeId id, double width, double height);
    bool set_window_entry_size(NodeId root, double width, double height);

    // Lists: the cell layout rule at width `width`, a reveal request to the native
    // list (none: its last row), and the native list's command channel.
    void list_cell_layout(NodeId list, std::uint64_t container, double width);
    void reveal_list_position(NodeId list, std::optional<std::uint64_t> position, std::uint8_t alignment,
                              bool animated);
    void send_list_command(NodeId list, ListCommand command);
    // A list cell's position among the list's visible rows, for revealing it.
    std::optional<std::uint64_t> list_cell_position(const ListEntry& entry, const ListEntry::Cell& cell);
    bool scroll_list_to(NodeId list, const ScrollTarget& target, bool animated);

    bool has_gesture(NodeId id, GestureKind kind) const;
    // Records the static name of an element id (the text before its first single
    // colon) in the element id set; the names of menu entries' ids likewise.
    void register_element_name(std::string_view id);
    void register_menu_names(const std::vector<MenuEntry>& entries);

private:
    friend struct TreeInspector;

    std::unordered_map<NodeId, NodeId> popovers_;
    std::set<std::string> element_ids_;
    std::unique_ptr<NativeBackend> backend_;
    SlotMap<Node, NodeId> nodes_;
    std::vector<WindowEntry> windows_;
    std::unordered_map<NodeId, std::vector<EventHandler>> event_handlers_;
    std::unordered_map<NodeId, std::vector<GestureKind>> gestures_;
    std::unordered_set<NodeId> disabled_;
    std::unordered_map<NodeId, EdgeInsets> hit_slop_;
    std::unordered_map<NodeId, DropTargetConfig> drop_targets_;
    std::unordered_map<NodeId, NodeId> input_routes_;
    std::unordered_map<NodeId, NodeId> node_pairs_;
    struct PendingRelease {
        std::string kind;
        NativeHandle view;
    };
    std::vector<PendingRelease> pending_releases_;
    // A focused element whose subtree was destroyed: the layout pass gives the
    // focus to the live element of its element id, its successor in a rebuilt
    // layout, and a text field's successor the selection it had (see
    // `note_focus_leaving`).
    struct FocusSuccessor {
        std::string element_id;
        std::optional<FieldSelection> selection;
    };
    std::optional<FocusSuccessor> focus_successor_;
    std::unordered_map<NodeId, ListEntry> list_models_;
    std::unordered_map<NodeId, OutlineEntry> outline_models_;
    std::unordered_map<NodeId, ContextMenuEntry> context_menus_;
    std::unordered_map<NodeId, ContextMenuProvider> context_menu_providers_;
    std::unordered_map<NodeId, bool> declared_direction_;
    std::unordered_map<NodeId, bool> applied_direction_;
    // Nodes whose layout places by what the tree is not told of: placed at every pass.
    std::vector<NodeId> placed_every_pass_;
    std::uint64_t transition_count_ = 0;
    bool layout_dirty_ = true;
};

}  // namespace yat::core
