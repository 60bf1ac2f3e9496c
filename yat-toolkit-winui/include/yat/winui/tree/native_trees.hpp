// The native tree adapter: how a "yat.tree" node (an outline) is shown by the
// shim's native tree view.
//
// The backend keeps no rows of its own: the core's `OutlineDriver` describes the
// outline, and one record per native tree (in a per-thread registry) keeps the
// keys the last rebuild added, the content host recorded for each key, the
// selected keys and whether a plain refresh is already posted. A refresh walks
// the outline again (a rebuild) and binds the rows the view has realised into
// their hosts.
//
// UI thread only. The one trap: the driver's host operations do nothing while
// the core's tree is busy, so rebuilds and refreshes are always posted, never
// run inside the call that asked for them; and the registry is never borrowed
// across a driver or shim call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "yat/core/tree/props.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core {
struct OutlineDriver;
struct TreeNodeProps;
}  // namespace yat::core

namespace yat::winui {

// The native view of a "yat.tree" node, registered with no driver yet.
core::NativeHandle create_native_tree(core::PropsRef props, std::uint64_t node);
// Row height given to the view: 36 unless the props fix one; a fixed height
// that is not a finite positive number takes 36 too.
double native_tree_row_height(const core::TreeNodeProps& props) noexcept;

// A record with empty lists, no driver and nothing pending; one already kept
// for the handle is replaced.
void register_native_tree(core::NativeHandle tree, std::uint64_t node);
// Replaces the driver and posts a rebuild; nothing without a record.
void configure_native_tree(core::NativeHandle tree, std::shared_ptr<core::OutlineDriver> driver);
void apply_tree_command(core::NativeHandle tree, const core::OutlineCommand& command);
// A rebuild is posted each time; plain refreshes are coalesced until one runs.
void schedule_tree_refresh(core::NativeHandle tree, bool rebuild);
// Drops the record (hosts stay with whoever bound them) and the shim's state.
void forget_native_tree(core::NativeHandle tree);

// What the record holds now (tests and queries).
bool has_native_tree(core::NativeHandle tree);
std::vector<std::uint64_t> native_tree_selection(core::NativeHandle tree);
std::optional<core::NativeHandle> native_tree_host(core::NativeHandle tree, std::uint64_t key);

namespace callbacks {
// The three callbacks the shim's tree receives, in its parameter order.
void on_tree_toggled(std::uint64_t context, std::uint64_t key, std::int32_t expanded) noexcept;
void on_tree_selection(std::uint64_t context, const std::uint64_t* keys, std::int32_t count) noexcept;
void on_tree_needs_refresh(void* tree) noexcept;
}  // namespace callbacks

}  // namespace yat::winui
