// The args one frame tick hands every Rendering handler.
#pragma once

#include "model/node.hpp"

namespace xaml::impl {

NodePtr make_rendering_args();

}  // namespace xaml::impl
