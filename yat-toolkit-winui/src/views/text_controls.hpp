// The multi-line text area and the option picker: creation, patches and
// measurement. A text area's line limits are kept per element (forgotten when
// the element is released) for its measurement. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/winui/views/views.hpp"

namespace yat::winui {

using core::NativeHandle;

NativeHandle create_text_area(const core::TextAreaProps& props, std::uint64_t node);
void update_text_area(NativeHandle area, const core::TextAreaPatch& patch);
// As wide as proposed but at least 160 (300 without a proposal); as high as its
// text at that width, within its line limits (20 per line plus 12).
core::Size measure_text_area(NativeHandle area, const core::Proposal& proposal);

NativeHandle create_picker(const core::PickerProps& props, std::uint64_t node);
void update_picker(NativeHandle picker, const core::PickerPatch& patch);
// Its natural size, at least 120 × 32; the proposal is not used.
core::Size measure_picker(NativeHandle picker);

}  // namespace yat::winui
