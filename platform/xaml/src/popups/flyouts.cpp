// Flyout and MenuFlyout: where they show, how they close, and menu items.
#include <algorithm>

#include "layout/layout.hpp"
#include "popups/flyout_state.hpp"
#include "popups/menus.hpp"
#include "render/theme_look.hpp"
#include "model/properties.hpp"
#include "text/text_input_hooks.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;
using namespace impl;

namespace impl {
namespace {

// Opaque light grey, alpha first; it fills the line a MenuFlyoutSeparator draws.
constexpr Windows::UI::Color kMenuBorder{0xFF, 0xE5, 0xE5, 0xE5};

// On a presenter: the flyout it belongs to.
struct PresenterOf {
    // Weak because the flyout's state owns the presenter; a strong link back would be a cycle that
    // keeps both alive.
    std::weak_ptr<Node> flyout;
};
// On the border of a control's drop-down, which paints as a presenter does.
struct PopupFrame {};

NodePtr brush_node(Windows::UI::Color c) { return media::SolidColorBrush(c).node(); }
void align_accelerator_texts(Node& panel);

bool is_menu(const Node& n) { return class_is(n, muxc::MenuFlyout::class_info()); }

NodePtr make_panel() {
    NodePtr panel = make_node(muxc::StackPanel::class_info());
    return panel;
}

// The popup and presenter of a flyout, made on first use.
FlyoutState& built(Node& flyout) {
    // Flyout::Content and MenuFlyout::Items come through here too, so the parts can exist long
    // before the first showing. Code that finds a flyout unbuilt sees null parts and open ==
    // false.
    auto& s = state_of<FlyoutState>(flyout);
    if (s.presenter) return s;
    s.presenter = make_node(muxc::Border::class_info());
    // This link is what flyout_of_presenter looks for; without it an item could not find its menu,
    // nor close_top_popup the flyout of a popup.
    state_of<PresenterOf>(*s.presenter).flyout = flyout.me;
    // No brushes of its own: the render pass paints the theme's flyout fill, rim and shadow.
    set_local(*s.presenter, P_Border_BorderThickness, mux::Thickness{1, 1, 1, 1});
    set_local(*s.presenter, P_Border_CornerRadius, mux::CornerRadius{8, 8, 8, 8});
    if (is_menu(flyout)) {
        // A non-null panel marks a menu from here on: show_flyout tests it rather than the class.
        // The panel is the presenter's child, where a plain Flyout has its Content.
        s.panel = make_panel();
        set_local(*s.presenter, P_Border_Padding, mux::Thickness{0, 2, 0, 2});
        set_single_child(*s.presenter, s.panel);
    } else {
        set_local(*s.presenter, P_Border_Padding, mux::Thickness{16, 15, 16, 17});
    }
    s.popup = make_node(prim::Popup::class_info());
    // close_top_popup passes over popups without this flag unless they hold a flyout, and the menu
    // keys skip them altogether.
    set_local(*s.popup, P_Popup_IsLightDismissEnabled, true);
    set_single_child(*s.popup, s.presenter);
    // The popup belongs to the flyout's state, so a handler holding the flyout strongly would keep
    // it alive for good.
    std::weak_ptr<Node> weak = flyout.me;
    // All closing ends here, whether it came from hide_flyout or from a light dismissal that never
    // touched the flyout. The bookkeeping therefore belongs in this handler and not in
    // hide_flyout.
    add_handler(*s.popup, "Closed", [weak](const IInspectable&, const IInspectable&) {
        NodePtr f = weak.lock();
        if (!f) return;
        auto& st = state_of<FlyoutState>(*f);
        // The flag makes the cleanup run once per showing, and is cleared before any further call
        // so that a Closed handler asking IsOpen already gets false.
        if (!st.open) return;
        st.open = false;
        st.highlighted.reset();  // a menu opened again by the pointer shows none
        // The submenu's own Closed handler does the same for its submenu, so hiding one menu runs
        // down the whole chain below it. The link is not reset, which does no harm since hiding a
        // closed flyout does nothing.
        if (NodePtr sub = st.open_submenu.lock()) prim::FlyoutBase(take_node, sub).Hide();
        // The parent link is set in open_submenu, so a top-level flyout skips this. show_flyout
        // turns live on again when the submenu is next shown.
        if (st.popup->parent.lock()) st.popup->live = false;  // a submenu's popup hangs off its menu's
        raise(*f, "Closed", handle_of(make_args(mux::RoutedEventArgs::class_info())));
        // Undoes the push_back in show_flyout. The list shares ownership of an open flyout; f
        // keeps the node alive until this handler is done.
        if (NodePtr island = st.popup->island.lock()) std::erase(island_data(*island).shown_flyouts, f);
    });
    return s;
}

// The attached state serves as a tag here; its contents do not matter.
bool is_presenter(const Node& n) { return find_state<PresenterOf>(n) || find_state<PopupFrame>(n); }

}  // namespace

NodePtr flyout_of_presenter(const Node& n) {
    // The walk starts at n itself and takes the nearest tagged border, so an item in a submenu
    // yields the submenu and not the menu it hangs from. Untagged borders inside the content are
    // stepped over.
    for (NodePtr p = n.me.lock(); p; p = parent_of(*p))
        if (class_is(*p, muxc::Border::class_info()))
            if (const PresenterOf* of = find_state<PresenterOf>(*p)) return of->flyout.lock();
    return nullptr;
}

namespace {

// Puts the popup's presenter at island point (x, y), kept inside the island where it fits.
void place(FlyoutState& s, Node& island, double x, double y) {
    // Measured without limits to get the natural size, since the popup may not have been laid out
    // yet.
    measure(*s.presenter, kInfinity, kInfinity);
    IslandData& d = island_data(island);
    double iw = d.content ? d.content->layout.w : 0, ih = d.content ? d.content->layout.h : 0;
    double w = s.presenter->layout.desired_w, h = s.presenter->layout.desired_h;
    // The lower bound is applied last, so a presenter wider than the island starts at 0 and runs
    // over the right edge. With an island 800 wide and x = 700, a width of 200 gives 600, and a
    // width of 900 gives 0. An island without a size leaves the point as it is.
    if (iw > 0) x = std::max(0.0, std::min(x, iw - w));
    if (ih > 0) y = std::max(0.0, std::min(y, ih - h));
    set_local(*s.popup, P_Popup_HorizontalOffset, x);
    set_local(*s.popup, P_Popup_VerticalOffset, y);
}

// Auto opens below the target, or above it when only there it fits in the island's height.
std::pair<double, double> placed_at(FlyoutState& s, const Node& target, prim::FlyoutPlacementMode mode,
                                    double island_h) {
    using M = prim::FlyoutPlacementMode;
    // Works in island coordinates and does not keep the result inside the island; place does that
    // afterwards.
    auto [x, y] = origin_of(target);
    double w = target.layout.w, h = target.layout.h;
    measure(*s.presenter, kInfinity, kInfinity);
    double pw = s.presenter->layout.desired_w, ph = s.presenter->layout.desired_h;
    switch (mode) {
        // Centred on the target, which can put the left edge before the target's: x 100, width 80
        // and a presenter 200 wide give 100 + (80 - 200) / 2 = 40.
        case M::Top: return {x + (w - pw) / 2, y - ph};
        case M::TopEdgeAlignedLeft: return {x, y - ph};
        case M::TopEdgeAlignedRight: return {x + w - pw, y - ph};
        case M::Left:
        case M::LeftEdgeAlignedTop: return {x - pw, y};
        case M::LeftEdgeAlignedBottom: return {x - pw, y + h - ph};
        case M::Right:
        case M::RightEdgeAlignedTop: return {x + w, y};
        case M::RightEdgeAlignedBottom: return {x + w, y + h - ph};
        case M::Bottom: return {x + (w - pw) / 2, y + h};
        case M::BottomEdgeAlignedRight: return {x + w - pw, y + h};
        case M::Full: return {0, 0};
        case M::Auto:
            // With a target at y 500, height 30, a presenter 120 high and an island 600 high, 650
            // is past the bottom and 380 is not negative, so it opens at 380. If neither side has
            // room it stays below, and place then shifts it up over the target. The explicit modes
            // never change side.
            if (y + h + ph > island_h && y - ph >= 0) return {x, y - ph};
            return {x, y + h};
        default: return {x, y + h};  // BottomEdgeAlignedLeft
    }
}

}  // namespace

void show_flyout(Node& flyout, const NodePtr& target, std::optional<Windows::Foundation::Point> point,
          std::optional<prim::FlyoutPlacementMode> placement) {
    take_member_fault(flyout, "ShowAt");
    if (!target) throw hresult_error(E_INVALIDARG);
    NodePtr island = island_of(*target);
    if (!island || !target->live) throw hresult_error(E_INVALIDARG, u"the flyout's target is not shown");
    // Raised before the parts are built and the items counted, so a handler can still fill the
    // menu. It is also raised when the menu then turns out empty or the flyout is already open.
    raise(flyout, "Opening", handle_of(make_args(mux::RoutedEventArgs::class_info())));
    FlyoutState& s = built(flyout);
    // A plain Flyout has no panel and passes. For a menu, items that are all collapsed count as
    // none.
    if (s.panel && std::ranges::none_of(s.panel->children, [](const NodePtr& c) { return !collapsed(*c); }))
        return;  // an empty menu does not open
    s.target = target;
    if (s.panel) {
        // The texts must be current before they are aligned, and both must be done before the
        // placing below, because they change the width the presenter is measured at.
        for (const NodePtr& item : s.panel->children) refresh_accelerator_text(*item);
        align_accelerator_texts(*s.panel);
    }
    // A flyout takes its target's theme, wherever its popup hangs.
    set_local(*s.presenter, P_FrameworkElement_RequestedTheme,
              std::int64_t{actual_dark(*target) ? 2 : 1});
    double x, y;
    // The point is relative to the target, so the target's origin is added to get island
    // coordinates. A given point makes any placement irrelevant.
    if (point) {
        auto [ox, oy] = origin_of(*target);
        x = ox + point->X;
        y = oy + point->Y;
    } else {
        IslandData& d = island_data(*island);
        // The call's placement wins over the flyout's own, and Auto stands in when neither is set.
        // Without island content the height is infinite, so Auto stays below the target.
        std::tie(x, y) = placed_at(s, *target, placement.value_or(s.placement.value_or(prim::FlyoutPlacementMode::Auto)),
                                   d.content ? d.content->layout.h : kInfinity);
    }
    s.popup->island = island;
    // Counterpart of the Closed handler, which takes a submenu's popup out of the live tree.
    if (s.popup->parent.lock()) s.popup->live = true;
    place(s, *island, x, y);
    // Showing an open flyout again just moves it to the new target: there is no second list entry
    // and no second Opened. Re-entering a sub-item whose menu is open ends here.
    if (s.open) return;
    // Set before the popup opens, because the Closed handler ignores a flyout that is not marked
    // open.
    s.open = true;
    island_data(*island).shown_flyouts.push_back(flyout.me.lock());
    set_local(*s.popup, P_Popup_IsOpen, true);
    // Gives the menu its first highlight if a key message is being handled; after a pointer it
    // leaves the menu without one. It comes before Opened, so handlers see the highlight in place.
    if (s.panel) menu_opened(flyout);
    raise(flyout, "Opened", handle_of(make_args(mux::RoutedEventArgs::class_info())));
}

void hide_flyout(Node& flyout) {
    auto& s = state_of<FlyoutState>(flyout);
    // Just closes the popup; the popup's Closed handler does the rest. The open test also protects
    // a flyout never built, whose popup is null.
    if (s.open) set_local(*s.popup, P_Popup_IsOpen, false);
}

void open_submenu(const NodePtr& sub_item) {
    NodePtr menu = flyout_of_presenter(*sub_item);
    NodePtr submenu = state_of<ItemPanel>(*sub_item).submenu;
    if (!menu || !submenu) return;
    auto& parent = state_of<FlyoutState>(*menu);
    // One submenu at a time per menu. The same submenu is left alone, so that moving over its item
    // again does not close and reopen it.
    if (NodePtr open = parent.open_submenu.lock(); open && open != submenu) hide_flyout(*open);
    FlyoutState& s = built(*submenu);
    // Must be set before showing: close_menu_chain and the keys climb by this link.
    s.parent_menu = menu;
    // Hung off the menu's popup (a parent link only), so a press inside the
    // submenu counts as inside the menu and does not light-dismiss it.
    s.popup->parent = parent.popup;
    // Recorded before show_flyout, which declines an empty submenu. The link therefore does not
    // prove that the submenu is open; its open flag does.
    parent.open_submenu = submenu;
    show_flyout(*submenu, sub_item, std::nullopt, prim::FlyoutPlacementMode::RightEdgeAlignedTop);
}

namespace {
// The menu an item was invoked in, and the menus it opened from.
void close_menu_chain(NodePtr menu) {
    NodePtr top = menu;
    while (menu) {
        // top trails menu by one step, so when the climb runs out it holds the menu without a
        // parent. Hiding that one takes the submenus with it.
        top = menu;
        menu = state_of<FlyoutState>(*menu).parent_menu.lock();
    }
    if (top) hide_flyout(*top);
}

// Items: a Grid of the text (stretched) and the accelerator text (auto).
void build_item(Node& item, bool with_accelerator_text) {
    auto& parts = state_of<ItemPanel>(item);
    // The row is a horizontal StackPanel (orientation 1), so the accelerator text follows directly
    // after the parts before it, and its left margin alone decides where it starts.
    // align_accelerator_texts depends on that.
    NodePtr grid = make_node(muxc::StackPanel::class_info());
    set_local(*grid, P_StackPanel_Orientation, std::int64_t{1});
    parts.text = make_node(muxc::TextBlock::class_info());
    insert_child(*grid, 0, parts.text);
    // Sub-items are built without one; the null accelerator_text is what the refreshing and
    // aligning code tests to skip them.
    if (with_accelerator_text) {
        parts.accelerator_text = make_node(muxc::TextBlock::class_info());
        set_local(*parts.accelerator_text, P_FrameworkElement_Margin, mux::Thickness{24, 0, 0, 0});
        insert_child(*grid, 1, parts.accelerator_text);
    }
    set_single_child(item, grid);
    // The pointer's hover is the highlight the keys move: one item shows it.
    add_handler(item, "PointerMoved", [](const IInspectable& sender, const IInspectable&) {
        menu_item_pointer_moved(*sender.node());
    }, true);
    add_handler(item, "PointerExited", [](const IInspectable& sender, const IInspectable&) {
        menu_item_pointer_left(*sender.node());
    }, true);
}

// The shortcut texts of a menu's items start in one column, right of the widest item text.
void align_accelerator_texts(Node& panel) {
    // Width of everything in the row before the accelerator text, so a toggle item's check mark
    // counts as well as its text.
    auto lead_of = [](const Node& item, const NodePtr& keys) {
        double lead = 0;
        if (NodePtr row = single_child(item))
            for (const NodePtr& part : row->children) {
                if (part == keys) break;
                measure(*part, kInfinity, kInfinity);
                lead += part->layout.desired_w;
            }
        return lead;
    };
    double widest = 0;
    // Collapsed items do not widen the column, though the second loop still gives them a margin.
    for (const NodePtr& item : panel.children)
        if (auto& parts = state_of<ItemPanel>(*item); parts.accelerator_text && !collapsed(*item))
            widest = std::max(widest, lead_of(*item, parts.accelerator_text));
    // Leads of 80 and 50 get margins of 24 and 24 + 80 - 50 = 54, so both shortcut texts start at
    // 104.
    for (const NodePtr& item : panel.children)
        if (auto& parts = state_of<ItemPanel>(*item); parts.accelerator_text)
            set_local(*parts.accelerator_text, P_FrameworkElement_Margin,
                      mux::Thickness{24 + widest - lead_of(*item, parts.accelerator_text), 0, 0, 0});
}

hstring modifier_text(std::uint32_t m) {
    std::u16string t;
    // The bits are tested in display order, not numeric order: 5 gives "Ctrl+Shift+" and 3 gives
    // "Ctrl+Alt+".
    if (m & 1) t += u"Ctrl+";
    if (m & 4) t += u"Shift+";
    if (m & 2) t += u"Alt+";
    return t;
}

}  // namespace

// The text an item shows on its right: the override, else its first accelerator's keys.
void refresh_accelerator_text(Node& item) {
    auto& parts = state_of<ItemPanel>(item);
    if (!parts.accelerator_text) return;
    hstring text = get_as<hstring>(item, P_MenuFlyoutItem_KeyboardAcceleratorTextOverride);
    if (text.empty()) {
        auto list = mux::UIElement(take_node, item.me.lock()).KeyboardAccelerators();
        if (list.Size() > 0) {
            auto a = list.GetAt(0);
            auto key = static_cast<std::int32_t>(a.Key());
            std::u16string k = modifier_text(static_cast<std::uint32_t>(a.Modifiers())).str();
            // Virtual key codes of letters and digits equal their character codes, so the code can
            // be appended as it is. Function keys start at 112: 116 becomes "F5", and 135 is F24.
            if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
                k += static_cast<char16_t>(key);
            else if (key >= 112 && key <= 135)
                k += u"F" + to_hstring(std::to_string(key - 111)).str();
            text = k;
        }
    }
    // Written even when empty, so a shortcut text disappears once its override and accelerators
    // are gone.
    set_local(*parts.accelerator_text, P_TextBlock_Text, text);
}

bool is_flyout_presenter(const Node& n) { return class_is(n, muxc::Border::class_info()) && is_presenter(n); }

void place_drop_down(Node& owner, Node& popup) {
    NodePtr child = single_child(popup);
    NodePtr island = island_of(owner);
    if (!child || !island) return;
    // The child is measured unlimited first, since both the clamping and the choice of side need
    // its size.
    measure(*child, kInfinity, kInfinity);
    IslandData& d = island_data(*island);
    double iw = d.content ? d.content->layout.w : kInfinity, ih = d.content ? d.content->layout.h : kInfinity;
    auto [ox, oy] = origin_of(owner);
    auto [px, py] = origin_of(popup);
    double w = child->layout.desired_w, h = child->layout.desired_h;
    double x = std::max(0.0, std::min(ox, iw - w)), y = oy + owner.layout.h;
    // Above the owner only if it overflows below and fits above. An owner at y 500, 32 high, with
    // a drop-down of 200 in an island of 600, would reach 732, so it goes to 300. Without island
    // content the limits are infinite and nothing moves.
    if (y + h > ih && oy - h >= 0) y = oy - h;
    // x and y are island coordinates, while this popup's offsets count from its own place in the
    // tree, so that origin is taken off: x 250 with the popup at 290 gives -40.
    set_local(popup, P_Popup_HorizontalOffset, x - px);
    set_local(popup, P_Popup_VerticalOffset, y - py);
}

NodePtr make_popup_frame(const NodePtr& content, Microsoft::UI::Xaml::Thickness padding) {
    NodePtr frame = make_node(muxc::Border::class_info());
    // The call itself attaches the tag is_presenter looks for. No PresenterOf is attached, so
    // flyout_of_presenter does not take the frame for a flyout's, and close_top_popup closes its
    // popup directly.
    state_of<PopupFrame>(*frame);
    set_local(*frame, P_Border_BorderThickness, mux::Thickness{1, 1, 1, 1});
    set_local(*frame, P_Border_CornerRadius, mux::CornerRadius{8, 8, 8, 8});
    set_local(*frame, P_Border_Padding, padding);
    set_single_child(*frame, content);
    return frame;
}

bool press_passes_dismissed(const NodePtr& hit, Node& popup) {
    NodePtr title;
    // Stops at the nearest title above the hit, or leaves title null when the press was not in a
    // menu bar.
    for (NodePtr n = hit; n && !title; n = parent_of(*n))
        if (class_is(*n, muxc::MenuBarItem::class_info())) title = n;
    NodePtr presenter = single_child(popup);
    NodePtr flyout = title && presenter ? flyout_of_presenter(*presenter) : nullptr;
    NodePtr target = flyout ? state_of<FlyoutState>(*flyout).target.lock() : nullptr;
    // True for a press on another title of the same menu bar, with the dismissed popup being the
    // menu of one title. A press on the title whose menu was open gives false.
    return target && target != title && class_is(*target, muxc::MenuBarItem::class_info()) &&
           parent_of(*target) == parent_of(*title);
}

bool hits_as_menu_part(const Node& n) {
    return class_is(n, muxc::MenuFlyoutItemBase::class_info()) || class_is(n, muxc::MenuBarItem::class_info());
}

void open_button_flyout(Node& button) {
    if (!class_is(button, muxc::Button::class_info())) return;
    auto flyout = get_as<prim::FlyoutBase>(button, P_Button_Flyout);
    if (flyout) show_flyout(self(flyout), button.me.lock(), std::nullopt, std::nullopt);
}

void invoke_menu_item(const NodePtr& item) {
    // A disabled item does nothing at all, so its menu stays open.
    if (!get_as<bool>(*item, P_Control_IsEnabled)) return;
    if (class_is(*item, muxc::MenuFlyoutSubItem::class_info())) return open_submenu(item);
    if (!class_is(*item, muxc::MenuFlyoutItem::class_info())) return;
    // Separators have been turned away by now. An item outside any flyout has no menu to close but
    // is still clicked.
    NodePtr menu = flyout_of_presenter(*item);
    // Flipped before Click is raised, so a handler reads the new state.
    if (class_is(*item, muxc::ToggleMenuFlyoutItem::class_info()))
        set_local(*item, P_ToggleMenuFlyoutItem_IsChecked, !get_as<bool>(*item, P_ToggleMenuFlyoutItem_IsChecked));
    NodePtr args = make_args(mux::RoutedEventArgs::class_info());
    args->event.source = handle_of(item);
    // The menu closes first, as the user sees it go before the command runs.
    if (menu) close_menu_chain(menu);
    raise(*item, "Click", handle_of(args));
}

void menu_pointer_released(const NodePtr& pressed, const NodePtr& hit) {
    auto item_of = [](NodePtr n) -> NodePtr {
        for (; n; n = parent_of(*n))
            if (class_is(*n, muxc::MenuFlyoutItemBase::class_info()) || class_is(*n, muxc::MenuBarItem::class_info()))
                return n;
        return nullptr;
    };
    // Press and release must fall in the same item, though they may hit different parts of it. The
    // null test comes first because two misses would otherwise compare equal.
    NodePtr item = item_of(hit);
    if (!item || item != item_of(pressed)) return;
    if (class_is(*item, muxc::MenuBarItem::class_info())) return open_menu_bar_item(item);
    invoke_menu_item(item);
}

void request_context(const NodePtr& target, std::optional<std::pair<double, double>> at) {
    NodePtr args = make_args(mux::Input::ContextRequestedEventArgs::class_info());
    args->event.source = handle_of(target);
    args->event.device = at ? 1 : 0;  // whether the request has a point
    if (at) std::tie(args->event.x, args->event.y) = *at;
    // Climbs from the target to the root and shows at most one context flyout, the nearest one,
    // unless something handles the request before.
    for (NodePtr n = target; n; n = parent_of(*n)) {
        raise(*n, "ContextRequested", handle_of(args), args->event.handled);
        if (!args->event.handled && text_box_menu_refused(*n)) args->event.handled = true;
        // A handled request does not end the loop: ancestors are still passed to raise with the
        // handled flag, and just their flyouts are skipped.
        if (args->event.handled || !class_is(*n, mux::UIElement::class_info())) continue;
        auto flyout = get_as<prim::FlyoutBase>(*n, P_UIElement_ContextFlyout);
        if (!flyout) continue;
        // Set before showing, so that no ancestor's ContextFlyout opens as well.
        args->event.handled = true;
        std::optional<Windows::Foundation::Point> point;
        if (at) {
            // The request's point is in island coordinates, but show_flyout expects one relative
            // to n: (120, 80) over an element at (100, 50) becomes (20, 30). A request without a
            // point falls back to the flyout's placement.
            auto [ox, oy] = origin_of(*n);
            point = Windows::Foundation::Point{static_cast<float>(at->first - ox), static_cast<float>(at->second - oy)};
        }
        show_flyout(self(flyout), n, point, std::nullopt);
    }
}

bool close_top_popup(Node& island) {
    auto popups = open_popups(island_data(island));
    // Goes from the topmost popup down and closes a single one, so with a submenu open its menu
    // stays. Popups that are neither a flyout's nor light-dismiss are passed over.
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        NodePtr presenter = single_child(**it);
        if (NodePtr flyout = presenter ? flyout_of_presenter(*presenter) : nullptr) {
            hide_flyout(*flyout);
            return true;
        }
        // A drop-down of a combo box or a picker closes as it would on a click outside.
        if (get_as<bool>(**it, P_Popup_IsLightDismissEnabled)) {
            set_local(**it, P_Popup_IsOpen, false);
            return true;
        }
    }
    return false;
}

}  // namespace impl

namespace Microsoft::UI::Xaml::Controls::Primitives {
using Windows::Foundation::Point;
void FlyoutBase::ShowAt(const FrameworkElement& target) const {
    // A null target is handed on as null, which show_flyout answers with E_INVALIDARG.
    show_flyout(self(*this), target ? target.node() : nullptr, std::nullopt, std::nullopt);
}
void FlyoutBase::ShowAt(const DependencyObject& target, const FlyoutShowOptions& options) const {
    std::optional<Windows::Foundation::Point> point;
    std::optional<FlyoutPlacementMode> placement;
    if (options) {
        auto& e = self(options).event;
        if (e.device) point = Windows::Foundation::Point{static_cast<float>(e.x), static_cast<float>(e.y)};
        if (e.key >= 0) placement = static_cast<FlyoutPlacementMode>(e.key);
    }
    show_flyout(self(*this), target ? target.node() : nullptr, point, placement);
}
void FlyoutBase::Hide() const { hide_flyout(self(*this)); }
bool FlyoutBase::IsOpen() const { return state_of<FlyoutState>(self(*this)).open; }
FrameworkElement FlyoutBase::Target() const {
    // Closing does not clear the target, so this still names the last one until that element is
    // gone.
    NodePtr t = state_of<FlyoutState>(self(*this)).target.lock();
    return t ? as_handle<FrameworkElement>(t) : FrameworkElement(nullptr);
}
FlyoutPlacementMode FlyoutBase::Placement() const {
    return state_of<FlyoutState>(self(*this)).placement.value_or(FlyoutPlacementMode::Auto);
}
void FlyoutBase::Placement(FlyoutPlacementMode placement) const {
    // Read at the next showing; an open flyout does not move.
    state_of<FlyoutState>(self(*this)).placement = placement;
}
YAT_XAML_EVENT_IMPL(FlyoutBase, FlyoutEventHandler, IInspectable, Opening)
YAT_XAML_EVENT_IMPL(FlyoutBase, FlyoutEventHandler, IInspectable, Opened)
YAT_XAML_EVENT_IMPL(FlyoutBase, FlyoutEventHandler, IInspectable, Closed)

// The options keep the point in the event record (device 1: a point is set) and the placement in its key (-1: none).
FlyoutShowOptions::FlyoutShowOptions() : IInspectable(take_node, make_node(class_info())) {
    node_->event.key = -1;
    node_->event.device = 0;
}
Windows::Foundation::IReference<Point> FlyoutShowOptions::Position() const {
    auto& e = self(*this).event;
    if (!e.device) return nullptr;
    return Point{static_cast<float>(e.x), static_cast<float>(e.y)};
}
void FlyoutShowOptions::Position(const Windows::Foundation::IReference<Point>& point) const {
    auto& e = self(*this).event;
    // A null point just clears the flag; the old coordinates stay in the record but are not read
    // while it is 0.
    e.device = point ? 1 : 0;
    if (point) {
        e.x = point.Value().X;
        e.y = point.Value().Y;
    }
}
FlyoutPlacementMode FlyoutShowOptions::Placement() const {
    auto key = self(*this).event.key;
    // Auto is reported both when it was set and when nothing was, but ShowAt tells them apart: an
    // unset placement yields to the flyout's own, a set Auto overrides it.
    return key < 0 ? FlyoutPlacementMode::Auto : static_cast<FlyoutPlacementMode>(key);
}
void FlyoutShowOptions::Placement(FlyoutPlacementMode placement) const {
    self(*this).event.key = static_cast<std::int32_t>(placement);
}
}  // namespace Microsoft::UI::Xaml::Controls::Primitives

namespace Microsoft::UI::Xaml::Controls {
Flyout::Flyout() : FlyoutBase(take_node, make_node(class_info())) {}
UIElement Flyout::Content() const {
    auto& s = built(self(*this));
    // The content is stored as the presenter's child and nowhere else, so there is no second copy
    // to keep in step.
    NodePtr c = single_child(*s.presenter);
    return c ? as_handle<UIElement>(c) : UIElement(nullptr);
}
void Flyout::Content(const UIElement& content) const {
    auto& s = built(self(*this));
    set_single_child(*s.presenter, content ? content.node() : nullptr);
}

MenuFlyout::MenuFlyout() : FlyoutBase(take_node, make_node(class_info())) {}
MenuFlyoutItemBaseCollection MenuFlyout::Items() const {
    // The collection is a view of the item panel's children; built makes sure the panel exists
    // even if the menu was never shown.
    return children_as_vector<MenuFlyoutItemBase>(built(self(*this)).panel);
}

namespace {
// Keeps the item's TextBlock showing its Text.
void watch_text(Node& item, const PropertyInfo& text) {
    // The property is captured by reference and must outlive the item, so pass one of the P_
    // descriptors. The item comes from the callback's argument; capturing it would make it own
    // itself.
    item.callbacks.push_back({&text, 0, [&text](const DependencyObject& o, const DependencyProperty&) {
                                  Node& n = self(o);
                                  set_local(*state_of<ItemPanel>(n).text, P_TextBlock_Text, get_as<hstring>(n, text));
                              }});
}
}  // namespace

MenuFlyoutItem::MenuFlyoutItem() : MenuFlyoutItem(take_node, make_node(class_info())) {
    build_item(*node_, true);
    watch_text(*node_, P_MenuFlyoutItem_Text);
}
YAT_XAML_EVENT_IMPL(MenuFlyoutItem, RoutedEventHandler, RoutedEventArgs, Click)
// A check mark before the text, shown while checked; its room is kept either way.
ToggleMenuFlyoutItem::ToggleMenuFlyoutItem() : MenuFlyoutItem(take_node, make_node(class_info())) {
    // The base is constructed from a ready node, which bypasses MenuFlyoutItem's default
    // constructor, so the row and the text callback are set up here.
    build_item(*node_, true);
    watch_text(*node_, P_MenuFlyoutItem_Text);
    NodePtr check = make_node(TextBlock::class_info());
    set_local(*check, P_TextBlock_Text, hstring(u"\u2713"));
    set_local(*check, P_FrameworkElement_Margin, Thickness{0, 0, 8, 0});
    set_local(*check, P_UIElement_Opacity, 0.0);
    // The position matters: the callback below finds the check mark as the row's first child, not
    // through a stored pointer.
    insert_child(*single_child(*node_), 0, check);
    node_->callbacks.push_back({&P_ToggleMenuFlyoutItem_IsChecked, 0,
                                [](const DependencyObject& o, const DependencyProperty&) {
                                    Node& n = self(o);
                                    set_local(*single_child(*single_child(n)), P_UIElement_Opacity,
                                              get_as<bool>(n, P_ToggleMenuFlyoutItem_IsChecked) ? 1.0 : 0.0);
                                }});
}
MenuFlyoutSeparator::MenuFlyoutSeparator() : MenuFlyoutItemBase(take_node, make_node(class_info())) {
    NodePtr line = make_node(muxc::Border::class_info());
    set_local(*line, P_FrameworkElement_Height, 1.0);
    set_local(*line, P_Border_Background, IInspectable(take_node, brush_node(kMenuBorder)));
    set_single_child(*node_, line);
}
MenuFlyoutSubItem::MenuFlyoutSubItem() : MenuFlyoutItemBase(take_node, make_node(class_info())) {
    build_item(*node_, false);
    watch_text(*node_, P_MenuFlyoutSubItem_Text);
    // The item owns its submenu from the start, so Items can be filled before it is ever opened.
    state_of<ItemPanel>(*node_).submenu = MenuFlyout().node();
    // Resting the pointer on a sub-item opens its menu, as a click does.
    add_handler(*node_, "PointerEntered", [](const IInspectable& sender, const IInspectable&) {
        NodePtr item = sender.node();
        // open_submenu does not look at IsEnabled, so hovering needs the same test
        // invoke_menu_item makes for a click.
        if (item->live && get_as<bool>(*item, P_Control_IsEnabled)) open_submenu(item);
    });
}
MenuFlyoutItemBaseCollection MenuFlyoutSubItem::Items() const {
    return MenuFlyout(take_node, state_of<ItemPanel>(self(*this)).submenu).Items();
}
}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
