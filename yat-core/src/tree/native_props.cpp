/*
 * Builds the patch that enables or disables a control, and reads the flag back out of such a
 * patch. Both directions cover the same five control kinds, so a kind added to one has to be added
 * to the other.
 */
#include "yat/core/tree/native_props.hpp"


namespace yat::core {

BoxedProps enabled_patch(std::string_view kind, bool enabled) {
    if (kind == "yat.text_field") return BoxedProps::make(TextFieldPatch(text_field_patch::Enabled{enabled}));
    if (kind == "yat.button") return BoxedProps::make(ButtonPatch(button_patch::Enabled{enabled}));
    if (kind == "yat.toggle") return BoxedProps::make(TogglePatch(toggle_patch::Enabled{enabled}));
    if (kind == "yat.slider") return BoxedProps::make(SliderPatch(slider_patch::Enabled{enabled}));
    if (kind == "yat.picker") return BoxedProps::make(PickerPatch(picker_patch::Enabled{enabled}));
    // Other kinds, such as `yat.label`, get an empty box.
    return {};
}

namespace {
// Gives none when the box holds another patch type, or this type with a change other than
// `Enabled`.
template <class Patch, class Enabled>
std::optional<bool> enabled_in(const BoxedProps& patch) {
    if (const auto* value = patch.get<Patch>())
        if (const auto* change = std::get_if<Enabled>(value)) return change->enabled;
    return std::nullopt;
}
}  // namespace

std::optional<bool> enabled_of_patch(const BoxedProps& patch) {
    if (auto flag = enabled_in<TextFieldPatch, text_field_patch::Enabled>(patch)) return flag;
    if (auto flag = enabled_in<ButtonPatch, button_patch::Enabled>(patch)) return flag;
    if (auto flag = enabled_in<TogglePatch, toggle_patch::Enabled>(patch)) return flag;
    if (auto flag = enabled_in<SliderPatch, slider_patch::Enabled>(patch)) return flag;
    return enabled_in<PickerPatch, picker_patch::Enabled>(patch);
}

// A patch that carries no flag counts as false, just like one that disables.
bool props_enables_control(const BoxedProps& patch) { return enabled_of_patch(patch) == std::optional(true); }

}  // namespace yat::core
