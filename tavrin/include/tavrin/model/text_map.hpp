// The planner's text-keyed values use the framework's one byte-ordered map.
#pragma once

#include "yat/base/text_map.hpp"

namespace tavrin {

using yat::TextMap;

}  // namespace tavrin
