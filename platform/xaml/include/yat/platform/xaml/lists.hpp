// Scrolling and lists of the XAML stand-in: ScrollViewer with its template
// parts (a Grid holding a ScrollContentPresenter and two ScrollBars),
// ItemsRepeater with its StackLayout and element factories, ItemContainer,
// ListView and ListViewItem.
//
// A ScrollViewer's view moves on the island's frame ticks, never inside the
// call that asks for it: ChangeView (and a wheel notch, 48 px per 120) takes
// effect at the next tick, or, animated, over 200 ms of ticks with an
// intermediate ViewChanged each and one final ViewChanged (IsIntermediate
// false). An ItemsRepeater realises only the items in
// [offset - c*v/2, offset + v + c*v/2] of its scroll viewer (v the viewport,
// c the cache length); unrealised items count at the mean height of the
// realised ones (44 before any). The trap: an element factory's GetElement may
// call back into the repeater (UpdateLayout, TryGetElement); the repeater
// answers from what it has realised so far and lays out again afterwards.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace xaml::Microsoft::UI::Xaml::Controls {

enum class ScrollMode : std::int32_t { Disabled = 0, Enabled = 1, Auto = 2 };
enum class ScrollBarVisibility : std::int32_t { Disabled = 0, Auto = 1, Hidden = 2, Visible = 3 };
enum class ZoomMode : std::int32_t { Disabled = 0, Enabled = 1 };
enum class ListViewSelectionMode : std::int32_t { None = 0, Single = 1, Multiple = 2, Extended = 3 };

class ScrollViewerViewChangedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(ScrollViewerViewChangedEventArgs, IInspectable)
    bool IsIntermediate() const;
};
class ScrollViewerViewChangingEventArgs : public IInspectable {
    YAT_XAML_HANDLE(ScrollViewerViewChangingEventArgs, IInspectable)
    // True only for the inertia of a touch pan (direct_manipulation.hpp).
    bool IsInertial() const;
};

// Content scrolled inside a viewport. Offsets are clamped to
// [0, extent - viewport]; the extent is the content's desired size.
class ScrollViewer : public ContentControl {
    YAT_XAML_HANDLE(ScrollViewer, ContentControl)
    ScrollViewer();
    YAT_XAML_PROPERTY(ScrollMode, HorizontalScrollMode)
    YAT_XAML_PROPERTY(ScrollMode, VerticalScrollMode)
    // Disabled also gives the content only the viewport's size on that axis.
    YAT_XAML_PROPERTY(ScrollBarVisibility, HorizontalScrollBarVisibility)
    YAT_XAML_PROPERTY(ScrollBarVisibility, VerticalScrollBarVisibility)
    YAT_XAML_PROPERTY(Controls::ZoomMode, ZoomMode)
    YAT_XAML_PROPERTY(double, MinZoomFactor)
    YAT_XAML_PROPERTY(double, MaxZoomFactor)
    double HorizontalOffset() const;
    double VerticalOffset() const;
    double ExtentWidth() const;
    double ExtentHeight() const;
    double ViewportWidth() const;
    double ViewportHeight() const;
    double ScrollableWidth() const;
    double ScrollableHeight() const;
    double ZoomFactor() const;
    // Asks for a view; absent values keep the current one. Answers false for a
    // zoom while ZoomMode is Disabled.
    bool ChangeView(const Windows::Foundation::IReference<double>& horizontal_offset,
                    const Windows::Foundation::IReference<double>& vertical_offset,
                    const Windows::Foundation::IReference<float>& zoom_factor, bool disable_animation = false) const;

    using ViewChangedHandler = std::function<void(const IInspectable&, const ScrollViewerViewChangedEventArgs&)>;
    using ViewChangingHandler = std::function<void(const IInspectable&, const ScrollViewerViewChangingEventArgs&)>;
    using ManipulationHandler = std::function<void(const IInspectable&, const IInspectable&)>;
    YAT_XAML_EVENT(ViewChangedHandler, ViewChanged)
    YAT_XAML_EVENT(ViewChangingHandler, ViewChanging)
    // Raised around a touch pan only (direct_manipulation.hpp).
    YAT_XAML_EVENT(ManipulationHandler, DirectManipulationStarted)
    YAT_XAML_EVENT(ManipulationHandler, DirectManipulationCompleted)
};

// The template part that shows the content, clipped to the viewport.
class ScrollContentPresenter : public FrameworkElement {
    YAT_XAML_HANDLE(ScrollContentPresenter, FrameworkElement)
};

// A vertical or horizontal layout of an ItemsRepeater's items.
class StackLayout : public DependencyObject {
    YAT_XAML_HANDLE(StackLayout, DependencyObject)
    StackLayout();
    YAT_XAML_PROPERTY(Controls::Orientation, Orientation)
    YAT_XAML_PROPERTY(double, Spacing)
};

class ElementFactoryGetArgs : public IInspectable {
    YAT_XAML_HANDLE(ElementFactoryGetArgs, IInspectable)
    ElementFactoryGetArgs();
    IInspectable Data() const;
    void Data(const IInspectable& data) const;
    UIElement Parent() const;
    void Parent(const UIElement& parent) const;
};
class ElementFactoryRecycleArgs : public IInspectable {
    YAT_XAML_HANDLE(ElementFactoryRecycleArgs, IInspectable)
    ElementFactoryRecycleArgs();
    UIElement Element() const;
    void Element(const UIElement& element) const;
    UIElement Parent() const;
    void Parent(const UIElement& parent) const;
};

// Makes and takes back the elements of an ItemsRepeater. The application
// implements it: `struct F : xaml::implements<F, IElementFactory> {...}`,
// handed out by `xaml::make<F>(...)`.
class IElementFactory : public IInspectable {
    YAT_XAML_HANDLE(IElementFactory, IInspectable)
    struct implementation {
        virtual ~implementation() = default;
        virtual UIElement GetElement(const ElementFactoryGetArgs& args) = 0;
        virtual void RecycleElement(const ElementFactoryRecycleArgs& args) = 0;
    };
    static IElementFactory from_implementation(std::shared_ptr<implementation> object);
    UIElement GetElement(const ElementFactoryGetArgs& args) const;
    void RecycleElement(const ElementFactoryRecycleArgs& args) const;
};

class ItemsRepeater;
class ItemsRepeaterElementPreparedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(ItemsRepeaterElementPreparedEventArgs, IInspectable)
    UIElement Element() const;
    std::int32_t Index() const;
};
class ItemsRepeaterElementClearingEventArgs : public IInspectable {
    YAT_XAML_HANDLE(ItemsRepeaterElementClearingEventArgs, IInspectable)
    UIElement Element() const;
};
class ItemsRepeaterElementIndexChangedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(ItemsRepeaterElementIndexChangedEventArgs, IInspectable)
    UIElement Element() const;
    std::int32_t OldIndex() const;
    std::int32_t NewIndex() const;
};

// Realises the items of ItemsSource through ItemTemplate (an IElementFactory;
// without one an item that is an element shows itself, any other its text).
// The source is read again at every layout: an element whose item moved is
// kept (ElementIndexChanged), one whose item went is cleared.
class ItemsRepeater : public Panel {
    YAT_XAML_HANDLE(ItemsRepeater, Panel)
    ItemsRepeater();
    Windows::Foundation::Collections::IVector<IInspectable> ItemsSource() const;
    void ItemsSource(const Windows::Foundation::Collections::IVector<IInspectable>& source) const;
    IElementFactory ItemTemplate() const;
    void ItemTemplate(const IElementFactory& factory) const;
    StackLayout Layout() const;
    void Layout(const StackLayout& layout) const;
    YAT_XAML_PROPERTY(double, VerticalCacheLength)
    YAT_XAML_PROPERTY(double, HorizontalCacheLength)
    // The element realised for the item at `index`, or null.
    UIElement TryGetElement(std::int32_t index) const;
    // Realises the item at its estimated place when it is not; E_BOUNDS outside the source.
    UIElement GetOrCreateElement(std::int32_t index) const;
    // -1 for an element the repeater has not realised.
    std::int32_t GetElementIndex(const UIElement& element) const;

    using ElementPreparedHandler =
        std::function<void(const ItemsRepeater&, const ItemsRepeaterElementPreparedEventArgs&)>;
    using ElementClearingHandler =
        std::function<void(const ItemsRepeater&, const ItemsRepeaterElementClearingEventArgs&)>;
    using ElementIndexChangedHandler =
        std::function<void(const ItemsRepeater&, const ItemsRepeaterElementIndexChangedEventArgs&)>;
    YAT_XAML_EVENT(ElementPreparedHandler, ElementPrepared)
    YAT_XAML_EVENT(ElementClearingHandler, ElementClearing)
    YAT_XAML_EVENT(ElementIndexChangedHandler, ElementIndexChanged)
};

// A selectable container of one Child. A tap selects it (Ctrl+tap toggles).
class ItemContainer : public Control {
    YAT_XAML_HANDLE(ItemContainer, Control)
    ItemContainer();
    UIElement Child() const;
    void Child(const UIElement& child) const;
    YAT_XAML_PROPERTY(bool, IsSelected)
};

class ListViewItem : public ContentControl {
    YAT_XAML_HANDLE(ListViewItem, ContentControl)
    ListViewItem();
    YAT_XAML_PROPERTY(bool, IsSelected)
};

class SelectionChangedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(SelectionChangedEventArgs, RoutedEventArgs)
    Windows::Foundation::Collections::IVector<IInspectable> AddedItems() const;
    Windows::Foundation::Collections::IVector<IInspectable> RemovedItems() const;
};
class ItemClickEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(ItemClickEventArgs, RoutedEventArgs)
    IInspectable ClickedItem() const;
};

// Items shown one under the other in a ScrollViewer, each in a ListViewItem
// (an item that is a ListViewItem is its own container). A tap on an enabled
// container raises ItemClick when IsItemClickEnabled, then selects by
// SelectionMode. SelectedIndex and SelectedItem follow the items as they move;
// every change of the selection, from code or the user, raises SelectionChanged.
class ListView : public Control {
    YAT_XAML_HANDLE(ListView, Control)
    ListView();
    Windows::Foundation::Collections::IVector<IInspectable> Items() const;
    YAT_XAML_PROPERTY(ListViewSelectionMode, SelectionMode)
    YAT_XAML_PROPERTY(bool, IsItemClickEnabled)
    // -1 for none; E_INVALIDARG outside the items.
    std::int32_t SelectedIndex() const;
    void SelectedIndex(std::int32_t index) const;
    IInspectable SelectedItem() const;
    void SelectedItem(const IInspectable& item) const;
    // The container of the item at `index` (a ListViewItem), or null.
    DependencyObject ContainerFromIndex(std::int32_t index) const;

    using SelectionChangedHandler = std::function<void(const IInspectable&, const SelectionChangedEventArgs&)>;
    using ItemClickHandler = std::function<void(const IInspectable&, const ItemClickEventArgs&)>;
    YAT_XAML_EVENT(SelectionChangedHandler, SelectionChanged)
    YAT_XAML_EVENT(ItemClickHandler, ItemClick)
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls

namespace xaml::Microsoft::UI::Xaml::Controls::Primitives {
enum class ScrollEventType : std::int32_t {
    SmallDecrement = 0,
    SmallIncrement = 1,
    LargeDecrement = 2,
    LargeIncrement = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    First = 6,
    Last = 7,
    EndScroll = 8
};
class ScrollEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(ScrollEventArgs, RoutedEventArgs)
    double NewValue() const;
    Primitives::ScrollEventType ScrollEventType() const;
};

// A scroll viewer's bar, kept in step with its view. A press on the track
// pages (LargeDecrement, LargeIncrement), dragging the thumb tracks
// (ThumbTrack); the release ends with EndScroll. The view follows at once.
class ScrollBar : public Control {
    YAT_XAML_HANDLE(ScrollBar, Control)
    YAT_XAML_PROPERTY(Controls::Orientation, Orientation)
    YAT_XAML_PROPERTY(double, Value)
    YAT_XAML_PROPERTY(double, Maximum)
    YAT_XAML_PROPERTY(double, ViewportSize)
    using ScrollEventHandler = std::function<void(const IInspectable&, const ScrollEventArgs&)>;
    YAT_XAML_EVENT(ScrollEventHandler, Scroll)
};
}  // namespace xaml::Microsoft::UI::Xaml::Controls::Primitives

namespace xaml {
// An application object implementing the projected interface I.
template <class D, class I>
struct implements : I::implementation {
    using interface_type = I;
};
template <class T, class... A>
typename T::interface_type make(A&&... args) {
    return T::interface_type::from_implementation(std::make_shared<T>(std::forward<A>(args)...));
}
}  // namespace xaml
