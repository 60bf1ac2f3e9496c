// ItemContainer, ListView and ListViewItem: containers, selection and item clicks.
#include <algorithm>

#include "layout/scrolling.hpp"
#include "model/properties.hpp"
#include "values/value_controls.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
using Windows::Foundation::Collections::IVector;
using namespace impl;

namespace impl {
namespace {
// Declared ahead because ListState's initialiser hands the addresses of both hooks to its
// ItemStore, while the hooks need list_state and the complete ListState.
struct ListState;
ListState& list_state(Node& list);
void item_inserted(Node& list, std::uint32_t index);
void item_removed(Node& list, std::uint32_t index, const IInspectable& gone);

// Kept on the node of an ItemClickEventArgs: item_tapped fills it and ClickedItem reads it back.
struct ClickData {
    IInspectable item;
};
struct SelectionArgs {
    IVector<IInspectable> added{nullptr};
    IVector<IInspectable> removed{nullptr};
};

// The items, the containers and the panel's children run in parallel: index i means the same row
// in all three. The insert and remove hooks keep them so, and a change to one alone would make
// taps and selection hit the wrong row.
struct ListState {
    // Shared, because the vector that Items() hands out refers to this same store. The store
    // points back to its list only weakly, so a vector that outlives the list can still change its
    // items, but runs no hooks.
    std::shared_ptr<ItemStore> items = std::make_shared<ItemStore>(&item_inserted, &item_removed);
    std::vector<NodePtr> containers;  // one per item, in order
    // Also free of duplicates: select searches it by halves, which needs the order, and
    // SelectedIndex takes the front as the lowest.
    std::vector<std::int32_t> selected;  // indices, ascending
    NodePtr panel;  // the StackPanel in the list's ScrollViewer
};
ListState& list_state(Node& list) { return state_of<ListState>(list); }

// Selects exactly `now`, keeps the containers' IsSelected in step and reports the difference.
void select(Node& list, std::vector<std::int32_t> now) {
    auto& s = list_state(list);
    // Callers may pass indices in any order and repeated: {3, 1, 3} becomes {1, 3}.
    std::ranges::sort(now);
    auto [first, last] = std::ranges::unique(now);
    now.erase(first, last);
    // Tapping the only selected row of a Single list ends here, without a SelectionChanged.
    if (now == s.selected) return;
    auto added = single_threaded_vector<IInspectable>(), removed = single_threaded_vector<IInspectable>();
    // Both differences are taken while s.selected still holds the old set. Going from {1, 3} to
    // {3, 4} reports item 1 as removed and item 4 as added; item 3 is in neither.
    for (std::int32_t i : s.selected)
        if (!std::ranges::binary_search(now, i)) removed.Append(s.items->items[static_cast<std::size_t>(i)]);
    for (std::int32_t i : now)
        if (!std::ranges::binary_search(s.selected, i)) added.Append(s.items->items[static_cast<std::size_t>(i)]);
    // Stored before the event is raised, so that a handler asking for SelectedIndex gets the new
    // selection.
    s.selected = now;
    for (std::size_t i = 0; i < s.containers.size(); ++i)
        set_local(*s.containers[i], P_ListViewItem_IsSelected,
                  std::ranges::binary_search(now, static_cast<std::int32_t>(i)));
    NodePtr args = make_args(muxc::SelectionChangedEventArgs::class_info());
    args->event.source = handle_of(list.me.lock());
    state_of<SelectionArgs>(*args) = {added, removed};
    raise(list, "SelectionChanged", handle_of(args));
}

// Runs after the store has taken the item in, so `index` already finds it. Indices at or past it
// move up by one: with {0, 2} selected, an insert at 1 gives {0, 3}. The same items stay selected,
// so no event is raised.
void item_inserted(Node& list, std::uint32_t index) {
    auto& s = list_state(list);
    NodePtr container = container_for(s.items->items[index], muxc::ListViewItem::class_info());
    s.containers.insert(s.containers.begin() + index, container);
    insert_child(*s.panel, index, container);
    // The selection follows its items.
    for (auto& i : s.selected)
        if (i >= static_cast<std::int32_t>(index)) ++i;
}

// Runs after the store has erased the item, which is why `gone` carries it. With {1, 3} selected,
// removing 1 leaves {2} and reports the item; removing 0 leaves {0, 2} and reports nothing.
// Replacing an item is a remove and then an insert, so a selected item that is replaced leaves the
// selection.
void item_removed(Node& list, std::uint32_t index, const IInspectable& gone) {
    auto& s = list_state(list);
    s.containers.erase(s.containers.begin() + index);
    remove_child(*s.panel, index);
    std::vector<std::int32_t> now;
    bool lost = false;
    for (std::int32_t i : s.selected) {
        if (i == static_cast<std::int32_t>(index))
            lost = true;
        else
            now.push_back(i > static_cast<std::int32_t>(index) ? i - 1 : i);
    }
    if (!lost) {
        s.selected = now;
        return;
    }
    // The removed item left the selection: report it as removed.
    NodePtr args = make_args(muxc::SelectionChangedEventArgs::class_info());
    args->event.source = handle_of(list.me.lock());
    // Set directly instead of through select, which would look the old indices up in a store that
    // has already closed the gap.
    s.selected = now;
    state_of<SelectionArgs>(*args) = {single_threaded_vector<IInspectable>(),
                                      single_threaded_vector<IInspectable>({gone})};
    raise(list, "SelectionChanged", handle_of(args));
}

// The search starts at the parent, so with nested lists the innermost one around the container
// answers; null when there is none.
NodePtr nearest_list(const NodePtr& container) {
    for (NodePtr n = parent_of(*container); n; n = parent_of(*n))
        if (class_is(*n, muxc::ListView::class_info())) return n;
    return nullptr;
}
}  // namespace

void item_tapped(const NodePtr& hit, bool control_down) {
    NodePtr container;
    for (NodePtr n = hit; n && !container; n = parent_of(*n))
        if (class_is(*n, muxc::ListViewItem::class_info()) || class_is(*n, muxc::ItemContainer::class_info()))
            container = n;
    // A disabled container swallows the tap: neither ItemClick nor a change of selection follows.
    if (!container || !get_as<bool>(*container, P_Control_IsEnabled)) return;
    // An ItemContainer keeps its selection on itself and no list is asked: a plain tap selects it,
    // and only a tap with Control can deselect it.
    if (class_is(*container, muxc::ItemContainer::class_info())) {
        bool selected = get_as<bool>(*container, P_ItemContainer_IsSelected);
        set_local(*container, P_ItemContainer_IsSelected, control_down ? !selected : true);
        return;
    }
    NodePtr list = nearest_list(container);
    if (!list) return;
    auto& s = list_state(*list);
    auto at = std::ranges::find(s.containers, container);
    // A ListViewItem that merely lies somewhere inside a list, without being the container of one
    // of its items, is ignored.
    if (at == s.containers.end()) return;
    auto index = static_cast<std::int32_t>(at - s.containers.begin());
    // Comes before the selection mode is looked at, so a list whose mode is None still raises
    // ItemClick.
    if (get_as<bool>(*list, P_ListView_IsItemClickEnabled)) {
        NodePtr args = make_args(muxc::ItemClickEventArgs::class_info());
        args->event.source = handle_of(list);
        state_of<ClickData>(*args).item = s.items->items[static_cast<std::size_t>(index)];
        raise(*list, "ItemClick", handle_of(args));
    }
    std::vector<std::int32_t> now = s.selected;
    bool toggle = false;
    // With {1, 3} selected, a tap on 2 gives {2} in Single, and {1, 2, 3} in Multiple with or
    // without Control. Extended acts like Single without Control and like Multiple with it.
    switch (get_as<muxc::ListViewSelectionMode>(*list, P_ListView_SelectionMode)) {
        case muxc::ListViewSelectionMode::None:
            return;
        case muxc::ListViewSelectionMode::Single:
            now = {index};
            break;
        case muxc::ListViewSelectionMode::Multiple:
            toggle = true;
            break;
        case muxc::ListViewSelectionMode::Extended:
            toggle = control_down;
            if (!toggle) now = {index};
            break;
    }
    if (toggle) {
        // A new index goes to the end whatever its value, as select sorts the set.
        if (auto it = std::ranges::find(now, index); it != now.end())
            now.erase(it);
        else
            now.push_back(index);
    }
    select(*list, now);
}

bool row_selected(const Node& n) {
    if (class_is(n, muxc::ListViewItem::class_info())) return get_as<bool>(n, P_ListViewItem_IsSelected);
    if (class_is(n, muxc::ItemContainer::class_info())) return get_as<bool>(n, P_ItemContainer_IsSelected);
    if (class_is(n, muxc::NavigationViewItem::class_info()))
        return as_handle<muxc::NavigationViewItem>(n.me.lock()).IsSelected();
    if (class_is(n, muxc::ComboBoxItem::class_info())) return combo_item_highlighted(n);
    return false;
}

NodePtr container_for(const IInspectable& item, const ClassInfo& container_class) {
    // A null item has no node to ask, so it gets a new container like any plain value; the list
    // still has one container per item.
    if (item && is_a(*item.node(), container_class)) return item.node();
    NodePtr container = make_node(container_class);
    set_local(*container, P_ContentControl_Content, Value(item));
    return container;
}

NodePtr selection_changed_args(const Node& source, const IVector<IInspectable>& added,
                               const IVector<IInspectable>& removed) {
    // SelectionArgs is local to this source file, so other controls build their SelectionChanged
    // arguments through here.
    NodePtr args = make_args(muxc::SelectionChangedEventArgs::class_info());
    args->event.source = handle_of(source.me.lock());
    state_of<SelectionArgs>(*args) = {added, removed};
    return args;
}

}  // namespace impl

namespace Microsoft::UI::Xaml::Controls {

ItemContainer::ItemContainer() : Control(take_node, make_node(class_info())) {}
UIElement ItemContainer::Child() const {
    NodePtr c = single_child(self(*this));
    return c ? as_handle<UIElement>(c) : UIElement(nullptr);
}
void ItemContainer::Child(const UIElement& child) const {
    set_single_child(self(*this), child ? child.node() : nullptr);
}

ListViewItem::ListViewItem() : ContentControl(take_node, make_node(class_info())) {}

IVector<IInspectable> SelectionChangedEventArgs::AddedItems() const {
    return state_of<SelectionArgs>(self(*this)).added;
}
IVector<IInspectable> SelectionChangedEventArgs::RemovedItems() const {
    return state_of<SelectionArgs>(self(*this)).removed;
}
IInspectable ItemClickEventArgs::ClickedItem() const { return state_of<ClickData>(self(*this)).item; }

ListView::ListView() : Control(take_node, make_node(class_info())) {
    auto& s = list_state(*node_);
    // The owner and the panel must both be in place before the first item arrives: without an
    // owner the store makes no container, and item_inserted dereferences the panel.
    s.items->owner = node_;
    ScrollViewer scroll;
    StackPanel panel;
    s.panel = panel.node();
    scroll.Content(panel);
    set_single_child(*node_, scroll.node());
}
IVector<IInspectable> ListView::Items() const { return IVector<IInspectable>(list_state(self(*this)).items); }

std::int32_t ListView::SelectedIndex() const {
    auto& s = list_state(self(*this));
    // The lowest selected index, not the latest one tapped: {1, 3} gives 1.
    return s.selected.empty() ? -1 : s.selected.front();
}
void ListView::SelectedIndex(std::int32_t index) const {
    Node& n = self(*this);
    take_member_fault(n, "SelectedIndex");
    auto& s = list_state(n);
    // Checked before anything changes. With three items -1 to 2 are accepted, and -1 clears the
    // selection.
    if (index < -1 || index >= static_cast<std::int32_t>(s.items->items.size())) throw hresult_error(E_INVALIDARG);
    // Replaces the whole selection, whatever the SelectionMode is.
    select(n, index < 0 ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{index});
}
IInspectable ListView::SelectedItem() const {
    std::int32_t i = SelectedIndex();
    return i < 0 ? IInspectable(nullptr) : list_state(self(*this)).items->items[static_cast<std::size_t>(i)];
}
void ListView::SelectedItem(const IInspectable& item) const {
    // Null means no selection here, even when the list holds a null item.
    if (!item) return SelectedIndex(-1);
    auto& items = list_state(self(*this)).items->items;
    // An item the list does not hold changes nothing.
    if (auto it = std::ranges::find(items, item); it != items.end())
        SelectedIndex(static_cast<std::int32_t>(it - items.begin()));
}
DependencyObject ListView::ContainerFromIndex(std::int32_t index) const {
    auto& s = list_state(self(*this));
    // Unlike SelectedIndex, an index out of range gives null and does not throw.
    if (index < 0 || index >= static_cast<std::int32_t>(s.containers.size())) return nullptr;
    return as_handle<DependencyObject>(s.containers[static_cast<std::size_t>(index)]);
}

YAT_XAML_EVENT_IMPL(ListView, SelectionChangedHandler, SelectionChangedEventArgs, SelectionChanged)
YAT_XAML_EVENT_IMPL(ListView, ItemClickHandler, ItemClickEventArgs, ItemClick)

}  // namespace Microsoft::UI::Xaml::Controls

namespace impl {
// For arguments made elsewhere: AddedItems and RemovedItems read the state set here.
void fill_selection_args(Node& args, IVector<IInspectable> added, IVector<IInspectable> removed) {
    state_of<SelectionArgs>(args) = {std::move(added), std::move(removed)};
}
}  // namespace impl

}  // namespace xaml
