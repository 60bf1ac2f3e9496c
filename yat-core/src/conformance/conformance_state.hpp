// What the conformance module's files share.
#pragma once

#include "yat/core/core_runtime.hpp"

namespace yat::core {

inline ConformanceGroup& conformance_group() { return core_runtime().conformance; }

}  // namespace yat::core
