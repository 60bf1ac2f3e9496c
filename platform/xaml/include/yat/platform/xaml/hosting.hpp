// Hosting the XAML stand-in in a window of the window layer, and the services
// around it: the island (DesktopWindowXamlSource), the thread's XAML manager,
// dispatcher queues, the markup reader, tree queries, focus and the
// per-frame Rendering event.
//
// An island is a child window of its host. It turns the window layer's pointer
// messages into routed events, and the keys the message loop hands to
// ContentPreTranslateMessage (of "Microsoft.UI.Windowing.Core.dll") into
// PreviewKey (root to focus), Key (focus to root) and CharacterReceived. Its
// WM_TIMER, every 16 ms, is the frame tick: Rendering, then layout, then for
// each element arranged for the first time in the live tree SizeChanged and
// Loaded. The ticks never depend on posted messages, so a loop that skips the
// posted-call message still sees Loaded.
// The trap: everything here belongs to the UI thread that made it.
#pragma once

#include "yat/platform/win32/messages.hpp"
#include "yat/platform/xaml/controls.hpp"

namespace xaml::Microsoft::UI::Content {
class DesktopChildSiteBridge : public IInspectable {
    YAT_XAML_HANDLE(DesktopChildSiteBridge, IInspectable)
    // Places the island's window in its host's client area.
    void MoveAndResize(const Windows::Graphics::RectInt32& rect) const;
    void Show() const;
    void Hide() const;
    UI::WindowId WindowId() const;
};
}  // namespace xaml::Microsoft::UI::Content

namespace xaml::Microsoft::UI::Xaml::Hosting {

class XamlSourceFocusNavigationRequest {
public:
    explicit XamlSourceFocusNavigationRequest(XamlSourceFocusNavigationReason reason) : reason_(reason) {}
    XamlSourceFocusNavigationReason Reason() const { return reason_; }

private:
    XamlSourceFocusNavigationReason reason_;
};
class XamlSourceFocusNavigationResult {
public:
    explicit XamlSourceFocusNavigationResult(bool moved) : moved_(moved) {}
    bool WasFocusMoved() const { return moved_; }

private:
    bool moved_;
};
class DesktopWindowXamlSourceTakeFocusRequestedEventArgs : public IInspectable {
    YAT_XAML_HANDLE(DesktopWindowXamlSourceTakeFocusRequestedEventArgs, IInspectable)
    XamlSourceFocusNavigationRequest Request() const;
};

class DesktopWindowXamlSource : public IInspectable {
    YAT_XAML_HANDLE(DesktopWindowXamlSource, IInspectable)
    DesktopWindowXamlSource();
    // Makes the island's window inside `host`.
    void Initialize(UI::WindowId host) const;
    UIElement Content() const;
    void Content(const UIElement& content) const;
    Content::DesktopChildSiteBridge SiteBridge() const;
    // Destroys the island's window; the content leaves the live tree.
    void Close() const;
    // Focus moves into the island: First and Programmatic to its first tab stop,
    // Last to its last.
    XamlSourceFocusNavigationResult NavigateFocus(const XamlSourceFocusNavigationRequest& request) const;
    // Raised when Tab would take focus past the last tab stop (reason First: focus
    // should come back in at the start) or Shift+Tab past the first (reason Last).
    // Unanswered, focus stays where it was.
    using TakeFocusRequestedHandler =
        std::function<void(const DesktopWindowXamlSource&, const DesktopWindowXamlSourceTakeFocusRequestedEventArgs&)>;
    YAT_XAML_EVENT(TakeFocusRequestedHandler, TakeFocusRequested)
};

class WindowsXamlManager : public IInspectable {
    YAT_XAML_HANDLE(WindowsXamlManager, IInspectable)
    // One per thread: a second call answers the same manager.
    static WindowsXamlManager InitializeForCurrentThread();
};

}  // namespace xaml::Microsoft::UI::Xaml::Hosting

namespace xaml::Microsoft::UI::Dispatching {

using DispatcherQueueHandler = std::function<void()>;
// Runs enqueued work on its thread's message loop, in order, by a thread timer
// (WM_TIMER), never by a posted message.
class DispatcherQueue : public IInspectable {
    YAT_XAML_HANDLE(DispatcherQueue, IInspectable)
    static DispatcherQueue GetForCurrentThread();
    // From any thread; false once the queue's thread has ended.
    bool TryEnqueue(const DispatcherQueueHandler& handler) const;
    bool HasThreadAccess() const;
};
class DispatcherQueueController : public IInspectable {
    YAT_XAML_HANDLE(DispatcherQueueController, IInspectable)
    static DispatcherQueueController CreateOnCurrentThread();
    Dispatching::DispatcherQueue DispatcherQueue() const;
};

}  // namespace xaml::Microsoft::UI::Dispatching

namespace xaml::Microsoft::UI::Xaml::Markup {
class XamlReader {
public:
    // Builds the tree the markup describes: the stand-in's classes by name,
    // properties as attributes or property elements, attached properties
    // ("Grid.Row"), x:Name and x:Key, and "{ThemeResource K}", "{StaticResource K}"
    // and "{x:Null}". A theme resource follows the element's theme when it
    // changes. Anything else throws E_XAMLPARSEFAILED naming what it met.
    static IInspectable Load(const hstring& markup);
};
}  // namespace xaml::Microsoft::UI::Xaml::Markup

namespace xaml::Microsoft::UI::Xaml::Media {
class VisualTreeHelper {
public:
    static std::int32_t GetChildrenCount(const DependencyObject& element);
    static DependencyObject GetChild(const DependencyObject& element, std::int32_t index);
    static DependencyObject GetParent(const DependencyObject& element);
    static std::vector<Controls::Primitives::Popup> GetOpenPopupsForXamlRoot(const Xaml::XamlRoot& root);
};
class CompositionTarget {
public:
    using RenderingHandler = std::function<void(const IInspectable&, const IInspectable&)>;
    // Raised on every frame tick of the thread's islands.
    static event_token Rendering(const RenderingHandler& handler);
    static void Rendering(const event_token& token);
};
}  // namespace xaml::Microsoft::UI::Xaml::Media

namespace xaml::Microsoft::UI::Xaml::Input {
class FocusManager {
public:
    static IInspectable GetFocusedElement(const Xaml::XamlRoot& root);
    // Next and Previous follow the tab order (false past either end); the other directions are not supported (false).
    static bool TryMoveFocus(FocusNavigationDirection direction, const Xaml::XamlRoot& root);
};
}  // namespace xaml::Microsoft::UI::Xaml::Input

namespace yat::platform::xaml {
// Registers "CoreMessaging.dll" (CreateDispatcherQueueController) and
// "Microsoft.UI.Windowing.Core.dll" (ContentPreTranslateMessage) in the module
// table, once for the process (later calls do nothing). The backend's start-up
// calls it before loading either.
void register_xaml_modules();
}  // namespace yat::platform::xaml

// The exports of those modules.
struct DispatcherQueueOptions {
    DWORD dwSize;
    int threadType;     // 2: the current thread
    int apartmentType;  // 0: none
};
inline constexpr int DQTYPE_THREAD_CURRENT = 2;
extern "C" {
// A controller for the calling thread; it lives until the thread's objects are released.
HRESULT CreateDispatcherQueueController(DispatcherQueueOptions options, void** controller);
// True when the message was a key for an island of the thread, which then handled it.
BOOL ContentPreTranslateMessage(const MSG* message);
}
