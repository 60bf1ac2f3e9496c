// What drag sources and drop targets share: the per-element transfer state
// with its process-wide registry, and the id of the drag this process started.
//
// A State is made by whichever set-up comes first for a handle and is shared by
// the registry and every operation in flight; `yat_xaml_destroy` clears its
// `enabled` flag and drops the registry's share, so a drop still being read
// completes without calling back. UI thread only.
// The trap: an operation holding a State checks `enabled` again after every
// wait, since the element may have gone meanwhile.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "yat/platform/xaml/transfer.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat_transfer {

namespace dt = ::xaml::Windows::ApplicationModel::DataTransfer;

struct State {
    void* element = nullptr;
    bool enabled = true;
    YatXamlDragProduceFn produce = nullptr;
    YatXamlDragReleaseFn release = nullptr;
    YatXamlDropAcceptFn accept = nullptr;
    YatXamlDropFn drop = nullptr;
    YatXamlDropLeaveFn leave = nullptr;
};

// The handle's State, made (enabled, no callbacks) when it has none.
std::shared_ptr<State> transfer_state_for(void* element);
// Every State by handle, in handle order.
const std::map<void*, std::shared_ptr<State>>& transfer_registry();
// Disables the handle's State and forgets it.
void forget_transfer(void* element);

// The property a drag's data carries its session id under.
inline constexpr char16_t session_property[] = u"dev.yat.session";
// Makes a new id for the drag this process starts now (a braced lower-case
// GUID), replacing any earlier one, and answers it.
const std::u16string& start_drag_session();
void end_drag_session();
// True only while a drag of this process is under way and the view carries its id.
bool transfer_same_session(const dt::DataPackageView& view) noexcept;

}  // namespace yat_transfer
