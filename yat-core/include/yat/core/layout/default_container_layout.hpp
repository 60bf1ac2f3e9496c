// The layout object of plain containers such as a window's root: a column without
// spacing, children at the leading edge. Each call answers a fresh object.
#pragma once

#include <memory>

namespace yat::core {
class Layout;
std::shared_ptr<Layout> default_container_layout();
}  // namespace yat::core
