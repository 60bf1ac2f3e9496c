// Window states (normal, minimised, maximised, full screen) and the handlers
// of secondary windows. UI thread only.
#pragma once

#include "window/window_records.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

// True while `yat_xaml_window_set_state` changes a window: its own WM_SIZEs report nothing.
bool window_state_changing();

struct SecondaryHandlers {
    YatXamlWindowResizeFn resize = nullptr;
    YatXamlWindowCloseFn close = nullptr;
    YatXamlWindowActivationFn activation = nullptr;
};
const SecondaryHandlers& secondary_handlers();

}  // namespace yat::xaml
