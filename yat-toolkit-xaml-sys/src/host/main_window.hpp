// The main window's process-wide values that other units read.
#pragma once

#include "yat/platform/win32_types.hpp"

namespace yat::xaml {

// The console display state last reported (0 off, 1 on, 2 dimmed).
DWORD& display_state_slot();

// Lays the main window's content out again (after its menu bar or toolbar
// changed) and reports the content size to the resize handler.
void relayout_main_window();

}  // namespace yat::xaml
