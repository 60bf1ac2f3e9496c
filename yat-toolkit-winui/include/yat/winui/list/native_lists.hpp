// The adapter between the core's `ListAdapter` and the shim's virtualised list.
//
// One record per native list lives in this thread's `NATIVE_LISTS` registry,
// keyed by the list's element handle: the node, the props read at creation,
// the adapter once the core configures the list, the cell bindings of the last
// refresh, the selection and its anchor, the pinned header and the pending
// work. Refreshes are posted and coalesced: any number of requests before the
// posted pass runs give one pass, and a reload asked for in between makes that
// pass a reload. UI thread only.
// The one trap: the registry is borrowed only for short reads and writes; every
// adapter closure, shim call and event emission runs after the borrow ends,
// since each may come back here. A nested borrow is a Panic.
#pragma once

#include <cstdint>
#include <memory>

#include "yat/core/tree/native_backend.hpp"
#include "yat/core/tree/props.hpp"

namespace yat::core {
struct ListNodeProps;
}

namespace yat::winui {

using core::NativeHandle;

// Makes the shim's list for a "yat.list" node and registers it; 0 when the
// props are not the list's or the shim could not make one.
NativeHandle create_native_list(core::PropsRef props, std::uint64_t node);
// A new record for the handle, replacing a stale one.
void register_native_list(NativeHandle list, std::uint64_t node, const core::ListNodeProps& props);

// The core's operations.
void configure_native_list(NativeHandle list, std::shared_ptr<core::ListAdapter> adapter);
void apply_list_command(NativeHandle list, const core::ListCommand& command);
void request_list_reveal(NativeHandle list, const core::ListRevealRequest& request);
// After a frame was applied to any view: a list passes a new size on.
void list_viewport_changed(NativeHandle view, double width, double height);
// Before the view is released: the record goes and the shim lets the list go.
void forget_native_list(NativeHandle list);

// False while a reveal is pending, a refresh asked for less than a second ago
// waits, or the shim says a list is still moving to a target.
bool lists_settled();
// Adds `lists_settled` to the idle probes, once per process.
void install_list_idle_probe();

}  // namespace yat::winui
