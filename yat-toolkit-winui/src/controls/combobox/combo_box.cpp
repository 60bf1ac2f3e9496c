// "yat.piece.combobox": an editable text with a drop-down of suggested items.
#include <variant>

#include "controls/value_control_support.hpp"
#include "yat/winui/controls/value_controls.hpp"
#include "yat/winui/styles/encodings.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

constexpr std::string_view combo_box_kind = "yat.piece.combobox";

// The items cross as one text, a line feed between items.
std::string combo_items_text(const std::vector<std::string>& items) { return value_control_text(line_list(items)); }

core::NativeHandle create_combo_box(WinuiBackend&, core::PropsRef props, std::uint64_t node) {
    return create_from<core::ComboProps>(combo_box_kind, props, [&](const core::ComboProps& combo) {
        // The NUL check in value_control_text sees the joined text, so a single NUL in it empties
        // the whole list and not just one item.
        const std::string items = combo_items_text(combo.items);
        const std::string text = value_control_text(combo.text);
        const std::string placeholder = value_control_text(combo.placeholder);
        // Edits are reported through on_value_text, the same handler the search field uses; the
        // node number tells the controls apart.
        return yat_combo_xaml_new(items.c_str(), text.c_str(), placeholder.c_str(), node, &callbacks::on_value_text);
    });
}

void update_combo_box(WinuiBackend&, core::NativeHandle element, const core::BoxedProps& patch) {
    const auto* combo = patch.get<core::ComboPatch>();
    if (!combo) return;
    void* el = reinterpret_cast<void*>(element);
    // One patch holds either new items or a new text, so changing both takes two patches. The else
    // branch relies on Text being the only other alternative: with a third one, std::get would
    // throw.
    if (const auto* items = std::get_if<core::combo_patch::Items>(combo)) {
        const std::string joined = combo_items_text(items->items);
        yat_combo_xaml_set_items(el, joined.c_str());
    } else {
        const std::string text = value_control_text(std::get<core::combo_patch::Text>(*combo).text);
        yat_combo_xaml_set_text(el, text.c_str());
    }
}

core::Size measure_combo_box(WinuiBackend&, core::NativeHandle element, core::Proposal proposal) {
    // With 120 as the least width, a proposal of 80 gives 120 and one of 300 gives 300; with no
    // proposed width the natural one is used under the same floor.
    return field_size(element, proposal, 120.0);
}

}  // namespace

PieceRenderer combo_box_renderer() {
    return {combo_box_kind, &create_combo_box, &update_combo_box, &measure_combo_box};
}

}  // namespace yat::winui
