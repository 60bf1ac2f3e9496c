// Pointer input of an island as routed events (presses, moves, the wheel, the
// hover), and hit testing. Keys and focus are keys_and_focus.cpp's.
#include "yat/platform/win32/input.hpp"

#include <algorithm>
#include <utility>

#include "hosting/island.hpp"
#include "input/element_input_hooks.hpp"
#include "input/holding_hooks.hpp"
#include "input/pointer_capture_hooks.hpp"
#include "input/routed_input.hpp"
#include "layout/layout.hpp"
#include "layout/scrolling.hpp"
#include "model/properties.hpp"
#include "popups/menus.hpp"
#include "popups/tool_tips.hpp"
#include "render/render.hpp"
#include "text/text_box.hpp"
#include "values/value_controls.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/drag_box.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace shapes = Microsoft::UI::Xaml::Shapes;
using namespace impl;

namespace impl {
namespace {
bool hits_itself(const Node& n) {
    // A flyout's or drop-down's panel is painted in the theme's fill: a press on its rim stays inside.
    if (hits_as_menu_part(n) || is_flyout_presenter(n)) return true;
    auto has = [&](const PropertyInfo& p) { return static_cast<bool>(get_as<IInspectable>(n, p)); };
    if (class_is(n, muxc::Panel::class_info())) return has(P_Panel_Background);
    if (class_is(n, muxc::Border::class_info())) return has(P_Border_Background) || has(P_Border_BorderBrush);
    if (class_is(n, shapes::Shape::class_info())) return has(P_Shape_Fill);
    // The controls' templates give buttons and text boxes a background; other controls hit with one.
    if (class_is(n, prim::ButtonBase::class_info()) || class_is(n, muxc::TextBox::class_info()) ||
        class_is(n, muxc::PasswordBox::class_info()) || class_is(n, muxc::ListViewItem::class_info()) ||
        class_is(n, muxc::ItemContainer::class_info()))
        return true;
    // A scroll viewer takes the wheel and taps over its whole viewport, content or not, and its bars.
    if (class_is(n, muxc::ScrollContentPresenter::class_info()) || class_is(n, prim::ScrollBar::class_info()))
        return true;
    if (value_control_hits(n)) return true;
    if (class_is(n, muxc::Control::class_info())) return has(P_Control_Background);
    return class_is(n, muxc::TextBlock::class_info());
}

NodePtr hit_in(const NodePtr& n, double x, double y, double ox, double oy) {
    if (collapsed(*n) ||
        (class_is(*n, mux::UIElement::class_info()) && !get_as<bool>(*n, P_UIElement_IsHitTestVisible)))
        return nullptr;
    double nx = ox + n->layout.x, ny = oy + n->layout.y;
    // What a scroll viewer has scrolled out of its viewport is not there to hit.
    if (class_is(*n, muxc::ScrollContentPresenter::class_info()) &&
        !(x >= nx && y >= ny && x < nx + n->layout.w && y < ny + n->layout.h))
        return nullptr;
    if (!class_is(*n, prim::Popup::class_info())) {
        // Topmost first: higher ZIndex, then later in order.
        std::vector<std::pair<std::int32_t, std::size_t>> order;
        for (std::size_t i = 0; i < n->children.size(); ++i)
            order.emplace_back(get_as<std::int32_t>(*n->children[i], P_Canvas_ZIndex), i);
        std::ranges::stable_sort(
            order, [](auto& a, auto& b) { return a.first > b.first || (a.first == b.first && a.second > b.second); });
        for (auto& [z, i] : order)
            if (NodePtr hit = hit_in(n->children[i], x, y, nx, ny)) return hit;
    }
    if (x >= nx && y >= ny && x < nx + n->layout.w && y < ny + n->layout.h && hits_itself(*n) &&
        value_control_hits_at(*n, x - nx, y - ny))
        return n;
    return nullptr;
}

template <class Pred>
NodePtr nearest(NodePtr n, Pred pred) {
    for (; n; n = parent_of(*n))
        if (pred(*n)) return n;
    return nullptr;
}

NodePtr pointer_args(IslandData& d, const NodePtr& target, double x, double y, WPARAM keys, int wheel = 0) {
    return args_of(mux::Input::PointerRoutedEventArgs::class_info(), target, [&](EventData& e) {
        e.x = x;
        e.y = y;
        e.device = static_cast<std::int32_t>(d.device);
        e.pointer_id = d.pointer_id;
        e.buttons.MouseWheelDelta = wheel;
        e.buttons.IsLeftButtonPressed = keys & MK_LBUTTON;
        e.buttons.IsRightButtonPressed = keys & MK_RBUTTON;
        e.modifiers = ((keys & MK_CONTROL) ? 1u : 0u) | ((keys & MK_SHIFT) ? 4u : 0u);
    });
}

void pointer_event(IslandData& d, const NodePtr& target, const char* event, double x, double y, WPARAM keys) {
    if (target) bubble(target, event, pointer_args(d, target, x, y, keys));
}

NodePtr tap_event(IslandData& d, const NodePtr& target, const char* event, double x, double y) {
    NodePtr args = args_of(mux::Input::TappedRoutedEventArgs::class_info(), target, [&](EventData& e) {
        e.x = x;
        e.y = y;
        e.device = static_cast<std::int32_t>(d.device);
    });
    bubble(target, event, args);
    return args;
}

void click(const NodePtr& button) {
    // A radio button is checked by a click, never unchecked.
    if (class_is(*button, muxc::RadioButton::class_info())) {
        set_local(*button, P_ToggleButton_IsChecked, Value(true));
    } else if (class_is(*button, prim::ToggleButton::class_info())) {
        auto checked = get_as<Windows::Foundation::IReference<bool>>(*button, P_ToggleButton_IsChecked);
        set_local(*button, P_ToggleButton_IsChecked, Value(!(checked && checked.Value())));
    }
    raise(*button, "Click", handle_of(args_of(mux::RoutedEventArgs::class_info(), button, [](EventData&) {})));
    open_button_flyout(*button);
}

// Closes the light-dismiss popups a press at `hit` lies outside of; true when
// the press is spent on that and goes nowhere else.
bool light_dismiss(IslandData& d, const NodePtr& hit) {
    bool spent = false;
    for (const NodePtr& popup : open_popups(d)) {
        if (!get_as<bool>(*popup, P_Popup_IsLightDismissEnabled)) continue;
        bool inside = false;
        for (NodePtr n = hit; n; n = parent_of(*n)) inside |= n == popup;
        if (inside) continue;
        spent |= !press_passes_dismissed(hit, *popup);
        set_local(*popup, P_Popup_IsOpen, false);
    }
    return spent;
}
}  // namespace

bool edits_text(const Node& n) {
    return class_is(n, muxc::TextBox::class_info()) || class_is(n, muxc::PasswordBox::class_info());
}

bool focusable(const Node& n) {
    if (!class_is(n, muxc::Control::class_info())) return n.live && element_tab_stop(n) && !collapsed(n);
    return n.live && get_as<bool>(n, P_Control_IsTabStop) && get_as<bool>(n, P_Control_IsEnabled) && !collapsed(n);
}

// Raises `event` on each element from `from` up to the root; once handled, only
// the handlers added for handled events too.
void bubble(const NodePtr& from, const char* event, const NodePtr& args) {
    for (NodePtr n = from; n; n = parent_of(*n)) raise(*n, event, handle_of(args), args->event.handled);
}

void click_button(const NodePtr& button) { click(button); }

NodePtr hit_test(IslandData& d, double x, double y) {
    auto popups = open_popups(d);
    for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        if (NodePtr child = single_child(**it)) {
            auto [ox, oy] = origin_of(**it);
            if (NodePtr hit = hit_in(child, x, y, ox, oy)) return hit;
        }
    return d.content ? hit_in(d.content, x, y, 0, 0) : nullptr;
}

void wheel_message(Node& island, int delta, bool horizontal, WPARAM keys, double x, double y) {
    IslandData& d = island_data(island);
    d.device = Microsoft::UI::Input::PointerDeviceType::Mouse;
    d.pointer_id = 1;
    d.pointer_known = true;
    d.pointer_x = x;
    d.pointer_y = y;
    dismiss_tool_tip(island);
    NodePtr target = hit_test(d, x, y);
    if (!target) return;
    NodePtr a = pointer_args(d, target, x, y, keys, delta);
    a->event.buttons.IsHorizontalMouseWheel = horizontal;
    // The innermost scroll viewer (or text box of many lines) that can move
    // takes the notch once its own handlers have seen it.
    for (NodePtr n = target; n; n = parent_of(*n)) {
        raise(*n, "PointerWheelChanged", handle_of(a), a->event.handled);
        if (a->event.handled || (keys & MK_CONTROL)) continue;
        bool moved = class_is(*n, muxc::ScrollViewer::class_info())
                         ? scroll_by_wheel(*n, delta, horizontal)
                         : !horizontal && edits_text(*n) && text_box_wheel(*n, delta);
        if (moved) a->event.handled = true;
    }
}

void pointer_message(Node& island, UINT message, WPARAM keys, double x, double y,
                     Microsoft::UI::Input::PointerDeviceType device, std::uint32_t pointer_id) {
    IslandData& d = island_data(island);
    d.device = device;
    d.pointer_id = pointer_id;
    // A pen or a finger lifted leaves nothing resting over the content.
    d.pointer_known = device == Microsoft::UI::Input::PointerDeviceType::Mouse;
    d.pointer_x = x;
    d.pointer_y = y;
    // A press goes to what the island holds now: content put in since the last
    // frame (the editor of the item a click chose) is laid out first, as that
    // frame would, or the press finds nothing where the content is drawn.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) layout_frame(island);
    NodePtr hit = hit_test(d, x, y);
    if (message == WM_MOUSEMOVE && d.pointer_known) {
        // Asked again at each move, as the window layer forgets it once the leave is told.
        TRACKMOUSEEVENT track{.dwFlags = TME_LEAVE, .hwndTrack = d.window};
        TrackMouseEvent(&track);
        tool_tip_pointer(island, hit, x, y);
    }
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || !d.pointer_known) dismiss_tool_tip(island);
    // A press that dismisses a popup only closes it: neither it nor its release
    // reaches what lies under the pointer, so closing a calendar over a switch
    // leaves the switch as it was.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        if (light_dismiss(d, hit)) {
            note_picture_change();
            d.dismissing_press = true;
            return;
        }
    } else if (d.dismissing_press && (message == WM_LBUTTONUP || message == WM_RBUTTONUP)) {
        d.dismissing_press = false;
        return;
    }
    if (drag_pointer(island, message, keys, x, y, hit)) return;  // drag_drop.cpp
    text_pointer(hit, d.press_target, message, keys & MK_LBUTTON, x, y);
    hold_pointer(island, message, hit, x, y, device);
    switch (message) {
        case WM_MOUSEMOVE:
            if (hit != d.hovered) {
                note_hover_moved(d.hovered, hit);
                pointer_event(d, d.hovered, "PointerExited", x, y, keys);
                pointer_event(d, hit, "PointerEntered", x, y, keys);
                d.hovered = hit;
            }
            // A captured pointer moves on its captor wherever it is.
            if (NodePtr captor = pointer_captor(island, pointer_id))
                pointer_event(d, captor, "PointerMoved", x, y, keys);
            else
                pointer_event(d, hit, "PointerMoved", x, y, keys);
            if (d.press_target && (keys & MK_LBUTTON)) value_control_pointer(d, d.press_target, message, x, y);
            if (d.focused && edits_text(*d.focused)) text_box_pointer(*d.focused, message, keys & MK_LBUTTON, x, y);
            if (d.press_target && (keys & MK_LBUTTON) && class_is(*d.press_target, prim::ScrollBar::class_info()))
                scroll_bar_pointer(*d.press_target, message, x, y);
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (message == WM_LBUTTONDOWN) value_control_pointer(d, hit, message, x, y);
            // The pressed look of the elements under the pointer, as a hover's;
            // what the press itself changes (the focus, a caret) notes its own.
            note_press_moved(d.press_target, hit);
            if (!d.caret_shown) note_repaint(d);  // a blink had hidden it: it shows at once
            caret_moved(d);
            d.press_target = hit;
            d.press_x = x;
            d.press_y = y;
            d.right_pressed = message == WM_RBUTTONDOWN;
            if (message == WM_LBUTTONDOWN)
                d.pressed_button = nearest(hit, [](const Node& n) {
                    return class_is(n, prim::ButtonBase::class_info()) && get_as<bool>(n, P_Control_IsEnabled);
                });
            // A press on a menu leaves the focus where it was: an Edit command
            // then acts on the text box the person was in. So does a press on a
            // control that takes no focus on interaction, and one in a popup
            // outside any of its controls: it never focuses the page behind.
            if (NodePtr f = nearest(hit, hits_as_menu_part) ? nullptr : nearest(hit, [](const Node& n) {
                    return focusable(n) || class_is(n, prim::Popup::class_info());
                }); f && focusable(*f) && get_as<bool>(*f, P_UIElement_AllowFocusOnInteraction)) {
                focus_element(*f, mux::FocusState::Pointer);
                if (message == WM_LBUTTONDOWN && edits_text(*f)) text_box_pointer(*f, message, true, x, y);
            }
            pointer_event(d, hit, "PointerPressed", x, y, keys);
            if (hit && message == WM_LBUTTONDOWN && class_is(*hit, prim::ScrollBar::class_info()))
                scroll_bar_pointer(*hit, message, x, y);
            // A thumb taken follows the pointer until the release, wherever it goes:
            // off the box, off the window, over the window manager's frame.
            if ((hit && class_is(*hit, prim::ScrollBar::class_info()) && scroll_bar_thumb_held(*hit)) ||
                (d.focused && edits_text(*d.focused) && text_box_thumb_held(*d.focused)))
                SetCapture(d.window);
            return;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            if (message == WM_LBUTTONUP && d.focused && edits_text(*d.focused))
                text_box_pointer(*d.focused, message, false, x, y);
            if (message == WM_LBUTTONUP && GetCapture() == d.window) ReleaseCapture();
            NodePtr captor = end_pointer_capture(island, pointer_id);
            note_press_moved(d.press_target, nullptr);
            pointer_event(d, captor ? captor : hit, "PointerReleased", x, y, keys);
            if (message == WM_LBUTTONUP) value_control_pointer(d, hit, message, x, y);
            if (d.press_target && message == WM_LBUTTONUP && class_is(*d.press_target, prim::ScrollBar::class_info()))
                scroll_bar_pointer(*d.press_target, message, x, y);
            if (captor)
                pointer_event(d, captor, "PointerCaptureLost", x, y, keys);
            else if (d.press_target && d.press_target->live)
                pointer_event(d, d.press_target, "PointerCaptureLost", x, y, keys);
            NodePtr pressed = std::exchange(d.pressed_button, nullptr);
            // A click is its button's: the list item around the button is not chosen by it.
            const bool clicked = pressed && nearest(hit, [&](const Node& n) { return &n == pressed.get(); });
            if (clicked) click(pressed);
            if (message == WM_LBUTTONUP) menu_pointer_released(d.press_target, hit);
            if (message == WM_LBUTTONUP && hold_released(island, x, y)) return void(d.press_target = nullptr);
            const auto slop = yat::platform::xaml::drag_box(d.scale);
            bool still = slop.holds(x - d.press_x, y - d.press_y);
            NodePtr target = std::exchange(d.press_target, nullptr);
            if (!hit || hit != target || !still) return;
            if (message == WM_RBUTTONUP) {
                if (!tap_event(d, hit, "RightTapped", x, y)->event.handled) request_context(hit, std::pair{x, y});
                return;
            }
            ULONGLONG now = GetTickCount64();
            // The second tap of a double tap is the DoubleTapped event, not a second Tapped.
            if (d.last_tap_target == hit && now - d.last_tap_time <= GetDoubleClickTime() &&
                slop.holds(x - d.last_tap_x, y - d.last_tap_y)) {
                if (!clicked) item_tapped(hit, keys & MK_CONTROL);
                tap_event(d, hit, "DoubleTapped", x, y);
                d.last_tap_target = nullptr;
                return;
            }
            tap_event(d, hit, "Tapped", x, y);
            if (!clicked) item_tapped(hit, keys & MK_CONTROL);
            d.last_tap_target = hit;
            d.last_tap_time = now;
            d.last_tap_x = x;
            d.last_tap_y = y;
            return;
        }
        default:
            return;
    }
}

void pointer_left(Node& island) {
    IslandData& d = island_data(island);
    // No longer resting anywhere here, so no frame hands the hover back.
    d.pointer_known = false;
    tool_tip_pointer(island, nullptr, d.pointer_x, d.pointer_y);
    if (!d.hovered) return;
    note_hover_moved(d.hovered, nullptr);
    pointer_event(d, d.hovered, "PointerExited", d.pointer_x, d.pointer_y, 0);
    d.hovered = nullptr;
}

void refresh_hover(Node& island) {
    IslandData& d = island_data(island);
    const std::uint64_t now = picture_change_count();
    if (d.hover_checked == now) return;
    d.hover_checked = now;
    // While a button is held the press owns the pointer: its release settles the hover.
    if (!d.pointer_known || d.press_target) return;
    NodePtr hit = hit_test(d, d.pointer_x, d.pointer_y);
    if (hit == d.hovered) return;
    note_hover_moved(d.hovered, hit);
    pointer_event(d, d.hovered, "PointerExited", d.pointer_x, d.pointer_y, 0);
    pointer_event(d, hit, "PointerEntered", d.pointer_x, d.pointer_y, 0);
    d.hovered = hit;
    tool_tip_pointer(island, hit, d.pointer_x, d.pointer_y);
}

}  // namespace impl

namespace Microsoft::UI::Xaml::Controls::Primitives {
bool ButtonBase::IsPressed() const {
    Node& n = self(*this);
    NodePtr island = island_of(n);
    return island && island_data(*island).pressed_button.get() == &n;
}
}  // namespace Microsoft::UI::Xaml::Controls::Primitives

namespace Microsoft::UI::Xaml::Input {

UI::Input::PointerPoint PointerRoutedEventArgs::GetCurrentPoint(const UIElement& relative_to) const {
    auto& e = self(*this).event;
    double ox = 0, oy = 0;
    if (relative_to) std::tie(ox, oy) = origin_of(self(relative_to));
    return UI::Input::PointerPoint({static_cast<float>(e.x - ox), static_cast<float>(e.y - oy)}, e.buttons,
                                   e.pointer_id, static_cast<UI::Input::PointerDeviceType>(e.device));
}
Point TappedRoutedEventArgs::GetPosition(const UIElement& relative_to) const {
    auto& e = self(*this).event;
    double ox = 0, oy = 0;
    if (relative_to) std::tie(ox, oy) = origin_of(self(relative_to));
    return {static_cast<float>(e.x - ox), static_cast<float>(e.y - oy)};
}

}  // namespace Microsoft::UI::Xaml::Input

}  // namespace xaml

namespace xaml::Microsoft::UI::Xaml::Media {
using namespace ::xaml::impl;
std::int32_t VisualTreeHelper::GetChildrenCount(const DependencyObject& element) {
    return static_cast<std::int32_t>(self(element).children.size());
}
DependencyObject VisualTreeHelper::GetChild(const DependencyObject& element, std::int32_t index) {
    Node& n = self(element);
    if (index < 0 || static_cast<std::size_t>(index) >= n.children.size()) throw hresult_error(E_INVALIDARG);
    return as_handle<DependencyObject>(n.children[static_cast<std::size_t>(index)]);
}
DependencyObject VisualTreeHelper::GetParent(const DependencyObject& element) {
    NodePtr p = parent_of(self(element));
    return p ? as_handle<DependencyObject>(p) : DependencyObject(nullptr);
}
std::vector<Controls::Primitives::Popup> VisualTreeHelper::GetOpenPopupsForXamlRoot(const Xaml::XamlRoot& root) {
    std::vector<Controls::Primitives::Popup> popups;
    UIElement content = root ? root.Content() : nullptr;
    NodePtr island = content ? island_of(self(content)) : nullptr;
    if (island)
        for (const NodePtr& p : open_popups(island_data(*island)))
            popups.push_back(as_handle<Controls::Primitives::Popup>(p));
    return popups;
}
}  // namespace xaml::Microsoft::UI::Xaml::Media
