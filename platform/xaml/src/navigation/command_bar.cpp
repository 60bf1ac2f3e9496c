// CommandBar and its commands: the row of primary commands, the overflow
// menu, and which commands overflow when the row is too narrow.
#include <algorithm>
#include <map>

#include "model/properties.hpp"
#include "popups/menus.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;
using namespace impl;
using Windows::Foundation::Collections::IVector;

namespace impl {
namespace {

// A command list that lays its bar out again when it changes.
struct CommandStore final : Windows::Foundation::Collections::VectorStore<muxc::ICommandBarElement> {
    // Weak because the bar's state owns this list, and a strong pointer back would keep both alive
    // for good.
    std::weak_ptr<Node> bar;
    std::vector<NodePtr> items;
    void changed() const {
        if (NodePtr b = bar.lock()) invalidate_layout(*b);
    }
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items.size()); }
    muxc::ICommandBarElement get(std::uint32_t i) const override { return as_handle<muxc::ICommandBarElement>(items[i]); }
    void insert(std::uint32_t i, const muxc::ICommandBarElement& v) override {
        if (!v) throw hresult_error(E_INVALIDARG);
        // A command gets a parent only when the bar is settled, so one added twice before that has
        // none yet. Searching the list catches this case, and the parent test catches an element
        // shown elsewhere.
        if (parent_of(*v.node()) || std::ranges::find(items, v.node()) != items.end())
            throw hresult_error(E_ELEMENT_HAS_PARENT);
        items.insert(items.begin() + i, v.node());
        changed();
    }
    void set(std::uint32_t i, const muxc::ICommandBarElement& v) override {
        // Removing first lets a command be set again at its own place: when insert checks it, it
        // has left both the list and its panel.
        remove(i);
        insert(i, v);
    }
    void remove(std::uint32_t i) override {
        // Keeps the command alive after the list drops it, as its parent still has to be found and
        // told.
        NodePtr gone = items[i];
        items.erase(items.begin() + i);
        // Out of the bar: out of the row or the menu it was shown in.
        if (NodePtr p = parent_of(*gone)) {
            auto at = std::ranges::find(p->children, gone);
            remove_child(*p, static_cast<std::size_t>(at - p->children.begin()));
        }
        changed();
    }
};

// The constructor fills this once. After that, settling swaps the children of `row` and `menu` and
// shows or hides `more`, but the parts themselves stay the same.
struct BarState {
    NodePtr content;  // the Border that shows Content
    NodePtr row;      // the primary commands that fit
    NodePtr more;     // the "more" button
    NodePtr menu;     // the overflow panel inside the more button's flyout
    std::shared_ptr<CommandStore> primary = std::make_shared<CommandStore>();
    std::shared_ptr<CommandStore> secondary = std::make_shared<CommandStore>();
};
// Written by settle_command_bar and read by the commands' IsInOverflow, which therefore answers
// for the last time the bar was settled, and false before the first.
struct CommandState {
    bool in_overflow = false;
};

// Each command class has a property of its own for the order, so it has to be picked by class.
// Null means the element has none, and order_of then reads zero.
const PropertyInfo* order_property(const Node& c) {
    if (class_is(c, muxc::AppBarButton::class_info())) return &P_AppBarButton_DynamicOverflowOrder;
    if (class_is(c, muxc::AppBarToggleButton::class_info())) return &P_AppBarToggleButton_DynamicOverflowOrder;
    if (class_is(c, muxc::AppBarSeparator::class_info())) return &P_AppBarSeparator_DynamicOverflowOrder;
    if (class_is(c, muxc::AppBarElementContainer::class_info())) return &P_AppBarElementContainer_DynamicOverflowOrder;
    return nullptr;
}
std::int32_t order_of(const Node& c) {
    const PropertyInfo* p = order_property(c);
    return p ? get_as<std::int32_t>(c, *p) : 0;
}

// Makes `parent`'s children exactly `wanted`, touching nothing when they already are.
void show_children(Node& parent, const std::vector<NodePtr>& wanted) {
    if (parent.children == wanted) return;
    while (!parent.children.empty()) remove_child(parent, parent.children.size() - 1);
    for (const NodePtr& c : wanted) {
        // A command that moves between the row and the menu is still a child of the other panel,
        // and has to leave it before it can be inserted here.
        if (NodePtr old = parent_of(*c)) {
            auto at = std::ranges::find(old->children, c);
            remove_child(*old, static_cast<std::size_t>(at - old->children.begin()));
        }
        insert_child(parent, parent.children.size(), c);
    }
}

// The commands that leave the row first: by order, lowest first, equal orders
// together; then those without one, the last first.
std::vector<std::vector<NodePtr>> overflow_groups(const std::vector<NodePtr>& commands) {
    std::map<std::int32_t, std::vector<NodePtr>> ordered;
    std::vector<std::vector<NodePtr>> groups;
    for (const NodePtr& c : commands)
        if (order_of(*c) > 0) ordered[order_of(*c)].push_back(c);
    for (auto& [order, group] : ordered) groups.push_back(group);
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        if (order_of(**it) <= 0) groups.push_back({*it});
    return groups;
}

}  // namespace

// Decides which primary commands fit in `width`, then fills the row and the menu to match. It
// starts from the full lists each time, so commands come back to the row when the bar grows.
void settle_command_bar(Node& bar, double width) {
    auto& s = state_of<BarState>(bar);
    std::vector<NodePtr> shown;
    // Collapsed commands take no room and are left out of the sums. They stay in the row, since
    // only shown commands can overflow.
    for (const NodePtr& c : s.primary->items)
        if (!collapsed(*c)) shown.push_back(c);
    std::vector<NodePtr> overflowed;
    // With overflow switched off, or with no limit on the width, nothing is moved and the row
    // holds all primary commands.
    if (get_as<bool>(bar, P_CommandBar_IsDynamicOverflowEnabled) && std::isfinite(width)) {
        // Measured without a limit to learn the width each part would like, not what it would make
        // do with.
        measure(*s.content, kInfinity, kInfinity);
        measure(*s.more, kInfinity, kInfinity);
        double need = s.content->layout.desired_w, more = s.more->layout.desired_w;
        std::map<Node*, double> widths;
        for (const NodePtr& c : shown) {
            measure(*c, kInfinity, kInfinity);
            widths[c.get()] = c->layout.desired_w;
            need += c->layout.desired_w;
        }
        // Secondary commands are reached only through the "more" button, so with any of them its
        // width counts from the start.
        bool menu_needed = !s.secondary->items.empty();
        // Suppose the content wants 100, three unordered commands 60 each, the button 40, and 250
        // is available. The need of 280 is too much. One command out leaves 220, but the button
        // now adds 40, so a second goes: 160 and 40 fit. When even the last group does not help,
        // the row ends up empty.
        for (auto& group : overflow_groups(shown)) {
            if (need + (menu_needed ? more : 0) <= width) break;
            for (const NodePtr& c : group) {
                need -= widths[c.get()];
                overflowed.push_back(c);
            }
            menu_needed = true;
        }
    }
    std::vector<NodePtr> row, menu;
    // Goes through the primary list again rather than `overflowed`, so the menu shows commands in
    // the order they were listed and not in the order they left the row. Secondary commands follow
    // them.
    for (const NodePtr& c : s.primary->items) {
        bool out = std::ranges::find(overflowed, c) != overflowed.end();
        state_of<CommandState>(*c).in_overflow = out;
        (out ? menu : row).push_back(c);
    }
    for (const NodePtr& c : s.secondary->items) {
        state_of<CommandState>(*c).in_overflow = true;
        menu.push_back(c);
    }
    show_children(*s.row, row);
    show_children(*s.menu, menu);
    // The button collapses (1) when the menu has nothing to show and is visible (0) otherwise.
    settle_local(*s.more, P_UIElement_Visibility, std::int64_t{menu.empty() ? 1 : 0});
}

}  // namespace impl

namespace Microsoft::UI::Xaml::Controls {
namespace {
// An app bar button shows its label (unless collapsed) after its icon.
void build_app_bar_button(Node& button, const PropertyInfo& label, const PropertyInfo& icon,
                          const PropertyInfo& position) {
    // The label is the last child at all times and an icon, when there is one, is the first. The
    // refresh below relies on this to tell them apart.
    NodePtr panel = make_node(StackPanel::class_info());
    set_local(*panel, P_StackPanel_Orientation, std::int64_t{1});
    set_local(*panel, P_StackPanel_Spacing, 8.0);
    NodePtr text = make_node(TextBlock::class_info());
    insert_child(*panel, 0, text);
    set_single_child(button, panel);
    // The lambda keeps the addresses of the three properties, so these have to outlive the button.
    // It holds no node and takes the button from its argument, which avoids a cycle through the
    // button's own callbacks.
    auto refresh = [label = &label, icon = &icon, position = &position](const DependencyObject& o,
                                                                        const DependencyProperty&) {
        Node& n = self(o);
        NodePtr row = single_child(n);
        // Without its panel the button has no label or icon to bring up to date.
        if (!row) return;
        NodePtr words = row->children.back();
        set_local(*words, P_TextBlock_Text, get_as<hstring>(n, *label));
        // A label position of 1 is Collapsed, which becomes a Visibility of 1, also Collapsed.
        set_local(*words, P_UIElement_Visibility, std::int64_t{get_as<std::int32_t>(n, *position) == 1 ? 1 : 0});
        NodePtr want = get_as<IInspectable>(n, *icon).node();
        // Going from icon A to B, the row is [A, label], then [label], then [B, label]. An
        // unchanged icon fails both tests and is left in place; a null one leaves the label alone.
        if (row->children.size() == 2 && row->children[0] != want) remove_child(*row, 0);
        if (want && row->children.size() == 1) insert_child(*row, 0, want);
    };
    // Any of the three properties triggers the same refresh, which reads all of them again, so the
    // order in which they are set does not matter.
    for (const PropertyInfo* p : {&label, &icon, &position}) button.callbacks.push_back({p, 0, refresh});
}
}  // namespace

AppBarButton::AppBarButton() : Button(take_node, make_node(class_info())) {
    build_app_bar_button(*node_, P_AppBarButton_Label, P_AppBarButton_Icon, P_AppBarButton_LabelPosition);
}
bool AppBarButton::IsInOverflow() const { return state_of<CommandState>(self(*this)).in_overflow; }
AppBarToggleButton::AppBarToggleButton() : ToggleButton(take_node, make_node(class_info())) {
    build_app_bar_button(*node_, P_AppBarToggleButton_Label, P_AppBarToggleButton_Icon,
                         P_AppBarToggleButton_LabelPosition);
}
bool AppBarToggleButton::IsInOverflow() const { return state_of<CommandState>(self(*this)).in_overflow; }
AppBarSeparator::AppBarSeparator() : Control(take_node, make_node(class_info())) {
    NodePtr line = make_node(Border::class_info());
    set_local(*line, P_FrameworkElement_Width, 1.0);
    set_local(*line, P_FrameworkElement_Height, 20.0);
    set_local(*line, P_Border_Background, IInspectable(media::SolidColorBrush({0xFF, 0xE5, 0xE5, 0xE5})));
    set_single_child(*node_, line);
}
bool AppBarSeparator::IsInOverflow() const { return state_of<CommandState>(self(*this)).in_overflow; }
AppBarElementContainer::AppBarElementContainer() : ContentControl(take_node, make_node(class_info())) {}
bool AppBarElementContainer::IsInOverflow() const { return state_of<CommandState>(self(*this)).in_overflow; }

// Content on the left, the row of commands, the "more" button on the right.
CommandBar::CommandBar() : ContentControl(take_node, make_node(class_info())) {
    auto& s = state_of<BarState>(*node_);
    // Until the lists know their bar, a change to them cannot ask for a layout.
    s.primary->bar = node_;
    s.secondary->bar = node_;
    NodePtr grid = make_node(Grid::class_info());
    Grid g = as_handle<Grid>(grid);
    // The star column takes the width left over and the two automatic ones only what they need,
    // which pushes the commands and the button to the right edge.
    for (auto length : {GridLengthHelper_FromValueAndType(1, GridUnitType::Star), GridLengthHelper_Auto(),
                        GridLengthHelper_Auto()}) {
        ColumnDefinition c;
        c.Width(length);
        g.ColumnDefinitions().Append(c);
    }
    s.content = make_node(Border::class_info());
    s.row = make_node(StackPanel::class_info());
    set_local(*s.row, P_StackPanel_Orientation, std::int64_t{1});
    Button more;
    more.Content(box_value(u"..."));
    s.more = more.node();
    // Hidden until settling finds something to put in the menu.
    set_local(*s.more, P_UIElement_Visibility, std::int64_t{1});
    s.menu = make_node(StackPanel::class_info());
    Flyout overflow;
    overflow.Content(as_handle<UIElement>(s.menu));
    more.Flyout(overflow);
    // A command taken from the overflow menu closes it, as a menu item does.
    std::weak_ptr<Node> weak_menu = overflow.node();
    // The handler belongs to the menu panel, which is the flyout's content, so it holds the flyout
    // weakly; a strong pointer would tie the two into a cycle.
    add_handler(*s.menu, "Tapped", [weak_menu](const IInspectable&, const IInspectable&) {
        if (NodePtr m = weak_menu.lock()) prim::FlyoutBase(take_node, m).Hide();
    });
    Grid::SetColumn(as_handle<UIElement>(s.row), 1);
    Grid::SetColumn(more, 2);
    insert_child(*grid, 0, s.content);
    insert_child(*grid, 1, s.row);
    insert_child(*grid, 2, s.more);
    set_single_child(*node_, grid);
}
// The collection works on the bar's own list, so adding or removing through it lays the bar out
// again.
CommandBarElementCollection CommandBar::PrimaryCommands() const {
    return CommandBarElementCollection(state_of<BarState>(self(*this)).primary);
}
CommandBarElementCollection CommandBar::SecondaryCommands() const {
    return CommandBarElementCollection(state_of<BarState>(self(*this)).secondary);
}
Button CommandBar::MoreButtonPart() const { return as_handle<Button>(state_of<BarState>(self(*this)).more); }
}  // namespace Microsoft::UI::Xaml::Controls

namespace impl {
// A command bar shows its Content in the cell left of its commands.
Node* menus_content_host(Node& control) {
    if (!class_is(control, muxc::CommandBar::class_info())) return nullptr;
    return state_of<BarState>(control).content.get();
}
// Settling changes which children the panels have, so it has to come before they are measured;
// done afterwards, the sizes would be those of the old set of commands.
void before_measure(Node& element, double width) {
    if (class_is(element, muxc::CommandBar::class_info())) settle_command_bar(element, width);
    if (class_is(element, muxc::NavigationView::class_info())) settle_navigation_view(element, width);
}
}  // namespace impl

}  // namespace xaml
