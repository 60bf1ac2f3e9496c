/*
 * Routes a property patch to the code for its kind of view and applies it through the shim.
 * winui_update_native compares the kind string, unboxes the patch as the type that kind uses and
 * applies the change it holds. Labels, text fields and covers have their own functions above it,
 * while text areas, pickers, images, navigation, lists and trees go on to other modules. A kind
 * outside the chain is offered to a renderer registered with the backend. Covers also touch the
 * main window, the cover records and the event stream.
 */
#include <algorithm>
#include <cmath>

#include "views/image_views.hpp"
#include "views/nav_views.hpp"
#include "views/text_controls.hpp"
#include "views/view_records.hpp"
#include "yat/base/convert.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/winui/list/native_lists.hpp"
#include "yat/winui/tree/native_trees.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/styles/buttons.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/containers.hpp"
#include "yat/winui/styles/labels.hpp"
#include "yat/winui/styles/theme_observers.hpp"
#include "yat/winui/viewops/view_operations.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

// Joins lambdas into one callable whose overload is picked by the alternative a variant holds.
// std::visit does not compile if an alternative has no matching lambda, so a new patch type must
// be handled or ignored explicitly.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

void* el(NativeHandle handle) { return shim_element(handle); }
std::int32_t flag(bool on) { return on ? 1 : 0; }

void update_label(NativeHandle handle, const core::LabelPatch& patch) {
    std::visit(Overloaded{
                   [&](const core::label_patch::Colour& p) {
                       // No colour: alpha 0 asks the shim for its default foreground.
                       apply_label_color(handle, p.color ? *p.color : spec::Color::rgba(0, 0, 0, 0));
                   },
                   [&](const core::label_patch::Text& p) {
                       // Plain text replaces styled runs, so the observer in their slot goes
                       // first; left registered, it could act on a theme change for text the label
                       // no longer shows.
                       unregister_theme_observer(handle, ThemeSlot::styled_text);
                       const ShimText text = to_c_string(p.text);
                       yat_xaml_label_set_text(el(handle), text.c_str());
                       label_text_changed(handle, p.text);
                   },
                   [&](const core::label_patch::Font& p) {
                       apply_label_font(handle, p.font);
                       // A new font changes what fits in the width the label has.
                       if (const double width = label_fit_width(handle); width > 0.0) fit_label_text(handle, width);
                   },
                   [&](const core::label_patch::StyledText& p) { set_styled_text(handle, p.text, p.runs); },
                   [&](const core::label_patch::TextLayout& p) {
                       // The patch carries no text, so the current text is read back with
                       // label_text and laid out again with the new line settings.
                       auto [text, plain] = label_text(handle);
                       // Shrinking is passed as an optional: it holds 0 when shrink_to_fit is set
                       // and is empty otherwise, so a present 0 is not the same as no value.
                       const LabelLines lines{p.letter_spacing, p.line_height, p.line_limit,
                                              p.shrink_to_fit ? std::optional<std::uint8_t>(0) : std::nullopt};
                       apply_label_lines(handle, yat_xaml_label_wraps(el(handle)) != 0, lines, text, plain);
                   },
               },
               patch);
}

void update_text_field(NativeHandle handle, const core::TextFieldPatch& patch) {
    // A secure field that could not hide its text stays blank and off until a rebuild works.
    if ((std::holds_alternative<core::text_field_patch::Text>(patch) ||
         std::holds_alternative<core::text_field_patch::Enabled>(patch)) &&
        secure_field_blanked(handle))
        return;
    std::visit(Overloaded{
                   [&](const core::text_field_patch::Text& p) {
                       if (p.from_native) return;  // the field's own edit coming back
                       // The text is recorded under the field's node before the control changes,
                       // so the record is already there if the control reports the change during
                       // the call below.
                       if (auto node = text_field_node(handle)) remember_programmatic_text(*node, p.text);
                       const ShimText text = to_c_string(p.text);
                       yat_xaml_text_field_set_text(el(handle), text.c_str());
                   },
                   [&](const core::text_field_patch::Placeholder& p) {
                       const ShimText text = to_c_string(p.text);
                       yat_xaml_text_field_set_placeholder(el(handle), text.c_str());
                   },
                   [&](const core::text_field_patch::Enabled& p) { yat_xaml_set_enabled(el(handle), flag(p.enabled)); },
                   [&](const core::text_field_patch::Selection& p) {
                       // The bounds are cut in 64 bits before the cast, so a start of 3000000000
                       // becomes 2147483647 rather than a negative number.
                       constexpr std::uint64_t most = 2147483647;
                       yat_xaml_text_field_set_selection(el(handle), static_cast<std::int32_t>(std::min(p.start, most)),
                                                         static_cast<std::int32_t>(std::min(p.end, most)));
                   },
               },
               patch);
}

// Halves go away from zero, so 450.5 gives 451, and a value beyond 32 bits stops at the limit
// instead of overflowing in the cast.
std::int32_t rounded(double value) { return saturating_cast<std::int32_t>(std::round(value)); }

// Puts the cover into the main window, sizes it, shows it and then reports it. Geometry is set
// before visibility, so the cover is not shown with an earlier frame. Without a known node, the
// record and the event use node 0.
void show_cover(WinuiBackend& backend, NativeHandle handle, const core::cover_patch::Show& show,
                std::optional<std::uint64_t> node) {
    yat_xaml_cover_prepare(el(handle));
    if (show.backdrop)
        apply_background_color(handle, *show.backdrop, !show.backdrop->is_literal());
    else
        apply_default_background(handle);
    void* window = backend.main_window();
    // Appended last to the window's root canvas, so above everything else there.
    void* root = yat_xaml_window_content(window);
    yat_xaml_move_child(root, el(handle));
    // This gives up the handle yat_xaml_window_content returned, not the canvas, which stays in
    // the window and now holds the cover.
    if (root) yat_xaml_destroy(root);
    double width = 0.0, height = 0.0;
    yat_xaml_window_content_size(window, &width, &height);
    // The sheet flag is looked up by handle on each show, so it comes from the view records and
    // not from the patch.
    const CoverFrame frame = cover_frame(width, height, view_records().sheet_covers.read()->contains(handle));
    yat_xaml_set_geometry(el(handle), frame.x, frame.y, frame.width, frame.height);
    yat_xaml_set_visible(el(handle), 1);
    push_cover(handle, node.value_or(0));
    emit_native_event(node.value_or(0), core::ev::Resized{core::Size{width, height}});
}

}  // namespace

// A full cover takes the whole window; a sheet takes the lower half. For a height of 901 the half
// is floor(450.5) = 450 and the top 901 - 450 = 451, so the sheet ends exactly at the window's
// bottom edge.
CoverFrame cover_frame(double width, double height, bool sheet) noexcept {
    double top = 0.0;
    if (sheet) {
        const double half = std::floor(height * 0.5);
        top = height - half;
        height = half;
    }
    return {0, rounded(top), rounded(width), rounded(height)};
}

namespace {

void update_cover(WinuiBackend& backend, NativeHandle handle, const core::CoverPatch& patch) {
    // Read before the patch is applied, so Hide still knows its node after remove_cover has run.
    const std::optional<std::uint64_t> node = cover_node(handle);
    std::visit(Overloaded{
                   [&](const core::cover_patch::Show& p) { show_cover(backend, handle, p, node); },
                   [](const core::cover_patch::Shield&) {},
                   [&](const core::cover_patch::Hide&) {
                       // The cover is hidden and off the records before the event goes out, so a
                       // handler that looks at the open covers no longer finds it.
                       yat_xaml_set_visible(el(handle), 0);
                       remove_cover(handle);
                       emit_native_event(node.value_or(0), core::ev::CoverDismissed{});
                   },
               },
               patch);
}

// Returns true even when the box holds another type: the result says the kind is built in, not
// that something changed. A mismatched patch is thus ignored and does not fall through to a
// registered renderer.
template <class Patch, class F>
bool apply_as(const core::BoxedProps& patch, F&& apply) {
    if (const auto* p = patch.get<Patch>()) apply(*p);
    return true;
}

}  // namespace

void winui_update_native(WinuiBackend& backend, NativeHandle& view, std::string_view kind,
                         const core::BoxedProps& patch, const std::optional<core::Transition>& transition) {
    const NativeHandle h = view;
    bool listed = false;
    if (kind == "yat.label")
        listed = apply_as<core::LabelPatch>(patch, [&](const auto& p) { update_label(h, p); });
    else if (kind == "yat.button")
        listed = apply_as<core::ButtonPatch>(patch, [&](const auto& p) {
            std::visit(Overloaded{
                           [&](const core::button_patch::Tint& v) { apply_button_style(h, core::ButtonStyle::tinted(v.color)); },
                           [&](const core::button_patch::Title& v) {
                               const ShimText text = to_c_string(v.title);
                               yat_xaml_button_set_text(el(h), text.c_str());
                           },
                           [&](const core::button_patch::TitleImage& v) {
                               set_button_content(h, v.title, v.image, v.icon_only != 0);
                           },
                           [&](const core::button_patch::Enabled& v) { yat_xaml_set_enabled(el(h), flag(v.enabled)); },
                           [&](const core::button_patch::Prominent& v) {
                               yat_xaml_button_set_prominent(el(h), flag(v.prominent));
                           },
                       },
                       p);
        });
    else if (kind == "yat.toggle")
        listed = apply_as<core::TogglePatch>(patch, [&](const auto& p) {
            std::visit(Overloaded{
                           [&](const core::toggle_patch::On& v) { yat_xaml_toggle_set_on(el(h), flag(v.on)); },
                           [&](const core::toggle_patch::Enabled& v) { yat_xaml_set_enabled(el(h), flag(v.enabled)); },
                       },
                       p);
        });
    else if (kind == "yat.slider")
        listed = apply_as<core::SliderPatch>(patch, [&](const auto& p) {
            std::visit(Overloaded{
                           [&](const core::slider_patch::Value& v) { yat_xaml_slider_set_value(el(h), v.value); },
                           [&](const core::slider_patch::Enabled& v) { yat_xaml_set_enabled(el(h), flag(v.enabled)); },
                       },
                       p);
        });
    else if (kind == "yat.text_field")
        listed = apply_as<core::TextFieldPatch>(patch, [&](const auto& p) { update_text_field(h, p); });
    else if (kind == "yat.text_area")
        listed = apply_as<core::TextAreaPatch>(patch, [&](const auto& p) { update_text_area(h, p); });
    else if (kind == "yat.picker")
        listed = apply_as<core::PickerPatch>(patch, [&](const auto& p) { update_picker(h, p); });
    else if (kind == "yat.image")
        listed = apply_as<core::ImagePatch>(patch, [&](const auto& p) { update_image(h, p); });
    else if (kind == "yat.progress")
        listed = apply_as<core::ProgressPatch>(patch, [&](const auto& p) {
            // An Indeterminate patch changes nothing on an existing element; Value is converted to
            // thousandths first, and Active goes to the activity setter.
            std::visit(Overloaded{
                           [](const core::progress_patch::Indeterminate&) {},
                           [&](const core::progress_patch::Value& v) {
                               yat_xaml_progress_set_value(el(h), progress_per_mille(v.value));
                           },
                           [&](const core::progress_patch::Active& v) {
                               yat_xaml_activity_set_active(el(h), flag(v.active));
                           },
                       },
                       p);
        });
    else if (kind == "yat.cover")
        listed = apply_as<core::CoverPatch>(patch, [&](const auto& p) { update_cover(backend, h, p); });
    else if (kind == "yat.container")
        listed = apply_as<core::ContainerUpdate>(patch, [&](const auto& p) {
            // Whole applies the surface again from a full set of props, while Fill changes just
            // the background paint and is the one case in this function that uses transition.
            std::visit(Overloaded{
                           [&](const core::container_update::Whole& v) {
                               apply_container_surface(h, container_appearance_of_props(v.props));
                           },
                           [&](const core::container_update::Fill& v) {
                               update_container_paint(h, v.background, transition);
                           },
                       },
                       p);
        });
    else if (kind == "yat.nav_menu") {
        // This kind has two patch types, so both are tried. The box holds one type, so at most one
        // call runs, and listed is set by hand because apply_as knows a single type.
        listed = true;
        if (const auto* p = patch.get<core::NavMenuPatch>()) update_nav_menu(h, *p);
        if (const auto* p = patch.get<core::NavMenuUpdate>()) update_nav_menu(h, *p);
    } else if (kind == "yat.nav")
        listed = apply_as<core::NavPageUpdate>(patch, [&](const core::NavPageUpdate& p) { update_split_view(h, p); });
    else if (kind == "yat.scroll")
        listed = apply_as<core::ZoomPatch>(patch, [&](const core::ZoomPatch& p) {
            yat_xaml_scroll_set_zoom(el(h), p.zoom, flag(p.animated));
        });
    else if (kind == "yat.list")
        listed = apply_as<core::ListCommand>(patch, [&](const core::ListCommand& p) { apply_list_command(h, p); });
    else if (kind == "yat.tree")
        listed = apply_as<core::OutlineCommand>(patch, [&](const core::OutlineCommand& c) { apply_tree_command(h, c); });
    else if (kind == "yat.inspector")
        listed = apply_as<core::InspectorPatch>(patch, [&](const core::InspectorPatch& p) {
            // std::get throws if the variant holds anything but Open.
            yat_xaml_inspector_set_open(el(h), flag(std::get<core::inspector_patch::Open>(p).open));
        });
    if (listed) return;
    // A renderer may be registered without an update function; the patch is then dropped, as it is
    // for a kind with no renderer.
    if (const PieceRenderer* renderer = backend.renderer_for(kind); renderer && renderer->update)
        renderer->update(backend, view, patch);
}

}  // namespace yat::winui
