// Keyboard accelerators, the context key, F10 and Escape for menus, context
// requests' arguments, menu bars and ToolTipService.
#include <algorithm>
#include <cwctype>
#include <iterator>

#include "input/accelerator_processing_hooks.hpp"
#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "popups/menus.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
using namespace impl;

namespace impl {
namespace {

using AcceleratorList = Windows::Foundation::Collections::IVector<mux::Input::KeyboardAccelerator>;
struct Accelerators {
    AcceleratorList list = single_threaded_vector<mux::Input::KeyboardAccelerator>();
};
struct MenuBarParts {
    NodePtr row;    // a menu bar's StackPanel of titles
    NodePtr title;  // a title's TextBlock
    NodePtr menu;   // a title's MenuFlyout
};

const AcceleratorList* accelerators_of(const Node& n) {
    for (auto& [tag, record] : n.states)
        if (tag == state_tag<Accelerators>()) return &static_cast<Accelerators*>(record.get())->list;
    return nullptr;
}

bool key_is_down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

std::uint32_t modifiers_down() {
    return (key_is_down(VK_CONTROL) ? 1u : 0u) | (key_is_down(VK_MENU) ? 2u : 0u) | (key_is_down(VK_SHIFT) ? 4u : 0u);
}

bool owner_enabled(const Node& n) {
    return !n.live || !class_is(n, muxc::Control::class_info()) || get_as<bool>(n, P_Control_IsEnabled);
}

// The flyouts an element carries and the menus of a menu bar: their items may hold accelerators too.
void menus_of(const Node& n, std::vector<NodePtr>& out) {
    auto add_menu = [&](const NodePtr& flyout) {
        if (!flyout || !class_is(*flyout, muxc::MenuFlyout::class_info())) return;
        for (auto item : muxc::MenuFlyout(take_node, flyout).Items()) out.push_back(item.node());
    };
    if (class_is(n, mux::UIElement::class_info())) add_menu(get_as<IInspectable>(n, P_UIElement_ContextFlyout).node());
    if (class_is(n, muxc::Button::class_info())) add_menu(get_as<IInspectable>(n, P_Button_Flyout).node());
    if (class_is(n, muxc::MenuBarItem::class_info())) add_menu(state_of<MenuBarParts>(const_cast<Node&>(n)).menu);
    if (class_is(n, muxc::MenuFlyoutSubItem::class_info()))
        for (auto item : muxc::MenuFlyoutSubItem(take_node, n.me.lock()).Items()) out.push_back(item.node());
}

// The island's shown elements in tree order; with `menus`, the items of the
// menus they carry after each.
std::vector<NodePtr> shown_elements(const NodePtr& root, bool menus) {
    std::vector<NodePtr> order;
    std::vector<NodePtr> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        NodePtr n = stack.back();
        stack.pop_back();
        if (collapsed(*n)) continue;
        order.push_back(n);
        std::vector<NodePtr> more(n->children.rbegin(), n->children.rend());
        if (menus) menus_of(*n, more);
        stack.insert(stack.end(), more.begin(), more.end());
    }
    return order;
}

// Elements in the order their accelerators are tried: the focused element and
// its ancestors, then the whole island, menus included. While a dialog is
// open only what it shows counts: nothing behind it may run.
std::vector<NodePtr> accelerator_owners(Node& island, const NodePtr& target) {
    NodePtr scope = dialog_root(island);
    std::vector<NodePtr> order;
    for (NodePtr n = target; n; n = parent_of(*n)) order.push_back(n);
    if (scope && std::ranges::find(order, scope) == order.end()) order.clear();
    std::ranges::copy(shown_elements(scope ? scope : island_data(island).content, true), std::back_inserter(order));
    return order;
}

// Invokes what owns the accelerator: a menu item, a button; other owners only hear Invoked.
void invoke_owner(const NodePtr& owner) {
    if (class_is(*owner, muxc::MenuFlyoutItemBase::class_info())) return invoke_menu_item(owner);
    if (class_is(*owner, prim::ButtonBase::class_info())) click_button(owner);
}

// Alt and a letter open the menu bar title whose AccessKey it is.
bool open_by_access_key(IslandData& d, WORD key) {
    if (modifiers_down() != 2 || key < 'A' || key > 'Z') return false;
    for (const NodePtr& n : shown_elements(d.content, false)) {
        if (!class_is(*n, muxc::MenuBarItem::class_info()) || !get_as<bool>(*n, P_Control_IsEnabled)) continue;
        std::u16string access = get_as<hstring>(*n, P_UIElement_AccessKey).str();
        if (access.size() == 1 && static_cast<WORD>(std::towupper(access[0])) == key) {
            open_menu_bar_item(n);
            return true;
        }
    }
    return false;
}

// The thread's accelerators, wherever they are: most keys are none's, and the
// island is searched for the owners only of a key that is one's.
std::vector<std::weak_ptr<Node>>& made_accelerators() {
    static thread_local std::vector<std::weak_ptr<Node>> made;
    return made;
}
void forget_made_accelerators() { made_accelerators().clear(); }

bool any_accelerator_for(WORD key, std::uint32_t mods) {
    auto& made = made_accelerators();
    bool found = false;
    std::erase_if(made, [&](const std::weak_ptr<Node>& w) {
        NodePtr acc = w.lock();
        if (!acc) return true;
        found = found || (get_as<std::int32_t>(*acc, P_KeyboardAccelerator_Key) == key &&
                          static_cast<std::uint32_t>(get_as<std::int32_t>(*acc, P_KeyboardAccelerator_Modifiers)) == mods);
        return false;
    });
    return found;
}

bool run_accelerators(Node& island, const NodePtr& target, WORD key) {
    if (key == VK_CONTROL || key == VK_SHIFT || key == VK_MENU) return false;
    std::uint32_t mods = modifiers_down();
    if (!any_accelerator_for(key, mods) || accelerators_taken(target, key, mods)) return false;
    for (const NodePtr& owner : accelerator_owners(island, target)) {
        const AcceleratorList* list = accelerators_of(*owner);
        if (!list || !owner_enabled(*owner)) continue;
        // Every accelerator of the first owner that has the key runs: an
        // element given the same shortcut twice answers it twice.
        bool ran = false;
        for (auto a : *list) {
            Node& acc = self(a);
            if (!get_as<bool>(acc, P_KeyboardAccelerator_IsEnabled) ||
                get_as<std::int32_t>(acc, P_KeyboardAccelerator_Key) != key ||
                static_cast<std::uint32_t>(get_as<std::int32_t>(acc, P_KeyboardAccelerator_Modifiers)) != mods)
                continue;
            NodePtr args = make_args(mux::Input::KeyboardAcceleratorInvokedEventArgs::class_info());
            args->event.source = handle_of(owner);
            args->event.message = hstring();
            state_of<Accelerators>(*args).list = single_threaded_vector<mux::Input::KeyboardAccelerator>({a});
            raise(acc, "Invoked", handle_of(args));
            if (!args->event.handled) invoke_owner(owner);
            ran = true;
        }
        if (ran) return true;
    }
    return false;
}

}  // namespace

bool menu_key(Node& island, const NodePtr& target, WORD key) {
    IslandData& d = island_data(island);
    // Escape closes what is open first, a flyout or a drop-down (over a dialog
    // too) before a dialog; with nothing open it may be an accelerator.
    if (key == VK_ESCAPE && (close_top_popup(island) || dialog_key(island, key))) return true;
    if (key == 0x5D || (key == VK_F10 && key_is_down(VK_SHIFT))) {  // the context key, Shift+F10
        request_context(target, std::nullopt);
        return true;
    }
    if (key == VK_F10 && modifiers_down() == 0 && !dialog_root(island) && open_first_menu_bar_menu(island)) return true;
    return run_accelerators(island, target, key) || (!dialog_root(island) && open_by_access_key(d, key));
}

void open_menu_bar_item(const NodePtr& item) {
    auto& parts = state_of<MenuBarParts>(*item);
    show_flyout(*parts.menu, item, std::nullopt, prim::FlyoutPlacementMode::BottomEdgeAlignedLeft);
}

bool open_first_menu_bar_menu(Node& island) {
    for (const NodePtr& n : shown_elements(island_data(island).content, false))
        if (class_is(*n, muxc::MenuBarItem::class_info()) && get_as<bool>(*n, P_Control_IsEnabled)) {
            open_menu_bar_item(n);
            return true;
        }
    return false;
}

}  // namespace impl

namespace Microsoft::UI::Xaml {
Windows::Foundation::Collections::IVector<Input::KeyboardAccelerator> UIElement::KeyboardAccelerators() const {
    return state_of<Accelerators>(self(*this)).list;
}
YAT_XAML_EVENT_IMPL_SENT_AS(UIElement, ContextRequestedHandler, UIElement, Input::ContextRequestedEventArgs,
                            ContextRequested)
}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Input {
KeyboardAccelerator::KeyboardAccelerator() : DependencyObject(take_node, make_node(class_info())) {
    made_accelerators().push_back(node_);
    at_release(&forget_made_accelerators);
}
YAT_XAML_EVENT_IMPL_SENT_AS(KeyboardAccelerator, InvokedHandler, KeyboardAccelerator,
                            KeyboardAcceleratorInvokedEventArgs, Invoked)
bool KeyboardAcceleratorInvokedEventArgs::Handled() const { return self(*this).event.handled; }
void KeyboardAcceleratorInvokedEventArgs::Handled(bool value) const { self(*this).event.handled = value; }
DependencyObject KeyboardAcceleratorInvokedEventArgs::Element() const {
    return self(*this).event.source.as<DependencyObject>();
}
Input::KeyboardAccelerator KeyboardAcceleratorInvokedEventArgs::KeyboardAccelerator() const {
    return state_of<Accelerators>(self(*this)).list.GetAt(0);
}
bool ContextRequestedEventArgs::Handled() const { return self(*this).event.handled; }
void ContextRequestedEventArgs::Handled(bool value) const { self(*this).event.handled = value; }
bool ContextRequestedEventArgs::TryGetPosition(const UIElement& relative_to, Point& point) const {
    auto& e = self(*this).event;
    if (!e.device) return false;
    double ox = 0, oy = 0;
    if (relative_to) std::tie(ox, oy) = origin_of(self(relative_to));
    point = {static_cast<float>(e.x - ox), static_cast<float>(e.y - oy)};
    return true;
}
}  // namespace Microsoft::UI::Xaml::Input

namespace Microsoft::UI::Xaml::Controls {
MenuBar::MenuBar() : Control(take_node, make_node(class_info())) {
    auto& parts = state_of<MenuBarParts>(*node_);
    parts.row = make_node(StackPanel::class_info());
    set_local(*parts.row, P_StackPanel_Orientation, std::int64_t{1});
    set_single_child(*node_, parts.row);
}
Windows::Foundation::Collections::IVector<MenuBarItem> MenuBar::Items() const {
    return children_as_vector<MenuBarItem>(state_of<MenuBarParts>(self(*this)).row);
}
MenuBarItem::MenuBarItem() : Control(take_node, make_node(class_info())) {
    auto& parts = state_of<MenuBarParts>(*node_);
    parts.title = make_node(TextBlock::class_info());
    // Centred in the bar's height, whose bottom edge its menu drops from.
    set_local(*parts.title, P_FrameworkElement_VerticalAlignment, std::int64_t{1});
    set_single_child(*node_, parts.title);
    parts.menu = MenuFlyout().node();
    node_->callbacks.push_back({&P_MenuBarItem_Title, 0, [](const DependencyObject& o, const DependencyProperty&) {
                                    Node& n = self(o);
                                    set_local(*state_of<MenuBarParts>(n).title, P_TextBlock_Text,
                                              get_as<hstring>(n, P_MenuBarItem_Title));
                                }});
}
MenuFlyoutItemBaseCollection MenuBarItem::Items() const {
    return MenuFlyout(take_node, state_of<MenuBarParts>(self(*this)).menu).Items();
}
}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
