// What the shim keeps per option picker, erased when the handle is destroyed.
#pragma once

namespace yat::xaml {

void forget_picker(void* handle);

}  // namespace yat::xaml
