// What the composites share, DataTemplate, SplitView and NavigationView.
#include "navigation/composites.hpp"
#include "popups/menus.hpp"
#include "render/render.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace media = Microsoft::UI::Xaml::Media;
using Windows::Foundation::Collections::IVector;
using namespace impl;

namespace impl {

namespace composite_parts {
struct ContentHost {
    std::weak_ptr<Node> host;
};
}  // namespace composite_parts

Node* composite_content_host(Node& control) {
    for (auto& [tag, record] : control.states)
        if (tag == state_tag<composite_parts::ContentHost>())
            if (NodePtr host = static_cast<composite_parts::ContentHost*>(record.get())->host.lock())
                return host.get();
    return nullptr;
}
void set_composite_content_host(Node& control, const NodePtr& host) {
    state_of<composite_parts::ContentHost>(control).host = host;
}

void on_changes(Node& node, std::initializer_list<const PropertyInfo*> properties, void (*update)(Node&)) {
    auto object = as_handle<mux::DependencyObject>(node.me.lock());
    std::weak_ptr<Node> weak = node.me;
    for (const PropertyInfo* p : properties)
        object.RegisterPropertyChangedCallback(mux::DependencyProperty(p),
                                               [weak, update](const mux::DependencyObject&, const mux::DependencyProperty&) {
                                                   if (NodePtr n = weak.lock()) update(*n);
                                               });
}

NodePtr nearest_of(const NodePtr& from, const ClassInfo& cls, const Node* stop) {
    for (NodePtr n = from; n && n.get() != stop; n = parent_of(*n))
        if (class_is(*n, cls)) return n;
    return nullptr;
}

}  // namespace impl

// --- DataTemplate
namespace impl::template_markup {
struct Markup {
    hstring text;
};
}  // namespace impl::template_markup

namespace Microsoft::UI::Xaml {
DataTemplate::DataTemplate(const hstring& markup) : DependencyObject(take_node, make_node(class_info())) {
    state_of<template_markup::Markup>(*node_).text = markup;
}
DependencyObject DataTemplate::LoadContent() const {
    Node& n = self(*this);
    take_member_fault(n, "LoadContent");
    return Markup::XamlReader::Load(state_of<template_markup::Markup>(n).text).as<DependencyObject>();
}
}  // namespace Microsoft::UI::Xaml

// --- SplitView
namespace impl::split_view {

struct Parts {
    NodePtr grid, pane, content;  // the template Grid and the two Borders holding Pane and Content
};

void update(Node& split) {
    auto& parts = state_of<Parts>(split);
    auto grid = as_handle<muxc::Grid>(parts.grid);
    auto pane = as_handle<muxc::Border>(parts.pane);
    auto content = as_handle<muxc::Border>(parts.content);
    pane.Child(get_as<mux::UIElement>(split, P_SplitView_Pane));
    content.Child(get_as<mux::UIElement>(split, P_SplitView_Content));
    auto mode = get_as<muxc::SplitViewDisplayMode>(split, P_SplitView_DisplayMode);
    bool open = get_as<bool>(split, P_SplitView_IsPaneOpen);
    bool compact = mode == muxc::SplitViewDisplayMode::CompactInline ||
                   mode == muxc::SplitViewDisplayMode::CompactOverlay;
    double width = open ? get_as<double>(split, P_SplitView_OpenPaneLength)
                        : compact ? get_as<double>(split, P_SplitView_CompactPaneLength) : 0.0;
    bool inline_pane = mode == muxc::SplitViewDisplayMode::Inline || mode == muxc::SplitViewDisplayMode::CompactInline;
    bool left = get_as<muxc::SplitViewPanePlacement>(split, P_SplitView_PanePlacement) ==
                muxc::SplitViewPanePlacement::Left;
    // Inline: the pane has its own column. Overlay: the content keeps its room
    // (less a compact strip) and the pane lies over it.
    double reserved = inline_pane ? width : (compact ? get_as<double>(split, P_SplitView_CompactPaneLength) : 0.0);
    auto columns = grid.ColumnDefinitions();
    columns.GetAt(left ? 0 : 1).Width({reserved, mux::GridUnitType::Pixel});
    columns.GetAt(left ? 1 : 0).Width({1, mux::GridUnitType::Star});
    muxc::Grid::SetColumn(pane, left ? 0 : 1);
    muxc::Grid::SetColumn(content, left ? 1 : 0);
    muxc::Grid::SetColumnSpan(content, inline_pane ? 1 : 2);
    muxc::Grid::SetColumnSpan(pane, 1);
    pane.Width(width);
    pane.HorizontalAlignment(left ? mux::HorizontalAlignment::Left : mux::HorizontalAlignment::Right);
    pane.Visibility(width > 0 ? mux::Visibility::Visible : mux::Visibility::Collapsed);
}

}  // namespace impl::split_view

namespace Microsoft::UI::Xaml::Controls {
SplitView::SplitView() : Control(take_node, make_node(class_info())) {
    auto& parts = state_of<split_view::Parts>(*node_);
    Grid grid;
    grid.ColumnDefinitions().Append(ColumnDefinition());
    grid.ColumnDefinitions().Append(ColumnDefinition());
    Border pane, content;
    grid.Children().Append(content);
    grid.Children().Append(pane);  // above the content when it overlays it
    parts = {grid.node(), pane.node(), content.node()};
    set_single_child(*node_, grid.node());
    split_view::update(*node_);
    on_changes(*node_,
               {&P_SplitView_Content, &P_SplitView_Pane, &P_SplitView_IsPaneOpen, &P_SplitView_OpenPaneLength,
                &P_SplitView_CompactPaneLength, &P_SplitView_DisplayMode, &P_SplitView_PanePlacement},
               &split_view::update);
}
}  // namespace Microsoft::UI::Xaml::Controls

// --- NavigationView
namespace impl::navigation_view {

constexpr double kCompactPaneLength = 48;
constexpr double kTopPaneHeight = 48;
constexpr double kIconColumn = 48;
constexpr double kOverlayEdge = 12;  // what an overlaying pane's edge takes of the content beside it

struct ItemParts {
    NodePtr icon;   // the Border the Icon sits in
    NodePtr badge;  // the Border the InfoBadge sits in
    bool icon_only = false;  // on a compact strip, without its title
};
struct SelectionArgs {
    IInspectable item;
};
struct Parts {
    // The pane scrolls inside `pane_scroller`, which takes its place in the grid.
    NodePtr grid, pane, pane_scroller, bar, back, toggle, pane_header, menu, custom, header, content;
    std::vector<IInspectable> items;
    IInspectable selected;
    Windows::Foundation::Collections::VectorObservers<IInspectable> menu_changes;
    // The mode Auto takes at the view's last width; none before its first layout.
    std::optional<muxc::NavigationViewPaneDisplayMode> adaptive;
    bool overlaying = false;  // an open pane lies over the content
};
Parts& parts_of(Node& view) { return state_of<Parts>(view); }

void select(Node& view, const IInspectable& item);
void update(Node& view);
void place_badge(Node& item, bool on_icon);

// The MenuItems: every change lays the pane out again.
struct MenuStore final : Windows::Foundation::Collections::VectorStore<IInspectable> {
    std::weak_ptr<Node> owner;
    Parts& parts() const {
        NodePtr n = owner.lock();
        if (!n) throw hresult_error(E_ILLEGAL_METHOD_CALL);
        return parts_of(*n);
    }
    // Every MenuItems() is a new view of the pane's items: the handlers stay with the view.
    Windows::Foundation::Collections::VectorObservers<IInspectable>* observers() override {
        NodePtr n = owner.lock();
        return n ? &parts_of(*n).menu_changes : nullptr;
    }
    std::uint32_t size() const override { return static_cast<std::uint32_t>(parts().items.size()); }
    IInspectable get(std::uint32_t i) const override { return parts().items[i]; }
    void insert(std::uint32_t i, const IInspectable& v) override {
        if (!v || !v.try_as<muxc::NavigationViewItemBase>()) throw hresult_error(E_INVALIDARG);
        auto& p = parts();
        insert_child(*p.menu, i, v.node());  // first: an item shown elsewhere is refused before it is listed
        p.items.insert(p.items.begin() + i, v);
        // A place added to a compact strip shows as the strip's others do: its badge on its icon, its name in a tip.
        if (NodePtr n = owner.lock()) update(*n);
    }
    void set(std::uint32_t i, const IInspectable& v) override {
        remove(i);
        insert(i, v);
    }
    void remove(std::uint32_t i) override {
        NodePtr n = owner.lock();
        auto& p = parts();
        IInspectable gone = p.items[i];
        p.items.erase(p.items.begin() + i);
        remove_child(*p.menu, i);
        // A selected item that leaves the pane leaves the selection.
        if (gone == p.selected && n) select(*n, nullptr);
    }
};

void select(Node& view, const IInspectable& item) {
    auto& p = parts_of(view);
    if (item == p.selected) return;
    // The selection is the view's, not a property of its items: the item that
    // loses its selected look and the one that gains it are noted here.
    for (const IInspectable& row : {p.selected, item})
        if (row) note_picture_change_in(*row.node());
    p.selected = item;
    raise_with(view, "SelectionChanged", muxc::NavigationViewSelectionChangedEventArgs::class_info(),
               [&](Node& args) { state_of<SelectionArgs>(args).item = item; });
}

using Mode = muxc::NavigationViewPaneDisplayMode;

// The mode the view shows in: Auto as its width asks (Left before its first layout).
Mode shown_mode(Node& view) {
    auto mode = get_as<Mode>(view, P_NavigationView_PaneDisplayMode);
    if (mode != Mode::Auto) return mode;
    return parts_of(view).adaptive.value_or(Mode::Left);
}

Mode adaptive_mode(Node& view, double width) {
    if (width >= get_as<double>(view, P_NavigationView_ExpandedModeThresholdWidth)) return Mode::Left;
    if (width >= get_as<double>(view, P_NavigationView_CompactModeThresholdWidth)) return Mode::LeftCompact;
    return Mode::LeftMinimal;
}

// A change of width in Auto: a new mode opens the pane when it shows beside the
// content and closes it when it would lie over it, as the toolkit's view does.
void width_changed(Node& view, double width) {
    auto& p = parts_of(view);
    Mode now = adaptive_mode(view, width);
    if (p.adaptive == now) return;
    p.adaptive = now;
    if (get_as<Mode>(view, P_NavigationView_PaneDisplayMode) != Mode::Auto) return;
    if (get_as<bool>(view, P_NavigationView_IsPaneOpen) != (now == Mode::Left))
        set_local(view, P_NavigationView_IsPaneOpen, now == Mode::Left);
    else
        update(view);
}

// Before the first layout the width is not known yet: the first SizeChanged decides.
void thresholds_changed(Node& view) {
    if (view.layout.arranged) width_changed(view, view.layout.w);
}

void update(Node& view) {
    auto& p = parts_of(view);
    const Mode mode = shown_mode(view);
    const bool top = mode == Mode::Top;
    const bool minimal = mode == Mode::LeftMinimal;
    const bool open = get_as<bool>(view, P_NavigationView_IsPaneOpen);
    auto grid = as_handle<muxc::Grid>(p.grid);
    auto pane = as_handle<muxc::StackPanel>(p.pane);
    auto scroller = as_handle<muxc::ScrollViewer>(p.pane_scroller);
    auto bar = as_handle<muxc::StackPanel>(p.bar);
    auto content = as_handle<muxc::Grid>(p.content);
    // The pane is as wide as it shows; the column keeps what it leaves beside the
    // content: all of it in Left, the compact strip in LeftCompact, none in LeftMinimal.
    const double strip = minimal ? 0.0 : kCompactPaneLength;
    const double length = open ? get_as<double>(view, P_NavigationView_OpenPaneLength) : strip;
    const bool overlaying = !top && mode != Mode::Left && open;
    const double reserved = mode == Mode::Left ? length : strip;
    p.overlaying = overlaying;
    grid.ColumnDefinitions().GetAt(0).Width(top ? mux::GridLength{0, mux::GridUnitType::Auto}
                                                : mux::GridLength{reserved, mux::GridUnitType::Pixel});
    // The buttons head the pane (in Top, they lead it); in LeftMinimal, where no
    // strip is left for them, they stand in their own row above the content.
    muxc::Grid::SetRow(bar, 0);
    muxc::Grid::SetColumn(bar, 0);
    muxc::Grid::SetColumnSpan(bar, minimal ? 2 : 1);
    bar.HorizontalAlignment(mux::HorizontalAlignment::Left);
    muxc::Grid::SetColumn(scroller, top ? 1 : 0);
    muxc::Grid::SetRow(scroller, top ? 0 : 1);
    muxc::Grid::SetColumnSpan(scroller, overlaying ? 2 : 1);
    muxc::Grid::SetRowSpan(scroller, 1);
    scroller.HorizontalAlignment(top ? mux::HorizontalAlignment::Stretch : mux::HorizontalAlignment::Left);
    scroller.Width(top ? impl::kNaN : length);
    // A pane taller than its column scrolls; one across the top never does.
    scroller.VerticalScrollMode(top ? muxc::ScrollMode::Disabled : muxc::ScrollMode::Enabled);
    scroller.VerticalScrollBarVisibility(top ? muxc::ScrollBarVisibility::Disabled : muxc::ScrollBarVisibility::Auto);
    muxc::Grid::SetColumn(content, top ? 0 : 1);
    muxc::Grid::SetColumnSpan(content, top ? 2 : 1);
    muxc::Grid::SetRow(content, top || minimal ? 1 : 0);
    muxc::Grid::SetRowSpan(content, top || minimal ? 1 : 2);
    auto across = top ? muxc::Orientation::Horizontal : muxc::Orientation::Vertical;
    pane.Orientation(across);
    as_handle<muxc::StackPanel>(p.menu).Orientation(across);
    scroller.Height(top ? kTopPaneHeight : impl::kNaN);
    scroller.Visibility(!top && length == 0 ? mux::Visibility::Collapsed : mux::Visibility::Visible);
    // What the pane's places hold past its width stays hidden: a compact strip
    // shows their icons only, and no title lies under the content beside it.
    // A pane lying over the content keeps room past its edge for the edge's
    // shadow on the content.
    media::RectangleGeometry clip;
    clip.Rect({0, 0, static_cast<float>(top ? 1e6 : length + (overlaying ? kOverlayEdge : 0.0)), 1e6f});
    scroller.Clip(clip);
    // A closed compact strip has no room for a section's title, nor for a badge beside one.
    const bool titled = top || open || minimal;
    for (const IInspectable& item : p.items) {
        if (auto header = item.try_as<muxc::NavigationViewItemHeader>()) header.Opacity(titled ? 1.0 : 0.0);
        if (NodePtr n = item.node(); n && class_is(*n, muxc::NavigationViewItem::class_info())) place_badge(*n, !titled);
    }

    auto back = get_as<muxc::NavigationViewBackButtonVisible>(view, P_NavigationView_IsBackButtonVisible);
    as_handle<muxc::Button>(p.back).Visibility(back == muxc::NavigationViewBackButtonVisible::Collapsed
                                                   ? mux::Visibility::Collapsed
                                                   : mux::Visibility::Visible);
    as_handle<muxc::Button>(p.back).IsEnabled(get_as<bool>(view, P_NavigationView_IsBackEnabled));
    as_handle<muxc::Button>(p.toggle).Visibility(
        get_as<bool>(view, P_NavigationView_IsPaneToggleButtonVisible) && !top ? mux::Visibility::Visible
                                                                                : mux::Visibility::Collapsed);
    as_handle<muxc::Border>(p.pane_header).Child(get_as<mux::UIElement>(view, P_NavigationView_PaneHeader));
    as_handle<muxc::Border>(p.custom).Child(get_as<mux::UIElement>(view, P_NavigationView_PaneCustomContent));
    auto header = as_handle<muxc::ContentControl>(p.header);
    IInspectable text = get_as<IInspectable>(view, P_NavigationView_Header);
    header.Content(text);
    header.Visibility(text ? mux::Visibility::Visible : mux::Visibility::Collapsed);
}

void update_item(Node& item) {
    auto& parts = state_of<ItemParts>(item);
    auto icon = get_as<muxc::IconElement>(item, P_NavigationViewItem_Icon);
    as_handle<muxc::Border>(parts.icon).Child(icon);
    as_handle<muxc::Border>(parts.badge).Child(get_as<muxc::InfoBadge>(item, P_NavigationViewItem_InfoBadge));
}

// A badge stands at its item's far end; on a compact strip, which shows the
// icons only, it sits on its icon's upper right corner instead: above the
// icon, so a count of two digits leaves the symbol readable, and ending left
// of the thumb of the strip's scroll bar (scrolling.cpp's bars lie over the
// viewer's last 12 pixels, their thumb 2 in from its edge).
void place_badge(Node& item, bool on_icon) {
    state_of<ItemParts>(item).icon_only = on_icon;
    auto slot = as_handle<muxc::Border>(state_of<ItemParts>(item).badge);
    muxc::Grid::SetColumn(slot, on_icon ? 0 : 2);
    slot.HorizontalAlignment(on_icon ? mux::HorizontalAlignment::Right : mux::HorizontalAlignment::Stretch);
    slot.VerticalAlignment(on_icon ? mux::VerticalAlignment::Top : mux::VerticalAlignment::Center);
    slot.Margin(on_icon ? mux::Thickness{0, -3, 9, 0} : mux::Thickness{0, 0, 12, 0});
}

// A pane lying over the content closes once a place is chosen or Escape is
// pressed; the focus, which a closed pane cannot keep, goes back to the toggle
// that opened it, so Tab goes on into the content.
void close_overlaying_pane(Node& view, mux::FocusState how) {
    auto& p = parts_of(view);
    if (!p.overlaying) return;
    set_local(view, P_NavigationView_IsPaneOpen, false);
    focus_element(*p.toggle, how);
}

void tapped(Node& view, const IInspectable& args) {
    NodePtr hit = self(args).event.source.node();
    auto& p = parts_of(view);
    // A pane lying over the content closes once a place is chosen, or when the
    // content beside it is tapped.
    bool in_pane = false;
    for (NodePtr n = hit; n && n.get() != &view && !in_pane; n = parent_of(*n)) in_pane = n == p.pane_scroller || n == p.bar;
    if (p.overlaying && !in_pane) set_local(view, P_NavigationView_IsPaneOpen, false);
    NodePtr item = nearest_of(hit, muxc::NavigationViewItem::class_info(), &view);
    if (!item || !get_as<bool>(*item, P_Control_IsEnabled)) return;
    IInspectable handle = handle_of(item);
    if (std::ranges::find(p.items, handle) == p.items.end()) return;
    select(view, handle);
    close_overlaying_pane(view, mux::FocusState::Pointer);
}

// Up and Down move the focus along the pane's items, Enter and Space select the
// focused one, as the toolkit's pane list does; headers and disabled items are
// passed over.
void key_down(Node& view, const IInspectable& args) {
    EventData& e = self(args).event;
    if (e.handled) return;
    NodePtr item = nearest_of(e.source.node(), muxc::NavigationViewItem::class_info(), &view);
    if (!item) return;
    auto& p = parts_of(view);
    std::vector<NodePtr> items;
    for (const IInspectable& entry : p.items)
        if (NodePtr n = entry.node();
            n && class_is(*n, muxc::NavigationViewItem::class_info()) && get_as<bool>(*n, P_Control_IsEnabled))
            items.push_back(n);
    auto at = std::ranges::find(items, item);
    if (at == items.end()) return;
    switch (e.key) {
        case VK_UP:
            if (at != items.begin()) focus_element(**std::prev(at), mux::FocusState::Keyboard);
            break;
        case VK_DOWN:
            if (std::next(at) != items.end()) focus_element(**std::next(at), mux::FocusState::Keyboard);
            break;
        case VK_RETURN:
        case VK_SPACE:
            select(view, handle_of(item));
            close_overlaying_pane(view, mux::FocusState::Keyboard);
            break;
        case VK_ESCAPE:
            if (!p.overlaying) return;
            close_overlaying_pane(view, mux::FocusState::Keyboard);
            break;
        default:
            return;
    }
    e.handled = true;
}

}  // namespace impl::navigation_view

namespace impl {
void settle_navigation_view(Node& view, double width) {
    // Settled before the parts are measured, so the first layout at a narrow width
    // is already the narrow one: the content is never sized for a pane that then goes.
    if (std::isfinite(width)) navigation_view::width_changed(view, width);
}

bool nav_pane_scroller_lies_over_content(const Node& element) {
    if (!class_is(element, muxc::ScrollViewer::class_info())) return false;
    NodePtr grid = parent_of(element);
    NodePtr view = grid ? parent_of(*grid) : nullptr;
    return view && class_is(*view, muxc::NavigationView::class_info()) &&
           navigation_view::parts_of(*view).overlaying && navigation_view::parts_of(*view).pane_scroller.get() == &element;
}

bool nav_pane_lies_over_content(const Node& element) {
    // Asked of every panel painted: only a panel a scroller presents can be the
    // pane, which stands a few levels below its view (the scroller's parts, the grid).
    NodePtr n = parent_of(element);
    if (!n || !class_is(*n, muxc::ScrollContentPresenter::class_info())) return false;
    for (int level = 0; n && level < 6; ++level, n = parent_of(*n))
        if (class_is(*n, muxc::NavigationView::class_info())) {
            const auto& p = navigation_view::parts_of(*n);
            return p.overlaying && p.pane.get() == &element;
        }
    return false;
}
IInspectable nav_place_hidden_name(const Node& item) {
    const auto* parts = find_state<navigation_view::ItemParts>(item);
    return parts && parts->icon_only ? get_as<IInspectable>(item, P_ContentControl_Content) : IInspectable(nullptr);
}
}  // namespace impl

namespace Microsoft::UI::Xaml::Controls {

NavigationViewItem::NavigationViewItem() : NavigationViewItemBase(take_node, make_node(class_info())) {
    // Icon column, the content, then the badge at the far end; the transparent
    // row takes the taps of its whole width.
    Grid row;
    ColumnDefinition icon_column, badge_column;
    icon_column.Width({navigation_view::kIconColumn, GridUnitType::Pixel});
    badge_column.Width({0, GridUnitType::Auto});
    row.ColumnDefinitions().Append(icon_column);
    row.ColumnDefinitions().Append(ColumnDefinition());
    row.ColumnDefinitions().Append(badge_column);
    row.Background(Media::SolidColorBrush(Windows::UI::Color{}));
    // The icon sits centred in its column, at the size it wants.
    Border icon, content, badge;
    icon.HorizontalAlignment(HorizontalAlignment::Center);
    icon.VerticalAlignment(VerticalAlignment::Center);
    content.VerticalAlignment(VerticalAlignment::Center);
    Grid::SetColumn(content, 1);
    for (UIElement part : {UIElement(icon), UIElement(content), UIElement(badge)}) row.Children().Append(part);
    auto& parts = state_of<navigation_view::ItemParts>(*node_);
    parts.icon = icon.node();
    parts.badge = badge.node();
    navigation_view::place_badge(*node_, false);
    set_single_child(*node_, row.node());
    set_composite_content_host(*node_, content.node());
    on_changes(*node_, {&P_NavigationViewItem_Icon, &P_NavigationViewItem_InfoBadge}, &navigation_view::update_item);
}
bool NavigationViewItem::IsSelected() const {
    for (NodePtr n = parent_of(self(*this)); n; n = parent_of(*n))
        if (class_is(*n, NavigationView::class_info()))
            return navigation_view::parts_of(*n).selected == *this;
    return false;
}
NavigationViewItemHeader::NavigationViewItemHeader()
    : NavigationViewItemBase(take_node, make_node(class_info())) {}

IInspectable NavigationViewSelectionChangedEventArgs::SelectedItem() const {
    return state_of<navigation_view::SelectionArgs>(self(*this)).item;
}
bool NavigationViewSelectionChangedEventArgs::IsSettingsSelected() const { return false; }

NavigationView::NavigationView() : ContentControl(take_node, make_node(class_info())) {
    using navigation_view::parts_of;
    auto& p = parts_of(*node_);
    Grid grid;
    grid.ColumnDefinitions().Append(ColumnDefinition());
    grid.ColumnDefinitions().Append(ColumnDefinition());
    RowDefinition bar_row;
    bar_row.Height({0, GridUnitType::Auto});
    grid.RowDefinitions().Append(bar_row);
    grid.RowDefinitions().Append(RowDefinition());
    StackPanel pane, bar, menu;
    ScrollViewer pane_scroller;
    pane_scroller.Content(pane);
    pane_scroller.HorizontalScrollMode(ScrollMode::Disabled);
    pane_scroller.HorizontalScrollBarVisibility(ScrollBarVisibility::Disabled);
    bar.Orientation(Orientation::Horizontal);
    // The items are one tab stop, entered at the selected one; Up and Down move among them.
    menu.TabFocusNavigation(Input::KeyboardNavigationMode::Once);
    Button back, toggle;
    back.Name(u"NavigationViewBackButton");
    back.Content(box_value(u"\u2190"));
    toggle.Name(u"TogglePaneButton");
    toggle.Content(box_value(u"\u2261"));
    bar.Children().Append(back);
    bar.Children().Append(toggle);
    Border pane_header, custom;
    for (UIElement e : {UIElement(pane_header), UIElement(menu), UIElement(custom)}) pane.Children().Append(e);
    Grid content;
    content.RowDefinitions().Append(bar_row = RowDefinition());
    bar_row.Height({0, GridUnitType::Auto});
    content.RowDefinitions().Append(RowDefinition());
    ContentControl header;
    header.FontSize(28);
    Border presenter;
    Grid::SetRow(presenter, 1);
    content.Children().Append(header);
    content.Children().Append(presenter);
    // In the order Tab takes them: the toggle, the pane's places, the content.
    grid.Children().Append(bar);
    grid.Children().Append(pane_scroller);
    grid.Children().Append(content);
    // An open pane lying over the content is drawn and hit above it.
    Canvas::SetZIndex(pane_scroller, 1);
    Canvas::SetZIndex(bar, 1);
    p.grid = grid.node(), p.pane = pane.node(), p.pane_scroller = pane_scroller.node(), p.bar = bar.node(), p.back = back.node(), p.toggle = toggle.node();
    p.pane_header = pane_header.node(), p.menu = menu.node(), p.custom = custom.node(), p.header = header.node();
    p.content = content.node();
    set_single_child(*node_, grid.node());
    set_composite_content_host(*node_, presenter.node());

    std::weak_ptr<Node> weak = node_;
    back.Click([weak](const IInspectable&, const RoutedEventArgs&) {
        NodePtr view = weak.lock();
        if (!view || !get_as<bool>(*view, P_NavigationView_IsBackEnabled)) return;
        raise_with(*view, "BackRequested", NavigationViewBackRequestedEventArgs::class_info(), [](Node&) {});
    });
    toggle.Click([weak](const IInspectable&, const RoutedEventArgs&) {
        if (NodePtr view = weak.lock())
            set_local(*view, P_NavigationView_IsPaneOpen, !get_as<bool>(*view, P_NavigationView_IsPaneOpen));
    });
    add_handler(*node_, "Tapped", [weak](const IInspectable&, const IInspectable& args) {
        if (NodePtr view = weak.lock()) navigation_view::tapped(*view, args);
    });
    add_handler(*node_, "KeyDown", [weak](const IInspectable&, const IInspectable& args) {
        if (NodePtr view = weak.lock()) navigation_view::key_down(*view, args);
    });
    add_handler(*node_, "SizeChanged", [weak](const IInspectable& sender, const IInspectable&) {
        // Only the view's own size: its parts' changes bubble no SizeChanged, but be sure.
        NodePtr view = weak.lock();
        if (view && sender.node() == view) navigation_view::width_changed(*view, view->layout.w);
    });
    navigation_view::update(*node_);
    on_changes(*node_, {&P_NavigationView_CompactModeThresholdWidth, &P_NavigationView_ExpandedModeThresholdWidth},
               &navigation_view::thresholds_changed);
    on_changes(*node_,
               {&P_NavigationView_PaneDisplayMode, &P_NavigationView_IsPaneOpen, &P_NavigationView_OpenPaneLength,
                &P_NavigationView_IsPaneToggleButtonVisible, &P_NavigationView_IsBackButtonVisible,
                &P_NavigationView_IsBackEnabled, &P_NavigationView_Header, &P_NavigationView_PaneHeader,
                &P_NavigationView_PaneCustomContent},
               &navigation_view::update);
}

IVector<IInspectable> NavigationView::MenuItems() const {
    auto store = std::make_shared<navigation_view::MenuStore>();
    store->owner = self(*this).me;
    return IVector<IInspectable>(store);
}
IInspectable NavigationView::SelectedItem() const { return navigation_view::parts_of(self(*this)).selected; }
void NavigationView::SelectedItem(const IInspectable& item) const {
    Node& n = self(*this);
    take_member_fault(n, "SelectedItem");
    auto& items = navigation_view::parts_of(n).items;
    if (item && (std::ranges::find(items, item) == items.end() || !item.try_as<NavigationViewItem>()))
        throw hresult_error(E_INVALIDARG);
    navigation_view::select(n, item);
}
YAT_XAML_EVENT_IMPL_SENT_AS(NavigationView, SelectionChangedHandler, NavigationView,
                            NavigationViewSelectionChangedEventArgs, SelectionChanged)
YAT_XAML_EVENT_IMPL_SENT_AS(NavigationView, BackRequestedHandler, NavigationView, NavigationViewBackRequestedEventArgs,
                            BackRequested)

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
