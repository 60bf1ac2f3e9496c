// The process-wide command handler: where menu items and toolbar buttons
// report the action id they carry. UI thread only.
#pragma once

#include <cstdint>

namespace yat::xaml {

// Calls the registered handler with the id; nothing when none is registered.
void run_command(std::uint64_t action);

}  // namespace yat::xaml
