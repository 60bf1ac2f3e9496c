// A backend's way to deliver a key as its platform's own input would: the key
// reaches accelerators, the focused control and focus navigation, as a person's
// key press does. Automation uses it where a key names no element.
//
// UI thread only. A backend without such input installs none.
#pragma once

#include <functional>

#include "yat/spec/keys.hpp"

namespace yat::core {

// False when the key could not go that way (no window takes keys now).
using PlatformKeyInjector = std::function<bool(const spec::KeyEvent&)>;

inline PlatformKeyInjector& platform_key_injector() {
    static PlatformKeyInjector injector;
    return injector;
}

}  // namespace yat::core
