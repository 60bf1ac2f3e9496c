// Row actions of the native list: each action is a swipe item on its edge and
// a line of the row's context menu. The data source rebuilds a cell's actions
// with clear, add..., commit; the collections on screen change only at commit,
// so a set that failed half-way never shows.
#include <algorithm>
#include <cstdlib>

#include "host/guard.hpp"
#include "icons/item_icon.hpp"
#include "list/list_records.hpp"
#include "system/system_queries.hpp"
#include "yat/base/convert.hpp"

namespace yat::xaml::list {
namespace {

std::uint8_t colour_byte(double component) {
    // std::clamp passes NaN through; the saturating cast makes it 0.
    return saturating_cast<std::uint8_t>(std::clamp(component, 0.0, 1.0) * 255.0);
}

// A cell that may carry actions: a row cell of a known list.
struct ActionTarget {
    ListPtr list;
    CellPtr cell;
};
std::optional<ActionTarget> action_target(void* list_handle, void* cell_handle) {
    ListPtr l = find_list(list_handle);
    if (!l) return std::nullopt;
    CellPtr c = find_cell(*l, cell_handle);
    if (!c || c->header_kind) return std::nullopt;
    return ActionTarget{std::move(l), std::move(c)};
}

}  // namespace
}  // namespace yat::xaml::list

namespace yat::xaml::body {

using namespace list;

void yat_winui_list_actions_clear(void* list, void* cell) {
    const auto target = action_target(list, cell);
    if (!target) return;
    target->cell->leading = muxc::SwipeItems();
    target->cell->trailing = muxc::SwipeItems();
    target->cell->menu.Items().Clear();
}

void yat_winui_list_action_add(void* list, void* cell, uint64_t key, int32_t edge, int32_t index, const char* label,
                               const char* glyph, int32_t style, const double* rgba) {
    const auto target = action_target(list, cell);
    if (!target || target->cell->row < 0) return;
    const ::xaml::hstring text = hstring_from_utf8(label);
    muxc::SwipeItem swipe_item;
    swipe_item.Text(text);
    if (rgba != nullptr) {
        swipe_item.Background(mux::Media::SolidColorBrush(::xaml::Windows::UI::Color{
            colour_byte(rgba[3]), colour_byte(rgba[0]), colour_byte(rgba[1]), colour_byte(rgba[2])}));
    } else if (style != 0) {
        swipe_item.Background(mux::Media::SolidColorBrush(::xaml::Windows::UI::Color{255, 0xC4, 0x2B, 0x1C}));
    }
    // What the invocation checks: the cell still shows the row it showed now.
    std::weak_ptr<WinuiList> wl = target->list;
    std::weak_ptr<WinuiListCell> wc = target->cell;
    const std::uint64_t generation = target->cell->generation;
    const std::int32_t row = target->cell->row;
    auto invoke = [wl, wc, generation, row, key, edge, index] {
        ListPtr l = wl.lock();
        CellPtr c = wc.lock();
        if (!l || !c || l->handle == nullptr) return;
        if (c->generation != generation || c->row != row) return;
        if (l->callbacks.action_invoked != nullptr) l->callbacks.action_invoked(l->handle, row, key, edge, index);
    };
    swipe_item.Invoked([invoke](const muxc::SwipeItem&, const muxc::SwipeItemInvokedEventArgs&) { invoke(); });
    muxc::MenuFlyoutItem menu_item;
    menu_item.Text(text);
    menu_item.Click([invoke](const ::xaml::IInspectable&, const mux::RoutedEventArgs&) { invoke(); });
    if (glyph != nullptr && *glyph != '\0') {
        menu_item.Icon(make_item_icon(glyph, nullptr, nullptr));
        muxc::FontIconSource icon;
        icon.FontFamily(mux::Media::FontFamily(hstring_from_utf8(icon_font_face())));
        // Kept to one UTF-16 unit; text that is not hexadecimal reads as 0.
        const auto code = static_cast<char16_t>(std::strtoul(glyph, nullptr, 16) & 0xFFFFu);
        icon.Glyph(::xaml::hstring(std::u16string(1, code)));
        swipe_item.IconSource(icon);
    }
    // Made whole before anything holds it: an item being made ready changes no picture.
    (edge == 0 ? target->cell->leading : target->cell->trailing).Append(swipe_item);
    target->cell->menu.Items().Append(menu_item);
}

void yat_winui_list_actions_commit(void* list, void* cell) {
    const auto target = action_target(list, cell);
    if (!target) return;
    WinuiListCell& c = *target->cell;
    const bool rtl = c.container.FlowDirection() == mux::FlowDirection::RightToLeft;
    const muxc::SwipeItems& left = rtl ? c.trailing : c.leading;
    const muxc::SwipeItems& right = rtl ? c.leading : c.trailing;
    c.swipe.LeftItems(left.Size() > 0 ? left : muxc::SwipeItems{nullptr});
    c.swipe.RightItems(right.Size() > 0 ? right : muxc::SwipeItems{nullptr});
    const bool has_menu = c.menu.Items().Size() > 0;
    c.container.ContextFlyout(has_menu ? mux::Controls::Primitives::FlyoutBase(c.menu)
                                       : mux::Controls::Primitives::FlyoutBase{nullptr});
    c.container.IsTabStop(target->list->selectable || target->list->activatable || has_menu);
}

}  // namespace yat::xaml::body
