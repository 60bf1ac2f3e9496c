// TabView and TabViewItem: the strip, selection, closing, adding and dragging tabs.
#include <algorithm>
#include <cmath>
#include <utility>

#include "layout/layout.hpp"
#include "navigation/composites.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
using Windows::Foundation::Collections::IVector;
using namespace impl;

namespace impl::tab_view {

// Handles to the two parts built once in the TabViewItem constructor; update_item writes the tab's
// properties into them rather than building the row again.
struct ItemParts {
    NodePtr header, close;
};
// The shared state behind one TabView. The children of `strip` and the entries of `tabs` keep the
// same order, so one index serves both; code that changes one must change the other at the same
// place.
struct Parts {
    NodePtr strip, add;
    std::vector<IInspectable> tabs;
    // An index into `tabs`, or -1 for no selection. It names a place rather than a tab, so each
    // insert, removal or move has to correct it.
    std::int32_t selected = -1;
    NodePtr pressed;  // the tab a press on the strip started on
    double pressed_x = 0;
};
// The state shared by the close and drag event arguments; raise_tab fills it and the Item and Tab
// getters read it.
struct TabArgs {
    IInspectable tab;
};
Parts& parts_of(Node& view) { return state_of<Parts>(view); }

// Selects the tab at `index` (-1: none) and reports it; `gone` is a selected
// tab that has just left the strip, reported as removed.
void select(Node& view, std::int32_t index, const IInspectable& gone = nullptr) {
    auto& p = parts_of(view);
    // Selecting the current tab again raises nothing. With `gone` set the event must still go out:
    // removing the only tab arrives here with -1 against an already reset -1.
    if (index == p.selected && !gone) return;
    auto removed = single_threaded_vector<IInspectable>(), added = single_threaded_vector<IInspectable>();
    // A tab that has left is no longer in `tabs`, so it can't be looked up through `selected` and
    // has to be passed in.
    if (gone)
        removed.Append(gone);
    else if (p.selected >= 0)
        removed.Append(p.tabs[static_cast<std::size_t>(p.selected)]);
    if (index >= 0) added.Append(p.tabs[static_cast<std::size_t>(index)]);
    // Set before the event is raised, so a handler that reads SelectedIndex or SelectedItem gets
    // the new selection.
    p.selected = index;
    // Writes the flag on each tab, which clears the old one and sets the new one in one pass; with
    // -1 it clears them all.
    for (std::size_t i = 0; i < p.tabs.size(); ++i)
        set_local(self(p.tabs[i]), P_ListViewItem_IsSelected, static_cast<std::int32_t>(i) == index);
    raise_with(view, "SelectionChanged", muxc::SelectionChangedEventArgs::class_info(),
               [&](Node& args) { fill_selection_args(args, added, removed); });
}

// The tabs: each change places the tab in the strip and keeps the selection on its tab.
struct TabStore final : Windows::Foundation::Collections::VectorStore<IInspectable> {
    // The store holds no tabs itself, only this weak link: it doesn't keep the view alive, and
    // using it after the view is gone throws from view().
    std::weak_ptr<Node> owner;
    Node& view() const {
        NodePtr n = owner.lock();
        if (!n) throw hresult_error(E_ILLEGAL_METHOD_CALL);
        return *n;
    }
    std::uint32_t size() const override { return static_cast<std::uint32_t>(parts_of(view()).tabs.size()); }
    IInspectable get(std::uint32_t i) const override { return parts_of(view()).tabs[i]; }
    void insert(std::uint32_t i, const IInspectable& v) override {
        // Null and anything that isn't a TabViewItem are refused before either list changes; Tab()
        // on the event arguments relies on this type.
        if (!v || !v.try_as<muxc::TabViewItem>()) throw hresult_error(E_INVALIDARG);
        auto& p = parts_of(view());
        insert_child(*p.strip, i, v.node());  // first: a tab shown elsewhere is refused before it is listed
        p.tabs.insert(p.tabs.begin() + i, v);
        // A tab placed at or before the selected one pushes it along: with 1 selected, an insert
        // at 0 or 1 makes it 2, an insert at 2 leaves it. The same tab stays selected, so no event
        // is raised.
        if (p.selected >= static_cast<std::int32_t>(i)) ++p.selected;
        // The first tab of an empty strip becomes the selected one.
        if (p.selected < 0) select(view(), static_cast<std::int32_t>(i));
    }
    // Built from the two steps below, so replacing the selected tab passes the selection to a
    // neighbour. With A, B, C and B selected, setting 1 to X selects C, and the insert then moves
    // C's index to 2.
    void set(std::uint32_t i, const IInspectable& v) override {
        remove(i);
        insert(i, v);
    }
    void remove(std::uint32_t i) override {
        Node& n = view();
        auto& p = parts_of(n);
        auto index = static_cast<std::int32_t>(i);
        // A copy taken before the erase, because select still has to report this tab as removed.
        IInspectable gone = p.tabs[i];
        p.tabs.erase(p.tabs.begin() + i);
        remove_child(*p.strip, i);
        // A tab before the selected one has left: with 2 selected, removing 0 gives 1, which is
        // still the same tab, so there is no event.
        if (p.selected > index) {
            --p.selected;
        } else if (p.selected == index) {
            // The selection moves to the tab that took the place, else the one before.
            p.selected = -1;
            // Runs after the erase, so the size is the new one. Removing the last of three
            // selected tabs gives min(2, 1) = 1; removing the only tab gives min(0, -1) = -1, no
            // selection.
            select(n, std::min(index, static_cast<std::int32_t>(p.tabs.size()) - 1), gone);
        }
    }
};

// Runs once from the constructor and again on each change of IsAddTabButtonVisible.
void update(Node& view) {
    as_handle<muxc::Button>(parts_of(view).add)
        .Visibility(get_as<bool>(view, P_TabView_IsAddTabButtonVisible) ? mux::Visibility::Visible
                                                                         : mux::Visibility::Collapsed);
}

// Copies both properties whichever of them changed, so one callback serves the two. The parts must
// be stored before the first call.
void update_item(Node& tab) {
    auto& parts = state_of<ItemParts>(tab);
    as_handle<muxc::ContentControl>(parts.header).Content(get_as<IInspectable>(tab, P_TabViewItem_Header));
    as_handle<muxc::Button>(parts.close).Visibility(get_as<bool>(tab, P_TabViewItem_IsClosable)
                                                        ? mux::Visibility::Visible
                                                        : mux::Visibility::Collapsed);
}

// Compares nodes, not handles, and gives -1 for a tab that isn't listed.
std::int32_t index_of(Parts& p, const NodePtr& tab) {
    for (std::size_t i = 0; i < p.tabs.size(); ++i)
        if (p.tabs[i].node() == tab) return static_cast<std::int32_t>(i);
    return -1;
}

// `cls` must be an arguments class that keeps its state in TabArgs, since the tab is written there
// before handlers see it.
void raise_tab(Node& view, const char* event, const ClassInfo& cls, const NodePtr& tab) {
    raise_with(view, event, cls, [&](Node& args) { state_of<TabArgs>(args).tab = handle_of(tab); });
}

// Where a tab dropped at `x` (island coordinates) lands: before the first tab whose middle lies right of it.
std::int32_t drop_index(Parts& p, double x, const NodePtr& dragged) {
    // Counts the tabs that stay to the left of `x`, which makes the result an index into the list
    // without the dragged tab.
    std::int32_t at = 0;
    for (const IInspectable& t : p.tabs) {
        if (t.node() == dragged) continue;
        Node& n = self(t);
        // With A, B and C each 100 wide from 0, dragging A to 180 passes B's middle at 150 and
        // stops at C's 250. The result is 1, giving B, A, C.
        if (x < origin_of(n).first + n.layout.w / 2) break;
        ++at;
    }
    return at;
}

// The press only records where it began; the release decides whether it was a drag and does all
// the work.
void pointer(Node& view, const char* event, const IInspectable& args) {
    auto& p = parts_of(view);
    auto& e = self(args).event;
    if (std::string_view(event) == "PointerPressed") {
        p.pressed = nearest_of(e.source.node(), muxc::TabViewItem::class_info(), &view);
        p.pressed_x = e.x;
        return;
    }
    // Taken and cleared at once, so a press is used for one release at most, and a release without
    // a press finds null.
    NodePtr tab = std::exchange(p.pressed, nullptr);
    // A press and release in place is a click, not a drag.
    if (!tab || std::abs(e.x - p.pressed_x) < 4 || !get_as<bool>(view, P_TabView_CanDragTabs)) return;
    std::int32_t from = index_of(p, tab);
    // The tab may have been removed from the list between press and release.
    if (from < 0) return;
    raise_tab(view, "TabDragStarting", muxc::TabViewTabDragStartingEventArgs::class_info(), tab);
    // The starting and completed events are raised even when reordering is off; only the move is
    // skipped.
    if (get_as<bool>(view, P_TabView_CanReorderTabs)) {
        // Worked out before the tab is taken out, while the laid-out positions are still those on
        // screen. It already leaves the dragged tab out, so it needs no correction after the
        // erase.
        auto to = static_cast<std::size_t>(drop_index(p, e.x, tab));
        // Moved in place: the selected tab stays selected wherever it lands, so nothing is reported.
        IInspectable moving = p.tabs[static_cast<std::size_t>(from)];
        // Kept as the tab rather than its index, because the erase and insert below shift the
        // indexes. With A, B and B selected, moving A to the end changes B's index from 1 to 0.
        IInspectable selected = p.selected >= 0 ? p.tabs[static_cast<std::size_t>(p.selected)] : nullptr;
        p.tabs.erase(p.tabs.begin() + from);
        remove_child(*p.strip, static_cast<std::size_t>(from));
        p.tabs.insert(p.tabs.begin() + static_cast<std::ptrdiff_t>(to), moving);
        insert_child(*p.strip, to, moving.node());
        p.selected = selected ? index_of(p, selected.node()) : -1;
    }
    // Raised after the move, so handlers find the tabs in their new order.
    raise_tab(view, "TabDragCompleted", muxc::TabViewTabDragCompletedEventArgs::class_info(), tab);
}

}  // namespace impl::tab_view

namespace Microsoft::UI::Xaml::Controls {

TabViewItem::TabViewItem() : ListViewItem(take_node, make_node(class_info())) {
    StackPanel row;
    row.Orientation(Orientation::Horizontal);
    ContentControl header;
    header.VerticalAlignment(VerticalAlignment::Center);
    Button close;
    close.Name(u"CloseButton");
    close.Content(box_value(u"\u00D7"));
    close.Margin({8, 0, 0, 0});
    row.Children().Append(header);
    row.Children().Append(close);
    state_of<tab_view::ItemParts>(*node_) = {header.node(), close.node()};
    set_single_child(*node_, row.node());
    // The tab's tree holds the button and the button holds this handler, so a strong pointer here
    // would be a cycle that keeps the tab alive.
    std::weak_ptr<Node> weak = node_;
    close.Click([weak](const IInspectable&, const RoutedEventArgs&) {
        NodePtr tab = weak.lock();
        if (!tab) return;
        // The tab stays: whoever owns the tabs decides whether it goes.
        if (NodePtr view = nearest_of(parent_of(*tab), TabView::class_info(), nullptr))
            tab_view::raise_tab(*view, "TabCloseRequested", TabViewTabCloseRequestedEventArgs::class_info(), tab);
    });
    // Has to follow the storing of the parts above, which it reads; later changes come through the
    // callback.
    tab_view::update_item(*node_);
    on_changes(*node_, {&P_TabViewItem_Header, &P_TabViewItem_IsClosable}, &tab_view::update_item);
}

#define YAT_XAML_TAB_ARGS(Cls)                                                              \
    IInspectable Cls::Item() const { return state_of<tab_view::TabArgs>(self(*this)).tab; } \
    TabViewItem Cls::Tab() const { return Item().as<TabViewItem>(); }
YAT_XAML_TAB_ARGS(TabViewTabCloseRequestedEventArgs)
YAT_XAML_TAB_ARGS(TabViewTabDragStartingEventArgs)
YAT_XAML_TAB_ARGS(TabViewTabDragCompletedEventArgs)
#undef YAT_XAML_TAB_ARGS

TabView::TabView() : Control(take_node, make_node(class_info())) {
    auto& p = tab_view::parts_of(*node_);
    StackPanel row, strip;
    row.Orientation(Orientation::Horizontal);
    strip.Orientation(Orientation::Horizontal);
    Button add;
    add.Name(u"AddButton");
    add.Content(box_value(u"+"));
    add.VerticalAlignment(VerticalAlignment::Center);
    row.Children().Append(strip);
    row.Children().Append(add);
    // Stored before update and any use of TabItems, both of which go through these nodes.
    p.strip = strip.node();
    p.add = add.node();
    set_single_child(*node_, row.node());
    std::weak_ptr<Node> weak = node_;
    // The view adds no tab itself: it only raises the event, and a handler adds one through
    // TabItems.
    add.Click([weak](const IInspectable&, const RoutedEventArgs&) {
        if (NodePtr view = weak.lock()) raise(*view, "AddTabButtonClick", IInspectable(nullptr));
    });
    add_handler(*node_, "Tapped", [weak](const IInspectable&, const IInspectable& args) {
        NodePtr view = weak.lock();
        if (!view) return;
        NodePtr tab = nearest_of(self(args).event.source.node(), TabViewItem::class_info(), view.get());
        // A tap on a tab's close button closes, it does not select.
        if (nearest_of(self(args).event.source.node(), Button::class_info(), tab.get())) return;
        // A tap that is not on a listed tab leaves `i` at -1 and the selection as it was.
        if (std::int32_t i = tab ? tab_view::index_of(tab_view::parts_of(*view), tab) : -1; i >= 0)
            tab_view::select(*view, i);
    });
    // The handlers keep the bare `event` pointer, which is sound because it points to string
    // literals that outlive them.
    for (const char* event : {"PointerPressed", "PointerReleased"})
        add_handler(*node_, event, [weak, event](const IInspectable&, const IInspectable& args) {
            if (NodePtr view = weak.lock()) tab_view::pointer(*view, event, args);
        }, true);
    tab_view::update(*node_);
    on_changes(*node_, {&P_TabView_IsAddTabButtonVisible}, &tab_view::update);
}

// Each call makes a new store over the same state, so all vectors handed out for a view show the
// same tabs.
IVector<IInspectable> TabView::TabItems() const {
    auto store = std::make_shared<tab_view::TabStore>();
    store->owner = self(*this).me;
    return IVector<IInspectable>(store);
}
std::int32_t TabView::SelectedIndex() const { return tab_view::parts_of(self(*this)).selected; }
// Accepts -1, which clears the selection, up to the last tab's index; anything else throws and
// leaves the selection unchanged.
void TabView::SelectedIndex(std::int32_t index) const {
    Node& n = self(*this);
    take_member_fault(n, "SelectedIndex");
    if (index < -1 || index >= static_cast<std::int32_t>(tab_view::parts_of(n).tabs.size()))
        throw hresult_error(E_INVALIDARG);
    tab_view::select(n, index);
}
IInspectable TabView::SelectedItem() const {
    auto& p = tab_view::parts_of(self(*this));
    return p.selected < 0 ? IInspectable(nullptr) : p.tabs[static_cast<std::size_t>(p.selected)];
}
// Null clears the selection. An item that isn't among the tabs is ignored without an error, unlike
// an index out of range.
void TabView::SelectedItem(const IInspectable& item) const {
    if (!item) return SelectedIndex(-1);
    auto& tabs = tab_view::parts_of(self(*this)).tabs;
    if (auto it = std::ranges::find(tabs, item); it != tabs.end())
        SelectedIndex(static_cast<std::int32_t>(it - tabs.begin()));
}

YAT_XAML_EVENT_IMPL(TabView, SelectionChangedHandler, SelectionChangedEventArgs, SelectionChanged)
YAT_XAML_EVENT_IMPL_SENT_AS(TabView, AddTabButtonClickHandler, TabView, IInspectable, AddTabButtonClick)
YAT_XAML_EVENT_IMPL_SENT_AS(TabView, TabCloseRequestedHandler, TabView, TabViewTabCloseRequestedEventArgs,
                            TabCloseRequested)
YAT_XAML_EVENT_IMPL_SENT_AS(TabView, TabDragStartingHandler, TabView, TabViewTabDragStartingEventArgs, TabDragStarting)
YAT_XAML_EVENT_IMPL_SENT_AS(TabView, TabDragCompletedHandler, TabView, TabViewTabDragCompletedEventArgs,
                            TabDragCompleted)

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
