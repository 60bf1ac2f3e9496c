/*
 * Builds text areas and pickers through the shim, applies one patch at a time to them and works
 * out the size layout gives them. Creation turns the element pointer into a handle, and updates
 * and measurement turn that handle back with shim_element. Creating a text area also files its
 * line limits in a per-thread registry, which measure_text_area reads later, so both must run on
 * the same thread.
 */
#include "views/text_controls.hpp"

#include <algorithm>
#include <limits>

#include "yat/base/thread_record.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/renderers/transfer_registries.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/encodings.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

template <class... F>
struct Overloads : F... {
    using F::operator()...;
};

struct TextControlRecords {
    std::shared_ptr<ElementRegistry<TextAreaLines>> text_area_lines = listened_element_registry<TextAreaLines>();
};
ElementRegistry<TextAreaLines>& text_area_lines() { return *ThreadRecord<TextControlRecords>::get().text_area_lines; }

std::int32_t on_off(bool on) { return on ? 1 : 0; }

// Indexes beyond the shim's range select nothing it could show anyway.
std::int32_t picker_index(std::uint64_t index) {
    // The minimum is taken in 64 bits before the cast, so 5000000000 becomes 2147483647 and not a
    // wrapped number.
    return static_cast<std::int32_t>(std::min<std::uint64_t>(index, std::numeric_limits<std::int32_t>::max()));
}

// Three lines give 3 * 20 + 12 = 72.
double height_of_lines(std::uint32_t lines) { return static_cast<double>(lines) * 20.0 + 12.0; }

}  // namespace

// Returns 0 and files no line limits when the shim makes no element.
NativeHandle create_text_area(const core::TextAreaProps& props, std::uint64_t node) {
    // Named locals keep the converted strings alive while the shim call reads their c_str
    // pointers.
    const ShimText placeholder = to_c_string(props.placeholder);
    const ShimText text = to_c_string(props.text);
    void* area = yat_textarea_xaml_new(placeholder.c_str(), text.c_str(), node, &callbacks::on_text_area_text);
    if (area == nullptr) return 0;
    yat_textarea_xaml_set_editable(area, on_off(props.editable));
    yat_textarea_xaml_set_selectable(area, on_off(props.selectable));
    yat_textarea_xaml_set_spell_check(area, on_off(props.spell_check));
    const auto handle = reinterpret_cast<NativeHandle>(area);
    text_area_lines().insert(handle, TextAreaLines{props.min_lines, props.max_lines});
    return handle;
}

// No patch carries line limits, so the ones filed at creation go on applying after an update.
void update_text_area(NativeHandle area, const core::TextAreaPatch& patch) {
    void* el = shim_element(area);
    std::visit(Overloads{
                   [&](const core::text_area_patch::Text& p) {
                       const ShimText text = to_c_string(p.text);
                       yat_textarea_xaml_set_text(el, text.c_str());
                   },
                   [&](const core::text_area_patch::Editable& p) { yat_textarea_xaml_set_editable(el, on_off(p.editable)); },
                   [&](const core::text_area_patch::Selectable& p) {
                       yat_textarea_xaml_set_selectable(el, on_off(p.selectable));
                   },
                   [&](const core::text_area_patch::SpellCheck& p) {
                       yat_textarea_xaml_set_spell_check(el, on_off(p.spell_check));
                   },
               },
               patch);
}

// With limits 2 and 5 and no proposal, the text is measured at width 300 and the height is held
// between 52 and 112, so 140 becomes 112. The returned width is the one measured at, not
// measured_width.
core::Size measure_text_area(NativeHandle area, const core::Proposal& proposal) {
    const double width = proposal.width ? std::max(*proposal.width, 160.0) : 300.0;
    double measured_width = 0.0;
    double height = 0.0;
    yat_xaml_measure(shim_element(area), width, -1.0, &measured_width, &height);
    double least = 32.0;
    // Infinity stays when no limits are filed or the maximum is 0, which therefore means no upper
    // limit.
    double most = std::numeric_limits<double>::infinity();
    if (const std::optional<TextAreaLines> lines = text_area_lines().get(area)) {
        least = height_of_lines(lines->min);
        // A maximum below the minimum would make the area shorter than its least
        // height: the minimum wins.
        if (lines->max != 0) most = height_of_lines(std::max(lines->max, lines->min));
    }
    // most is never below least here, so the cap cannot undo the minimum.
    return {width, std::min(std::max(height, least), most)};
}

std::optional<TextAreaLines> text_area_lines_of(NativeHandle area) { return text_area_lines().get(area); }

NativeHandle create_picker(const core::PickerProps& props, std::uint64_t node) {
    const ShimText options = to_c_string(line_list(props.labels));
    void* picker = yat_picker_xaml_new(props.style, options.c_str(), picker_index(props.selected), node,
                                       &callbacks::on_index_selected);
    if (!props.enabled) yat_picker_xaml_set_enabled(picker, 0);
    return reinterpret_cast<NativeHandle>(picker);
}

void update_picker(NativeHandle picker, const core::PickerPatch& patch) {
    void* el = shim_element(picker);
    std::visit(Overloads{
                   [&](const core::picker_patch::Selected& p) { yat_picker_xaml_set_selected(el, picker_index(p.index)); },
                   [&](const core::picker_patch::Options& p) {
                       // New options do not send a selection with them; that takes a Selected
                       // patch of its own.
                       const ShimText options = to_c_string(line_list(p.labels));
                       yat_picker_xaml_set_options(el, options.c_str());
                   },
                   [&](const core::picker_patch::Enabled& p) { yat_picker_xaml_set_enabled(el, on_off(p.enabled)); },
               },
               patch);
}

core::Size measure_picker(NativeHandle picker) {
    double width = 0.0;
    double height = 0.0;
    yat_xaml_measure(shim_element(picker), -1.0, -1.0, &width, &height);
    return {std::max(width, 120.0), std::max(height, 32.0)};
}

}  // namespace yat::winui
