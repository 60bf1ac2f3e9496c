// Focus in an island and the keys it routes: focusing an element (the caret
// shown at once, its blink), Tab through the tab order and out of the island,
// and keys and characters as routed events to the focused element.
#include "yat/platform/win32/input.hpp"

#include <algorithm>
#include <vector>

#include "hosting/island.hpp"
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
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
using namespace impl;

namespace impl {
namespace {
// Raises `event` on each element from the root down to `to`, until one handles it.
void tunnel(const NodePtr& to, const char* event, const NodePtr& args) {
    std::vector<NodePtr> path;
    for (NodePtr n = to; n; n = parent_of(*n)) path.push_back(n);
    for (auto it = path.rbegin(); it != path.rend() && !args->event.handled; ++it) raise(**it, event, handle_of(args));
}
}  // namespace

void caret_moved(IslandData& d) {
    d.caret_moved_at = GetTickCount64();
    d.caret_shown = true;
}

void blink_caret(IslandData& d) {
    if (!d.focused || !edits_text(*d.focused)) return;
    if (!yat::platform::win32::picture_seen(d.host)) return;  // nobody would see it blink
    text_box_frame(*d.focused);
    if (!d.window_focused) return;  // no caret shows without the keyboard
    bool shown = (GetTickCount64() - d.caret_moved_at) / std::max<UINT>(1, GetCaretBlinkTime()) % 2 == 0;
    if (shown == d.caret_shown) return;
    d.caret_shown = shown;
    note_repaint(d);  // nothing moves: the next frame need not lay anything out
}

std::optional<UINT> caret_blink_due(IslandData& d) {
    if (!d.window_focused || !d.focused || !edits_text(*d.focused)) return std::nullopt;
    if (!yat::platform::win32::picture_seen(d.host)) return std::nullopt;  // back in sight wakes the frames
    const UINT blink = std::max<UINT>(1, GetCaretBlinkTime());
    return blink - static_cast<UINT>((GetTickCount64() - d.caret_moved_at) % blink);
}

bool focus_element(Node& node, mux::FocusState state) {
    if (!focusable(node)) return false;
    NodePtr island = island_of(node);
    if (!island) return false;
    IslandData& d = island_data(*island);
    NodePtr me = node.me.lock();
    note_focus_moved(d.focused && d.focused->live ? d.focused : nullptr, me);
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

// A TabIndex orders an element's subtree among its siblings, the tree's order
// standing for equal ones: a toolbar with a lower index comes before the panes
// beside it, whatever it holds, and nothing inside them moves out of place.
void collect_tab_order(const NodePtr& n, const NodePtr& focused, std::vector<NodePtr>& out) {
    if (collapsed(*n)) return;
    if (tab_once(*n)) {
        std::vector<NodePtr> stops;
        collect_tab_stops(n, stops);
        if (!stops.empty()) out.push_back(once_stop(n, stops, focused));
        return;
    }
    if (focusable(*n)) out.push_back(n);
    if (class_is(*n, prim::Popup::class_info())) return;
    std::vector<NodePtr> children = n->children;
    std::ranges::stable_sort(children, std::less{}, [](const NodePtr& child) {
        return class_is(*child, mux::Controls::Control::class_info()) ? get_as<std::int32_t>(*child, P_Control_TabIndex)
                                                                      : INT32_MAX;
    });
    for (const NodePtr& child : children) collect_tab_order(child, focused, out);
}

std::vector<NodePtr> tab_order(const IslandData& d) {
    std::vector<NodePtr> all;
    if (d.content) collect_tab_order(d.content, d.focused, all);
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
            click_button(target);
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

namespace Microsoft::UI::Xaml::Input {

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
