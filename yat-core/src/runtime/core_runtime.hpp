// `CoreRuntime`: the core's per-thread record, as only its definition sees it.
//
// Every thread that touches the core has one, created on first use with fixed
// initial values; only the UI thread ever installs a tree in it. Each core module
// keeps its state in a group of its own, declared in the module's folder and
// reached by the other modules only through the module's functions; each field
// sits behind its own borrow flag, held only for the length of one operation:
// handlers and callbacks run after the field is released. A module's files reach
// its group through the accessor its group header declares (defined in
// core_record.cpp, the one file that includes this header).
//
// The groups are declared in the reverse of their release order, since members
// are destroyed last to first. Teardown leaves an installed tree in place. Using
// the record during or after its destruction is a Panic; the few operations that
// must not fail (`tree_installed`, `run_or_defer`) check first.
#pragma once

#include "ambient/ambient_group.hpp"
#include "appearance/appearance_group.hpp"
#include "conformance/conformance_group.hpp"
#include "deferred/deferred_group.hpp"
#include "dispatch/dispatch_group.hpp"
#include "documents/documents_group.hpp"
#include "frame/frame_group.hpp"
#include "gesture/gesture_group.hpp"
#include "image/image_group.hpp"
#include "lifecycle/lifecycle_group.hpp"
#include "list/list_group.hpp"
#include "menu/menu_group.hpp"
#include "nav/navigation_group.hpp"
#include "piece/piece_group.hpp"
#include "present/present_group.hpp"
#include "run/launch_group.hpp"
#include "search/search_group.hpp"
#include "shortcuts/shortcut_group.hpp"
#include "status/shield_group.hpp"
#include "status/status_group.hpp"
#include "task/task_group.hpp"
#include "toolbar/toolbar_group.hpp"
#include "tree_access/tree_access_group.hpp"
#include "urls/url_group.hpp"
#include "windows/window_group.hpp"
#include "yat/base/thread_record.hpp"

namespace yat::core {

struct CoreRuntime {
    WindowGroup windows;
    SearchGroup search;
    TreeAccessGroup access;
    DispatchGroup dispatch;
    DeferredGroup deferred;
    UrlGroup urls;
    DocumentsGroup documents;
    ToolbarGroup toolbar;
    StatusGroup status;
    ShortcutGroup shortcuts;
    ShieldGroup shields;
    WindowNodeGroup window_nodes;
    MenuCommandGroup menu_commands;
    AppearanceGroup appearance;
    TaskGroup tasks;
    PresentGroup presents;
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

}  // namespace yat::core
