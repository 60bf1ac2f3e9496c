// Menus worked by keys, and the highlight the keys and the pointer move.
//
// An open menu holds the keyboard: every key goes to it, never to the page
// behind, whose focus stays where it was (an Edit command then acts on the
// text box the person was in, and Escape leaves the focus there). The keys act
// in the deepest menu of the chain that has a highlight: Up and Down move it
// through the enabled items and wrap, Home and End go to the ends, Enter and
// Space invoke it, Right opens a submenu and Left or Escape close one. In a
// menu bar's menu, Right and Left go on to the next or previous title's menu.
#include <algorithm>
#include <bitset>

#include "model/properties.hpp"
#include "popups/flyout_state.hpp"
#include "popups/menus.hpp"
#include "render/render.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml::impl {

namespace {

namespace muxc = Microsoft::UI::Xaml::Controls;

// Key messages being handled on this thread, nested or not.
thread_local int keys_in_hand = 0;

// Every key's toggle, which flips at each press the thread's queue hands out,
// Alt's own left out: what changes there between Alt's press and its release
// was pressed meanwhile, even a key the loop's accelerators took before the island.
std::bitset<256> toggles_but_alt() {
    std::bitset<256> toggles;
    for (int key = 1; key < 256; ++key)
        if (key != VK_MENU) toggles[static_cast<std::size_t>(key)] = GetKeyState(key) & 1;
    return toggles;
}

// What an island's menus remember of the keyboard between messages.
struct MenuKeys {
    std::vector<WORD> taken;  // keys a menu took down: their key-ups are its too
    bool alt_down = false;
    std::bitset<256> toggles_at_alt;  // to tell Alt pressed and let go on its own
};

FlyoutState& menu_state(Node& menu) { return state_of<FlyoutState>(menu); }

// The items a highlight can land on: plain, toggle and sub-items, enabled and shown.
bool takes_highlight(const Node& item) {
    return (class_is(item, muxc::MenuFlyoutItem::class_info()) ||
            class_is(item, muxc::MenuFlyoutSubItem::class_info())) &&
           get_as<bool>(item, P_Control_IsEnabled) && !collapsed(item);
}

std::vector<NodePtr> highlightable_items(Node& menu) {
    std::vector<NodePtr> items;
    if (const NodePtr& panel = menu_state(menu).panel)
        for (const NodePtr& item : panel->children)
            if (takes_highlight(*item)) items.push_back(item);
    return items;
}

void highlight(Node& menu, const NodePtr& item) {
    auto& s = menu_state(menu);
    if (s.highlighted.lock() == item) return;
    s.highlighted = item;
    note_picture_change();
}

// The keys moving off a sub-item take its open submenu away with them.
void move_highlight(Node& menu, const NodePtr& item) {
    if (NodePtr sub = menu_state(menu).open_submenu.lock(); sub && menu_state(*sub).target.lock() != item)
        hide_flyout(*sub);
    highlight(menu, item);
}

NodePtr root_of(NodePtr menu) {
    while (NodePtr parent = menu_state(*menu).parent_menu.lock()) menu = parent;
    return menu;
}

// The deepest open menu when a menu is the topmost light-dismiss popup (a
// tool tip over it does not count), else null.
NodePtr deepest_open_menu(Node& island) {
    auto popups = open_popups(island_data(island));
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        if (!get_as<bool>(**it, P_Popup_IsLightDismissEnabled)) continue;
        NodePtr presenter = single_child(**it);
        NodePtr flyout = presenter ? flyout_of_presenter(*presenter) : nullptr;
        return flyout && class_is(*flyout, muxc::MenuFlyout::class_info()) ? flyout : nullptr;
    }
    return nullptr;
}

// Opens a sub-item's menu with its first item highlighted.
void enter_submenu(const NodePtr& sub_item) {
    open_submenu(sub_item);
    NodePtr submenu = state_of<ItemPanel>(*sub_item).submenu;
    if (!submenu || !menu_state(*submenu).open) return;
    if (auto items = highlightable_items(*submenu); !items.empty()) highlight(*submenu, items.front());
}

// Closes the menu bar menu the chain of `menu` hangs from and opens the one
// `step` titles on, wrapping; nothing when the chain is no menu bar's.
void next_menu_bar_menu(const NodePtr& menu, int step) {
    NodePtr root = root_of(menu);
    NodePtr title = menu_state(*root).target.lock();
    NodePtr row = title && class_is(*title, muxc::MenuBarItem::class_info()) ? parent_of(*title) : nullptr;
    if (!row) return;
    std::vector<NodePtr> titles;
    for (const NodePtr& t : row->children)
        if (t == title || (get_as<bool>(*t, P_Control_IsEnabled) && !collapsed(*t))) titles.push_back(t);
    const auto n = static_cast<std::ptrdiff_t>(titles.size());
    const auto at = std::ranges::find(titles, title) - titles.begin();
    const NodePtr& next = titles[static_cast<std::size_t>(((at + step) % n + n) % n)];
    if (next == title) return;
    hide_flyout(*root);
    open_menu_bar_item(next);
}

void menu_key_down(const NodePtr& deepest, WORD key) {
    // The keys act where the highlight is deepest: a submenu the pointer opened
    // leaves the highlight on its item, and Down then goes on in that menu.
    NodePtr menu = deepest;
    for (NodePtr m = deepest; m; m = menu_state(*m).parent_menu.lock())
        if (menu_state(*m).highlighted.lock()) {
            menu = m;
            break;
        }
    auto& s = menu_state(*menu);
    const std::vector<NodePtr> items = highlightable_items(*menu);
    const NodePtr at = s.highlighted.lock();
    const auto found = std::ranges::find(items, at);
    const bool none = found == items.end();
    const std::size_t i = static_cast<std::size_t>(found - items.begin()), n = items.size();
    const bool on_sub_item = !none && class_is(*at, muxc::MenuFlyoutSubItem::class_info());
    switch (key) {
        case VK_DOWN:
            if (n) move_highlight(*menu, items[none ? 0 : (i + 1) % n]);
            return;
        case VK_UP:
            if (n) move_highlight(*menu, items[none ? n - 1 : (i + n - 1) % n]);
            return;
        case VK_HOME:
        case VK_END:
            if (n) move_highlight(*menu, key == VK_HOME ? items.front() : items.back());
            return;
        case VK_RETURN:
        case VK_SPACE:
            if (on_sub_item) return enter_submenu(at);
            if (!none) invoke_menu_item(at);
            return;
        case VK_RIGHT:
            if (on_sub_item) return enter_submenu(at);
            return next_menu_bar_menu(menu, 1);
        case VK_LEFT:
            if (s.parent_menu.lock()) return hide_flyout(*menu);
            return next_menu_bar_menu(menu, -1);
        case VK_ESCAPE:
            return hide_flyout(*deepest);
        case VK_F10:
            return hide_flyout(*root_of(deepest));
        default:
            return;  // a key that does nothing here is still the menu's
    }
}

}  // namespace

KeyHandling::KeyHandling() { ++keys_in_hand; }
KeyHandling::~KeyHandling() { --keys_in_hand; }

bool menu_takes_key(Node& island, const MSG& message) {
    auto& keys = state_of<MenuKeys>(island);
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    const auto key = static_cast<WORD>(message.wParam);
    const NodePtr deepest = deepest_open_menu(island);
    if (down) {
        if (key == VK_MENU && !std::exchange(keys.alt_down, true)) keys.toggles_at_alt = toggles_but_alt();
        if (!deepest) return false;
        if (std::ranges::find(keys.taken, key) == keys.taken.end()) keys.taken.push_back(key);
        menu_key_down(deepest, key);
        return true;
    }
    if (!up) return deepest != nullptr;  // the characters a key types
    bool took = std::erase(keys.taken, key) > 0;
    // Alt pressed and let go on its own goes to the menu bar, or leaves the menus.
    if (key == VK_MENU && std::exchange(keys.alt_down, false) && toggles_but_alt() == keys.toggles_at_alt) {
        if (deepest) hide_flyout(*root_of(deepest));
        else if (!dialog_root(island)) took |= open_first_menu_bar_menu(island);
    }
    return took || deepest != nullptr;
}

void menu_keys_interrupted(Node& island) { state_of<MenuKeys>(island).alt_down = false; }

void menu_opened(Node& menu) {
    if (keys_in_hand == 0) return;  // the pointer opened it: nothing until the first arrow
    if (auto items = highlightable_items(menu); !items.empty()) highlight(menu, items.front());
}

void menu_item_pointer_moved(Node& item) {
    NodePtr menu = flyout_of_presenter(item);
    if (menu && takes_highlight(item)) highlight(*menu, item.me.lock());
}

void menu_item_pointer_left(Node& item) {
    NodePtr menu = flyout_of_presenter(item);
    if (!menu) return;
    auto& s = menu_state(*menu);
    if (s.highlighted.lock().get() != &item) return;
    // The way into an open submenu keeps its item highlighted.
    if (NodePtr sub = s.open_submenu.lock(); sub && menu_state(*sub).open && menu_state(*sub).target.lock().get() == &item)
        return;
    s.highlighted.reset();
    note_picture_change();
}

bool menu_item_highlighted(const Node& item) {
    NodePtr menu = flyout_of_presenter(item);
    const FlyoutState* s = menu ? find_state<FlyoutState>(*menu) : nullptr;
    return s && s->highlighted.lock().get() == &item;
}

}  // namespace xaml::impl
