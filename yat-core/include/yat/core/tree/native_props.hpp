// Creation props and enabled-state patches of the native kinds.
//
// A native node is created with one props record, handed to the tree and the
// backend as a type-erased value; both tell the records apart by their type. The
// tree copies what the automation queries read out of them (text, value, enabled
// and state flags). Later changes are patches: small variants that carry one change.
// This header holds the fields the tree reads at creation and the `Enabled` patches
// the tree sends when a subtree's disabled state changes; the pieces that build
// these kinds add the rest.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/core/tree/props.hpp"
#include "yat/spec/color.hpp"
#include "yat/spec/date.hpp"
#include "yat/spec/menu_entry.hpp"
#include "yat/spec/text_run.hpp"

namespace yat::core {

// The font of a label as its props carry it (text style 0-12, custom size for
// styles 11 and 12, family for style 12).
struct LabelFont {
    std::uint8_t text_style = 0;
    double custom_size = 0.0;
    std::string family;
    std::optional<std::uint8_t> weight;  // weight index 0-8
    bool italic = false;
    bool second_flag = false;
    std::array<bool, 2> typography{};
    // Not part of the automation record.
    double scale = 1.0;
    bool monospaced = false;

    // The six-word record the automation queries read back: style, size bits,
    // weight (all ones for none), italic, second flag, typography bits.
    std::array<std::uint64_t, 6> words() const noexcept {
        return {text_style, std::bit_cast<std::uint64_t>(custom_size), weight ? *weight : ~std::uint64_t{0},
                italic, second_flag, std::uint64_t{typography[0]} | (std::uint64_t{typography[1]} << 1)};
    }
    friend bool operator==(const LabelFont&, const LabelFont&) = default;
};

// Alignment 0 leading, 1 centre, 2 trailing, 3 justified.
struct LabelProps {
    std::string text;
    LabelFont font;
    std::vector<spec::TextRun> runs{};
    std::optional<spec::Color> color{};  // none: the tree's text colour
    double letter_spacing = 0.0;         // in ems
    double line_height = 0.0;            // multiple of the size; 0 or less: the font's own
    std::uint32_t line_limit = 0;        // 0: no limit
    bool secondary = false;
    bool wraps = true;
    bool reports_selection = false;
    bool shrink_to_fit = false;
    std::uint8_t alignment = 0;
};

// The look of a button: one of the tree's plain looks (0 standard), or the tinted
// look in a colour. The button hands it over unchanged.
struct ButtonStyle {
    std::variant<std::uint8_t, spec::Color> look = std::uint8_t{0};
    static ButtonStyle plain(std::uint8_t look) { return ButtonStyle{look}; }
    static ButtonStyle tinted(spec::Color color) { return ButtonStyle{std::move(color)}; }
    friend bool operator==(const ButtonStyle&, const ButtonStyle&) = default;
};

struct ButtonProps {
    std::string title;
    bool enabled = true;
    bool prominent = false;
    std::optional<spec::MenuImage> image{};  // shown with the title
    bool icon_only = false;                  // with an image: the image without the title
    ButtonStyle style{};
};

struct ToggleProps {
    bool on = false;
    bool enabled = true;
};

struct SliderProps {
    std::optional<double> step;
    double value = 0.0;
    double min = 0.0;
    double max = 1.0;
    bool enabled = true;
};

struct TextFieldProps {
    std::string text;
    std::string placeholder;
    bool enabled = true;
};

struct TextAreaProps {
    std::string text;
    std::string placeholder;
    std::uint32_t min_lines = 0;  // 0: no least height
    std::uint32_t max_lines = 0;  // 0: no limit; else at least `min_lines`
    bool editable = true;
    bool selectable = true;
    bool spell_check = true;
    bool submits = false;  // the area has a submit action
};

struct ProgressProps {
    std::optional<double> value;  // none: indeterminate
    // An indeterminate indicator's two activity flags.
    bool animating = false;
    bool large = false;
};

struct PickerProps {
    std::vector<std::uint64_t> item_data;  // carried through unchanged
    std::vector<std::string> labels;
    std::uint64_t selected = 0;
    bool enabled = true;
    std::uint8_t style = 0;
};

// A "yat.piece.datepicker" node: its bounds, its date and its look (2 an inline
// calendar, anything else a compact field that opens one). Its value update is a
// bare `spec::Date`.
struct DateProps {
    std::optional<spec::Date> min;
    std::optional<spec::Date> max;
    spec::Date value;
    std::uint8_t style = 0;
};

// The props of a "yat.list" node.
struct ListNodeProps {
    std::uint64_t row_height_tag = 1;  // low byte: 0 fixed, 1 automatic
    double row_height = 0.0;
    std::string delete_label;
    bool activatable = false;
    bool selectable = false;
    std::uint8_t first_option = 0;
    bool reorderable = false;
    bool deletable = false;
    bool has_row_actions = false;
    bool mode = false;
    bool sectioned = false;
    std::uint8_t second_option = 0;
    std::uint8_t third_option = 2;
    friend bool operator==(const ListNodeProps&, const ListNodeProps&) = default;
};

// The per-row columns of a "yat.nav_menu" node, one entry per item row in sidebar
// order (headers are not rows: a row that opens a section carries its title).
struct NavMenuRows {
    std::vector<std::string> ids;  // filled only when the split view has a header image
    std::vector<std::string> titles;
    std::vector<std::optional<std::string>> symbols;
    std::vector<std::optional<std::string>> badges;
    std::vector<std::optional<std::string>> details;
    std::vector<std::optional<spec::Color>> accents;
    std::vector<std::optional<std::string>> header_titles;
    std::vector<std::optional<spec::Color>> tints;
    std::vector<std::vector<spec::MenuEntry>> menus;
    std::vector<bool> movable;      // empty without a row guard
    std::vector<bool> kept_sorted;  // empty unless rows regroup
    friend bool operator==(const NavMenuRows&, const NavMenuRows&) = default;
};

// The move the native menu offers: 0 reorder, 1 regroup, 2 none.
struct NavMenuProps {
    std::optional<std::uint64_t> selected;
    std::uint8_t move_action = 2;
    NavMenuRows rows;
    bool flag = false;
    std::uint8_t props_flag = 0;
};

// One row's progress as the menu shows it.
struct NavRowProgress {
    std::uint64_t row = 0;
    bool has_value = false;
    double value = 0.0;  // within 0..1 when `has_value`
    friend bool operator==(const NavRowProgress&, const NavRowProgress&) = default;
};

// The style a keyed row of a navigation list takes; none clears it.
struct NavRowStyle { std::optional<spec::Color> entry; };

// What the split view sends its "yat.nav_menu" node after creation.
namespace nav_menu_update {
// The rows anew; `changed` lists the rows that only look different, when only that changed.
struct Rows {
    std::optional<std::uint64_t> selected;
    NavMenuRows rows;
    std::optional<std::vector<std::uint64_t>> changed;
};
struct Progress { std::vector<NavRowProgress> entries; };
struct Selected { std::optional<std::uint64_t> index; };
struct Flag { bool on = false; };
}  // namespace nav_menu_update
using NavMenuUpdate = std::variant<nav_menu_update::Rows, nav_menu_update::Progress, nav_menu_update::Selected,
                                   nav_menu_update::Flag>;

// The look of a "yat.container" node's native panel.
struct ContainerShadow {
    spec::Color color;
    double blur_radius = 0.0;
    double offset_x = 0.0;
    double offset_y = 0.0;
    friend bool operator==(const ContainerShadow&, const ContainerShadow&) = default;
};
struct ContainerBorder {
    spec::Color color;
    double width = 0.0;
    friend bool operator==(const ContainerBorder&, const ContainerBorder&) = default;
};
enum class ContainerChrome : std::uint8_t { Card = 0, Page = 1, None = 255 };

struct ContainerProps {
    std::optional<ContainerShadow> shadow;
    std::optional<ContainerBorder> border;
    double corner_radius = 0.0;  // 0 or less: square corners
    std::optional<spec::Paint> background;
    std::uint8_t rounded_corners = 15;  // bits: top-left, top-right, bottom-right, bottom-left
    ContainerChrome chrome = ContainerChrome::None;
    bool clip = false;
    friend bool operator==(const ContainerProps&, const ContainerProps&) = default;
};

// The update of a "yat.container" node: its background alone (none removes it), or
// all of its props.
namespace container_update {
struct Fill {
    std::optional<spec::Paint> background;
    friend bool operator==(const Fill&, const Fill&) = default;
};
struct Whole {
    ContainerProps props;
    friend bool operator==(const Whole&, const Whole&) = default;
};
}  // namespace container_update
using ContainerUpdate = std::variant<container_update::Fill, container_update::Whole>;

// Patches: each kind's patch type is a variant of named changes, one change per
// value. The variant order is this header's own; the layout tags the native side
// knows them by map by meaning:
//
//   LabelPatch     Colour (0-2, 255 none), Text 3, Font 5, StyledText 6, TextLayout 7
//   ButtonPatch    Tint (0-2), Title 9, TitleImage 10, Enabled 11, Prominent 12
//   TogglePatch    On (marker 0), Enabled (marker 1)
//   SliderPatch    Value (marker 0), Enabled (marker 1)
//   PickerPatch    Selected 0, Options 1, Enabled 2
//   TextFieldPatch Text 0 (with the from-the-field flag), Placeholder 1, Enabled 2,
//                  Selection 3
//   TextAreaPatch  Text 0, Editable 1, Selectable 2, SpellCheck 3
//   ProgressPatch  Indeterminate 0, Value 1, Active 2
//   NavMenuPatch   Items 0, Selection 3
//   NavMenuUpdate  Rows 0, Progress 1, Selected 3, Flag 4
//   CoverPatch     Show 0 (state byte 0), Shield 1, Hide 2 (state byte 2)
//   SearchFieldPatch Focus 0, Text 1, Scope 2, Suggestions 3
//
// The tree mirrors the automation-visible ones into the node (see `update_props`);
// the rest pass through to the backend.
namespace label_patch {
struct Colour { std::optional<spec::Color> color; };
struct Text { std::string text; };
struct Font { LabelFont font; };
struct StyledText { std::string text; std::vector<spec::TextRun> runs; };
struct TextLayout { double letter_spacing = 0.0; double line_height = 0.0; std::uint32_t line_limit = 0; bool shrink_to_fit = false; };
}  // namespace label_patch
namespace button_patch {
struct Tint { spec::Color color; };
struct Title { std::string title; };
struct TitleImage { std::string title; std::optional<spec::MenuImage> image; std::uint8_t icon_only = 0; };
struct Enabled { bool enabled; };
struct Prominent { bool prominent; };
}  // namespace button_patch
namespace toggle_patch {
struct On { bool on; };
struct Enabled { bool enabled; };
}  // namespace toggle_patch
namespace slider_patch {
struct Value { double value; };
struct Enabled { bool enabled; };
}  // namespace slider_patch
namespace picker_patch {
struct Selected { std::uint64_t index; };
struct Options { std::vector<std::string> labels; };
struct Enabled { bool enabled; };
}  // namespace picker_patch
namespace text_field_patch {
struct Text { std::string text; bool from_native = false; };
struct Placeholder { std::string text; };
struct Enabled { bool enabled; };
struct Selection { std::uint64_t start = 0; std::uint64_t end = 0; };
}  // namespace text_field_patch
namespace text_area_patch {
struct Text { std::string text; };
struct Editable { bool editable; };
struct Selectable { bool selectable; };
struct SpellCheck { bool spell_check; };
}  // namespace text_area_patch
namespace progress_patch {
struct Indeterminate {};
struct Value { double value; };
struct Active { bool active; };
}  // namespace progress_patch
namespace nav_menu_patch {
struct Items { std::optional<std::uint64_t> selected; std::vector<std::string> titles; };
struct Selection { std::optional<std::uint64_t> index; };
}  // namespace nav_menu_patch
namespace cover_patch {
// Shown: the shield byte and the cover's optional appearance byte.
struct Show {
    bool shield = false;
    std::optional<std::uint8_t> appearance;
    std::optional<spec::Color> backdrop;  // laid behind the content; none: no backdrop
};
struct Shield { bool shield = false; };
// Collapses the native cover; the cover's handler then hears it hidden.
struct Hide {};
}  // namespace cover_patch
namespace search_field_patch {
// Moves keyboard focus into the field.
struct Focus {};
struct Text { std::string text; };
struct Scope { std::uint64_t scope = 0; };
struct Suggestions { std::vector<std::string> suggestions; };
}  // namespace search_field_patch

using LabelPatch = std::variant<label_patch::Colour, label_patch::Text, label_patch::Font, label_patch::StyledText,
                                label_patch::TextLayout>;
using ButtonPatch = std::variant<button_patch::Tint, button_patch::Title, button_patch::TitleImage,
                                 button_patch::Enabled, button_patch::Prominent>;
using TogglePatch = std::variant<toggle_patch::On, toggle_patch::Enabled>;
using SliderPatch = std::variant<slider_patch::Value, slider_patch::Enabled>;
using PickerPatch = std::variant<picker_patch::Selected, picker_patch::Options, picker_patch::Enabled>;
using TextFieldPatch = std::variant<text_field_patch::Text, text_field_patch::Placeholder, text_field_patch::Enabled,
                                    text_field_patch::Selection>;
using TextAreaPatch = std::variant<text_area_patch::Text, text_area_patch::Editable, text_area_patch::Selectable,
                                   text_area_patch::SpellCheck>;
using ProgressPatch = std::variant<progress_patch::Indeterminate, progress_patch::Value, progress_patch::Active>;
using NavMenuPatch = std::variant<nav_menu_patch::Items, nav_menu_patch::Selection>;
using CoverPatch = std::variant<cover_patch::Show, cover_patch::Shield, cover_patch::Hide>;
using SearchFieldPatch = std::variant<search_field_patch::Focus, search_field_patch::Text, search_field_patch::Scope,
                                      search_field_patch::Suggestions>;

// ---- Images, dividers and navigation nodes ------------------------------------------

// The picture of a "yat.image" node. Two sources are equal when they are the same
// kind and: texts have the same bytes, shared bytes the same allocation (not the
// same content), static bytes the same address and size.
namespace image_source {
// A resource name, a file path or a URL; the backend decides how it loads it.
struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
};
struct SharedBytes {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    friend bool operator==(const SharedBytes& a, const SharedBytes& b) noexcept { return a.bytes == b.bytes; }
};
// Encoded data stored in the program.
struct StaticBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    friend bool operator==(const StaticBytes& a, const StaticBytes& b) noexcept {
        return a.data == b.data && a.size == b.size;
    }
};
}  // namespace image_source
using ImageSource = std::variant<image_source::Text, image_source::SharedBytes, image_source::StaticBytes>;

struct ImageProps {
    std::optional<double> aspect_ratio;
    ImageSource source;
    std::optional<spec::Color> tint;
    std::array<std::uint8_t, 3> options{};  // the backend's image options, passed through
};

namespace image_patch {
struct Tint { spec::Color color; };
struct Source { ImageSource source; };
}  // namespace image_patch
using ImagePatch = std::variant<image_patch::Tint, image_patch::Source>;

struct DividerProps {
    bool vertical = false;
};

// A "yat.tree" node: the outline's look words, its indentation per level (none:
// the host's own) and how its rows may be selected and moved.
struct TreeNodeProps {
    std::uint64_t style = 0;
    double style_float = 0.0;
    std::optional<double> indent;
    bool sections = false;
    bool selectable = false;
    bool multiple_selection = false;
    bool movable = false;
};

// The header image of a split view's sidebar.
struct NavHeaderImage {
    std::string image;
    std::string text;
    bool flag = false;
    friend bool operator==(const NavHeaderImage&, const NavHeaderImage&) = default;
};

// A "yat.nav" node with a sidebar: the split view's props. `style` is the display
// mode the node starts in (0 split, 1 stacked, 2 and 3 tabs). Its search field
// reaches the backend through the search field registry.
struct NavNodeProps {
    std::uint64_t content_column = 0;  // 1: the content-list column is in use
    double content_column_width = 300.0;
    std::string title;
    std::optional<NavHeaderImage> header_image;
    bool automatic = true;  // the mode follows the window
    bool sidebar_toggle = false;
    bool content_column_shown = true;
    std::uint8_t style = 0;
};

// A "yat.nav_page" node: one page of a navigation node, with its title; the flag
// and the column byte are the backend's to read.
struct NavPageProps {
    std::string title;
    bool page_flag = false;
    std::uint8_t column = 0;
};

// What a navigation piece sends to its "yat.nav" node, one change per value.
namespace nav_page_update {
// The page node created last becomes the top page, shown with this title.
struct Push { std::string title; bool page = false; };
struct Pop {};
struct SetTitle { std::string title; };
// Whether the view offers a back step.
struct BackAvailable { bool available = false; };
struct DisplayMode { std::uint8_t mode = 0; };
struct ShowPage { std::uint64_t index = 0; };
// Entry i is the previous position of the page now at position i.
struct ReorderPages { std::vector<std::uint64_t> order; };
struct ContentColumnShown { bool shown = false; };
struct Gate { bool shown = false; };
}  // namespace nav_page_update
using NavPageUpdate =
    std::variant<nav_page_update::Push, nav_page_update::Pop, nav_page_update::SetTitle,
                 nav_page_update::BackAvailable, nav_page_update::DisplayMode, nav_page_update::ShowPage,
                 nav_page_update::ReorderPages, nav_page_update::ContentColumnShown, nav_page_update::Gate>;

// ---- Scroll views ---------------------------------------------------------------------

// The zoom factors a "yat.scroll" node allows; native zooming is on only when `max`
// is above 0, and the view then scrolls along both axes.
struct ZoomRange {
    double min = 0.0;
    double max = 0.0;
    friend bool operator==(const ZoomRange&, const ZoomRange&) = default;
};

// Where a drag comes to rest: anywhere, a whole viewport, or a multiple of
// `distance` (no snapping at 0 or less).
struct ScrollSnap {
    enum class Kind : std::uint64_t { None = 0, Paging = 1, Interval = 2 };
    Kind kind = Kind::None;
    double distance = 0.0;
    friend bool operator==(const ScrollSnap&, const ScrollSnap&) = default;
};

// The props of every "yat.scroll" node; never changed after creation. The two
// reserved bytes pass through to the backend unread.
struct ScrollProps {
    std::optional<ZoomRange> zoom;
    ScrollSnap snap;
    bool horizontal = false;
    bool hide_indicators = false;
    std::uint8_t reserved_a = 0;
    bool reports_offset = false;   // the view sends its offsets (event 27)
    bool reports_phases = false;   // the view sends its phases (event 28)
    std::uint8_t reserved_b = 2;
    bool dismiss_keyboard_on_drag = false;
    friend bool operator==(const ScrollProps&, const ScrollProps&) = default;
};

// The zoom factor the program asks a "yat.scroll" node for; the backend keeps it
// within the view's own limits and the viewport's centre in place.
struct ZoomPatch {
    double zoom = 1.0;
    bool animated = false;
    friend bool operator==(const ZoomPatch&, const ZoomPatch&) = default;
};

// ---- Inspectors -----------------------------------------------------------------------

// A "yat.inspector" node: a side pane beside the main content; its pane's width
// and whether it starts open and on the leading edge.
struct InspectorProps {
    double width = 280.0;
    bool open = false;
    bool leading = false;
    friend bool operator==(const InspectorProps&, const InspectorProps&) = default;
};
// A "yat.inspector_pane" node: the flag is the backend's to read.
struct InspectorPaneProps {
    bool flag = false;
    friend bool operator==(const InspectorPaneProps&, const InspectorPaneProps&) = default;
};
namespace inspector_patch {
struct Open { bool open = false; };
}  // namespace inspector_patch
using InspectorPatch = std::variant<inspector_patch::Open>;

// ---- Value controls -------------------------------------------------------------------

// A "yat.piece.colorpicker" node: its tooltip, its colour (components 0..1) and
// whether the alpha component can be edited. Its value update is a bare `spec::Rgba`.
struct ColorProps {
    std::string label;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;
    bool alpha_enabled = false;
};
// A time of day; the value update of a "yat.piece.timepicker" node.
struct ClockTime {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};
struct TimeProps {
    ClockTime time;
};
// A "yat.piece.searchfield" node; its update replaces the text.
struct SearchProps {
    std::string text;
    std::string placeholder;
};
struct SearchPatch {
    std::string text;
};
// A "yat.piece.combobox" node: an editable text with suggested items.
struct ComboProps {
    std::vector<std::string> items;
    std::string text;
    std::string placeholder;
};
namespace combo_patch {
struct Items { std::vector<std::string> items; };
struct Text { std::string text; };
}  // namespace combo_patch
using ComboPatch = std::variant<combo_patch::Items, combo_patch::Text>;

// True exactly for the enabled change carrying true, of the patch types of
// "yat.button", "yat.toggle", "yat.slider", "yat.picker" and "yat.text_field".
bool props_enables_control(const BoxedProps& patch);

// The enabled-state patch of "yat.text_field", "yat.button", "yat.toggle",
// "yat.slider" and "yat.picker"; empty for every other kind.
BoxedProps enabled_patch(std::string_view kind, bool enabled);

// The flag an enabled-state patch carries; nothing for any other value.
std::optional<bool> enabled_of_patch(const BoxedProps& patch);

}  // namespace yat::core
