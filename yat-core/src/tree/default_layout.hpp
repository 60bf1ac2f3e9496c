// The layout object of plain "yat.container" nodes such as a window's root.
// Kept apart from the tree's headers: the layout module has its own value types.
#pragma once

#include <memory>

namespace yat::core {
class Layout;
std::shared_ptr<Layout> default_container_layout();
}  // namespace yat::core
