/*
 * Lists the value controls' renderers and holds the helpers those renderers share. Their create
 * functions pass texts through value_control_text and fall back to the placeholder, and their
 * measure functions build on natural_size. Text edits come back from the shim through
 * on_value_text, which emits them to the node given as context.
 */
#include "yat/winui/controls/value_controls.hpp"

#include <algorithm>

#include "callbacks/shim_text.hpp"
#include "controls/value_control_support.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

constexpr RendererProducer value_controls[] = {&color_picker_renderer, &date_picker_renderer, &time_picker_renderer,
                                               &search_field_renderer, &combo_box_renderer};

}  // namespace

RendererTable value_control_renderers() { return value_controls; }

// A text with a NUL inside becomes empty as a whole, since c_str() would otherwise show the shim
// only the part before it.
std::string value_control_text(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return {};
    return std::string(text);
}

core::NativeHandle value_control_placeholder(std::string_view kind) {
    spec::warn_placeholder(kind, "xaml");
    return placeholder_label(kind);
}

core::Size natural_size(core::NativeHandle element) {
    double width = 0.0;
    double height = 0.0;
    yat_xaml_measure(reinterpret_cast<void*>(element), -1.0, -1.0, &width, &height);
    return {width, height};
}

core::Size field_size(core::NativeHandle element, const core::Proposal& proposal, double least_width) {
    const core::Size natural = natural_size(element);
    return {std::max(proposal.width.value_or(natural.width), least_width), std::max(natural.height, 32.0)};
}

void callbacks::on_value_text(std::uint64_t context, const char* text) noexcept {
    spec::ffi_guard_void([&] { emit_native_event(context, core::ev::TextChanged{copy_shim_text(text)}); });
}

}  // namespace yat::winui
