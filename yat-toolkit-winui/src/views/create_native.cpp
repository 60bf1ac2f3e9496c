/*
 * Builds the native element for a node from its kind and props, and files what later calls must
 * know about it. winui_create_native turns the kind into a code, sends the codes that built_here
 * accepts to build, and passes the rest to the list, the tree or a renderer; a placeholder label
 * stands in when nothing fits. Elements that come through the common path then get their finishing
 * steps, ending with the loaded callback. The records in view_records are keyed mostly by handle,
 * written during creation and read by the lookups at the end and by the attach and detach code. A
 * handle of 0 means that the shim made no element.
 */
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "views/image_views.hpp"
#include "views/nav_views.hpp"
#include "views/text_controls.hpp"
#include "views/view_records.hpp"
#include "yat/base/convert.hpp"
#include "yat/base/log.hpp"
#include "yat/core/appearance/layout_direction.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/windows/window_record.hpp"
#include "yat/spec/font_files.hpp"
#include "yat/spec/native_kind.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/winui/list/native_lists.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/styles/buttons.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/containers.hpp"
#include "yat/winui/styles/labels.hpp"
#include "yat/winui/styles/theme_observers.hpp"
#include "yat/winui/tree/native_trees.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

namespace cb = callbacks;

// Kinds the backend builds itself, by their code.
enum Kind : std::uint8_t {
    // These values are compared with the result of spec::native_kind_code, so they must stay equal
    // to its codes. A code with no name here, such as 17, is not built here and goes to a renderer
    // or a placeholder.
    container = 0, label = 1, button = 2, toggle = 3, slider = 4, text_field = 5, text_area = 6, picker = 7,
    divider = 8, scroll = 9, image = 10, progress = 11, canvas = 12, nav = 13, nav_page = 14, nav_menu = 15, list = 16, tree = 18,
    cover = 19, inspector = 20, inspector_pane = 21,
};

NativeHandle placeholder_for(std::string_view kind) {
    spec::warn_placeholder(kind, "xaml");
    return placeholder_label(kind);
}

}  // namespace

// A missing shadow or border leaves those fields at the defaults of ContainerAppearance; the other
// fields are always taken from the props.
ContainerAppearance container_appearance_of_props(const core::ContainerProps& props) {
    ContainerAppearance a;
    if (props.shadow) {
        a.shadow_color = props.shadow->color;
        a.shadow_x = props.shadow->offset_x;
        a.shadow_y = props.shadow->offset_y;
        a.shadow_blur = props.shadow->blur_radius;
    }
    if (props.border) {
        a.border_color = props.border->color;
        a.border_width = props.border->width;
    }
    a.corner_radius = props.corner_radius;
    a.background = props.background;
    a.surface_material = props.rounded_corners;
    a.chrome = static_cast<std::uint8_t>(props.chrome);
    a.surface_option = props.clip ? 1 : 0;
    return a;
}

namespace {

// The source text of a custom family, resolved once per family and thread.
std::optional<std::string> font_source(const std::string& family) {
    if (auto cached = find_in(view_records().font_sources, family)) return *cached;
    std::optional<std::string> source;
    if (auto file = spec::find_font_file(family))
        source = fmt::format("ms-appx:///fonts/{}#{}", file->filename().string(), family);
    else
        YAT_LOG(warn, "yat_toolkit_winui",
                "unknown font family {:?} \u2014 falling back to the system font (is the file in the project's "
                "fonts/ directory?)",
                family);
    view_records().font_sources.write()->insert_or_assign(family, source);
    return source;
}

spec::TextStyle text_style_of(const core::LabelFont& font) {
    spec::TextStyle style;
    style.font = spec::Font{font.text_style, font.custom_size, font.family};
    // Without a weight in the props the style keeps its own default.
    if (font.weight) style.weight = static_cast<spec::FontWeight>(*font.weight);
    style.italic = font.italic;
    style.monospaced_digits = font.second_flag;
    return style;
}

NativeHandle create_label(const core::LabelProps& props, std::uint64_t node) {
    const ShimText text = to_c_string(props.text);
    const NativeHandle handle = view_handle(yat_xaml_label_new(text.c_str(), props.wraps ? 1 : 0));
    if (handle == 0) return handle;
    apply_label_font(handle, props.font);
    // The code sent to the shim depends on the locale's direction, while the record below keeps
    // the plain alignment. winui_set_flow_direction needs the plain value to work out the code
    // again when the direction changes.
    const std::int32_t alignment = label_alignment_code(props.alignment, core::locale_is_rtl());
    yat_xaml_label_set_alignment(shim_element(handle), alignment);
    view_records().label_alignments.write()->insert_or_assign(handle, props.alignment);
    if (props.reports_selection) {
        remember_label_text(node, props.text);
        yat_xaml_label_report_selection(shim_element(handle), node, &cb::on_label_selection);
    }
    if (props.secondary) yat_xaml_label_set_style(shim_element(handle));
    if (props.color) apply_label_color(handle, *props.color);
    remember_label_node(handle, node);
    if (!props.runs.empty()) set_styled_text(handle, props.text, props.runs);
    const LabelLines lines{props.letter_spacing, props.line_height, props.line_limit,
                           props.shrink_to_fit ? std::optional<std::uint8_t>(0) : std::nullopt};
    apply_label_lines(handle, props.wraps, lines, props.text, props.runs.empty());
    return handle;
}

NativeHandle create_button(const core::ButtonProps& props, std::uint64_t node) {
    const ShimText title = to_c_string(props.title);
    const NativeHandle handle = view_handle(yat_xaml_button_new(title.c_str(), node, &cb::on_button_click));
    if (handle == 0) return handle;
    apply_button_style(handle, props.style);
    // Runs after the style and only with an image; a button without one keeps the title it was
    // created with.
    if (props.image) set_button_content(handle, props.title, props.image, props.icon_only);
    yat_xaml_enable_focus(shim_element(handle), node, &cb::on_focus);
    yat_xaml_set_enabled(shim_element(handle), props.enabled ? 1 : 0);
    yat_xaml_button_set_prominent(shim_element(handle), props.prominent ? 1 : 0);
    return handle;
}

NativeHandle create_slider(const core::SliderProps& props, std::uint64_t node) {
    // Without a step the range is cut into a thousand: 0 to 50 gives 0.05. When min equals max
    // this gives 0, and the floor below takes over.
    double step = props.step ? *props.step : (props.max - props.min) / 1000.0;
    // A zero or missing step would stall the native control; NaN takes the floor too.
    if (!(step >= 1e-9)) step = 1e-9;
    const NativeHandle handle =
        view_handle(yat_xaml_slider_new(props.value, props.min, props.max, step, node, &cb::on_slider));
    yat_xaml_enable_focus(shim_element(handle), node, &cb::on_focus);
    yat_xaml_set_enabled(shim_element(handle), props.enabled ? 1 : 0);
    return handle;
}

NativeHandle create_text_field(const core::TextFieldProps& props, std::uint64_t node) {
    const ShimText text = to_c_string(props.text);
    const ShimText placeholder = to_c_string(props.placeholder);
    const NativeHandle handle =
        view_handle(yat_xaml_text_field_new(text.c_str(), placeholder.c_str(), node, &cb::on_field_text));
    if (handle == 0) return handle;
    yat_xaml_enable_focus(shim_element(handle), node, &cb::on_focus);
    yat_xaml_set_enabled(shim_element(handle), props.enabled ? 1 : 0);
    // winui_set_secure knows only the element and finds its node here, to wire the replacement box
    // to the same node.
    view_records().text_field_nodes.write()->insert_or_assign(handle, node);
    return handle;
}

// A cover starts hidden whatever its props say; a sheet shows in the lower half.
NativeHandle create_cover(std::string_view kind, core::PropsRef props, std::uint64_t node) {
    const NativeHandle handle = view_handle(yat_xaml_container_new());
    if (handle == 0) return handle;
    yat_xaml_set_visible(shim_element(handle), 0);
    // Filed before the props are checked, so a cover with props of another type still has its node
    // on record, although it gets no sheet mark and no escape handler.
    view_records().cover_nodes.write()->insert_or_assign(handle, node);
    const auto* cover = props.get<core::CoverProps>();
    if (!cover) {
        spec::warn_placeholder(kind, "xaml");
        return handle;
    }
    // The sheet flag wins over the other two: a sheet is only marked as one, and the escape
    // handler goes to covers that are full screen or large and not sheets.
    if (cover->sheet)
        view_records().sheet_covers.write()->insert(handle);
    else if (cover->full_screen || cover->large)
        yat_xaml_cover_escape(shim_element(handle), node, &cb::on_cover_escape);
    return handle;
}

// Props of another type: a vertical view with every option off.
NativeHandle create_scroll(core::PropsRef props, std::uint64_t node) {
    const core::ScrollProps fallback;
    const auto* p = props.get<core::ScrollProps>();
    // The reference may point at the fallback, which is why the fallback is a local of the whole
    // function. The checks of p further down keep every option off in that case, whatever the
    // defaults of ScrollProps are.
    const core::ScrollProps& scroll = p ? *p : fallback;
    void* content = nullptr;
    const NativeHandle handle = view_handle(yat_xaml_scroll_new(&content, p && scroll.horizontal ? 1 : 0));
    if (handle == 0) return handle;
    // Children go into this inner panel and not into the scroll element: winui_attach_child and
    // winui_detach_child look it up here and would otherwise use the outer element.
    view_records().scroll_contents.write()->insert_or_assign(handle, view_handle(content));
    // Zoom counts only with a maximum above 0; otherwise both limits reach the shim as 0. A
    // horizontal view with limits 0.5 and 3 zooms, so it is left out of across_scrolls.
    const bool zooms = p && scroll.zoom && scroll.zoom->max > 0.0;
    // A zooming view scrolls both ways, whatever its axis.
    if (p && scroll.horizontal && !zooms) view_records().across_scrolls.write()->insert(handle);
    yat_xaml_scroll_configure(shim_element(handle), node, p && scroll.hide_indicators ? 1 : 0,
                              p ? static_cast<std::int32_t>(scroll.snap.kind) : 0, p ? scroll.snap.distance : 0.0,
                              zooms ? scroll.zoom->min : 0.0, zooms ? scroll.zoom->max : 0.0,
                              p && scroll.reports_offset ? 1 : 0, p && scroll.reports_phases ? 1 : 0, &cb::on_scroll);
    return handle;
}

NativeHandle create_inspector(core::PropsRef props, std::uint64_t node) {
    const core::InspectorProps fallback;
    const auto* p = props.get<core::InspectorProps>();
    const core::InspectorProps& inspector = p ? *p : fallback;
    // The shim fills in both hosts along with the element. They are kept in the record because
    // attaching a child picks one of them, and detaching must find the same one again.
    void* content = nullptr;
    void* pane = nullptr;
    const NativeHandle handle =
        view_handle(yat_xaml_inspector_new(node, inspector.width, inspector.open ? 1 : 0, inspector.leading ? 1 : 0,
                                           &cb::on_inspector_size, &content, &pane));
    if (handle == 0) return handle;
    view_records().inspectors.write()->insert_or_assign(
        handle, InspectorRecord{view_handle(content), view_handle(pane), node, {}});
    // The empty list has to exist from the start: attach_to_inspector adds a pane's node only when
    // the inspector's node already has an entry, and would skip it otherwise.
    view_records().inspector_children.write()->insert_or_assign(node, std::vector<std::uint64_t>{});
    return handle;
}

// Builds the element of a kind the backend makes itself; none when the props
// do not fit and the kind shows a placeholder (already built and returned).
// Handle 0 when the shim could not make the element: nothing is filed under it,
// since every record keyed by 0 would answer for whatever later fails too.
std::optional<NativeHandle> build(std::string_view kind, std::uint8_t code, core::PropsRef props,
                                  std::uint64_t node, bool& finished) {
    switch (code) {
    case container: {
        const NativeHandle handle = view_handle(yat_xaml_container_new());
        if (handle == 0) return handle;
        // Props of another type still give a plain container without chrome, not a placeholder.
        if (const auto* p = props.get<core::ContainerProps>()) apply_container_chrome(handle, container_appearance_of_props(*p));
        return handle;
    }
    case label:
        // This pattern recurs below: props of the wrong type return no value, which
        // winui_create_native answers with a placeholder. That differs from a returned 0, which
        // means that the shim failed.
        if (const auto* p = props.get<core::LabelProps>()) return create_label(*p, node);
        return std::nullopt;
    case button:
        if (const auto* p = props.get<core::ButtonProps>()) return create_button(*p, node);
        return std::nullopt;
    case toggle:
        if (const auto* p = props.get<core::ToggleProps>()) {
            const NativeHandle handle = view_handle(yat_xaml_toggle_new(p->on ? 1 : 0, node, &cb::on_toggle));
            yat_xaml_enable_focus(shim_element(handle), node, &cb::on_focus);
            yat_xaml_set_enabled(shim_element(handle), p->enabled ? 1 : 0);
            return handle;
        }
        return std::nullopt;
    case slider:
        if (const auto* p = props.get<core::SliderProps>()) return create_slider(*p, node);
        return std::nullopt;
    case text_field:
        if (const auto* p = props.get<core::TextFieldProps>()) return create_text_field(*p, node);
        return std::nullopt;
    case text_area:
        if (const auto* p = props.get<core::TextAreaProps>()) return create_text_area(*p, node);
        return std::nullopt;
    case picker:
        if (const auto* p = props.get<core::PickerProps>()) return create_picker(*p, node);
        return std::nullopt;
    case image:
        if (const auto* p = props.get<core::ImageProps>()) return create_image(*p);
        return std::nullopt;
    case divider: {
        const auto* p = props.get<core::DividerProps>();
        // Wrong props are reported, but the result is still a horizontal divider, so the node
        // keeps a real element.
        if (!p) spec::warn_placeholder(kind, "xaml");
        return view_handle(yat_xaml_divider_new(p && p->vertical ? 1 : 0));
    }
    case progress:
        if (const auto* p = props.get<core::ProgressProps>()) {
            // A value makes a progress bar; its absence makes an activity indicator, which has no
            // amount to show.
            if (p->value) return view_handle(yat_xaml_progress_new(1, progress_per_mille(*p->value)));
            finished = true;  // an activity indicator skips the finishing steps
            return view_handle(yat_xaml_activity_new(p->large ? 1 : 0, p->animating ? 1 : 0));
        }
        return std::nullopt;
    case canvas: {
        const NativeHandle handle =
            view_handle(yat_xaml_canvas_new(node, &cb::on_keys_wanted, &cb::on_keys_handled, &cb::on_key));
        if (handle == 0) return handle;
        yat_xaml_enable_focus(shim_element(handle), node, &cb::on_focus);
        // is_canvas reads this set, and winui_enable_gesture uses the answer to choose the code
        // for a pan. A canvas that is not filed would get the code meant for other elements.
        view_records().canvases.write()->insert(handle);
        return handle;
    }
    case nav_page: {
        const NativeHandle handle = view_handle(yat_xaml_container_new());
        if (handle == 0) return handle;
        // The split view code takes the node from here to address a page's resize events. A page
        // without an entry is skipped by resize_split_view_pages.
        view_records().nav_page_nodes.write()->insert_or_assign(handle, node);
        return handle;
    }
    case cover:
        return create_cover(kind, props, node);
    case scroll:
        return create_scroll(props, node);
    case nav:
        if (const auto* p = props.get<core::NavNodeProps>()) return create_split_view(*p, node);
        return std::nullopt;
    case nav_menu:
        if (const auto* p = props.get<core::NavMenuProps>()) return create_nav_menu(*p, node);
        return std::nullopt;
    case inspector:
        return create_inspector(props, node);
    case inspector_pane: {
        const NativeHandle handle = view_handle(yat_xaml_container_new());
        if (handle == 0) return handle;
        const auto* p = props.get<core::InspectorPaneProps>();
        // The flag decides which host attach_to_inspector uses: true for the pane, false for the
        // content. Props of another type count as false, so such a piece lands in the content
        // host.
        view_records().inspector_panes.write()->insert_or_assign(handle, InspectorPaneRecord{node, p && p->flag});
        return handle;
    }
    default:
        return std::nullopt;
    }
}

// Must name the same kinds as the cases in build. A kind listed only here would always become a
// placeholder, and one with a case only in build would never reach it and go to a renderer
// instead.
bool built_here(std::uint8_t code) {
    switch (code) {
    case container: case label: case button: case toggle: case slider: case text_field: case text_area:
    case picker: case image: case divider: case progress: case canvas: case nav_page: case cover: case scroll: case inspector:
    case inspector_pane: case nav: case nav_menu:
        return true;
    default:
        return false;
    }
}

}  // namespace

void apply_label_font(NativeHandle label, const core::LabelFont& font) {
    const LabelFont f = label_font(text_style_of(font));
    yat_xaml_label_set_font(shim_element(label), f.size, f.weight, f.italic ? 1 : 0, f.tabular_digits ? 1 : 0);
    // The family name matters only for style 12. When no file is found the call is skipped, and
    // the label keeps the font set just above.
    if (font.text_style == 12) {
        if (auto source = font_source(font.family)) {
            const ShimText text = to_c_string(*source);
            yat_xaml_label_set_font_family(shim_element(label), text.c_str());
        }
    }
    yat_xaml_label_set_typography(shim_element(label), font.typography[0] ? 1 : 0, font.typography[1] ? 1 : 0);
}

// Maps 0 to 1 onto 0 to 1000, rounded: 0.256 gives 256, 1.7 gives 1000 and -1 gives 0. NaN needs
// its own test because std::clamp returns it unchanged.
std::int32_t progress_per_mille(double value) noexcept {
    if (std::isnan(value)) return 0;
    return saturating_cast<std::int32_t>(std::round(std::clamp(value, 0.0, 1.0) * 1000.0));
}

// Alignments 0 and 2 follow the reading direction and trade codes for right to left, while 1 and 3
// are the same both ways. An unknown alignment gives 0 in either direction.
std::int32_t label_alignment_code(std::uint8_t alignment, bool rtl) noexcept {
    switch (alignment) {
    case 0: return rtl ? 2 : 0;
    case 1: return 1;
    case 2: return rtl ? 0 : 2;
    case 3: return 3;
    default: return 0;
    }
}

NativeHandle winui_create_native(WinuiBackend& backend, std::string_view kind, core::PropsRef props,
                                 std::uint64_t node) {
    const std::uint8_t code = spec::native_kind_code(kind);
    NativeHandle handle = 0;
    if (built_here(code)) {
        bool finished = false;
        const std::optional<NativeHandle> built = build(kind, code, props, node, finished);
        // This return and the next skip the finishing steps, so a placeholder made for unfitting
        // props gets no loaded callback. Neither does a failed element, which has nothing to
        // attach one to.
        if (!built) return placeholder_for(kind);
        if (finished || *built == 0) return *built;
        handle = *built;
    } else {
        // Lists and trees take the pane of a split view made just before them,
        // whoever builds their element.
        if (code == list || code == tree) take_pending_split_view();
        if (code == list)
            if (const NativeHandle made = create_native_list(props, node)) return made;
        // Kinds the backend does not build yet, or never builds, go to their renderer.
        if (code == tree)
            handle = create_native_tree(props, node);
        else if (const PieceRenderer* renderer = backend.renderer_for(kind); renderer && renderer->create)
            return renderer->create(backend, props, node);
        else
            handle = placeholder_for(kind);
    }
    if (code == divider || code == image) yat_xaml_set_not_hit_testable(shim_element(handle));
    // A tint that follows the theme keeps following it; any other leaves no observer.
    if (code == image) apply_image_tint(handle, props.get<core::ImageProps>()->tint);
    yat_xaml_on_control_loaded(shim_element(handle), node, &cb::on_control_loaded);
    return handle;
}

// This lookup and those below answer from the records made at creation. A handle that was never
// filed, or is of another kind, gives none or false, so callers can ask about any element.
std::optional<std::uint8_t> label_alignment_of(NativeHandle label) {
    return find_in(view_records().label_alignments, label);
}
std::optional<std::uint64_t> text_field_node(NativeHandle field) {
    return find_in(view_records().text_field_nodes, field);
}
std::optional<std::uint64_t> cover_node(NativeHandle cover) { return find_in(view_records().cover_nodes, cover); }
bool is_canvas(NativeHandle element) { return view_records().canvases.read()->contains(element); }
std::optional<std::uint64_t> nav_page_node(NativeHandle page) {
    return find_in(view_records().nav_page_nodes, page);
}
std::optional<NativeHandle> scroll_content(NativeHandle scroll) {
    return find_in(view_records().scroll_contents, scroll);
}
// True only for a horizontal view that does not zoom. A zooming one answers false even if its
// props asked for horizontal.
bool scrolls_across(NativeHandle scroll) { return view_records().across_scrolls.read()->contains(scroll); }
// Hands out a copy of the hosts and the node, leaving out the record's set of children in the pane
// host, which the attach and detach code maintains.
std::optional<InspectorHostsOf> inspector_hosts_of(NativeHandle inspector) {
    if (auto record = find_in(view_records().inspectors, inspector))
        return InspectorHostsOf{record->content_host, record->pane_host, record->node};
    return std::nullopt;
}
std::optional<std::pair<std::uint64_t, bool>> inspector_pane_of(NativeHandle pane) {
    if (auto record = find_in(view_records().inspector_panes, pane)) return std::pair{record->node, record->flag};
    return std::nullopt;
}

}  // namespace yat::winui
