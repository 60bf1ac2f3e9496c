// Native views of the kinds the backend builds itself: creation by kind and
// props patches.
//
// Creation matches the props by exact type before reading a field; kinds the
// backend does not build go to a contributed renderer, else to a placeholder
// label (with the once-per-kind warning). A patch of another type than its
// kind's is ignored. What later operations need is remembered per UI thread
// (`view_records.hpp`). UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/tree/props.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/winui/styles/containers.hpp"

namespace yat::spec {
struct AccessibilityPatch;
}  // namespace yat::spec

namespace yat::core {
struct LabelFont;
struct ContainerProps;
}  // namespace yat::core

namespace yat::winui::backend {
class WinuiBackend;
}  // namespace yat::winui::backend

namespace yat::winui {

using backend::WinuiBackend;

core::NativeHandle winui_create_native(WinuiBackend& backend, std::string_view kind, core::PropsRef props,
                                       std::uint64_t node);
void winui_update_native(WinuiBackend& backend, core::NativeHandle& view, std::string_view kind,
                         const core::BoxedProps& patch, const std::optional<core::Transition>& transition);
// The size of a leaf for the layout's proposal: the shim's measurement, or the
// fixed sizes and counts of kinds that have them; other kinds go to their
// renderer's measure, else take the proposal where given.
core::Size winui_measure_native(WinuiBackend& backend, core::NativeHandle& view, std::string_view kind,
                                const core::Proposal& proposal);

// Places an element at its laid-out frame (rounded half away from zero,
// saturated, NaN 0); a split view's attached pane gets the frame's width and a
// height of 60. With a transition the element moves there animated (the values
// rounded, as f64). A truncated label is refitted when its width changed by more
// than 0.25.
void winui_set_frame(core::NativeHandle view, const core::Rect& frame,
                     const std::optional<core::Transition>& transition = std::nullopt);
// Scrolls so that the rect's span along the view's axis shows: the horizontal
// one for a view that moves only across, else the vertical one.
void winui_scroll_to(core::NativeHandle scroll, const core::Rect& rect, bool animated);
// The extent a scroll view's laid-out content takes: its content panel gets the
// size (rounded, saturated, NaN 0), so the viewer knows how far it scrolls.
void winui_set_content_size(core::NativeHandle scroll, double width, double height);
std::int32_t rounded_coordinate(double value) noexcept;
// The node's accessible texts (absent ones empty), role, heading level (for
// headings only) and whether it is left out of the accessibility tree.
void winui_apply_accessibility(core::NativeHandle view, const spec::AccessibilityPatch& record);
// The XAML class that shows a node of that kind ("" for kinds without one).
std::string_view native_class_name(core::NativeHandle view, std::string_view kind);
// The element showing a node and its XAML class; none for a node without a
// native element. Takes the tree (with its flush), so never call it inside a
// tree access.
struct NativeControlClass {
    core::NativeHandle element = 0;
    std::string_view class_name;
    friend bool operator==(const NativeControlClass&, const NativeControlClass&) = default;
};
std::optional<NativeControlClass> native_control_class(core::NodeId node);
// Whether the UI has settled: every probe registered with `spec::add_idle_probe`
// (the native lists add theirs) answers true.
bool winui_ui_idle();

// The progress element's value: clamped to 0..1, per mille, half away from zero; NaN 0.
std::int32_t progress_per_mille(double value) noexcept;
// Where a shown cover goes in a window's content of that size: all of it, or
// for a sheet the lower half (the height floored, the top the rest); rounded
// half away from zero and saturated, NaN 0.
struct CoverFrame {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CoverFrame&, const CoverFrame&) = default;
};
CoverFrame cover_frame(double width, double height, bool sheet) noexcept;

// The shim's label alignment code for a props alignment (0 leading, 1 centre,
// 2 trailing, 3 justified) in the locale's direction.
std::int32_t label_alignment_code(std::uint8_t alignment, bool rtl) noexcept;

// Size, weight and flags of a label's font, its custom family (resolved once
// per family and thread; a family without a font file warns once) and typography.
void apply_label_font(core::NativeHandle label, const core::LabelFont& font);

// The appearance a container's props describe.
ContainerAppearance container_appearance_of_props(const core::ContainerProps& props);

// What creation remembered (none / false when nothing was).
std::optional<std::uint8_t> label_alignment_of(core::NativeHandle label);
std::optional<std::uint64_t> text_field_node(core::NativeHandle field);
std::optional<std::uint64_t> cover_node(core::NativeHandle cover);
// The line limits a text area was created with, until it is released.
struct TextAreaLines {
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    friend bool operator==(const TextAreaLines&, const TextAreaLines&) = default;
};
std::optional<TextAreaLines> text_area_lines_of(core::NativeHandle area);
bool is_canvas(core::NativeHandle element);
std::optional<std::uint64_t> nav_page_node(core::NativeHandle page);
// The split view a list, tree or nav menu created next would take.
std::optional<core::NativeHandle> pending_split_view();
// A stand-alone navigation list's rows and section headers.
struct NavListCounts {
    std::size_t rows = 0;
    std::size_t headers = 0;
    friend bool operator==(const NavListCounts&, const NavListCounts&) = default;
};
std::optional<NavListCounts> nav_list_counts(core::NativeHandle list);
// Whether a split view's pane host was given to a list or tree.
bool is_attached_pane(core::NativeHandle host);
// A scroll view's content panel.
std::optional<core::NativeHandle> scroll_content(core::NativeHandle scroll);
// Whether the scroll view moves only across (made horizontal, without zoom).
bool scrolls_across(core::NativeHandle scroll);
struct InspectorHostsOf {
    core::NativeHandle content_host = 0;
    core::NativeHandle pane_host = 0;
    std::uint64_t node = 0;
};
std::optional<InspectorHostsOf> inspector_hosts_of(core::NativeHandle inspector);
// Forgets everything creation and updates remembered of a released element, and
// destroys the handles the shim made with it that are no node of their own (a
// split view's content host, an inspector's hosts, a scroll view's content
// panel). Nothing for an element the views module does not know.
void forget_view_records(core::NativeHandle view);
// An inspector pane's node and flag.
std::optional<std::pair<std::uint64_t, bool>> inspector_pane_of(core::NativeHandle pane);

}  // namespace yat::winui
