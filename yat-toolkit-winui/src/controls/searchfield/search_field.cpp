// "yat.piece.searchfield": a search box reporting each edit of its text.
#include "controls/value_control_support.hpp"
#include "yat/winui/controls/value_controls.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

constexpr std::string_view search_field_kind = "yat.piece.searchfield";

// Props of another type never reach the lambda, as create_from returns the placeholder instead.
// The strings are locals so that their c_str() pointers outlast the shim call.
core::NativeHandle create_search_field(WinuiBackend&, core::PropsRef props, std::uint64_t node) {
    return create_from<core::SearchProps>(search_field_kind, props, [&](const core::SearchProps& search) {
        const std::string placeholder = value_control_text(search.placeholder);
        const std::string text = value_control_text(search.text);
        return yat_search_xaml_new(placeholder.c_str(), text.c_str(), node, &callbacks::on_value_text);
    });
}

// Only the text can change after creation; the placeholder stays as it was made. An empty text is
// still written, which clears the box.
void update_search_field(WinuiBackend&, core::NativeHandle element, const core::BoxedProps& patch) {
    if (const auto* search = patch.get<core::SearchPatch>()) {
        const std::string text = value_control_text(search->text);
        yat_search_xaml_set_text(reinterpret_cast<void*>(element), text.c_str());
    }
}

core::Size measure_search_field(WinuiBackend&, core::NativeHandle element, core::Proposal proposal) {
    // A proposed width of 100 is raised to 160, while 400 is taken as it is; the height follows
    // the natural one.
    return field_size(element, proposal, 160.0);
}

}  // namespace

PieceRenderer search_field_renderer() {
    return {search_field_kind, &create_search_field, &update_search_field, &measure_search_field};
}

}  // namespace yat::winui
