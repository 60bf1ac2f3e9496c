// The native settings card: a whole-row button for rows that act when clicked,
// or a passive card on a canvas that leaves room for the row's own control.
// The card keeps no state outside its XAML tree: every entry finds its parts
// again from the handle.
#include <cmath>
#include <limits>

#include "host/guard.hpp"
#include "host/handles.hpp"
#include "host/text.hpp"
#include "settings/card_styles.hpp"
#include "yat/platform/xaml/automation.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace automation = ::xaml::Microsoft::UI::Xaml::Automation;
using ::xaml::hstring;

// Affects only the size: card_content draws this glyph at 12 and others at 16.
constexpr std::uint32_t chevron_glyph = 0xE974;

// Either button or canvas is set, which tells a clickable card from a passive one; all members
// stay null for any other element.
struct CardParts {
    muxc::Canvas canvas{nullptr};
    muxc::Button button{nullptr};
    muxc::Border border{nullptr};
    muxc::Grid grid{nullptr};
};

// Relies on the tree shape made by clickable_card and passive_card: the grid is the button's
// content or the canvas's second child. Change the builders and this function together.
CardParts card_parts_of(void* handle) {
    CardParts parts;
    mux::UIElement root = element_of(handle);
    if (!root) return parts;
    if (auto button = root.try_as<muxc::Button>()) {
        parts.button = button;
        parts.grid = button.Content().try_as<muxc::Grid>();
    } else if (auto canvas = root.try_as<muxc::Canvas>()) {
        parts.canvas = canvas;
        auto children = canvas.Children();
        // More than two children are fine, but whatever is added to the canvas must come after the
        // border and the grid.
        if (children.Size() > 1) {
            parts.border = children.GetAt(0).try_as<muxc::Border>();
            parts.grid = children.GetAt(1).try_as<muxc::Grid>();
        }
    }
    return parts;
}

void set_line(const muxc::TextBlock& line, const hstring& text) {
    // Skips the write when the text is unchanged, which spares needless layout work.
    if (line.Text() != text) line.Text(text);
    // Set in both directions, since a line hidden while empty must return when it gets text;
    // collapsed, it takes no height.
    line.Visibility(text.empty() ? mux::Visibility::Collapsed : mux::Visibility::Visible);
}

// Name from the title, or the subtitle when there is no title; help text is
// the subtitle only beside a title.
void set_automation(const muxc::Button& button, const hstring& title, const hstring& subtitle) {
    automation::AutomationProperties::SetName(button, title.empty() ? subtitle : title);
    // Written even when empty, so an update that removes the title also clears the earlier help
    // text.
    automation::AutomationProperties::SetHelpText(button, title.empty() ? hstring() : subtitle);
}

muxc::TextBlock card_line(const hstring& text) {
    muxc::TextBlock line;
    line.Text(text);
    line.TextWrapping(mux::TextWrapping::Wrap);
    if (text.empty()) line.Visibility(mux::Visibility::Collapsed);
    return line;
}

// Builds the shape yat_settings_xaml_card_update looks for: the first child is a panel holding the
// title, then the subtitle. Both lines exist even when empty, so text can be filled in later.
muxc::Grid card_content(const hstring& title, const hstring& subtitle, std::uint32_t glyph, bool destructive) {
    settings::CardStyles& styles = settings::card_styles();
    muxc::Grid grid;
    muxc::ColumnDefinition text_column;
    // The star column takes what the symbol's automatic column leaves, so long text wraps beside
    // the symbol instead of pushing it out.
    text_column.Width(mux::GridLengthHelper_FromValueAndType(1, mux::GridUnitType::Star));
    muxc::ColumnDefinition symbol_column;
    symbol_column.Width(mux::GridLengthHelper_Auto());
    grid.ColumnDefinitions().Append(text_column);
    grid.ColumnDefinitions().Append(symbol_column);
    // Clicks belong to the card's root.
    grid.IsHitTestVisible(false);

    muxc::StackPanel text;
    text.Orientation(muxc::Orientation::Vertical);
    text.VerticalAlignment(mux::VerticalAlignment::Center);
    muxc::Grid::SetColumn(text, 0);
    muxc::TextBlock title_line = card_line(title);
    if (destructive) styles.critical_text(title_line);
    muxc::TextBlock subtitle_line = card_line(subtitle);
    subtitle_line.FontSize(12);
    styles.secondary_text(subtitle_line);
    text.Children().Append(title_line);
    text.Children().Append(subtitle_line);
    grid.Children().Append(text);

    // A glyph of 0 adds no symbol, and the automatic column then shrinks to nothing.
    if (glyph != 0) {
        muxc::FontIcon symbol;
        // One UTF-16 unit: the low 16 bits of the code.
        symbol.Glyph(hstring(std::u16string(1, static_cast<char16_t>(glyph & 0xFFFF))));
        symbol.FontSize(glyph == chevron_glyph ? 12 : 16);
        symbol.VerticalAlignment(mux::VerticalAlignment::Center);
        // The gap belongs to the symbol, so it disappears from cards that have none.
        symbol.Margin({16, 0, 0, 0});
        styles.secondary_icon(symbol);
        muxc::Grid::SetColumn(symbol, 1);
        grid.Children().Append(symbol);
    }
    return grid;
}

muxc::Button clickable_card(const muxc::Grid& grid, const hstring& title, const hstring& subtitle,
                            std::uint64_t context, YatXamlContextFn on_click) {
    muxc::Button button;
    settings::card_styles().apply_card_button(button);
    // 15 plus the button's border of 1 puts the content 16 from the edge, the same left inset a
    // passive card starts with.
    grid.Margin({15, 0, 15, 0});
    grid.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
    grid.VerticalAlignment(mux::VerticalAlignment::Stretch);
    button.Content(grid);
    set_automation(button, title, subtitle);
    // Without a callback the card is still a button but has no click handler; otherwise the
    // context is captured by value and handed back on each click.
    if (on_click != nullptr)
        button.Click([context, on_click](const ::xaml::IInspectable&, const mux::RoutedEventArgs&) { on_click(context); });
    return button;
}

muxc::Canvas passive_card(const muxc::Grid& grid) {
    muxc::Canvas canvas;
    muxc::Border border;
    border.BorderThickness(mux::ThicknessHelper_FromUniformLength(1));
    border.CornerRadius(mux::CornerRadiusHelper_FromUniformRadius(4));
    muxc::Canvas::SetLeft(border, 0);
    muxc::Canvas::SetTop(border, 0);
    // A Canvas does not stretch its children, so the border starts empty and takes its size from
    // the SizeChanged handler below.
    border.Width(0);
    border.Height(0);
    settings::card_styles().apply_chrome(border);
    // Added first so that it is drawn beneath the grid, and because card_parts_of expects it at
    // index 0.
    canvas.Children().Append(border);
    // A starting position only; yat_settings_xaml_card_layout replaces it.
    muxc::Canvas::SetLeft(grid, 16);
    muxc::Canvas::SetTop(grid, 0);
    canvas.Children().Append(grid);
    // The handler holds the border, not the canvas: no cycle through the canvas.
    canvas.SizeChanged([border](const ::xaml::IInspectable&, const mux::SizeChangedEventArgs& args) {
        border.Width(args.NewSize().Width);
        border.Height(args.NewSize().Height);
    });
    return canvas;
}

}  // namespace

namespace body {

void* yat_settings_xaml_card_new(const char* title, const char* subtitle, uint32_t glyph, int32_t clickable,
                                 int32_t destructive, uint64_t context, YatXamlContextFn on_click) {
    const hstring title_text = hstring_from_utf8(title);
    const hstring subtitle_text = hstring_from_utf8(subtitle);
    muxc::Grid grid = card_content(title_text, subtitle_text, glyph, destructive != 0);
    // The context and callback are used only on this path; a passive card ignores them.
    if (clickable != 0) return box_element(clickable_card(grid, title_text, subtitle_text, context, on_click));
    return box_element(passive_card(grid));
}

// The whole shape is checked before anything is written, so the card gets both texts or neither.
// New text can change the height, so the card needs measuring again afterwards.
void yat_settings_xaml_card_update(void* card, const char* title, const char* subtitle) {
    const CardParts parts = card_parts_of(card);
    if (!parts.grid || parts.grid.Children().Size() == 0) return;
    auto text = parts.grid.Children().GetAt(0).try_as<muxc::StackPanel>();
    if (!text || text.Children().Size() < 2) return;
    auto title_line = text.Children().GetAt(0).try_as<muxc::TextBlock>();
    auto subtitle_line = text.Children().GetAt(1).try_as<muxc::TextBlock>();
    if (!title_line || !subtitle_line) return;
    const hstring title_text = hstring_from_utf8(title);
    const hstring subtitle_text = hstring_from_utf8(subtitle);
    set_line(title_line, title_text);
    set_line(subtitle_line, subtitle_text);
    // Only the clickable card carries a name and help text of its own, which must follow the
    // visible lines.
    if (parts.button) set_automation(parts.button, title_text, subtitle_text);
}

void yat_settings_xaml_card_measure(void* card, double width, double* out_width, double* out_height) {
    // Zeroed first, so an unusable handle reports a size of 0 by 0.
    if (out_width != nullptr) *out_width = 0;
    if (out_height != nullptr) *out_height = 0;
    const CardParts parts = card_parts_of(card);
    if (!parts.grid) return;
    // XAML reads NaN in Width or Height as automatic sizing.
    constexpr double automatic = std::numeric_limits<double>::quiet_NaN();
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    // A size fixed by an earlier layout call would come back as the desired size, so both
    // dimensions are made automatic for measuring and the height is restored at the end.
    const double kept_height = parts.grid.Height();
    parts.grid.Width(automatic);
    parts.grid.Height(automatic);
    // A width of 300 wraps the text within 300 and lets the height grow; a negative width measures
    // without a limit, giving the natural width.
    parts.grid.Measure({static_cast<float>(width >= 0 ? width : unbounded), static_cast<float>(unbounded)});
    // The desired size includes the grid's margin, which is 15 on each side in a clickable card.
    const auto desired = parts.grid.DesiredSize();
    if (out_width != nullptr) *out_width = desired.Width;
    if (out_height != nullptr) *out_height = desired.Height;
    // Only a grid on a canvas needs a fixed width; inside a button it stretches, and a fixed width
    // would stop that.
    if (width >= 0 && parts.canvas) parts.grid.Width(width);
    // NaN means no height had been set, so the grid stays automatic.
    if (!std::isnan(kept_height)) parts.grid.Height(kept_height);
}

void yat_settings_xaml_card_layout(void* card, double x, double y, double width, double height) {
    const CardParts parts = card_parts_of(card);
    // A clickable card has no canvas and is left alone, since its grid already fills the button.
    if (!parts.canvas || !parts.grid) return;
    muxc::Canvas::SetLeft(parts.grid, x);
    muxc::Canvas::SetTop(parts.grid, y);
    // These fixed sizes stay until the next layout or measure call changes them.
    parts.grid.Width(width);
    parts.grid.Height(height);
}

}  // namespace body

}  // namespace yat::xaml
