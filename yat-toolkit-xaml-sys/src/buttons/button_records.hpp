// What the shim keeps per button handle (icon-only, plain, tint, prominence),
// erased when the handle is destroyed.
#pragma once

#include <optional>

namespace yat::xaml {

void forget_button(void* handle);
// The prominent (accent) state last set for the handle, when one was set.
std::optional<bool> recorded_prominence(void* handle);

}  // namespace yat::xaml
