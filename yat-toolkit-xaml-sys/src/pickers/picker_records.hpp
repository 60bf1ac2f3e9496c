// What the shim keeps per option picker, erased when the handle is destroyed.
#pragma once

#include <cstdint>
#include <optional>

namespace yat::xaml {

void forget_picker(void* handle);
// A picker handle's style (0 drop-down list, 1 segmented row, else radio
// column); nothing for a handle the pickers never made.
std::optional<std::int32_t> picker_style(void* handle);

}  // namespace yat::xaml
