// "yat.image" elements: made from a named image, encoded bytes, with an
// optional tint; later patches swap the tint or the source. UI thread only.
#pragma once

#include <cstdint>

#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::winui {

// The props' options: the first is the scaling mode, the second the rendering.
core::NativeHandle create_image(const core::ImageProps& props);
void update_image(core::NativeHandle image, const core::ImagePatch& patch);

}  // namespace yat::winui
