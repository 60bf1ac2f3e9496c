// `CoreRuntime`: the core's per-thread record.
//
// Every thread that touches the core has one, created on first use with fixed
// initial values; only the UI thread ever installs a tree in it. Each core module
// keeps its state in a group of its own (state/*.hpp), each field behind its own
// borrow flag, held only for the length of one operation: handlers and callbacks
// run after the field is released.
//
// The groups are declared in the reverse of their release order, since members
// are destroyed last to first. Teardown leaves an installed tree in place. Using
// the record during or after its destruction is a Panic; the few operations that
// must not fail (`tree_installed`, `run_or_defer`) check first.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/base/keys.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/state/ambient_group.hpp"
#include "yat/core/state/conformance_group.hpp"
#include "yat/core/state/frame_group.hpp"
#include "yat/core/state/gesture_group.hpp"
#include "yat/core/state/image_group.hpp"
#include "yat/core/state/library_group.hpp"
#include "yat/core/state/launch_group.hpp"
#include "yat/core/state/lifecycle_group.hpp"
#include "yat/core/state/list_group.hpp"
#include "yat/core/state/menu_group.hpp"
#include "yat/core/state/navigation_group.hpp"
#include "yat/core/state/piece_group.hpp"
#include "yat/core/state/shield_group.hpp"
#include "yat/core/state/shortcut_group.hpp"
#include "yat/core/state/status_group.hpp"
#include "yat/core/state/task_group.hpp"
#include "yat/core/state/toolbar_group.hpp"
#include "yat/core/state/tree_access_group.hpp"
#include "yat/core/state/url_group.hpp"
#include "yat/core/state/window_group.hpp"

namespace yat::core {

struct CoreRuntime {
    WindowGroup windows;
    TreeAccessGroup access;
    UrlGroup urls;
    ToolbarGroup toolbar;
    StatusGroup status;
    ShortcutGroup shortcuts;
    ShieldGroup shields;
    LibraryGroup library;
    TaskGroup tasks;
    NavigationGroup navigation;
    MenuGroup menu;
    LifecycleGroup lifecycle;
    LaunchGroup launch;
    ListGroup lists;
    ImageGroup images;
    GestureGroup gestures;
    FrameGroup frames;
    ConformanceGroup conformance;
    AmbientGroup ambient;
    PieceGroup pieces;
};

using CoreRuntimeRecord = ThreadRecord<CoreRuntime>;

// This thread's record, created on first use; a Panic once it was destroyed.
inline CoreRuntime& core_runtime() { return CoreRuntimeRecord::get(); }
// This thread's record, created on first use; nothing during or after teardown.
inline CoreRuntime* core_runtime_get() { return CoreRuntimeRecord::get_or_null(); }

// Outer passes the dispatcher has made on this thread; the automation engine
// compares two readings to learn whether dispatching ran in between.
std::uint64_t dispatch_generation();
// The node that last reported gaining focus.
std::optional<NodeId> focused_node();
// Records a node's focus report: gaining makes it the focused node; losing clears
// it only when it is the focused node. Called by the tree.
void record_focus(NodeId node, bool focused);
// Clears the dispatcher's running flag after a contained failure.
void clear_dispatching();

}  // namespace yat::core
