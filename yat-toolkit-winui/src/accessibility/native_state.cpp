// The native state read through the shim's accessibility record.
#include "yat/winui/accessibility/native_state.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "callbacks/shim_text.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/labels.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace {

constexpr std::int32_t heading_role = 5;

std::optional<bool> tri_state(std::int32_t value) {
    if (value < 0) return std::nullopt;
    return value != 0;
}

}  // namespace

std::optional<core::NativeState> winui_native_state(core::NativeHandle view) {
    if (view == 0) return std::nullopt;
    YatAccessibilityInfo info{};
    info.checked = info.enabled = info.visible = -1;  // unknown, should the read fail before them
    yat_xaml_read_accessibility(shim_element(view), &info);
    core::NativeState state;
    // The record's texts are the caller's to free, read or not. A record
    // whose names were not read through carries none: what the read wrote
    // before it stopped is dropped.
    const bool present = info.present != 0;
    std::optional<std::string> label = take_shim_text(info.label);
    std::optional<std::string> value = take_shim_text(info.value);
    std::optional<std::string> identifier = take_shim_text(info.identifier);
    if (present) {
        state.label = std::move(label);
        state.value_text = std::move(value);
        state.identifier = std::move(identifier);
    }
    state.text = take_shim_text(info.text);
    // A fitted label shows a shortened text; what it says is the full one.
    if (has_label_fit(view)) state.text = label_text(view).first;
    if (present && info.role >= 1 && info.role <= 12) {
        state.role = static_cast<std::uint8_t>(info.role);
        if (info.role == heading_role)
            state.heading_level = static_cast<std::uint8_t>(std::clamp(info.heading_level, 1, 9));
        state.role_known = true;
    }
    if (info.has_number != 0) state.number = info.number;
    state.checked = tri_state(info.checked);
    state.enabled = tri_state(info.enabled);
    state.visible = tri_state(info.visible);
    if (info.has_frame != 0) {
        state.frame_known = true;
        state.frame = {info.frame_x, info.frame_y, info.frame_width, info.frame_height};
    }
    return state;
}

}  // namespace yat::winui
