// Pointer and key input of an island as routed events, hit testing and focus.
#include "yat/platform/win32/input.hpp"

#include <algorithm>
#include <utility>

#include "hosting/island.hpp"
#include "input/element_input_hooks.hpp"
#include "input/holding_hooks.hpp"
#include "input/pointer_capture_hooks.hpp"
#include "layout/layout.hpp"
#include "layout/scrolling.hpp"
#include "model/properties.hpp"
#include "popups/menus.hpp"
#include "popups/tool_tips.hpp"
#include "render/render.hpp"
#include "text/text_box.hpp"
#include "values/value_controls.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace shapes = Microsoft::UI::Xaml::Shapes;
using namespace impl;

namespace impl {
namespace {
bool edits_text(const Node& n) {
    return class_is(n, muxc::TextBox::class_info()) || class_is(n, muxc::PasswordBox::class_info());
}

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

bool focusable(const Node& n) {
    if (!class_is(n, muxc::Control::class_info())) return n.live && element_tab_stop(n) && !collapsed(n);
    return n.live && get_as<bool>(n, P_Control_IsTabStop) && get_as<bool>(n, P_Control_IsEnabled) && !collapsed(n);
}

template <class Fill>
NodePtr args_of(const ClassInfo& cls, const NodePtr& source, Fill fill) {
    NodePtr a = make_args(cls);
    a->event.source = handle_of(source);
    fill(a->event);
    return a;
}

// Raises `event` on each element from `from` up to the root; once handled, only
// the handlers added for handled events too.
void bubble(const NodePtr& from, const char* event, const NodePtr& args) {
    for (NodePtr n = from; n; n = parent_of(*n)) raise(*n, event, handle_of(args), args->event.handled);
}
void tunnel(const NodePtr& to, const char* event, const NodePtr& args) {
    std::vector<NodePtr> path;
    for (NodePtr n = to; n; n = parent_of(*n)) path.push_back(n);
    for (auto it = path.rbegin(); it != path.rend() && !args->event.handled; ++it) raise(**it, event, handle_of(args));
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

void caret_moved(IslandData& d) {
    d.caret_moved_at = GetTickCount64();
    d.caret_shown = true;
}

void blink_caret(IslandData& d) {
    if (!d.focused || !edits_text(*d.focused)) return;
    text_box_frame(*d.focused);
    bool shown = (GetTickCount64() - d.caret_moved_at) / std::max<UINT>(1, GetCaretBlinkTime()) % 2 == 0;
    if (shown == d.caret_shown) return;
    d.caret_shown = shown;
    note_repaint(d);  // nothing moves: the next frame need not lay anything out
}

std::optional<UINT> caret_blink_due(IslandData& d) {
    if (!d.focused || !edits_text(*d.focused)) return std::nullopt;
    const UINT blink = std::max<UINT>(1, GetCaretBlinkTime());
    return blink - static_cast<UINT>((GetTickCount64() - d.caret_moved_at) % blink);
}

bool focus_element(Node& node, mux::FocusState state) {
    if (!focusable(node)) return false;
    NodePtr island = island_of(node);
    if (!island) return false;
    IslandData& d = island_data(*island);
    NodePtr me = node.me.lock();
    note_picture_change();  // focus visuals and the caret move
    caret_moved(d);
    if (d.focused == me) {
        d.focus_state = state;
        return true;
    }
    NodePtr old = d.focused && d.focused->live ? d.focused : nullptr;
    d.focused = me;
    d.focus_state = state;
    // Tabbing into a text box puts the caret after its text, ready to go on typing.
    if (state == mux::FocusState::Keyboard && edits_text(node)) text_box_focused_by_keyboard(node);
    if (old) bubble(old, "LostFocus", args_of(mux::RoutedEventArgs::class_info(), old, [](EventData&) {}));
    bubble(me, "GotFocus", args_of(mux::RoutedEventArgs::class_info(), me, [](EventData&) {}));
    // A person tabbing to a control out of view sees the page move to it.
    if (state == mux::FocusState::Keyboard && me->live) bring_focus_into_view(*me);
    return true;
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
                note_picture_change();  // hover feedback moves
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
            note_picture_change();  // the pressed look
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
            return;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            if (message == WM_LBUTTONUP && d.focused && edits_text(*d.focused))
                text_box_pointer(*d.focused, message, false, x, y);
            NodePtr captor = end_pointer_capture(island, pointer_id);
            note_picture_change();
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
            int drag_x = GetSystemMetrics(SM_CXDRAG), drag_y = GetSystemMetrics(SM_CYDRAG);
            bool still = std::abs(x - d.press_x) <= drag_x && std::abs(y - d.press_y) <= drag_y;
            NodePtr target = std::exchange(d.press_target, nullptr);
            if (!hit || hit != target || !still) return;
            if (message == WM_RBUTTONUP) {
                if (!tap_event(d, hit, "RightTapped", x, y)->event.handled) request_context(hit, std::pair{x, y});
                return;
            }
            ULONGLONG now = GetTickCount64();
            // The second tap of a double tap is the DoubleTapped event, not a second Tapped.
            if (d.last_tap_target == hit && now - d.last_tap_time <= GetDoubleClickTime() &&
                std::abs(x - d.last_tap_x) <= drag_x && std::abs(y - d.last_tap_y) <= drag_y) {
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
    note_picture_change();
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
    note_picture_change();
    pointer_event(d, d.hovered, "PointerExited", d.pointer_x, d.pointer_y, 0);
    pointer_event(d, hit, "PointerEntered", d.pointer_x, d.pointer_y, 0);
    d.hovered = hit;
    tool_tip_pointer(island, hit, d.pointer_x, d.pointer_y);
}

namespace {
bool tab_once(const Node& n) {
    return class_is(n, mux::UIElement::class_info()) &&
           get_as<mux::Input::KeyboardNavigationMode>(n, P_UIElement_TabFocusNavigation) ==
               mux::Input::KeyboardNavigationMode::Once;
}

// The tab stops of a subtree in tree order; popups keep theirs to themselves.
void collect_tab_stops(const NodePtr& n, std::vector<NodePtr>& out) {
    if (collapsed(*n)) return;
    if (focusable(*n)) out.push_back(n);
    if (!class_is(*n, prim::Popup::class_info()))
        for (const NodePtr& child : n->children) collect_tab_stops(child, out);
}

// A subtree that Tab visits once stands for one stop: the one holding the focus
// already, so the next Tab leaves the subtree; else the subtree's root when it
// takes the keys itself (a list that moves its own row focus), else its selected
// row, else its first stop. Either direction enters at the same stop.
NodePtr once_stop(const NodePtr& root, const std::vector<NodePtr>& stops, const NodePtr& focused) {
    if (std::ranges::find(stops, focused) != stops.end()) return focused;
    if (stops.front() == root) return root;
    for (const NodePtr& stop : stops)
        if (row_selected(*stop)) return stop;
    return stops.front();
}

void collect_tab_order(const NodePtr& n, const NodePtr& focused, std::vector<NodePtr>& out) {
    if (collapsed(*n)) return;
    if (tab_once(*n)) {
        std::vector<NodePtr> stops;
        collect_tab_stops(n, stops);
        if (!stops.empty()) out.push_back(once_stop(n, stops, focused));
        return;
    }
    if (focusable(*n)) out.push_back(n);
    if (!class_is(*n, prim::Popup::class_info()))
        for (const NodePtr& child : n->children) collect_tab_order(child, focused, out);
}

std::vector<NodePtr> tab_order(const IslandData& d) {
    std::vector<NodePtr> all;
    if (d.content) collect_tab_order(d.content, d.focused, all);
    std::ranges::stable_sort(all, [](auto& a, auto& b) {
        return get_as<std::int32_t>(*a, P_Control_TabIndex) < get_as<std::int32_t>(*b, P_Control_TabIndex);
    });
    return all;
}

// Past either end, focus would leave the island: its source is asked to take it.
bool move_focus(Node& island, bool forward) {
    IslandData& d = island_data(island);
    auto order = tab_order(d);
    if (order.empty()) return false;
    auto at = std::ranges::find(order, d.focused);
    if (at == order.end()) return focus_element(*(forward ? order.front() : order.back()), mux::FocusState::Keyboard);
    auto i = static_cast<std::size_t>(at - order.begin());
    if (forward ? i + 1 < order.size() : i > 0)
        return focus_element(*order[forward ? i + 1 : i - 1], mux::FocusState::Keyboard);
    NodePtr focused = d.focused;
    NodePtr args = make_args(mux::Hosting::DesktopWindowXamlSourceTakeFocusRequestedEventArgs::class_info());
    args->event.key = static_cast<std::int32_t>(forward ? mux::Hosting::XamlSourceFocusNavigationReason::First
                                                        : mux::Hosting::XamlSourceFocusNavigationReason::Last);
    raise(island, "TakeFocusRequested", handle_of(args));
    return d.focused != focused;
}

bool navigate_into(Node& island, mux::Hosting::XamlSourceFocusNavigationReason reason) {
    auto order = tab_order(island_data(island));
    if (order.empty()) return false;
    NodePtr target = reason == mux::Hosting::XamlSourceFocusNavigationReason::Last ? order.back() : order.front();
    return focus_element(*target, mux::FocusState::Keyboard);
}

}  // namespace

bool move_focus_in(Node& island, bool forward) { return move_focus(island, forward); }

void key_message(Node& island, const MSG& message) {
    IslandData& d = island_data(island);
    NodePtr target = d.focused && d.focused->live ? d.focused : d.content;
    if (!target) return;
    caret_moved(d);  // typing and moving through the text show the caret at once
    bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    if (down) dismiss_tool_tip(island);
    const KeyHandling by_key;
    if (menu_takes_key(island, message)) return;
    if (down || up) {
        auto key = static_cast<WORD>(message.wParam);
        auto make = [&] {
            return args_of(mux::Input::KeyRoutedEventArgs::class_info(), target, [&](EventData& e) {
                e.key = key;
                e.key_was_down = down && (message.lParam & (LPARAM{1} << 30)) != 0;
            });
        };
        NodePtr preview = make();
        tunnel(target, down ? "PreviewKeyDown" : "PreviewKeyUp", preview);
        if (preview->event.handled) return;
        NodePtr routed = make();
        bubble(target, down ? "KeyDown" : "KeyUp", routed);
        if (routed->event.handled || !down) return;
        // A text box's own keys (its shortcuts among them) come before accelerators.
        if (edits_text(*target) && text_box_key(*target, key)) return;
        if (menu_key(island, target, key)) return;
        if (key == VK_TAB) {
            move_focus(island, !(GetKeyState(VK_SHIFT) & 0x8000));
            return;
        }
        if (value_control_key(*target, key)) return;
        if ((key == VK_SPACE || key == VK_RETURN) && class_is(*target, prim::ButtonBase::class_info()) &&
            get_as<bool>(*target, P_Control_IsEnabled)) {
            click(target);
            return;
        }
        if (scroll_by_key(*target, key, edits_text(*target))) return;
        TranslateMessage(&message);  // the typed text comes back as WM_CHAR
        return;
    }
    auto ch = static_cast<char16_t>(message.wParam);
    NodePtr args = args_of(mux::Input::CharacterReceivedRoutedEventArgs::class_info(), target,
                           [&](EventData& e) {
                               e.character = ch;
                               // A character carries its key's message data: bit 30 set means an auto-repeat.
                               e.key_was_down = (message.lParam & (LPARAM{1} << 30)) != 0;
                           });
    bubble(target, "CharacterReceived", args);
    if (!args->event.handled && edits_text(*target)) text_box_character(*target, ch);
}
}  // namespace impl

namespace Microsoft::UI::Xaml::Hosting {
XamlSourceFocusNavigationRequest DesktopWindowXamlSourceTakeFocusRequestedEventArgs::Request() const {
    return XamlSourceFocusNavigationRequest(static_cast<XamlSourceFocusNavigationReason>(self(*this).event.key));
}
XamlSourceFocusNavigationResult DesktopWindowXamlSource::NavigateFocus(
    const XamlSourceFocusNavigationRequest& request) const {
    take_fault("DesktopWindowXamlSource.NavigateFocus");
    return XamlSourceFocusNavigationResult(navigate_into(self(*this), request.Reason()));
}
event_token DesktopWindowXamlSource::TakeFocusRequested(const TakeFocusRequestedHandler& handler) const {
    return add_handler(self(*this), "TakeFocusRequested",
                       [handler](const IInspectable& sender, const IInspectable& args) {
                           handler(sender.as<DesktopWindowXamlSource>(),
                                   args.as<DesktopWindowXamlSourceTakeFocusRequestedEventArgs>());
                       });
}
void DesktopWindowXamlSource::TakeFocusRequested(const event_token& token) const {
    remove_handler(self(*this), "TakeFocusRequested", token);
}
}  // namespace Microsoft::UI::Xaml::Hosting

namespace Microsoft::UI::Xaml::Controls {
Xaml::FocusState Control::FocusState() const {
    Node& n = self(*this);
    NodePtr island = island_of(n);
    if (!island) return Xaml::FocusState::Unfocused;
    IslandData& d = island_data(*island);
    return d.focused.get() == &n ? d.focus_state : Xaml::FocusState::Unfocused;
}
}  // namespace Microsoft::UI::Xaml::Controls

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

IInspectable FocusManager::GetFocusedElement(const Xaml::XamlRoot& root) {
    if (!root) return nullptr;
    UIElement content = root.Content();
    if (!content) return nullptr;
    NodePtr island = island_of(self(content));
    if (!island) return nullptr;
    NodePtr f = island_data(*island).focused;
    return f && f->live ? handle_of(f) : nullptr;
}
bool FocusManager::TryMoveFocus(FocusNavigationDirection direction, const Xaml::XamlRoot& root) {
    if (!root || (direction != FocusNavigationDirection::Next && direction != FocusNavigationDirection::Previous))
        return false;
    UIElement content = root.Content();
    NodePtr island = content ? island_of(self(content)) : nullptr;
    return island && move_focus_in(*island, direction == FocusNavigationDirection::Next);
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
