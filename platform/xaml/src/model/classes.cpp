// The class records, constructors and boxing of the projected classes.
#include "model/properties.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/platform/xaml/pickers.hpp"
#include "yat/platform/xaml/value_controls.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/dialogs.hpp"
#include "yat/platform/xaml/documents.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;
namespace shapes = Microsoft::UI::Xaml::Shapes;
namespace input = Microsoft::UI::Xaml::Input;
namespace hosting = Microsoft::UI::Xaml::Hosting;
namespace dispatching = Microsoft::UI::Dispatching;
using impl::ClassInfo;

// The record's name is "Object", not the C++ class's own name, so code that shows a node's class
// by its record, such as text_of_content, prints "Object" for a plain one. The null in second
// place stands where the classes below give their base: this is the root, and a walk up from any
// class below ends here.
const ClassInfo& IInspectable::class_info() {
    // A function-local static is built on the first call and then keeps one address until the
    // program ends. Other code relies on that address: find_class hands out pointers to such
    // records, and class tests take them by reference. Building on first use also means a call
    // made while another file's globals are being set up still gets a finished record.
    static const ClassInfo info{"Object", nullptr};
    return info;
}

// Each line below gives a class, its direct base and the text of its name. The name has no
// namespace, so shapes::Path is just "Path", and that text is what find_class compares and what
// text_of_content shows. The wrapper exists only for this list and is undefined after it, so the
// short name doesn't leak into the rest of the file.
#define YAT_XAML_CLASS_INFO(Cls, Base, Name) YAT_XAML_CLASS_RECORD(Cls, Base, Name)
// The base must be the direct C++ base, since class tests such as the one for UIElement in
// property_changed depend on it. A Button, for example, goes through ButtonBase, ContentControl,
// Control, FrameworkElement and UIElement to DependencyObject, which is why it can be shown as an
// element when set as another control's content. A wrong base here would compile and then give
// wrong answers to those tests.
YAT_XAML_CLASS_INFO(mux::DependencyObject, IInspectable, "DependencyObject")
YAT_XAML_CLASS_INFO(mux::RoutedEventArgs, IInspectable, "RoutedEventArgs")
YAT_XAML_CLASS_INFO(mux::SizeChangedEventArgs, mux::RoutedEventArgs, "SizeChangedEventArgs")
YAT_XAML_CLASS_INFO(mux::UnhandledExceptionEventArgs, IInspectable, "UnhandledExceptionEventArgs")
YAT_XAML_CLASS_INFO(input::KeyRoutedEventArgs, mux::RoutedEventArgs, "KeyRoutedEventArgs")
YAT_XAML_CLASS_INFO(input::CharacterReceivedRoutedEventArgs, mux::RoutedEventArgs, "CharacterReceivedRoutedEventArgs")
YAT_XAML_CLASS_INFO(input::PointerRoutedEventArgs, mux::RoutedEventArgs, "PointerRoutedEventArgs")
YAT_XAML_CLASS_INFO(input::TappedRoutedEventArgs, mux::RoutedEventArgs, "TappedRoutedEventArgs")
YAT_XAML_CLASS_INFO(media::GeneralTransform, mux::DependencyObject, "GeneralTransform")
YAT_XAML_CLASS_INFO(media::FontFamily, IInspectable, "FontFamily")
YAT_XAML_CLASS_INFO(media::Brush, mux::DependencyObject, "Brush")
YAT_XAML_CLASS_INFO(media::SolidColorBrush, media::Brush, "SolidColorBrush")
YAT_XAML_CLASS_INFO(mux::XamlRoot, IInspectable, "XamlRoot")
YAT_XAML_CLASS_INFO(mux::UIElement, mux::DependencyObject, "UIElement")
YAT_XAML_CLASS_INFO(mux::FrameworkElement, mux::UIElement, "FrameworkElement")
YAT_XAML_CLASS_INFO(mux::SetterBase, mux::DependencyObject, "SetterBase")
YAT_XAML_CLASS_INFO(mux::Setter, mux::SetterBase, "Setter")
YAT_XAML_CLASS_INFO(mux::Style, mux::DependencyObject, "Style")
YAT_XAML_CLASS_INFO(mux::ResourceDictionary, mux::DependencyObject, "ResourceDictionary")
YAT_XAML_CLASS_INFO(mux::Application, IInspectable, "Application")
YAT_XAML_CLASS_INFO(mux::DispatcherTimer, IInspectable, "DispatcherTimer")
YAT_XAML_CLASS_INFO(muxc::Panel, mux::FrameworkElement, "Panel")
YAT_XAML_CLASS_INFO(muxc::Canvas, muxc::Panel, "Canvas")
YAT_XAML_CLASS_INFO(muxc::StackPanel, muxc::Panel, "StackPanel")
YAT_XAML_CLASS_INFO(muxc::RowDefinition, mux::DependencyObject, "RowDefinition")
YAT_XAML_CLASS_INFO(muxc::ColumnDefinition, mux::DependencyObject, "ColumnDefinition")
YAT_XAML_CLASS_INFO(muxc::Grid, muxc::Panel, "Grid")
YAT_XAML_CLASS_INFO(muxc::Border, mux::FrameworkElement, "Border")
YAT_XAML_CLASS_INFO(muxc::Control, mux::FrameworkElement, "Control")
YAT_XAML_CLASS_INFO(muxc::ContentControl, muxc::Control, "ContentControl")
YAT_XAML_CLASS_INFO(muxc::TextBlock, mux::FrameworkElement, "TextBlock")
YAT_XAML_CLASS_INFO(muxc::TextChangedEventArgs, mux::RoutedEventArgs, "TextChangedEventArgs")
YAT_XAML_CLASS_INFO(muxc::TextBox, muxc::Control, "TextBox")
YAT_XAML_CLASS_INFO(muxc::PasswordBox, muxc::Control, "PasswordBox")
YAT_XAML_CLASS_INFO(prim::ButtonBase, muxc::ContentControl, "ButtonBase")
YAT_XAML_CLASS_INFO(prim::ToggleButton, prim::ButtonBase, "ToggleButton")
YAT_XAML_CLASS_INFO(prim::Popup, mux::FrameworkElement, "Popup")
YAT_XAML_CLASS_INFO(muxc::Button, prim::ButtonBase, "Button")
YAT_XAML_CLASS_INFO(muxc::XamlControlsResources, mux::ResourceDictionary, "XamlControlsResources")
YAT_XAML_CLASS_INFO(shapes::Shape, mux::FrameworkElement, "Shape")
YAT_XAML_CLASS_INFO(shapes::Rectangle, shapes::Shape, "Rectangle")
YAT_XAML_CLASS_INFO(Microsoft::UI::Content::DesktopChildSiteBridge, IInspectable, "DesktopChildSiteBridge")
YAT_XAML_CLASS_INFO(hosting::DesktopWindowXamlSource, IInspectable, "DesktopWindowXamlSource")
YAT_XAML_CLASS_INFO(hosting::DesktopWindowXamlSourceTakeFocusRequestedEventArgs, IInspectable,
                    "DesktopWindowXamlSourceTakeFocusRequestedEventArgs")
YAT_XAML_CLASS_INFO(hosting::WindowsXamlManager, IInspectable, "WindowsXamlManager")
YAT_XAML_CLASS_INFO(dispatching::DispatcherQueue, IInspectable, "DispatcherQueue")
YAT_XAML_CLASS_INFO(dispatching::DispatcherQueueController, IInspectable, "DispatcherQueueController")
YAT_XAML_CLASS_INFO(mux::BringIntoViewOptions, IInspectable, "BringIntoViewOptions")
YAT_XAML_CLASS_INFO(muxc::ScrollViewerViewChangedEventArgs, IInspectable, "ScrollViewerViewChangedEventArgs")
YAT_XAML_CLASS_INFO(muxc::ScrollViewerViewChangingEventArgs, IInspectable, "ScrollViewerViewChangingEventArgs")
YAT_XAML_CLASS_INFO(muxc::ScrollViewer, muxc::ContentControl, "ScrollViewer")
YAT_XAML_CLASS_INFO(muxc::ScrollContentPresenter, mux::FrameworkElement, "ScrollContentPresenter")
YAT_XAML_CLASS_INFO(prim::ScrollBar, muxc::Control, "ScrollBar")
YAT_XAML_CLASS_INFO(prim::ScrollEventArgs, mux::RoutedEventArgs, "ScrollEventArgs")
YAT_XAML_CLASS_INFO(muxc::StackLayout, mux::DependencyObject, "StackLayout")
YAT_XAML_CLASS_INFO(muxc::ElementFactoryGetArgs, IInspectable, "ElementFactoryGetArgs")
YAT_XAML_CLASS_INFO(muxc::ElementFactoryRecycleArgs, IInspectable, "ElementFactoryRecycleArgs")
YAT_XAML_CLASS_INFO(muxc::IElementFactory, IInspectable, "IElementFactory")
YAT_XAML_CLASS_INFO(muxc::ItemsRepeaterElementPreparedEventArgs, IInspectable, "ItemsRepeaterElementPreparedEventArgs")
YAT_XAML_CLASS_INFO(muxc::ItemsRepeaterElementClearingEventArgs, IInspectable, "ItemsRepeaterElementClearingEventArgs")
YAT_XAML_CLASS_INFO(muxc::ItemsRepeaterElementIndexChangedEventArgs, IInspectable,
                    "ItemsRepeaterElementIndexChangedEventArgs")
YAT_XAML_CLASS_INFO(muxc::ItemsRepeater, muxc::Panel, "ItemsRepeater")
YAT_XAML_CLASS_INFO(muxc::ItemContainer, muxc::Control, "ItemContainer")
YAT_XAML_CLASS_INFO(muxc::ListViewItem, muxc::ContentControl, "ListViewItem")
YAT_XAML_CLASS_INFO(muxc::SelectionChangedEventArgs, mux::RoutedEventArgs, "SelectionChangedEventArgs")
YAT_XAML_CLASS_INFO(muxc::ItemClickEventArgs, mux::RoutedEventArgs, "ItemClickEventArgs")
YAT_XAML_CLASS_INFO(muxc::ListView, muxc::Control, "ListView")
// shapes, images and icons
YAT_XAML_CLASS_INFO(media::Transform, media::GeneralTransform, "Transform")
YAT_XAML_CLASS_INFO(media::TranslateTransform, media::Transform, "TranslateTransform")
YAT_XAML_CLASS_INFO(media::ScaleTransform, media::Transform, "ScaleTransform")
YAT_XAML_CLASS_INFO(media::RotateTransform, media::Transform, "RotateTransform")
YAT_XAML_CLASS_INFO(media::CompositeTransform, media::Transform, "CompositeTransform")
YAT_XAML_CLASS_INFO(media::Geometry, mux::DependencyObject, "Geometry")
YAT_XAML_CLASS_INFO(media::RectangleGeometry, media::Geometry, "RectangleGeometry")
YAT_XAML_CLASS_INFO(media::EllipseGeometry, media::Geometry, "EllipseGeometry")
YAT_XAML_CLASS_INFO(media::PathGeometry, media::Geometry, "PathGeometry")
YAT_XAML_CLASS_INFO(media::PathFigure, mux::DependencyObject, "PathFigure")
YAT_XAML_CLASS_INFO(media::PathSegment, mux::DependencyObject, "PathSegment")
YAT_XAML_CLASS_INFO(media::LineSegment, media::PathSegment, "LineSegment")
YAT_XAML_CLASS_INFO(media::BezierSegment, media::PathSegment, "BezierSegment")
YAT_XAML_CLASS_INFO(media::QuadraticBezierSegment, media::PathSegment, "QuadraticBezierSegment")
YAT_XAML_CLASS_INFO(media::ArcSegment, media::PathSegment, "ArcSegment")
YAT_XAML_CLASS_INFO(shapes::Path, shapes::Shape, "Path")
YAT_XAML_CLASS_INFO(muxc::Viewbox, mux::FrameworkElement, "Viewbox")
YAT_XAML_CLASS_INFO(Windows::Foundation::Uri, IInspectable, "Uri")
YAT_XAML_CLASS_INFO(Windows::Storage::Streams::InMemoryRandomAccessStream, IInspectable, "InMemoryRandomAccessStream")
YAT_XAML_CLASS_INFO(Windows::Storage::Streams::DataWriter, IInspectable, "DataWriter")
YAT_XAML_CLASS_INFO(media::ImageSource, mux::DependencyObject, "ImageSource")
YAT_XAML_CLASS_INFO(media::Imaging::BitmapSource, media::ImageSource, "BitmapSource")
YAT_XAML_CLASS_INFO(media::Imaging::BitmapImage, media::Imaging::BitmapSource, "BitmapImage")
YAT_XAML_CLASS_INFO(muxc::Image, mux::FrameworkElement, "Image")
YAT_XAML_CLASS_INFO(muxc::IconElement, mux::FrameworkElement, "IconElement")
YAT_XAML_CLASS_INFO(muxc::FontIcon, muxc::IconElement, "FontIcon")
YAT_XAML_CLASS_INFO(muxc::SymbolIcon, muxc::IconElement, "SymbolIcon")
YAT_XAML_CLASS_INFO(muxc::PathIcon, muxc::IconElement, "PathIcon")
YAT_XAML_CLASS_INFO(muxc::BitmapIcon, muxc::IconElement, "BitmapIcon")
YAT_XAML_CLASS_INFO(muxc::IconSource, mux::DependencyObject, "IconSource")
YAT_XAML_CLASS_INFO(muxc::FontIconSource, muxc::IconSource, "FontIconSource")
// navigation composites
YAT_XAML_CLASS_INFO(mux::DataTemplate, mux::DependencyObject, "DataTemplate")
YAT_XAML_CLASS_INFO(muxc::SplitView, muxc::Control, "SplitView")
YAT_XAML_CLASS_INFO(muxc::NavigationViewItemBase, muxc::ContentControl, "NavigationViewItemBase")
YAT_XAML_CLASS_INFO(muxc::NavigationViewItem, muxc::NavigationViewItemBase, "NavigationViewItem")
YAT_XAML_CLASS_INFO(muxc::InfoBadge, muxc::Control, "InfoBadge")
YAT_XAML_CLASS_INFO(muxc::NavigationViewItemHeader, muxc::NavigationViewItemBase, "NavigationViewItemHeader")
YAT_XAML_CLASS_INFO(muxc::NavigationViewSelectionChangedEventArgs, IInspectable,
                    "NavigationViewSelectionChangedEventArgs")
YAT_XAML_CLASS_INFO(muxc::NavigationViewBackRequestedEventArgs, IInspectable, "NavigationViewBackRequestedEventArgs")
YAT_XAML_CLASS_INFO(muxc::NavigationView, muxc::ContentControl, "NavigationView")
YAT_XAML_CLASS_INFO(muxc::TabViewItem, muxc::ListViewItem, "TabViewItem")
YAT_XAML_CLASS_INFO(muxc::TabViewTabCloseRequestedEventArgs, IInspectable, "TabViewTabCloseRequestedEventArgs")
YAT_XAML_CLASS_INFO(muxc::TabViewTabDragStartingEventArgs, IInspectable, "TabViewTabDragStartingEventArgs")
YAT_XAML_CLASS_INFO(muxc::TabViewTabDragCompletedEventArgs, IInspectable, "TabViewTabDragCompletedEventArgs")
YAT_XAML_CLASS_INFO(muxc::TabView, muxc::Control, "TabView")
YAT_XAML_CLASS_INFO(muxc::TreeViewNode, mux::DependencyObject, "TreeViewNode")
YAT_XAML_CLASS_INFO(muxc::TreeViewItem, muxc::ListViewItem, "TreeViewItem")
YAT_XAML_CLASS_INFO(muxc::ContainerContentChangingEventArgs, IInspectable, "ContainerContentChangingEventArgs")
YAT_XAML_CLASS_INFO(muxc::ListViewBase, muxc::Control, "ListViewBase")
YAT_XAML_CLASS_INFO(muxc::TreeViewList, muxc::ListViewBase, "TreeViewList")
YAT_XAML_CLASS_INFO(muxc::TreeViewExpandingEventArgs, IInspectable, "TreeViewExpandingEventArgs")
YAT_XAML_CLASS_INFO(muxc::TreeViewCollapsedEventArgs, IInspectable, "TreeViewCollapsedEventArgs")
YAT_XAML_CLASS_INFO(muxc::TreeViewSelectionChangedEventArgs, IInspectable, "TreeViewSelectionChangedEventArgs")
YAT_XAML_CLASS_INFO(muxc::TreeView, muxc::Control, "TreeView")
YAT_XAML_CLASS_INFO(muxc::SwipeItemInvokedEventArgs, IInspectable, "SwipeItemInvokedEventArgs")
YAT_XAML_CLASS_INFO(muxc::SwipeItem, mux::DependencyObject, "SwipeItem")
YAT_XAML_CLASS_INFO(muxc::SwipeItems, mux::DependencyObject, "SwipeItems")
YAT_XAML_CLASS_INFO(muxc::SwipeControl, muxc::ContentControl, "SwipeControl")
// Menus, flyouts and dialogs
YAT_XAML_CLASS_INFO(prim::FlyoutShowOptions, IInspectable, "FlyoutShowOptions")
YAT_XAML_CLASS_INFO(prim::FlyoutBase, mux::DependencyObject, "FlyoutBase")
YAT_XAML_CLASS_INFO(muxc::Flyout, prim::FlyoutBase, "Flyout")
YAT_XAML_CLASS_INFO(muxc::MenuFlyout, prim::FlyoutBase, "MenuFlyout")
YAT_XAML_CLASS_INFO(muxc::MenuFlyoutItemBase, muxc::Control, "MenuFlyoutItemBase")
YAT_XAML_CLASS_INFO(muxc::MenuFlyoutItem, muxc::MenuFlyoutItemBase, "MenuFlyoutItem")
YAT_XAML_CLASS_INFO(muxc::ToggleMenuFlyoutItem, muxc::MenuFlyoutItem, "ToggleMenuFlyoutItem")
YAT_XAML_CLASS_INFO(muxc::MenuFlyoutSeparator, muxc::MenuFlyoutItemBase, "MenuFlyoutSeparator")
YAT_XAML_CLASS_INFO(muxc::MenuFlyoutSubItem, muxc::MenuFlyoutItemBase, "MenuFlyoutSubItem")
YAT_XAML_CLASS_INFO(muxc::MenuBar, muxc::Control, "MenuBar")
YAT_XAML_CLASS_INFO(muxc::MenuBarItem, muxc::Control, "MenuBarItem")
YAT_XAML_CLASS_INFO(muxc::ToolTipService, IInspectable, "ToolTipService")
YAT_XAML_CLASS_INFO(input::KeyboardAcceleratorInvokedEventArgs, IInspectable, "KeyboardAcceleratorInvokedEventArgs")
YAT_XAML_CLASS_INFO(input::KeyboardAccelerator, mux::DependencyObject, "KeyboardAccelerator")
YAT_XAML_CLASS_INFO(input::ContextRequestedEventArgs, mux::RoutedEventArgs, "ContextRequestedEventArgs")
YAT_XAML_CLASS_INFO(muxc::ContentDialogButtonClickEventArgs, IInspectable, "ContentDialogButtonClickEventArgs")
YAT_XAML_CLASS_INFO(muxc::ContentDialog, muxc::ContentControl, "ContentDialog")
YAT_XAML_CLASS_INFO(Windows::Storage::StorageFile, IInspectable, "StorageFile")
YAT_XAML_CLASS_INFO(Windows::Storage::StorageFolder, IInspectable, "StorageFolder")
YAT_XAML_CLASS_INFO(Windows::Storage::Pickers::FileOpenPicker, IInspectable, "FileOpenPicker")
YAT_XAML_CLASS_INFO(Windows::Storage::Pickers::FileSavePicker, IInspectable, "FileSavePicker")
YAT_XAML_CLASS_INFO(Windows::Storage::Pickers::FolderPicker, IInspectable, "FolderPicker")
YAT_XAML_CLASS_INFO(muxc::AppBarButton, muxc::Button, "AppBarButton")
YAT_XAML_CLASS_INFO(muxc::AppBarToggleButton, prim::ToggleButton, "AppBarToggleButton")
YAT_XAML_CLASS_INFO(muxc::AppBarSeparator, muxc::Control, "AppBarSeparator")
YAT_XAML_CLASS_INFO(muxc::AppBarElementContainer, muxc::ContentControl, "AppBarElementContainer")
YAT_XAML_CLASS_INFO(muxc::ICommandBarElement, muxc::Control, "ICommandBarElement")
YAT_XAML_CLASS_INFO(muxc::CommandBar, muxc::ContentControl, "CommandBar")
YAT_XAML_CLASS_INFO(muxc::AutoSuggestBoxTextChangedEventArgs, IInspectable, "AutoSuggestBoxTextChangedEventArgs")
YAT_XAML_CLASS_INFO(muxc::AutoSuggestBoxQuerySubmittedEventArgs, IInspectable, "AutoSuggestBoxQuerySubmittedEventArgs")
YAT_XAML_CLASS_INFO(muxc::AutoSuggestBoxSuggestionChosenEventArgs, IInspectable,
                    "AutoSuggestBoxSuggestionChosenEventArgs")
YAT_XAML_CLASS_INFO(muxc::AutoSuggestBox, muxc::Control, "AutoSuggestBox")
// Rich text
YAT_XAML_CLASS_INFO(mux::Documents::TextElement, mux::DependencyObject, "TextElement")
YAT_XAML_CLASS_INFO(mux::Documents::Inline, mux::Documents::TextElement, "Inline")
YAT_XAML_CLASS_INFO(mux::Documents::Run, mux::Documents::Inline, "Run")
YAT_XAML_CLASS_INFO(mux::Documents::LineBreak, mux::Documents::Inline, "LineBreak")
YAT_XAML_CLASS_INFO(mux::Documents::Span, mux::Documents::Inline, "Span")
YAT_XAML_CLASS_INFO(mux::Documents::Bold, mux::Documents::Span, "Bold")
YAT_XAML_CLASS_INFO(mux::Documents::Italic, mux::Documents::Span, "Italic")
YAT_XAML_CLASS_INFO(mux::Documents::Underline, mux::Documents::Span, "Underline")
YAT_XAML_CLASS_INFO(mux::Documents::HyperlinkClickEventArgs, mux::RoutedEventArgs, "HyperlinkClickEventArgs")
YAT_XAML_CLASS_INFO(mux::Documents::Hyperlink, mux::Documents::Span, "Hyperlink")
YAT_XAML_CLASS_INFO(mux::Documents::TextPointer, IInspectable, "TextPointer")
YAT_XAML_CLASS_INFO(mux::Documents::TextHighlighter, IInspectable, "TextHighlighter")
#undef YAT_XAML_CLASS_INFO

namespace impl {
// Looks a class up by its plain name, for callers that have only text. The match is exact and
// case-sensitive: "Button" is found, "button" and "Controls.Button" are not. Having a record above
// isn't enough to be found: Hyperlink and LineBreak have one but aren't in this list, so their
// names give null. A class that must be reachable by name needs an entry here as well as its
// record. The pointer returned belongs to the record's static storage and must not be deleted.
const ClassInfo* find_class(std::string_view name) {
    // Filled once, on the first lookup, which also builds the record of each class listed. The
    // pointers stay good because the records are statics, and the vector is const, so later
    // lookups only read it. Order matters only if two entries have the same name, in which case
    // the earlier one wins.
    static const std::vector<const ClassInfo*> all = {
        &mux::DependencyObject::class_info(),
        &mux::UIElement::class_info(),
        &mux::FrameworkElement::class_info(),
        &media::Brush::class_info(),
        &media::SolidColorBrush::class_info(),
        &mux::Setter::class_info(),
        &mux::Style::class_info(),
        &mux::ResourceDictionary::class_info(),
        &muxc::Panel::class_info(),
        &muxc::Canvas::class_info(),
        &muxc::StackPanel::class_info(),
        &muxc::RowDefinition::class_info(),
        &muxc::ColumnDefinition::class_info(),
        &muxc::Grid::class_info(),
        &muxc::Border::class_info(),
        &muxc::Control::class_info(),
        &muxc::ContentControl::class_info(),
        &muxc::TextBlock::class_info(),
        &muxc::TextBox::class_info(),
        &muxc::PasswordBox::class_info(),
        &prim::ButtonBase::class_info(),
        &prim::ToggleButton::class_info(),
        &prim::Popup::class_info(),
        &muxc::Button::class_info(),
        &muxc::XamlControlsResources::class_info(),
        &shapes::Shape::class_info(),
        &shapes::Rectangle::class_info(),
        &muxc::ScrollViewer::class_info(),
        &muxc::StackLayout::class_info(),
        &muxc::ItemsRepeater::class_info(),
        &muxc::ItemContainer::class_info(),
        &muxc::ListView::class_info(),
        &muxc::ListViewItem::class_info(),
        // shapes, images and icons
        &shapes::Path::class_info(),
        &muxc::Viewbox::class_info(),
        &muxc::Image::class_info(),
        &muxc::FontIcon::class_info(),
        &muxc::SymbolIcon::class_info(),
        &muxc::PathIcon::class_info(),
        &muxc::BitmapIcon::class_info(),
        // navigation composites
        &muxc::SplitView::class_info(),
        &muxc::NavigationView::class_info(),
        &muxc::NavigationViewItem::class_info(),
        &muxc::NavigationViewItemHeader::class_info(),
        &muxc::InfoBadge::class_info(),
        &muxc::TabView::class_info(),
        &muxc::TabViewItem::class_info(),
        &muxc::TreeView::class_info(),
        &muxc::TreeViewItem::class_info(),
        &muxc::SwipeControl::class_info(),
        // value controls
        &muxc::RadioButton::class_info(),
        &muxc::ToggleSwitch::class_info(),
        &muxc::Slider::class_info(),
        &muxc::ProgressBar::class_info(),
        &muxc::ProgressRing::class_info(),
        &muxc::ComboBox::class_info(),
        &muxc::ComboBoxItem::class_info(),
        &muxc::ColorPicker::class_info(),
        &muxc::CalendarView::class_info(),
        &muxc::CalendarDatePicker::class_info(),
        &muxc::TimePicker::class_info(),
        // Menus, flyouts and dialogs
        &muxc::Flyout::class_info(),
        &muxc::MenuFlyout::class_info(),
        &muxc::MenuFlyoutItem::class_info(),
        &muxc::ToggleMenuFlyoutItem::class_info(),
        &muxc::MenuFlyoutSeparator::class_info(),
        &muxc::MenuFlyoutSubItem::class_info(),
        &muxc::MenuBar::class_info(),
        &muxc::MenuBarItem::class_info(),
        &input::KeyboardAccelerator::class_info(),
        &muxc::ContentDialog::class_info(),
        &mux::Documents::Run::class_info(),
        &mux::Documents::Span::class_info(),
        &muxc::AppBarButton::class_info(),
        &muxc::AppBarToggleButton::class_info(),
        &muxc::AppBarSeparator::class_info(),
        &muxc::AppBarElementContainer::class_info(),
        &muxc::CommandBar::class_info(),
        &muxc::AutoSuggestBox::class_info(),
    };
    // The search is linear and compares whole texts by content, not by pointer. Looking for
    // "Button" passes over "ButtonBase", which comes earlier in the list, and stops at the entry
    // for muxc::Button.
    for (const ClassInfo* c : all)
        if (name == c->name) return c;
    // An unknown name, an empty one, or the name of a class left out of the list all end here.
    // Null is an ordinary answer, so a caller must test it before using the record.
    return nullptr;
}
}  // namespace impl

// Boxing.
IInspectable box_value(bool value) { return impl::box(value); }
// Widened to 64 bits so that both integer widths are boxed as the same type. Readers then need a
// single test: text_of_content looks only for std::int64_t, and a 32-bit value kept as such would
// need a case of its own. Widening keeps the sign and loses nothing, so -1 stays -1.
IInspectable box_value(std::int32_t value) { return impl::box(std::int64_t{value}); }
// Kept apart from the double overload so that large whole numbers stay exact: 9007199254740993
// survives here, while a double would round it to 9007199254740992.
IInspectable box_value(std::int64_t value) { return impl::box(value); }
// A float argument lands here too, since float to double is a promotion and so beats the
// conversions to the integer and bool overloads.
IInspectable box_value(double value) { return impl::box(value); }
// A string is boxed as an hstring, the type text_of_content tests for first, so a boxed string set
// as Content is shown as it is once property_changed has unboxed it.
IInspectable box_value(const hstring& value) { return impl::box(value); }
// This overload is needed for string literals. Without it, box_value(u"Save") would pick the bool
// overload, because a pointer converts to bool by a standard conversion, which ranks above the
// user-defined conversion to hstring, and the box would hold true instead of the text. The text
// must end in a zero, as no length is passed.
IInspectable box_value(const char16_t* value) { return impl::box(hstring(value)); }

// Constructors of the classes with nothing more to set up.
#define YAT_XAML_NEW(Space, Cls, Base) \
    Space::Cls::Cls() : Base(impl::take_node, impl::make_node(class_info())) {}
// Each constructor makes a new node carrying the class's own record and passes it straight to the
// base, so the object has its node before any derived code runs. Inside Cls::Cls the name
// class_info() means the one of Cls, not the base's, so a Canvas node is marked as Canvas although
// Panel receives it. The third argument must be the direct base, since C++ lets a constructor
// initialize no other. Classes that must fill in more, such as Grid and FontFamily, write their
// constructors out instead.
YAT_XAML_NEW(mux, RoutedEventArgs, IInspectable)
YAT_XAML_NEW(media, SolidColorBrush, media::Brush)
YAT_XAML_NEW(muxc, Canvas, muxc::Panel)
YAT_XAML_NEW(muxc, StackPanel, muxc::Panel)
YAT_XAML_NEW(muxc, RowDefinition, mux::DependencyObject)
YAT_XAML_NEW(muxc, ColumnDefinition, mux::DependencyObject)
YAT_XAML_NEW(muxc, Border, mux::FrameworkElement)
YAT_XAML_NEW(muxc, ContentControl, muxc::Control)
YAT_XAML_NEW(muxc, TextBlock, mux::FrameworkElement)
YAT_XAML_NEW(muxc, TextBox, muxc::Control)
YAT_XAML_NEW(muxc, PasswordBox, muxc::Control)
YAT_XAML_NEW(prim, ToggleButton, prim::ButtonBase)
YAT_XAML_NEW(prim, Popup, mux::FrameworkElement)
YAT_XAML_NEW(muxc, Button, prim::ButtonBase)
YAT_XAML_NEW(shapes, Rectangle, shapes::Shape)
YAT_XAML_NEW(mux, Setter, mux::SetterBase)
YAT_XAML_NEW(muxc, StackLayout, mux::DependencyObject)
YAT_XAML_NEW(muxc, ItemsRepeater, muxc::Panel)
YAT_XAML_NEW(muxc, ElementFactoryGetArgs, IInspectable)
YAT_XAML_NEW(muxc, ElementFactoryRecycleArgs, IInspectable)
#undef YAT_XAML_NEW

namespace Microsoft::UI::Xaml::Media {
// Made with its colour: nothing can show a brush yet, so its colour is no
// change to any picture (a change of a brush's colour draws every picture again).
SolidColorBrush::SolidColorBrush(Windows::UI::Color color) : SolidColorBrush() {
    // The delegated default constructor has already finished by now, so the node exists and can be
    // filled in here.
    impl::Node& brush = impl::self(*this);
    // The key is the address of the property's record, not its name, so it must be this very
    // P_SolidColorBrush_Color object for a later lookup to find the value. Writing into the node's
    // local values directly leaves out the change handling that a brush already in use needs.
    brush.local[&impl::P_SolidColorBrush_Color] = impl::Value(color);
    // The mark goes with the value: local holds the colour and local_marks records that this
    // property has a local value, so a direct write has to update both. The |= leaves the marks of
    // other properties as they are.
    brush.local_marks |= impl::local_mark(impl::P_SolidColorBrush_Color);
}
namespace {
// Kept as state on the node rather than as a member of FontFamily, so handles to the same node
// read the same name. The state is found by its type, so the constructor and Source() must both
// ask for FontFamilyData.
struct FontFamilyData {
    hstring source;
};
}  // namespace
// The node is made with FontFamily's own record and given to the IInspectable base first. Only
// after that can the body attach state to it, since node_ belongs to the base.
FontFamily::FontFamily(const hstring& source) : IInspectable(impl::take_node, impl::make_node(class_info())) {
    // The text is stored just as it comes, with no check that such a font exists and no splitting
    // of a list of names.
    impl::state_of<FontFamilyData>(*node_).source = source;
}
// Returns a copy, so a caller that changes the string it got doesn't alter the font family. No
// setter is defined beside it: another font name means another FontFamily.
hstring FontFamily::Source() const { return impl::state_of<FontFamilyData>(impl::self(*this)).source; }
}  // namespace Microsoft::UI::Xaml::Media

// Event arguments.
namespace Microsoft::UI::Xaml {
// The argument classes hold no data of their own: whoever raises an event fills the event record
// of the argument's node, and the getters here read fields from it. For TextChanged,
// property_changed puts the text box itself in event.source, so that is what a handler gets here.
IInspectable RoutedEventArgs::OriginalSource() const { return impl::self(*this).event.source; }
Windows::Foundation::Size SizeChangedEventArgs::NewSize() const {
    auto& e = impl::self(*this).event;
    // The casts are written out because a braced return refuses a narrowing conversion, and Size
    // holds floats. Very fine fractions can be lost, so compare these sizes with a tolerance.
    return {static_cast<float>(e.new_w), static_cast<float>(e.new_h)};
}
// The old size travels in the same event record as the new one, so a handler can tell which side
// changed: from 100 by 20 to 120 by 20, only the width differs, by 20.
Windows::Foundation::Size SizeChangedEventArgs::PreviousSize() const {
    auto& e = impl::self(*this).event;
    return {static_cast<float>(e.old_w), static_cast<float>(e.old_h)};
}
// The code and the message are separate fields, and neither getter works its answer out from the
// other. Whoever raises the event has to fill both.
HRESULT UnhandledExceptionEventArgs::Exception() const { return impl::self(*this).event.error; }
hstring UnhandledExceptionEventArgs::Message() const { return impl::self(*this).event.message; }
bool UnhandledExceptionEventArgs::Handled() const { return impl::self(*this).event.handled; }
// The method can be const because it changes the event record on the shared node and not the
// handle. That sharing is what carries the answer back: code that raised the event with this node
// can read the flag after the handlers return. Passing false clears a flag set earlier.
void UnhandledExceptionEventArgs::Handled(bool value) const { impl::self(*this).event.handled = value; }
}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Input {
Windows::System::VirtualKey KeyRoutedEventArgs::Key() const {
    // The stored number is cast without a range check, so event.key must already use the numbering
    // of VirtualKey. A number with no named value still comes through unchanged.
    return static_cast<Windows::System::VirtualKey>(impl::self(*this).event.key);
}
// The event record is read for one key only, so this gives the same answer as Key(), and a handler
// can't learn of a remapping by comparing the two.
Windows::System::VirtualKey KeyRoutedEventArgs::OriginalKey() const { return Key(); }
bool KeyRoutedEventArgs::Handled() const { return impl::self(*this).event.handled; }
void KeyRoutedEventArgs::Handled(bool value) const { impl::self(*this).event.handled = value; }
// One char16_t is one UTF-16 unit. A character above U+FFFF, such as U+1F600, takes two units,
// D83D and DE00, and so doesn't fit in a single value: code that collects typed text must be ready
// to join two halves.
char16_t CharacterReceivedRoutedEventArgs::Character() const { return impl::self(*this).event.character; }
bool CharacterReceivedRoutedEventArgs::Handled() const { return impl::self(*this).event.handled; }
void CharacterReceivedRoutedEventArgs::Handled(bool value) const { impl::self(*this).event.handled = value; }
bool PointerRoutedEventArgs::Handled() const { return impl::self(*this).event.handled; }
// Writes the same handled field as the other argument classes do, on this event's own node, so
// marking one pointer event says nothing about the next one if that has a node of its own.
void PointerRoutedEventArgs::Handled(bool value) const { impl::self(*this).event.handled = value; }
Windows::System::VirtualKeyModifiers PointerRoutedEventArgs::KeyModifiers() const {
    // The modifiers are bit flags, so the cast keeps combinations: Control (1) held with Shift (4)
    // arrives as 5. Test single bits rather than comparing the whole value with one key, or a
    // second held key makes the test fail.
    return static_cast<Windows::System::VirtualKeyModifiers>(impl::self(*this).event.modifiers);
}
bool TappedRoutedEventArgs::Handled() const { return impl::self(*this).event.handled; }
void TappedRoutedEventArgs::Handled(bool value) const { impl::self(*this).event.handled = value; }
UI::Input::PointerDeviceType TappedRoutedEventArgs::PointerDeviceType() const {
    // Another plain cast: event.device must use the numbering of PointerDeviceType, as nothing
    // here translates or checks it.
    return static_cast<UI::Input::PointerDeviceType>(impl::self(*this).event.device);
}
}  // namespace Microsoft::UI::Xaml::Input

}  // namespace xaml
