// The core's module state, for the core's own tests: each module's group of the
// per-thread record and its accessor, as the module's files see them (from the
// library's src folder), and the toolbar's queries over its tables. Tests read
// and set fields no function offers, to check or arrange what a module keeps; the
// record itself stays out of reach.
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
#include "runtime/signal_cell.hpp"
#include "search/search_group.hpp"
#include "shortcuts/shortcut_group.hpp"
#include "status/shield_group.hpp"
#include "status/status_group.hpp"
#include "task/task_group.hpp"
#include "toolbar/queries.hpp"
#include "toolbar/toolbar_group.hpp"
#include "tree_access/tree_access_group.hpp"
#include "urls/url_group.hpp"
#include "windows/window_group.hpp"
#include "yat/core/runtime/core_record.hpp"
