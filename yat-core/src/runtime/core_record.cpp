// The record's lifetime and each module's way to its own group: the one file that
// sees the whole record.
#include "yat/core/runtime/core_record.hpp"

#include "runtime/core_runtime.hpp"

namespace yat::core {

namespace {
// Goes through the checked access: the record is created on a thread's first use, and using it
// during or after its destruction is a Panic.
CoreRuntime& core_runtime() { return CoreRuntimeRecord::get(); }
}  // namespace

// Not noexcept, unlike core_runtime_alive(), so code that must not throw should ask the other one.
bool core_runtime_available() { return CoreRuntimeRecord::get_or_null() != nullptr; }

// Lets code that must not fail check first, instead of reaching a group accessor that would panic.
bool core_runtime_alive() noexcept { return CoreRuntimeRecord::try_get() != nullptr; }

// Ends the calling thread's record. The groups are destroyed last to first, from pieces back to
// windows, and references obtained from the accessors below dangle afterwards.
void destroy_core_runtime() noexcept { CoreRuntimeRecord::destroy(); }

// Each accessor returns a reference into the calling thread's own record, so call it again where
// needed instead of storing the result or passing it to another thread.
WindowGroup& window_group() { return core_runtime().windows; }
SearchGroup& search_group() { return core_runtime().search; }
TreeAccessGroup& tree_access_group() { return core_runtime().access; }
DispatchGroup& dispatch_group() { return core_runtime().dispatch; }
DeferredGroup& deferred_group() { return core_runtime().deferred; }
UrlGroup& url_group() { return core_runtime().urls; }
DocumentsGroup& documents_group() { return core_runtime().documents; }
ToolbarGroup& toolbar_group() { return core_runtime().toolbar; }
StatusGroup& status_group() { return core_runtime().status; }
ShortcutGroup& shortcut_group() { return core_runtime().shortcuts; }
ShieldGroup& shield_group() { return core_runtime().shields; }
WindowNodeGroup& window_node_group() { return core_runtime().window_nodes; }
MenuCommandGroup& menu_command_group() { return core_runtime().menu_commands; }
AppearanceGroup& appearance_group() { return core_runtime().appearance; }
TaskGroup& task_group() { return core_runtime().tasks; }
PresentGroup& present_group() { return core_runtime().presents; }
NavigationGroup& navigation_group() { return core_runtime().navigation; }
MenuGroup& menu_group() { return core_runtime().menu; }
LifecycleGroup& lifecycle_group() { return core_runtime().lifecycle; }
// The observers in this group have no borrow flag; the event handler copies one before calling it.
LaunchGroup& launch_group() { return core_runtime().launch; }
ListGroup& list_group() { return core_runtime().lists; }
ImageGroup& image_group() { return core_runtime().images; }
GestureGroup& gesture_group() { return core_runtime().gestures; }
FrameGroup& frame_group() { return core_runtime().frames; }
ConformanceGroup& conformance_group() { return core_runtime().conformance; }
AmbientGroup& ambient_group() { return core_runtime().ambient; }
// Declared last in the record, so this group is destroyed first.
PieceGroup& piece_group() { return core_runtime().pieces; }

}  // namespace yat::core
