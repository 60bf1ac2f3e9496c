// The navigation composites of the XAML stand-in: SplitView, NavigationView,
// TabView, TreeView with DataTemplate, and the swipe actions of SwipeControl.
//
// Each composite builds its template of plain panels, buttons and text when
// it is made and keeps it in step with its properties, so the driver clicks,
// drags and reads their parts like any other element. Named parts:
// NavigationView "TogglePaneButton", "NavigationViewBackButton"; TabView
// "AddButton", each TabViewItem's "CloseButton"; TreeViewItem
// "ExpandCollapseChevron".
// Selection changes raise SelectionChanged whether code or the user made them;
// writing the selection already in effect raises nothing. A TreeViewNode's
// IsExpanded raises Expanding or Collapsed on its TreeView, also from code.
// The trap: a TreeView realises a container (a TreeViewItem) only for the rows
// its expanded nodes show; ContainerFromNode answers null for the others.
#pragma once

#include "yat/platform/xaml/imagery.hpp"
#include "yat/platform/xaml/lists.hpp"

namespace xaml::Microsoft::UI::Xaml {
// Markup for elements made again each time: LoadContent reads it anew.
class DataTemplate : public DependencyObject {
    YAT_XAML_HANDLE(DataTemplate, DependencyObject)
    explicit DataTemplate(const hstring& markup);
    DependencyObject LoadContent() const;
};
}  // namespace xaml::Microsoft::UI::Xaml

namespace xaml::Microsoft::UI::Xaml::Controls {

// --- SplitView
enum class SplitViewDisplayMode : std::int32_t { Overlay = 0, Inline = 1, CompactOverlay = 2, CompactInline = 3 };
enum class SplitViewPanePlacement : std::int32_t { Left = 0, Right = 1 };
// A Pane beside (Inline) or over (Overlay) the Content, OpenPaneLength wide while IsPaneOpen.
class SplitView : public Control {
    YAT_XAML_HANDLE(SplitView, Control)
    SplitView();
    YAT_XAML_PROPERTY(UIElement, Content)
    YAT_XAML_PROPERTY(UIElement, Pane)
    YAT_XAML_PROPERTY(bool, IsPaneOpen)
    YAT_XAML_PROPERTY(double, OpenPaneLength)
    YAT_XAML_PROPERTY(double, CompactPaneLength)
    YAT_XAML_PROPERTY(SplitViewDisplayMode, DisplayMode)
    YAT_XAML_PROPERTY(SplitViewPanePlacement, PanePlacement)
};

// --- NavigationView
class NavigationViewItemBase : public ContentControl {
    YAT_XAML_HANDLE(NavigationViewItemBase, ContentControl)
};
// A count or a dot in the accent, beside what it counts: Value -1 (the default)
// shows the dot, 0 and above the number.
class InfoBadge : public Control {
    YAT_XAML_HANDLE(InfoBadge, Control)
    InfoBadge();
    YAT_XAML_PROPERTY(std::int32_t, Value)
};
// A place in the pane, 40 high, its Icon before its Content and its InfoBadge
// at its far end.
class NavigationViewItem : public NavigationViewItemBase {
    YAT_XAML_HANDLE(NavigationViewItem, NavigationViewItemBase)
    NavigationViewItem();
    YAT_XAML_PROPERTY(IconElement, Icon)
    YAT_XAML_PROPERTY(Controls::InfoBadge, InfoBadge)
    bool IsSelected() const;
};
// A section title in the pane; it cannot be selected.
class NavigationViewItemHeader : public NavigationViewItemBase {
    YAT_XAML_HANDLE(NavigationViewItemHeader, NavigationViewItemBase)
    NavigationViewItemHeader();
};

enum class NavigationViewBackButtonVisible : std::int32_t { Collapsed = 0, Visible = 1, Auto = 2 };
class NavigationViewSelectionChangedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(NavigationViewSelectionChangedEventArgs, IInspectable)
    IInspectable SelectedItem() const;
    bool IsSettingsSelected() const;
};
class NavigationViewBackRequestedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(NavigationViewBackRequestedEventArgs, IInspectable)
};

// A pane of MenuItems beside (Left, LeftCompact, LeftMinimal) or above (Top)
// the Content, with an optional Header over the content. A click on an item
// selects it; the back button raises BackRequested while IsBackEnabled; the
// toggle button opens and closes the pane. The pane is OpenPaneLength wide
// when open, 48 when compact (LeftCompact) and 0 when closed in LeftMinimal.
// Auto takes Left from ExpandedModeThresholdWidth of the view's own width on,
// LeftCompact from CompactModeThresholdWidth on and LeftMinimal below, and
// opens the pane when it becomes Left, closes it otherwise. In LeftCompact and
// LeftMinimal an open pane lies over the content and closes again when a place
// is chosen; in LeftMinimal the buttons stand in a row of their own above the
// content.
class NavigationView : public ContentControl {
    YAT_XAML_HANDLE(NavigationView, ContentControl)
    NavigationView();
    // NavigationViewItem and NavigationViewItemHeader objects, in pane order.
    Windows::Foundation::Collections::IVector<IInspectable> MenuItems() const;
    // Null for none; an object not in MenuItems, or a header, throws E_INVALIDARG.
    IInspectable SelectedItem() const;
    void SelectedItem(const IInspectable& item) const;
    YAT_XAML_PROPERTY(NavigationViewPaneDisplayMode, PaneDisplayMode)
    YAT_XAML_PROPERTY(bool, IsPaneOpen)
    YAT_XAML_PROPERTY(double, OpenPaneLength)
    YAT_XAML_PROPERTY(double, CompactModeThresholdWidth)
    YAT_XAML_PROPERTY(double, ExpandedModeThresholdWidth)
    YAT_XAML_PROPERTY(bool, IsPaneToggleButtonVisible)
    YAT_XAML_PROPERTY(bool, IsSettingsVisible)
    YAT_XAML_PROPERTY(NavigationViewBackButtonVisible, IsBackButtonVisible)
    YAT_XAML_PROPERTY(bool, IsBackEnabled)
    YAT_XAML_PROPERTY(IInspectable, Header)
    YAT_XAML_PROPERTY(UIElement, PaneHeader)
    YAT_XAML_PROPERTY(UIElement, PaneCustomContent)

    using SelectionChangedHandler =
        std::function<void(const NavigationView&, const NavigationViewSelectionChangedEventArgs&)>;
    using BackRequestedHandler =
        std::function<void(const NavigationView&, const NavigationViewBackRequestedEventArgs&)>;
    YAT_XAML_EVENT(SelectionChangedHandler, SelectionChanged)
    YAT_XAML_EVENT(BackRequestedHandler, BackRequested)
};

// --- TabView
// A tab: its Header and, while IsClosable, a "CloseButton".
class TabViewItem : public ListViewItem {
    YAT_XAML_HANDLE(TabViewItem, ListViewItem)
    TabViewItem();
    YAT_XAML_PROPERTY(IInspectable, Header)
    YAT_XAML_PROPERTY(bool, IsClosable)
};
class TabViewTabCloseRequestedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(TabViewTabCloseRequestedEventArgs, IInspectable)
    IInspectable Item() const;
    TabViewItem Tab() const;
};
class TabViewTabDragStartingEventArgs : public IInspectable {
    YAT_XAML_HANDLE(TabViewTabDragStartingEventArgs, IInspectable)
    IInspectable Item() const;
    TabViewItem Tab() const;
};
class TabViewTabDragCompletedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(TabViewTabDragCompletedEventArgs, IInspectable)
    IInspectable Item() const;
    TabViewItem Tab() const;
};

// A strip of tabs. A click on a tab selects it; its close button raises
// TabCloseRequested (the tab stays); the "AddButton" raises AddTabButtonClick.
// Dragging a tab along the strip (CanDragTabs) raises TabDragStarting, moves
// it to where it was dropped when CanReorderTabs, then raises TabDragCompleted.
class TabView : public Control {
    YAT_XAML_HANDLE(TabView, Control)
    TabView();
    // TabViewItem objects.
    Windows::Foundation::Collections::IVector<IInspectable> TabItems() const;
    // -1 for none; E_INVALIDARG outside the tabs.
    std::int32_t SelectedIndex() const;
    void SelectedIndex(std::int32_t index) const;
    IInspectable SelectedItem() const;
    void SelectedItem(const IInspectable& item) const;
    YAT_XAML_PROPERTY(bool, IsAddTabButtonVisible)
    YAT_XAML_PROPERTY(bool, CanDragTabs)
    YAT_XAML_PROPERTY(bool, CanReorderTabs)
    YAT_XAML_PROPERTY(bool, AllowDropTabs)

    using SelectionChangedHandler = std::function<void(const IInspectable&, const SelectionChangedEventArgs&)>;
    using AddTabButtonClickHandler = std::function<void(const TabView&, const IInspectable&)>;
    using TabCloseRequestedHandler = std::function<void(const TabView&, const TabViewTabCloseRequestedEventArgs&)>;
    using TabDragStartingHandler = std::function<void(const TabView&, const TabViewTabDragStartingEventArgs&)>;
    using TabDragCompletedHandler = std::function<void(const TabView&, const TabViewTabDragCompletedEventArgs&)>;
    YAT_XAML_EVENT(SelectionChangedHandler, SelectionChanged)
    YAT_XAML_EVENT(AddTabButtonClickHandler, AddTabButtonClick)
    YAT_XAML_EVENT(TabCloseRequestedHandler, TabCloseRequested)
    YAT_XAML_EVENT(TabDragStartingHandler, TabDragStarting)
    YAT_XAML_EVENT(TabDragCompletedHandler, TabDragCompleted)
};

// --- TreeView
class TreeViewNode : public DependencyObject {
    YAT_XAML_HANDLE(TreeViewNode, DependencyObject)
    TreeViewNode();
    YAT_XAML_PROPERTY(IInspectable, Content)
    YAT_XAML_PROPERTY(bool, IsExpanded)
    YAT_XAML_PROPERTY(bool, HasUnrealizedChildren)
    Windows::Foundation::Collections::IVector<TreeViewNode> Children() const;
    // The node whose Children hold this one; null for a root node.
    TreeViewNode Parent() const;
    // 0 for a root node.
    std::int32_t Depth() const;
    bool HasChildren() const;
};

// A row of a TreeView: the chevron, then its template's root element, the
// node's Content placed by the application.
class TreeViewItem : public ListViewItem {
    YAT_XAML_HANDLE(TreeViewItem, ListViewItem)
    TreeViewItem();
    // The element the TreeView's ItemTemplate made for this row; null without a template.
    UIElement ContentTemplateRoot() const;
};

// The TreeView's inner list of rows.
class ContainerContentChangingEventArgs : public IInspectable {
    YAT_XAML_HANDLE(ContainerContentChangingEventArgs, IInspectable)
    // True when the container is leaving its row.
    bool InRecycleQueue() const;
    ListViewItem ItemContainer() const;
    IInspectable Item() const;
    bool Handled() const;
    void Handled(bool value) const;
};
class ListViewBase : public Control {
    YAT_XAML_HANDLE(ListViewBase, Control)
    using ContainerContentChangingHandler =
        std::function<void(const ListViewBase&, const ContainerContentChangingEventArgs&)>;
    YAT_XAML_EVENT(ContainerContentChangingHandler, ContainerContentChanging)
};
class TreeViewList : public ListViewBase {
    YAT_XAML_HANDLE(TreeViewList, ListViewBase)
};

enum class TreeViewSelectionMode : std::int32_t { None = 0, Single = 1, Multiple = 2 };
class TreeViewExpandingEventArgs : public IInspectable {
    YAT_XAML_HANDLE(TreeViewExpandingEventArgs, IInspectable)
    TreeViewNode Node() const;
};
class TreeViewCollapsedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(TreeViewCollapsedEventArgs, IInspectable)
    TreeViewNode Node() const;
};
class TreeViewSelectionChangedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(TreeViewSelectionChangedEventArgs, IInspectable)
    Windows::Foundation::Collections::IVector<IInspectable> AddedItems() const;
    Windows::Foundation::Collections::IVector<IInspectable> RemovedItems() const;
};

// Rows for the RootNodes and, under each expanded node, its Children. A click
// on a row selects its node by SelectionMode (Multiple toggles); a click on
// its chevron expands or collapses it. SelectedNodes is the selection, in the
// order it was made; changing it from code raises SelectionChanged too.
class TreeView : public Control {
    YAT_XAML_HANDLE(TreeView, Control)
    TreeView();
    Windows::Foundation::Collections::IVector<TreeViewNode> RootNodes() const;
    Windows::Foundation::Collections::IVector<TreeViewNode> SelectedNodes() const;
    YAT_XAML_PROPERTY(TreeViewSelectionMode, SelectionMode)
    YAT_XAML_PROPERTY(Xaml::DataTemplate, ItemTemplate)
    YAT_XAML_PROPERTY(bool, CanDragItems)
    YAT_XAML_PROPERTY(bool, CanReorderItems)
    // The row showing `node`, or null while none does.
    DependencyObject ContainerFromNode(const TreeViewNode& node) const;
    TreeViewNode NodeFromContainer(const DependencyObject& container) const;

    using ExpandingHandler = std::function<void(const TreeView&, const TreeViewExpandingEventArgs&)>;
    using CollapsedHandler = std::function<void(const TreeView&, const TreeViewCollapsedEventArgs&)>;
    using SelectionChangedHandler = std::function<void(const TreeView&, const TreeViewSelectionChangedEventArgs&)>;
    YAT_XAML_EVENT(ExpandingHandler, Expanding)
    YAT_XAML_EVENT(CollapsedHandler, Collapsed)
    YAT_XAML_EVENT(SelectionChangedHandler, SelectionChanged)
};

// --- Swipe actions
enum class SwipeMode : std::int32_t { Reveal = 0, Execute = 1 };
class SwipeControl;
class SwipeItemInvokedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(SwipeItemInvokedEventArgs, IInspectable)
    Controls::SwipeControl SwipeControl() const;
};
class SwipeItem : public DependencyObject {
    YAT_XAML_HANDLE(SwipeItem, DependencyObject)
    SwipeItem();
    YAT_XAML_PROPERTY(hstring, Text)
    YAT_XAML_PROPERTY(Media::Brush, Background)
    YAT_XAML_PROPERTY(Media::Brush, Foreground)
    YAT_XAML_PROPERTY(Controls::IconSource, IconSource)
    using InvokedHandler = std::function<void(const SwipeItem&, const SwipeItemInvokedEventArgs&)>;
    YAT_XAML_EVENT(InvokedHandler, Invoked)
};
// The actions of one edge. A collection shown by a SwipeControl is read when it is revealed.
class SwipeItems : public DependencyObject {
    YAT_XAML_HANDLE(SwipeItems, DependencyObject)
    SwipeItems();
    YAT_XAML_PROPERTY(SwipeMode, Mode)
    std::uint32_t Size() const;
    SwipeItem GetAt(std::uint32_t index) const;
    void Append(const SwipeItem& item) const;
    void RemoveAt(std::uint32_t index) const;
    void Clear() const;
};

// Content that a horizontal drag slides aside to show the actions of that
// edge: dragging right shows LeftItems, left shows RightItems, each item 68
// wide. A drag of at least half the actions' width leaves them shown (Reveal:
// a click on one invokes it and closes) or invokes the first at once
// (Execute); a shorter drag springs back. Close() hides them.
class SwipeControl : public ContentControl {
    YAT_XAML_HANDLE(SwipeControl, ContentControl)
    SwipeControl();
    YAT_XAML_PROPERTY(SwipeItems, LeftItems)
    YAT_XAML_PROPERTY(SwipeItems, RightItems)
    void Close() const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls
