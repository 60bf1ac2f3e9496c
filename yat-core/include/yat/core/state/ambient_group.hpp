// Window ambient values of a thread's core record.
#pragma once

#include <optional>

#include "yat/core/geometry.hpp"
#include "yat/core/tree_types.hpp"

namespace yat::core {

struct AmbientGroup {
    std::optional<EdgeInsets> pending_safe_area;  // taken by the next read
    std::optional<Transition> ambient_transition;
};

}  // namespace yat::core
