#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/tree/native_props.hpp"

namespace yat::core::handoff {

// What typing sets: a text area's new text alone; a text field's text change, not
// from the field itself.
std::optional<BoxedProps> text_props_update(std::string_view kind, std::string text) {
    if (kind == "yat.text_area") return BoxedProps::make(TextAreaPatch(text_area_patch::Text{std::move(text)}));
    if (kind == "yat.text_field")
        return BoxedProps::make(TextFieldPatch(text_field_patch::Text{std::move(text), false}));
    return std::nullopt;
}

}  // namespace yat::core::handoff
