// `InMemoryBackend`: an in-memory native toolkit, for tests of the real `Tree` and
// for a run of an application where no window backend exists.
//
// It keeps a store of views (kind, node id, native parent and children, released
// flag, the state the tree pushed to them), records every call with a short text of
// its arguments, answers from scripts (`answers`, one typed replacement per
// operation) or with the platform's own answers, and checks its invariants: the
// native children of every view follow the tree's order, and no call reaches a view
// after its release. Handles start at a high base, so a handle never passes for a
// node id in an argument list.
//
// Drivers stand in for the user and the display: `emit` hands an event to the
// installed event sink as a native control would; `fire_frames` runs the pending
// frame callbacks; each configured list gets a `ListDriver` (list_driver.hpp),
// the native list the test scrolls and taps, and each configured outline an
// `OutlineDriver` (fake_outline_driver.hpp), the native tree view the test expands,
// selects and realizes rows in; `during_next` runs a callback inside
// a backend call, where the tree is still held. Everything runs on the caller's
// thread. Posted work goes to the `BackendLoop` the owner injects (tests inject
// their manual loop, yat-core-testing's `FakeBackend`); with none, it is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <vector>

#include "yat/core/testing/describe.hpp"
#include "yat/core/testing/fake_outline_driver.hpp"
#include "yat/core/testing/list_driver.hpp"
#include "yat/core/tree/native_backend.hpp"
#include "yat/core/tree/native_props.hpp"

namespace yat::core {
class Tree;
}

namespace yat::core::testing {

struct FakeImpl;

// The UI loop the in-memory toolkit stands on: where its main and delayed posters
// post, and what its run mode runs around the message-loop turn.
class BackendLoop {
public:
    virtual ~BackendLoop() = default;
    virtual void post(PostedTask task) = 0;
    virtual void post_after(std::uint32_t delay_ms, PostedTask task) = 0;
    // Runs what is queued now, and what that posts.
    virtual void run_pending() = 0;
};

class InMemoryBackend : public NativeBackend {
public:
    static constexpr NativeHandle handle_base = 0x7FAC'0000'0000'0000ull;

    struct View {
        NativeHandle handle = 0;
        std::string kind;
        std::uint64_t node = 0;
        NativeHandle parent = 0;  // 0: no native parent
        std::vector<NativeHandle> children;
        bool released = false;
        bool disabled = false;             // set_view_disabled
        std::optional<bool> enabled;       // the last enabled patch
        // What a slider or a switch shows: its created value, then each value patch
        // and each value the user put it to (`emit`), whichever came last.
        std::optional<double> slider_value;
        std::optional<bool> toggle_on;
        std::vector<GestureKind> gestures;  // enable_gesture, in call order
        std::optional<bool> right_to_left;
        std::optional<DropTargetConfig> drop_target;
        DragSourceProvider drag_source;
        std::optional<std::pair<NodeId, ContextMenuProvider>> context_menu_provider;
        NativeHandle list = 0;  // a row container: the native list or tree view it belongs to
    };

    struct Call {
        BackendOp op;
        std::string args;
    };

    // Typed replacements, one per operation, named as the operation.
    struct Answers {
#define YAT_NATIVE_OP(index, result, name, params) std::function<result(YAT_TREE_TYPES(params))> name;
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP
    };

    explicit InMemoryBackend(BackendLoop* loop);

    Answers answers;
    // Hears every `update_native` patch as the native view receives it, before the
    // fake applies it; unlike a scripted `answers.update_native`, the fake's own
    // handling (list and outline commands, enabled state) still runs.
    std::function<void(NativeHandle view, std::string_view kind, const BoxedProps& patch)> update_observer;
    // Platform state the fake reports.
    bool dark = false;
    bool reduced_motion = false;
    // A desktop's split view: side-by-side columns with a content list beside the
    // sidebar (off: the navigation stacks its pages, as on a phone).
    bool split_view = false;
    InputKind input = InputKind::Mouse;
    std::uint32_t os_build = 22000;
    std::uint8_t appearance_mode = 0;
    std::optional<std::pair<std::uint8_t, std::uint32_t>> badge;
    // Decoded images by handle: the header's size and format.
    struct Image {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint8_t kind = 0;  // the image format's code
    };
    std::map<std::uint64_t, Image> images;
    std::vector<std::string> fonts{"Segoe UI", "Consolas", "Cascadia Code"};
    std::vector<DisplayInfo> display_list{DisplayInfo{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true}};
    bool idle = true;
    // The native bars, by toolbar view, as the tree's changes and updates left
    // them; a removal of an id the bar lacks or an insertion past its end is a
    // problem for the checker.
    std::map<NativeHandle, std::vector<spec::ToolbarItem>> toolbars;
    // Every toolbar call in order: its changes, or its update.
    struct ToolbarCall {
        NativeHandle view = 0;
        std::vector<ToolbarChange> changes;
        std::optional<ToolbarUpdate> update;
    };
    std::vector<ToolbarCall> toolbar_calls;
    // What each sidebar menu ("yat.nav_menu") shows, as its creation and its row and
    // selection updates left it: titles, badges and the selected row.
    struct NavMenu {
        std::optional<std::uint64_t> selected;
        NavMenuRows rows;
    };
    std::map<NativeHandle, NavMenu> nav_menus;
    // What holds the keyboard focus, as the tree's requests (`focus`, a search
    // field's focus patch, a toolbar's focus update) and the focus events emitted
    // through the fake left it: a view, or an item of a toolbar. None at first.
    struct Focus {
        NativeHandle view = 0;     // the focused view, or the bar's view
        std::string toolbar_item;  // empty: the view itself
        friend bool operator==(const Focus&, const Focus&) = default;
    };
    std::optional<Focus> focused;
    // What the fake was asked to open and share; nothing is started.
    std::vector<std::string> opened_urls;
    std::vector<std::pair<std::string, std::string>> shared;

    // Run mode: `run` reports a main window of this content size (none: the start
    // fails and the launch never runs), then stands for the message loop: it runs
    // the injected loop's queue, calls `message_loop` (the test's turn: events, frames,
    // resizes), runs the queue again and returns.
    std::optional<Size> main_window_size = Size{800, 600};
    std::function<void()> message_loop;
    bool launched = false;

    // The main window's content root, created with the fake.
    NativeHandle main_root_view() const noexcept { return main_root_; }
    const View* view(NativeHandle handle) const;
    const View& view_at(NativeHandle handle, std::source_location where = std::source_location::current()) const;
    std::vector<NativeHandle> native_children(NativeHandle handle) const;
    std::size_t live_view_count() const;

    // ---- Call log ---------------------------------------------------------------------
    const std::vector<Call>& calls() const noexcept { return calls_; }
    std::size_t count(BackendOp op) const;
    // The argument texts of the calls of one operation, in order.
    std::vector<std::string> args_of(BackendOp op) const;
    void clear_calls() { calls_.clear(); }
    std::string log_text() const;

    // ---- Invariants -----------------------------------------------------------------------
    // Problems found so far (calls on released views) plus those of a walk of the
    // tree: each native view's children must be, in order, the native views the
    // tree's logical order implies. Empty when all is well.
    std::vector<std::string> check(const Tree& tree) const;
    // Drops the problems found so far (a test that provoked them on purpose).
    void forget_problems() { problems_.clear(); }

    // ---- Drivers ------------------------------------------------------------------------------
    // Hands a native event for a node to the installed sink, as a control would.
    void emit(std::uint64_t node, NativeEvent event);
    void emit(NodeId node, NativeEvent event) { emit(node.bits(), std::move(event)); }
    bool has_event_sink() const noexcept { return static_cast<bool>(sink_); }
    // Runs every frame callback requested so far with the frame time.
    std::size_t fire_frames(double time);
    std::size_t pending_frames() const noexcept { return frames_.size(); }
    // Runs `action` at the start of the next call of `op`, while the tree that made
    // the call is still held: native callbacks that arrive in the middle of a tree
    // operation take the tree's busy paths.
    void during_next(BackendOp op, std::function<void()> action) { during_.emplace_back(op, std::move(action)); }
    // The native list of a "yat.list" view, once the tree configured it.
    ListDriver* list_driver(NativeHandle view);
    ListDriver& list(NativeHandle view, std::source_location where = std::source_location::current());
    // The native tree view of a "yat.tree" view, as the tree configured it last.
    OutlineDriver& outline(NativeHandle view, std::source_location where = std::source_location::current());
    // Rebuilds a control as a different native class, as `set_selectable` and
    // `set_secure` may: the new view takes the old one's place and children, the
    // old one is released. Answers the new handle.
    NativeHandle rebuild_view(NativeHandle old);

#define YAT_NATIVE_OP(index, result, name, params) result name(YAT_TREE_PARAMS(params)) override;
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP

private:
    friend struct FakeImpl;
    friend class ListDriver;
    friend class OutlineDriver;
    // Row containers of a native list or tree view: views of the fake that belong
    // to that view, not to the tree. A container that ends is released by its list.
    NativeHandle new_container(NativeHandle list);
    void end_container(NativeHandle container);

    template <class... A>
    void record(BackendOp op, const A&... args) {
        calls_.push_back({op, describe_args(args...)});
        (note_handle(op, args), ...);
    }
    template <class A>
    void note_handle(BackendOp op, const A& arg) {
        if constexpr (std::is_same_v<A, NativeHandle>) check_live(op, arg);
    }
    void check_live(BackendOp op, NativeHandle handle);
    View* find(NativeHandle handle);
    // The live view that shows `node` itself (not a list's row container).
    View* view_of_node(std::uint64_t node);
    NativeHandle new_view(std::string kind, std::uint64_t node);
    void detach(View& child);

    std::map<NativeHandle, View> views_;
    std::vector<Call> calls_;
    std::vector<std::string> problems_;
    NativeHandle next_handle_ = handle_base;
    NativeHandle main_root_ = 0;
    EventSink sink_;
    struct Frame {
        std::uint64_t id;  // the core's frame-request id
        NativeHandle view;
    };
    std::vector<Frame> frames_;
    std::map<NativeHandle, ListDriver> lists_;
    std::map<NativeHandle, std::shared_ptr<OutlineDriver>> outlines_;
    std::vector<std::pair<BackendOp, std::function<void()>>> during_;
    void run_during(BackendOp op);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    BackendLoop* loop_ = nullptr;
};

}  // namespace yat::core::testing
