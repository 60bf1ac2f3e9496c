// What the value-control renderers share: the placeholder for props of another
// type and the shim's natural size of an element.
#pragma once

#include <string_view>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/tree/props.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::winui {

// Logs the once-per-kind warning and makes the placeholder label.
core::NativeHandle value_control_placeholder(std::string_view kind);
// The element `make` builds from props of the kind's type; else the placeholder.
template <class Props, class Make>
core::NativeHandle create_from(std::string_view kind, core::PropsRef props, Make&& make) {
    const auto* own = props.get<Props>();
    if (!own) return value_control_placeholder(kind);
    return reinterpret_cast<core::NativeHandle>(make(*own));
}
// The element's size with no bound on either side.
core::Size natural_size(core::NativeHandle element);
// The proposed width when there is one, else the natural width, at least
// `least_width`; the natural height, at least 32.
core::Size field_size(core::NativeHandle element, const core::Proposal& proposal, double least_width);

}  // namespace yat::winui
