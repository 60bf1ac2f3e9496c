// What the shim keeps per button handle (icon-only, plain, tint, prominence),
// erased when the handle is destroyed.
#pragma once

namespace yat::xaml {

void forget_button(void* handle);

}  // namespace yat::xaml
