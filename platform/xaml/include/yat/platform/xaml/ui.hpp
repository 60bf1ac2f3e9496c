// The base classes of the XAML stand-in (namespace Microsoft::UI::Xaml):
// dependency objects and properties, UIElement and FrameworkElement with their
// routed events, styles, resources, the application object, brushes and the
// dispatcher timer.
//
// Properties read `X()` and write `X(v)`. The value a read answers comes from
// the local value, else the element's Style, else (for inherited properties
// such as FontSize and Foreground) the nearest ancestor's, else the class's
// default. A write from code raises the change callbacks and events at once;
// writing the value already in effect raises nothing. Events take a handler
// and answer a token (`E(handler)`); `E(token)` removes it.
// The trap: layout, Loaded and SizeChanged happen on the island's ticks
// (hosting.hpp), not when a tree is built; a test advances or pumps the driver.
#pragma once

#include "yat/platform/xaml/foundation.hpp"
#include "yat/platform/xaml/values.hpp"

namespace xaml::impl {
struct PropertyInfo;
}

namespace xaml::Windows::Foundation {
// A boxed value that may be absent (ToggleButton.IsChecked).
template <class T>
class IReference {
public:
    IReference(std::nullptr_t) {}
    IReference(T value) : value_(value) {}
    T Value() const {
        if (!value_) throw hresult_error(E_NOINTERFACE);
        return *value_;
    }
    explicit operator bool() const noexcept { return value_.has_value(); }
    friend bool operator==(const IReference&, const IReference&) = default;

private:
    std::optional<T> value_;
};
}  // namespace xaml::Windows::Foundation

namespace xaml::Windows::UI::Xaml::Interop {
enum class TypeKind : std::int32_t { Primitive = 0, Metadata = 1, Custom = 2 };
struct TypeName {
    hstring Name;
    TypeKind Kind = TypeKind::Metadata;
};
}  // namespace xaml::Windows::UI::Xaml::Interop

// A projected property: `T X() const`, `void X(const T&) const`, `static DependencyProperty XProperty()`.
#define YAT_XAML_PROPERTY(Type, Name)   \
    Type Name() const;                  \
    void Name(const Type& value) const; \
    static ::xaml::Microsoft::UI::Xaml::DependencyProperty Name##Property();
#define YAT_XAML_READONLY_PROPERTY(Type, Name) \
    Type Name() const;                         \
    static ::xaml::Microsoft::UI::Xaml::DependencyProperty Name##Property();
// An attached property: `static T GetX(element)`, `static void SetX(element, v)`.
#define YAT_XAML_ATTACHED_PROPERTY(Type, Name)                                                              \
    static Type Get##Name(const ::xaml::Microsoft::UI::Xaml::DependencyObject& element);                    \
    static void Set##Name(const ::xaml::Microsoft::UI::Xaml::DependencyObject& element, const Type& value); \
    static ::xaml::Microsoft::UI::Xaml::DependencyProperty Name##Property();
#define YAT_XAML_EVENT(Handler, Name)                       \
    ::xaml::event_token Name(const Handler& handler) const; \
    void Name(const ::xaml::event_token& token) const;

namespace xaml::Microsoft::UI::Xaml {

using Windows::Foundation::Point;
using Windows::Foundation::Rect;
using Windows::Foundation::Size;

class DependencyObject;
class UIElement;
class XamlRoot;

class DependencyProperty {
public:
    DependencyProperty(std::nullptr_t) noexcept {}
    explicit DependencyProperty(const impl::PropertyInfo* info) noexcept : info_(info) {}
    explicit operator bool() const noexcept { return info_ != nullptr; }
    friend bool operator==(const DependencyProperty&, const DependencyProperty&) = default;
    // "Owner.Name", as Setters and storyboard paths name it.
    std::string full_name() const;
    const impl::PropertyInfo* info() const noexcept { return info_; }
    // What GetValue answers for a property with no value anywhere.
    static IInspectable UnsetValue();

private:
    const impl::PropertyInfo* info_ = nullptr;
};

using DependencyPropertyChangedCallback = std::function<void(const DependencyObject&, const DependencyProperty&)>;

class DependencyObject : public IInspectable {
    YAT_XAML_HANDLE(DependencyObject, IInspectable)
    // The value in effect, boxed.
    IInspectable GetValue(const DependencyProperty& property) const;
    void SetValue(const DependencyProperty& property, const IInspectable& value) const;
    void ClearValue(const DependencyProperty& property) const;
    // The local value only; UnsetValue when there is none.
    IInspectable ReadLocalValue(const DependencyProperty& property) const;
    std::int64_t RegisterPropertyChangedCallback(const DependencyProperty& property,
                                                 const DependencyPropertyChangedCallback& callback) const;
    void UnregisterPropertyChangedCallback(const DependencyProperty& property, std::int64_t token) const;
};

class RoutedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(RoutedEventArgs, IInspectable)
    RoutedEventArgs();
    IInspectable OriginalSource() const;
};
using RoutedEventHandler = std::function<void(const IInspectable&, const RoutedEventArgs&)>;

class SizeChangedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(SizeChangedEventArgs, RoutedEventArgs)
    Size NewSize() const;
    Size PreviousSize() const;
};
using SizeChangedEventHandler = std::function<void(const IInspectable&, const SizeChangedEventArgs&)>;

class UnhandledExceptionEventArgs : public IInspectable {
    YAT_XAML_HANDLE(UnhandledExceptionEventArgs, IInspectable)
    HRESULT Exception() const;
    hstring Message() const;
    bool Handled() const;
    void Handled(bool value) const;
};

}  // namespace xaml::Microsoft::UI::Xaml

namespace xaml::Microsoft::UI::Input {
struct PointerPointProperties {
    bool IsLeftButtonPressed = false;
    bool IsRightButtonPressed = false;
    bool IsMiddleButtonPressed = false;
    std::int32_t MouseWheelDelta = 0;
    bool IsHorizontalMouseWheel = false;
    // A mouse reports the platform's middle value; pen and touch their contact's.
    float Pressure = 0.5f;
};
// A pointer's state at one event, relative to the element it was asked for.
class PointerPoint {
public:
    PointerPoint(Windows::Foundation::Point position, PointerPointProperties properties, std::uint32_t id,
                 PointerDeviceType device)
        : position_(position), properties_(properties), id_(id), device_(device) {}
    Windows::Foundation::Point Position() const { return position_; }
    PointerPointProperties Properties() const { return properties_; }
    std::uint32_t PointerId() const { return id_; }
    Input::PointerDeviceType PointerDeviceType() const { return device_; }

private:
    Windows::Foundation::Point position_;
    PointerPointProperties properties_;
    std::uint32_t id_;
    Input::PointerDeviceType device_;
};
}  // namespace xaml::Microsoft::UI::Input

namespace xaml::Windows::UI::Core {
struct CorePhysicalKeyStatus {
    std::uint32_t RepeatCount = 1;
    bool WasKeyDown = false;
    bool IsKeyReleased = false;
};
}  // namespace xaml::Windows::UI::Core

namespace xaml::Microsoft::UI::Xaml::Input {

class Pointer;  // pointer_capture.hpp

// The routed input events' arguments share one shape: Handled, the source, and
// what the event carries.
class KeyRoutedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(KeyRoutedEventArgs, RoutedEventArgs)
    Windows::System::VirtualKey Key() const;
    // WasKeyDown: the press is an auto-repeat of a key already down.
    Windows::UI::Core::CorePhysicalKeyStatus KeyStatus() const;
    Windows::System::VirtualKey OriginalKey() const;
    bool Handled() const;
    void Handled(bool value) const;
};
class CharacterReceivedRoutedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(CharacterReceivedRoutedEventArgs, RoutedEventArgs)
    char16_t Character() const;
    // WasKeyDown: the character comes from an auto-repeat of its key.
    Windows::UI::Core::CorePhysicalKeyStatus KeyStatus() const;
    bool Handled() const;
    void Handled(bool value) const;
};
class PointerRoutedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(PointerRoutedEventArgs, RoutedEventArgs)
    // Position relative to `relative_to` (null: the island's content).
    UI::Input::PointerPoint GetCurrentPoint(const UIElement& relative_to) const;
    Windows::System::VirtualKeyModifiers KeyModifiers() const;
    // The pointer the event is about, as CapturePointer takes it (pointer_capture.hpp).
    Input::Pointer Pointer() const;
    bool Handled() const;
    void Handled(bool value) const;
};
// Tapped, DoubleTapped and RightTapped.
class TappedRoutedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(TappedRoutedEventArgs, RoutedEventArgs)
    Point GetPosition(const UIElement& relative_to) const;
    UI::Input::PointerDeviceType PointerDeviceType() const;
    bool Handled() const;
    void Handled(bool value) const;
};
using DoubleTappedRoutedEventArgs = TappedRoutedEventArgs;
using RightTappedRoutedEventArgs = TappedRoutedEventArgs;

using KeyEventHandler = std::function<void(const IInspectable&, const KeyRoutedEventArgs&)>;
using CharacterReceivedEventHandler = std::function<void(const IInspectable&, const CharacterReceivedRoutedEventArgs&)>;
using PointerEventHandler = std::function<void(const IInspectable&, const PointerRoutedEventArgs&)>;
using TappedEventHandler = std::function<void(const IInspectable&, const TappedRoutedEventArgs&)>;
using DoubleTappedEventHandler = TappedEventHandler;
using RightTappedEventHandler = TappedEventHandler;
class HoldingRoutedEventArgs;  // holding.hpp
using HoldingEventHandler = std::function<void(const IInspectable&, const HoldingRoutedEventArgs&)>;
// Manipulations (manipulation.hpp).
enum class ManipulationModes : std::uint32_t;
class ManipulationStartedRoutedEventArgs;
class ManipulationDeltaRoutedEventArgs;
class ManipulationCompletedRoutedEventArgs;
using ManipulationStartedEventHandler =
    std::function<void(const IInspectable&, const ManipulationStartedRoutedEventArgs&)>;
using ManipulationDeltaEventHandler = std::function<void(const IInspectable&, const ManipulationDeltaRoutedEventArgs&)>;
using ManipulationCompletedEventHandler =
    std::function<void(const IInspectable&, const ManipulationCompletedRoutedEventArgs&)>;

}  // namespace xaml::Microsoft::UI::Xaml::Input

namespace xaml::Microsoft::UI::Xaml::Media {

class GeneralTransform : public DependencyObject {
    YAT_XAML_HANDLE(GeneralTransform, DependencyObject)
    Point TransformPoint(const Point& point) const;
    Rect TransformBounds(const Rect& rect) const;
};

// A font by family name ("Segoe UI", "Consolas"); a null family is the theme's font.
class FontFamily : public IInspectable {
    YAT_XAML_HANDLE(FontFamily, IInspectable)
    explicit FontFamily(const hstring& source);
    hstring Source() const;
};

class Brush : public DependencyObject {
    YAT_XAML_HANDLE(Brush, DependencyObject)
    YAT_XAML_PROPERTY(double, Opacity)
};
class SolidColorBrush : public Brush {
    YAT_XAML_HANDLE(SolidColorBrush, Brush)
    SolidColorBrush();
    explicit SolidColorBrush(Windows::UI::Color color);
    YAT_XAML_PROPERTY(Windows::UI::Color, Color)
};

}  // namespace xaml::Microsoft::UI::Xaml::Media

namespace xaml::Microsoft::UI::Xaml {

class ResourceDictionary;
class Style;

class XamlRootChangedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(XamlRootChangedEventArgs, IInspectable)
};

class XamlRoot : public IInspectable {
    YAT_XAML_HANDLE(XamlRoot, IInspectable)
    UIElement Content() const;
    Windows::Foundation::Size Size() const;
    double RasterizationScale() const;
    bool IsHostVisible() const;
    // Raised after a layout pass that found the island's size changed.
    using ChangedHandler = std::function<void(const XamlRoot&, const XamlRootChangedEventArgs&)>;
    YAT_XAML_EVENT(ChangedHandler, Changed)
};

// How StartBringIntoView places an element in its scroll viewer. A ratio
// (0 top, 0.5 centre, 1 bottom) aligns the target; NaN, the default, moves
// the view as little as shows it. TargetRect is in the element's coordinates.
class BringIntoViewOptions : public IInspectable {
    YAT_XAML_HANDLE(BringIntoViewOptions, IInspectable)
    BringIntoViewOptions();
    bool AnimationDesired() const;
    void AnimationDesired(bool value) const;
    double VerticalAlignmentRatio() const;
    void VerticalAlignmentRatio(double value) const;
    double HorizontalAlignmentRatio() const;
    void HorizontalAlignmentRatio(double value) const;
    Windows::Foundation::IReference<Rect> TargetRect() const;
    void TargetRect(const Windows::Foundation::IReference<Rect>& value) const;
};

// A routed event, as AddHandler names it.
class RoutedEvent {
public:
    explicit RoutedEvent(const char* name) noexcept : name_(name) {}
    const char* name() const noexcept { return name_; }

private:
    const char* name_;
};

namespace Media {
class Transform;
class RectangleGeometry;
}  // namespace Media
}  // namespace xaml::Microsoft::UI::Xaml

// Menus and accelerators are declared in menus.hpp.
namespace xaml::Microsoft::UI::Xaml::Controls::Primitives {
class FlyoutBase;
}
namespace xaml::Microsoft::UI::Xaml::Input {
class KeyboardAccelerator;
class ContextRequestedEventArgs;
class ProcessKeyboardAcceleratorEventArgs;  // accelerator_processing.hpp
enum class KeyboardAcceleratorPlacementMode : std::int32_t { Auto = 0, Hidden = 1 };
enum class KeyboardNavigationMode : std::int32_t { Local = 0, Cycle = 1, Once = 2 };
}  // namespace xaml::Microsoft::UI::Xaml::Input

namespace xaml::Microsoft::UI::Xaml {

class DragStartingEventArgs;
class DragEventArgs;
class DropCompletedEventArgs;

class UIElement : public DependencyObject {
    YAT_XAML_HANDLE(UIElement, DependencyObject)
    YAT_XAML_PROPERTY(Xaml::Visibility, Visibility)
    YAT_XAML_PROPERTY(double, Opacity)
    YAT_XAML_PROPERTY(bool, IsHitTestVisible)
    YAT_XAML_PROPERTY(bool, AllowFocusOnInteraction)
    // How the element is drawn, not laid out (geometry.hpp): a transform about
    // RenderTransformOrigin (relative to its size; 0,0 by default) and a clip.
    YAT_XAML_PROPERTY(Media::Transform, RenderTransform)
    Point RenderTransformOrigin() const;
    void RenderTransformOrigin(const Point& origin) const;
    YAT_XAML_PROPERTY(Media::RectangleGeometry, Clip)

    // Layout. Sizes are the layout's doubles rounded to floats.
    void Measure(Size available) const;
    void Arrange(Rect final_rect) const;
    void UpdateLayout() const;
    void InvalidateMeasure() const;
    void InvalidateArrange() const;
    Size DesiredSize() const;
    Size RenderSize() const;
    Media::GeneralTransform TransformToVisual(const UIElement& visual) const;
    // The island this element is shown in; null while it is in none.
    Xaml::XamlRoot XamlRoot() const;
    void XamlRoot(const Xaml::XamlRoot& root) const;
    bool Focus(FocusState state) const;
    // Asks the scroll viewers around the element to show it (on their next frames).
    void StartBringIntoView() const;
    void StartBringIntoView(const BringIntoViewOptions& options) const;

    YAT_XAML_EVENT(Input::TappedEventHandler, Tapped)
    YAT_XAML_EVENT(Input::DoubleTappedEventHandler, DoubleTapped)
    YAT_XAML_EVENT(Input::RightTappedEventHandler, RightTapped)
    YAT_XAML_EVENT(Input::PointerEventHandler, PointerPressed)
    YAT_XAML_EVENT(Input::PointerEventHandler, PointerMoved)
    YAT_XAML_EVENT(Input::PointerEventHandler, PointerReleased)
    YAT_XAML_EVENT(Input::PointerEventHandler, PointerEntered)
    YAT_XAML_EVENT(Input::PointerEventHandler, PointerExited)
    YAT_XAML_EVENT(Input::PointerEventHandler, PointerWheelChanged)
    // A press's element loses the pointer when the press ends (every press
    // captures it), or the element that captured the pointer does.
    YAT_XAML_EVENT(Input::PointerEventHandler, PointerCaptureLost)
    YAT_XAML_EVENT(Input::PointerEventHandler, PointerCanceled)
    YAT_XAML_EVENT(Input::KeyEventHandler, PreviewKeyDown)
    YAT_XAML_EVENT(Input::KeyEventHandler, PreviewKeyUp)
    YAT_XAML_EVENT(Input::KeyEventHandler, KeyDown)
    YAT_XAML_EVENT(Input::KeyEventHandler, KeyUp)
    YAT_XAML_EVENT(Input::CharacterReceivedEventHandler, CharacterReceived)
    YAT_XAML_EVENT(RoutedEventHandler, GotFocus)
    YAT_XAML_EVENT(RoutedEventHandler, LostFocus)

    static RoutedEvent PointerPressedEvent();
    static RoutedEvent PointerReleasedEvent();
    static RoutedEvent PointerMovedEvent();
    static RoutedEvent PointerWheelChangedEvent();
    static RoutedEvent PointerEnteredEvent();
    static RoutedEvent PointerExitedEvent();
    static RoutedEvent PointerCanceledEvent();
    static RoutedEvent PointerCaptureLostEvent();
    // A pointer handler that, with `handled_events_too`, also sees the event
    // after a handler nearer its source (or a scroll viewer) handled it.
    void AddHandler(const RoutedEvent& event, const Input::PointerEventHandler& handler,
                    bool handled_events_too) const;
    // Pointer capture (pointer_capture.hpp): a pressed pointer's moves and
    // release go to the element holding it, wherever the pointer is, until
    // the release or ReleasePointerCapture; PointerCaptureLost follows.
    bool CapturePointer(const Input::Pointer& pointer) const;
    void ReleasePointerCapture(const Input::Pointer& pointer) const;
    void ReleasePointerCaptures() const;

    // Menus (menus.hpp): a right tap or the context key raises ContextRequested
    // and, unless a handler handled it, shows the ContextFlyout at the pointer.
    YAT_XAML_PROPERTY(Controls::Primitives::FlyoutBase, ContextFlyout)
    YAT_XAML_PROPERTY(hstring, AccessKey)
    YAT_XAML_PROPERTY(Input::KeyboardAcceleratorPlacementMode, KeyboardAcceleratorPlacementMode)
    // Once: Tab stops at one element of the subtree (the element itself when it
    // is a tab stop, else a selected row, else the first), and the next Tab
    // leaves it; the arrows move within it.
    YAT_XAML_PROPERTY(Input::KeyboardNavigationMode, TabFocusNavigation)
    Windows::Foundation::Collections::IVector<Input::KeyboardAccelerator> KeyboardAccelerators() const;
    // Raised on the focused element and then its ancestors before a key's
    // accelerators are looked for; handled, none of them runs
    // (accelerator_processing.hpp).
    using ProcessKeyboardAcceleratorsHandler =
        std::function<void(const UIElement&, const Input::ProcessKeyboardAcceleratorEventArgs&)>;
    YAT_XAML_EVENT(ProcessKeyboardAcceleratorsHandler, ProcessKeyboardAccelerators)
    using ContextRequestedHandler = std::function<void(const UIElement&, const Input::ContextRequestedEventArgs&)>;
    YAT_XAML_EVENT(ContextRequestedHandler, ContextRequested)

    // Drag and drop (transfer.hpp): a drag starts from a CanDrag element and
    // raises the drag events on AllowDrop elements under the pointer.
    YAT_XAML_PROPERTY(bool, CanDrag)
    YAT_XAML_PROPERTY(bool, AllowDrop)
    using DragStartingHandler = std::function<void(const UIElement&, const DragStartingEventArgs&)>;
    using DropCompletedHandler = std::function<void(const UIElement&, const DropCompletedEventArgs&)>;
    using DragEventHandler = std::function<void(const IInspectable&, const DragEventArgs&)>;
    YAT_XAML_EVENT(DragStartingHandler, DragStarting)
    YAT_XAML_EVENT(DropCompletedHandler, DropCompleted)
    YAT_XAML_EVENT(DragEventHandler, DragEnter)
    YAT_XAML_EVENT(DragEventHandler, DragOver)
    YAT_XAML_EVENT(DragEventHandler, DragLeave)
    YAT_XAML_EVENT(DragEventHandler, Drop)

    // Holding and cursors (holding.hpp).
    YAT_XAML_PROPERTY(bool, IsHoldingEnabled)
    YAT_XAML_EVENT(Input::HoldingEventHandler, Holding)
    UI::Input::InputCursor ProtectedCursor() const;
    void ProtectedCursor(const UI::Input::InputCursor& cursor) const;

    // Manipulations (manipulation.hpp). IsDoubleTapEnabled only gates DoubleTapped.
    Input::ManipulationModes ManipulationMode() const;
    void ManipulationMode(Input::ManipulationModes mode) const;
    YAT_XAML_EVENT(Input::ManipulationStartedEventHandler, ManipulationStarted)
    YAT_XAML_EVENT(Input::ManipulationDeltaEventHandler, ManipulationDelta)
    YAT_XAML_EVENT(Input::ManipulationCompletedEventHandler, ManipulationCompleted)
    bool IsDoubleTapEnabled() const;
    void IsDoubleTapEnabled(bool value) const;
    // Focus of elements that are not controls (controls keep their own IsTabStop).
    bool IsTabStop() const;
    void IsTabStop(bool value) const;
    bool UseSystemFocusVisuals() const;
    void UseSystemFocusVisuals(bool value) const;
};

class FrameworkElement : public UIElement {
    YAT_XAML_HANDLE(FrameworkElement, UIElement)
    YAT_XAML_PROPERTY(double, Width)
    YAT_XAML_PROPERTY(double, Height)
    YAT_XAML_PROPERTY(double, MinWidth)
    YAT_XAML_PROPERTY(double, MinHeight)
    YAT_XAML_PROPERTY(double, MaxWidth)
    YAT_XAML_PROPERTY(double, MaxHeight)
    YAT_XAML_PROPERTY(Thickness, Margin)
    YAT_XAML_PROPERTY(Xaml::HorizontalAlignment, HorizontalAlignment)
    YAT_XAML_PROPERTY(Xaml::VerticalAlignment, VerticalAlignment)
    YAT_XAML_PROPERTY(hstring, Name)
    YAT_XAML_PROPERTY(IInspectable, Tag)
    YAT_XAML_PROPERTY(Xaml::Style, Style)
    YAT_XAML_PROPERTY(ElementTheme, RequestedTheme)
    YAT_XAML_PROPERTY(Xaml::FlowDirection, FlowDirection)
    // A BCP 47 tag, inherited: the language dates and their words show in (empty: "en-US").
    YAT_XAML_PROPERTY(hstring, Language)
    YAT_XAML_READONLY_PROPERTY(double, ActualWidth)
    YAT_XAML_READONLY_PROPERTY(double, ActualHeight)
    ElementTheme ActualTheme() const;
    DependencyObject Parent() const;
    ResourceDictionary Resources() const;
    void Resources(const ResourceDictionary& resources) const;
    // The element of that Name in this element's subtree (itself included), or null.
    IInspectable FindName(const hstring& name) const;
    bool IsLoaded() const;

    YAT_XAML_EVENT(RoutedEventHandler, Loaded)
    YAT_XAML_EVENT(RoutedEventHandler, Unloaded)
    YAT_XAML_EVENT(SizeChangedEventHandler, SizeChanged)
    using ThemeChangedHandler = std::function<void(const FrameworkElement&, const IInspectable&)>;
    YAT_XAML_EVENT(ThemeChangedHandler, ActualThemeChanged)
};

class SetterBase : public DependencyObject {
    YAT_XAML_HANDLE(SetterBase, DependencyObject)
};
class Setter : public SetterBase {
    YAT_XAML_HANDLE(Setter, SetterBase)
    Setter();
    Setter(const DependencyProperty& property, const IInspectable& value);
    DependencyProperty Property() const;
    void Property(const DependencyProperty& property) const;
    IInspectable Value() const;
    void Value(const IInspectable& value) const;
};

// A style applies to elements of its TargetType (or a class below it); a
// setter of a property the target lacks is ignored. Once applied to an element
// it is sealed, with what it is based on: a change of it, its setters or their
// values throws E_ILLEGAL_METHOD_CALL.
class Style : public DependencyObject {
    YAT_XAML_HANDLE(Style, DependencyObject)
    Style();
    explicit Style(const Windows::UI::Xaml::Interop::TypeName& target_type);
    Windows::UI::Xaml::Interop::TypeName TargetType() const;
    void TargetType(const Windows::UI::Xaml::Interop::TypeName& type) const;
    Windows::Foundation::Collections::IVector<SetterBase> Setters() const;
    Xaml::Style BasedOn() const;
    void BasedOn(const Xaml::Style& style) const;
    bool IsSealed() const;
};

// Keys are boxed strings (or any object, by identity). Lookup searches the
// dictionary, then its merged dictionaries (the last first), then the theme
// dictionary of the asking element's theme ("Light", "Dark"), then "Default".
class ResourceDictionary : public DependencyObject {
    YAT_XAML_HANDLE(ResourceDictionary, DependencyObject)
    ResourceDictionary();
    void Insert(const IInspectable& key, const IInspectable& value) const;
    // Throws E_BOUNDS for a key found nowhere.
    IInspectable Lookup(const IInspectable& key) const;
    IInspectable TryLookup(const IInspectable& key) const;
    bool HasKey(const IInspectable& key) const;
    void Remove(const IInspectable& key) const;
    std::uint32_t Size() const;
    Windows::Foundation::Collections::IVector<ResourceDictionary> MergedDictionaries() const;
    // "Light", "Dark" and "Default", each a ResourceDictionary.
    ResourceDictionary ThemeDictionaries() const;
};

class Application : public IInspectable {
    YAT_XAML_HANDLE(Application, IInspectable)
    // Becomes the thread's current application.
    Application();
    static Application Current();
    ResourceDictionary Resources() const;
    void Resources(const ResourceDictionary& resources) const;
    ApplicationTheme RequestedTheme() const;
    // Before the thread hosts an island only: later, another theme throws
    // E_ILLEGAL_METHOD_CALL (an element's RequestedTheme changes at any time).
    void RequestedTheme(ApplicationTheme theme) const;
    using UnhandledExceptionEventHandler = std::function<void(const IInspectable&, const UnhandledExceptionEventArgs&)>;
    YAT_XAML_EVENT(UnhandledExceptionEventHandler, UnhandledException)
};

class DispatcherTimer : public IInspectable {
    YAT_XAML_HANDLE(DispatcherTimer, IInspectable)
    DispatcherTimer();
    Windows::Foundation::TimeSpan Interval() const;
    void Interval(Windows::Foundation::TimeSpan interval) const;
    bool IsEnabled() const;
    // Start on a running timer starts its interval again.
    void Start() const;
    void Stop() const;
    using TickHandler = std::function<void(const IInspectable&, const IInspectable&)>;
    YAT_XAML_EVENT(TickHandler, Tick)
};

}  // namespace xaml::Microsoft::UI::Xaml
