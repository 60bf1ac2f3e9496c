// The log target the window module's files write under.
#pragma once

namespace yat::core::detail {

inline constexpr const char* kWindowsLog = "yat_core::windows";

}  // namespace yat::core::detail
