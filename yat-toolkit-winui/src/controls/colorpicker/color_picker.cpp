// "yat.piece.colorpicker": a swatch that opens a colour editor.
#include <cmath>

#include "controls/value_control_support.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/spec/pending_link.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/controls/value_controls.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

constexpr std::string_view color_picker_kind = "yat.piece.colorpicker";

// The node number is handed to the shim as the context, which on_color_value later uses to address
// its event. The label lives in a local string because c_str() must stay valid through the call.
core::NativeHandle create_color_picker(WinuiBackend&, core::PropsRef props, std::uint64_t node) {
    return create_from<core::ColorProps>(color_picker_kind, props, [&](const core::ColorProps& color) {
        const std::string label = value_control_text(color.label);
        return yat_colorpicker_xaml_new(color.red, color.green, color.blue, color.alpha, color.alpha_enabled ? 1 : 0,
                                        label.c_str(), node, &callbacks::on_color_value);
    });
}

// A patch carries a colour and nothing else; the label and whether alpha can be edited are set
// only at creation. A patch of another type is ignored.
void update_color_picker(WinuiBackend&, core::NativeHandle element, const core::BoxedProps& patch) {
    if (const auto* color = patch.get<spec::Rgba>())
        yat_colorpicker_xaml_set(reinterpret_cast<void*>(element), color->red, color->green, color->blue,
                                 color->alpha);
}

// The proposal is ignored: a natural size of 60 by 40 gives 88 by 40 however much room is offered.
core::Size measure_color_picker(WinuiBackend&, core::NativeHandle element, core::Proposal) {
    const core::Size natural = natural_size(element);
    return {std::max(natural.width, 88.0), std::max(natural.height, 32.0)};
}

}  // namespace

PieceRenderer color_picker_renderer() {
    return {color_picker_kind, &create_color_picker, &update_color_picker, &measure_color_picker};
}

void callbacks::on_color_value(std::uint64_t context, double red, double green, double blue, double alpha) noexcept {
    spec::ffi_guard_void([&] {
        // A component that is not a number has no text to carry; like a date that
        // does not exist, it reports nothing.
        for (double component : {red, green, blue, alpha})
            if (!std::isfinite(component)) return;
        // The four components travel together as the event's text, so its number stays 0.0; the
        // name beside it tells the receiver which control reported.
        emit_native_event(context, core::ev::Custom{spec::color_value_text(red, green, blue, alpha),
                                                    "colorpicker:value", 0.0});
    });
}

}  // namespace yat::winui
