// The main window's process-wide values that other units read.
#pragma once

#include "yat/platform/win32_types.hpp"

namespace yat::xaml {

// The console display state last reported (0 off, 1 on, 2 dimmed).
DWORD& display_state_slot();

}  // namespace yat::xaml
