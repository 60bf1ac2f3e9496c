#include "yat/core/layout/default_container_layout.hpp"

#include "yat/core/layout/stack_layout.hpp"

namespace yat::core {

std::shared_ptr<Layout> default_container_layout() {
    // A column without spacing, children aligned at the leading edge.
    return std::make_shared<StackLayout>(0.0, StackAlignment::start, StackAxis::vertical);
}

}  // namespace yat::core
