// What assistive technology sees of a native view, as the tree host reports it.
#pragma once

#include <optional>

#include "yat/core/tree/tree_types.hpp"

namespace yat::winui {

// Nothing for no view. Members the element does not report stay absent; the
// role is known only for the roles 1 to 12.
std::optional<core::NativeState> winui_native_state(core::NativeHandle view);

}  // namespace yat::winui
