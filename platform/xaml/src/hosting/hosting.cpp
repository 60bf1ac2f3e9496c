// The island window and its frame ticks, and the modules the shim loads by
// name. A thread's dispatcher queue and timers are dispatching.cpp's.
#include "yat/platform/xaml/hosting.hpp"

#include <algorithm>
#include <mutex>

#include "animation/animated_values.hpp"
#include "graphics/canvas_hooks.hpp"
#include "hosting/island.hpp"
#include "hosting/rendering_args.hpp"
#include "hosting/thread_hosting.hpp"
#include "hosting/thread_poster.hpp"
#include "input/holding_hooks.hpp"
#include "layout/layout.hpp"
#include "layout/scrolling.hpp"
#include "model/properties.hpp"
#include "popups/menus.hpp"
#include "render/render.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace hosting = Microsoft::UI::Xaml::Hosting;
namespace dispatching = Microsoft::UI::Dispatching;
using namespace impl;

namespace impl {
namespace {
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameMs = 16;

// Whether an island of the thread has its frame timer slowed or stopped. Plain
// and trivially destroyed: every change asks it, also while the thread ends.
thread_local bool islands_resting = false;

// How often an island's frame timer comes now: kFrameMs while it runs, a
// caret's blink while only that is due, 0 while stopped.
struct FrameTimer {
    UINT elapse = kFrameMs;
    std::uint64_t ticks = 0;
    bool held = false;  // the last frame waited for work waiting in the queue
};

void run_frames(Node& island, UINT elapse) {
    IslandData& data = island_data(island);
    auto& timer = state_of<FrameTimer>(island);
    if (timer.elapse == elapse || !data.window) return;
    timer.elapse = elapse;
    if (elapse == 0)
        KillTimer(data.window, kFrameTimer);
    else
        SetTimer(data.window, kFrameTimer, elapse, nullptr);
}

// The frame just run left work for the next one.
bool frame_due(Node& island) {
    IslandData& data = island_data(island);
    RECT client{};
    GetClientRect(data.window, &client);
    bool laid_out = data.frame_layout_settled && data.frame_layout_from == picture_change_count() &&
                    data.frame_layout_w == client.right - client.left &&
                    data.frame_layout_h == client.bottom - client.top && data.scale == window_scale(data);
    // A held button has work at its own pace: a hold's start, a selection
    // scrolling while the pointer rests past the text's edge.
    return !laid_out || data.repaint || data.press_target || !hosting_state().rendering.empty() ||
           storyboards_running() || views_moving() || repeater_caches_waiting(island);
}

// After a frame: keeps the timer at the frame rate while there is work, else
// slows it to the caret's next blink or stops it.
void rest_if_idle(Node& island) {
    if (!island_data(island).window) return;  // a handler closed it
    if (frame_due(island)) return run_frames(island, kFrameMs);
    std::optional<UINT> blink = caret_blink_due(island_data(island));
    // The next blink is set again at each, from its own time.
    if (blink) {
        state_of<FrameTimer>(island).elapse = *blink;
        SetTimer(island_data(island).window, kFrameTimer, *blink, nullptr);
    } else {
        run_frames(island, 0);
    }
    islands_resting = true;
}

void tick(Node& island) {
    ++state_of<FrameTimer>(island).ticks;
    auto& h = hosting_state();
    auto rendering = h.rendering;
    IInspectable args = rendering.empty() ? IInspectable(nullptr) : handle_of(make_rendering_args());
    for (auto& [token, run] : rendering) run(nullptr, args);
    step_storyboards();
    holding_frame(island);
    fill_repeater_caches(island);
    scroll_frame(island);
    canvas_frame(island);
    blink_caret(island_data(island));
    refresh_hover(island);  // after the frame's layout: what the pointer rests on now
    // Work the frame's own handlers posted (a list filling the rows its view
    // just realised) and input already waiting come before the frame is shown:
    // the frame after them, at once, shows it all, so a change is presented
    // once and whole. Never two frames running, so a steady stream of posts
    // still shows.
    FrameTimer& timer = state_of<FrameTimer>(island);
    if (!timer.held && (GetQueueStatus(QS_POSTMESSAGE | QS_INPUT) >> 16) != 0 && island_data(island).window) {
        timer.held = true;
        InvalidateRect(island_data(island).window, nullptr, FALSE);
        return;
    }
    timer.held = false;
    frame_painted(island);
    rest_if_idle(island);
}

LRESULT island_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    NodePtr island = island_of_window(window);
    if (island) {
        auto x = static_cast<double>(static_cast<SHORT>(lparam & 0xFFFF));
        auto y = static_cast<double>(static_cast<SHORT>((lparam >> 16) & 0xFFFF));
        POINT screen{static_cast<LONG>(x), static_cast<LONG>(y)};  // pen, touch and wheel messages carry screen points
        ScreenToClient(window, &screen);
        // Pixels of the window to the island's device-independent points.
        const double scale = island_data(*island).scale;
        x /= scale;
        y /= scale;
        const double screen_x = screen.x / scale, screen_y = screen.y / scale;
        bool handled = true;
        // Input, and a new size or visibility, may change what the island shows.
        if (message != WM_TIMER && message != WM_PAINT) wake_frames();
        report_failures([&] {
            switch (message) {
                case WM_TIMER:
                    if (wparam == kFrameTimer) tick(*island);
                    return;
                case WM_PAINT:
                    // The first frame after rest: it comes once the input and
                    // posted work before it are handled, as a paint does.
                    DefWindowProcW(window, message, wparam, lparam);
                    tick(*island);
                    return;
                case WM_LBUTTONDOWN:
                case WM_RBUTTONDOWN:
                    pointer_message(*island, message, wparam, x, y);
                    // The pressed look shows before the input behind the press
                    // (its release, already come) is handled: a click's first
                    // pixels are its press's, as when the button is held, and
                    // not the work its release starts.
                    if ((GetQueueStatus(QS_INPUT) >> 16) != 0 && island_data(*island).window) {
                        state_of<FrameTimer>(*island).held = true;  // this frame waits for nothing
                        tick(*island);
                    }
                    return;
                case WM_MOUSEMOVE:
                case WM_LBUTTONUP:
                case WM_RBUTTONUP:
                    pointer_message(*island, message, wparam, x, y);
                    return;
                case WM_POINTERUPDATE:
                case WM_POINTERDOWN:
                case WM_POINTERUP: {
                    // Pen and touch contact: the left button of a pen or touch pointer.
                    UINT as_mouse = message == WM_POINTERDOWN ? WM_LBUTTONDOWN
                                    : message == WM_POINTERUP ? WM_LBUTTONUP
                                                              : WM_MOUSEMOVE;
                    bool contact = ((wparam >> 16) & POINTER_MESSAGE_FLAG_INCONTACT) != 0;
                    auto id = static_cast<std::uint32_t>(wparam & 0xFFFF);
                    POINTER_INPUT_TYPE type = PT_TOUCH;
                    bool pen = GetPointerType(id, &type) && type == PT_PEN;
                    pointer_message(*island, as_mouse, contact ? MK_LBUTTON : 0, screen_x, screen_y,
                                    pen ? Microsoft::UI::Input::PointerDeviceType::Pen
                                        : Microsoft::UI::Input::PointerDeviceType::Touch,
                                    id);
                    return;
                }
                case WM_MOUSELEAVE:
                    pointer_left(*island);
                    return;
                case WM_SETFOCUS:
                case WM_KILLFOCUS:
                    window_focus_changed(*island);
                    return;
                case WM_CANCELMODE:
                    menu_keys_interrupted(*island);
                    handled = false;  // and the capture goes, as by default
                    return;
                case WM_MOUSEWHEEL:
                case WM_MOUSEHWHEEL:
                    wheel_message(*island, static_cast<SHORT>((wparam >> 16) & 0xFFFF), message == WM_MOUSEHWHEEL,
                                  wparam & 0xFFFF, screen_x, screen_y);
                    return;
                default:
                    handled = false;
            }
        });
        if (handled) return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void forget_hosting() {
    islands_resting = false;
    end_queue();
    auto& h = hosting_state();
    for (auto& [id, timer] : h.timers) KillTimer(nullptr, id);
    for (auto& w : h.islands)
        if (NodePtr island = w.lock())
            if (HWND window = island_data(*island).window) DestroyWindow(window);
    h = ThreadHosting{};
}

IslandData& island_data(Node& island) { return state_of<IslandData>(island); }

LPCWSTR window_class(LPCWSTR name, WNDPROC procedure) {
    static std::mutex lock;
    static auto* registered = new std::vector<std::u16string>();  // leaked: classes live as long as the process
    std::lock_guard guard(lock);
    if (std::ranges::find(*registered, name) == registered->end()) {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = procedure;
        c.lpszClassName = name;
        RegisterClassExW(&c);
        registered->emplace_back(name);
    }
    return name;
}

void xaml_root_laid_out(Node& island);  // xaml_root_changes.cpp

double window_scale(const IslandData& island) {
    const UINT dpi = island.host != nullptr ? GetDpiForWindow(island.host) : 0;
    return dpi != 0 ? dpi / 96.0 : 1.0;
}

void layout_island(Node& island) {
    IslandData& data = island_data(island);
    if (!data.content || !data.window) return;
    RECT client{};
    GetClientRect(data.window, &client);
    const double scale = window_scale(data);
    // Every pixel is painted anew at another scale, also where nothing moves.
    if (scale != data.scale) note_picture_change();
    data.scale = scale;
    run_layout(data.content, (client.right - client.left) / scale, (client.bottom - client.top) / scale,
               open_popups(data));
    xaml_root_laid_out(island);
}

void layout_frame(Node& island) {
    IslandData& data = island_data(island);
    if (!data.window) return;
    const std::uint64_t start = picture_change_count();
    RECT client{};
    GetClientRect(data.window, &client);
    const LONG w = client.right - client.left, h = client.bottom - client.top;
    if (data.frame_layout_settled && start == data.frame_layout_from && w == data.frame_layout_w &&
        h == data.frame_layout_h && data.scale == window_scale(data))
        return;
    layout_island(island);
    data.frame_layout_from = start;
    data.frame_layout_w = w;
    data.frame_layout_h = h;
    // A pass that changed something (an element moved, a handler of its events
    // set a property) is followed by another, until one finds it all in place.
    data.frame_layout_settled = picture_change_count() == start;
}

bool report_unhandled(HRESULT code, const hstring& message) {
    mux::Application app = mux::Application::Current();
    if (!app) return false;
    NodePtr args = make_args(mux::UnhandledExceptionEventArgs::class_info());
    args->event.error = code;
    args->event.message = message;
    raise(self(app), "UnhandledException", handle_of(args));
    return args->event.handled;
}

NodePtr island_of_window(HWND window) {
    for (auto& w : hosting_state().islands)
        if (NodePtr island = w.lock()) {
            IslandData& d = island_data(*island);
            if (d.window && (d.window == window || d.host == window)) return island;
        }
    return nullptr;
}

void wake_frames() {
    if (!islands_resting) return;
    islands_resting = false;
    for (auto& w : hosting_state().islands)
        if (NodePtr island = w.lock()) {
            run_frames(*island, kFrameMs);
            // The timer's first tick would come a whole period after the change:
            // the first frame is the window's paint, due once the queue holds no
            // more input or posted work.
            if (HWND window = island_data(*island).window) InvalidateRect(window, nullptr, FALSE);
        }
}

std::uint64_t frame_ticks(Node& island) { return state_of<FrameTimer>(island).ticks; }

bool thread_hosts_islands() {
    return std::ranges::any_of(hosting_state().islands, [](const std::weak_ptr<Node>& w) {
        NodePtr island = w.lock();
        return island && island_data(*island).window;
    });
}

NodePtr island_of(const Node& element) { return element.island.lock(); }

std::vector<NodePtr> open_popups(IslandData& island) {
    std::vector<NodePtr> open;
    std::erase_if(island.open_popups, [](auto& w) { return w.expired(); });
    for (auto& w : island.open_popups)
        if (NodePtr p = w.lock(); p && p->live) open.push_back(p);
    return open;
}

void popup_opened(Node& popup, bool open) {
    NodePtr island = island_of(popup);
    NodePtr me = popup.me.lock();
    NodePtr child = single_child(popup);
    // A popup in no tree, given a XamlRoot, is shown over that island while open.
    if (island && !parent_of(popup)) popup.live = open;
    if (island) {
        auto& list = island_data(*island).open_popups;
        std::erase_if(list, [&](auto& w) { return w.lock() == me; });
        if (open) list.push_back(me);
        // Where the child shows, and showed: noted here, as no other change may
        // come with an opening (a menu shown again where it was, unchanged).
        if (child && !open && child->live) {
            note_picture_change_in(*child);
            set_dead(child);
        }
        if (child && open) {
            set_live(child, island);
            note_picture_change_in(*child);
        }
    }
    NodePtr args = make_args(mux::RoutedEventArgs::class_info());
    raise(popup, open ? "Opened" : "Closed", handle_of(args));
}
}  // namespace impl

namespace Microsoft::UI {
WindowId GetWindowIdFromWindow(HWND window) { return WindowId{reinterpret_cast<std::uint64_t>(window)}; }
HWND GetWindowFromWindowId(WindowId id) { return reinterpret_cast<HWND>(id.Value); }
}  // namespace Microsoft::UI

namespace Microsoft::UI::Content {
void DesktopChildSiteBridge::MoveAndResize(const Windows::Graphics::RectInt32& r) const {
    NodePtr island = self(*this).event.source.node();
    SetWindowPos(island_data(*island).window, nullptr, r.X, r.Y, r.Width, r.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}
void DesktopChildSiteBridge::Show() const {
    ShowWindow(island_data(*self(*this).event.source.node()).window, SW_SHOWNA);
}
void DesktopChildSiteBridge::Hide() const { ShowWindow(island_data(*self(*this).event.source.node()).window, SW_HIDE); }
WindowId DesktopChildSiteBridge::WindowId() const {
    return GetWindowIdFromWindow(island_data(*self(*this).event.source.node()).window);
}
}  // namespace Microsoft::UI::Content

namespace Microsoft::UI::Xaml::Hosting {
DesktopWindowXamlSource::DesktopWindowXamlSource() : IInspectable(take_node, make_node(class_info())) {
    island_data(*node_).root = make_node(XamlRoot::class_info());
    hosting_state().islands.push_back(node_);
    at_release(&forget_hosting);
}
void DesktopWindowXamlSource::Initialize(UI::WindowId host) const {
    take_fault("DesktopWindowXamlSource.Initialize");
    Node& n = self(*this);
    IslandData& d = island_data(n);
    if (d.window) throw hresult_error(E_ILLEGAL_METHOD_CALL);
    d.host = GetWindowFromWindowId(host);
    RECT client{};
    if (!GetClientRect(d.host, &client)) throw hresult_error(E_INVALIDARG);
    d.window = CreateWindowExW(0, window_class(u"yat_xaml_island", &island_procedure), u"", WS_CHILD | WS_VISIBLE, 0, 0,
                               client.right, client.bottom, d.host, nullptr, nullptr, nullptr);
    if (!d.window) throw hresult_error(E_FAIL);
    d.scale = d.laid_out_scale = window_scale(d);
    SetTimer(d.window, kFrameTimer, kFrameMs, nullptr);
    attach_painting(n);
    watch_host_activation(n);
}
UIElement DesktopWindowXamlSource::Content() const {
    NodePtr c = island_data(self(*this)).content;
    return c ? as_handle<UIElement>(c) : UIElement(nullptr);
}
void DesktopWindowXamlSource::Content(const UIElement& content) const {
    Node& n = self(*this);
    IslandData& d = island_data(n);
    NodePtr next = content ? content.node() : nullptr;
    if (d.content == next) return;
    if (next) {  // checked before anything changes, so a refused content leaves the island as it was
        check_thread(*next);
        if (next->parent.lock() || next->live) throw hresult_error(E_ELEMENT_HAS_PARENT);
    }
    if (d.content) set_dead(d.content);
    d.content = next;
    d.focused = nullptr;
    if (next) set_live(next, n.me.lock());
    note_picture_change();  // no property changed: the next frame lays the new content out and shows it
}
Content::DesktopChildSiteBridge DesktopWindowXamlSource::SiteBridge() const {
    NodePtr bridge = make_node(Content::DesktopChildSiteBridge::class_info());
    bridge->event.source = IInspectable(take_node, self(*this).me.lock());
    return as_handle<Content::DesktopChildSiteBridge>(bridge);
}
void DesktopWindowXamlSource::Close() const {
    Node& n = self(*this);
    IslandData& d = island_data(n);
    if (d.content) set_dead(d.content);
    d.content = nullptr;
    if (d.window) DestroyWindow(d.window);
    d.window = nullptr;
}

WindowsXamlManager WindowsXamlManager::InitializeForCurrentThread() {
    auto& h = hosting_state();
    NodePtr m = h.manager.lock();
    if (!m) {
        m = make_node(class_info());
        h.manager = m;
        at_release(&forget_hosting);
    }
    return as_handle<WindowsXamlManager>(m);
}
}  // namespace Microsoft::UI::Xaml::Hosting

namespace Microsoft::UI::Xaml {
namespace {
NodePtr island_of_root(const XamlRoot& root) {
    for (auto& w : hosting_state().islands)
        if (NodePtr island = w.lock(); island && island_data(*island).root == self(root).me.lock()) return island;
    return nullptr;
}
}  // namespace

UIElement XamlRoot::Content() const {
    NodePtr island = island_of_root(*this);
    return island ? Hosting::DesktopWindowXamlSource(take_node, island).Content() : UIElement(nullptr);
}
Windows::Foundation::Size XamlRoot::Size() const {
    UIElement content = Content();
    return content ? content.RenderSize() : Windows::Foundation::Size{};
}
double XamlRoot::RasterizationScale() const {
    NodePtr island = island_of_root(*this);
    return island ? island_data(*island).scale : 1.0;
}
bool XamlRoot::IsHostVisible() const { return static_cast<bool>(Content()); }

Xaml::XamlRoot UIElement::XamlRoot() const {
    NodePtr island = island_of(self(*this));
    return island ? as_handle<Xaml::XamlRoot>(island_data(*island).root) : Xaml::XamlRoot(nullptr);
}
void UIElement::XamlRoot(const Xaml::XamlRoot& root) const {
    Node& n = self(*this);
    if (!root) return;
    for (auto& w : hosting_state().islands)
        if (NodePtr island = w.lock(); island && island_data(*island).root == root.node()) {
            if (!n.live && !parent_of(n)) n.island = island;  // a popup outside the tree opens over this island
            return;
        }
}

}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Media {
event_token CompositionTarget::Rendering(const RenderingHandler& handler) {
    static thread_local std::int64_t next = 0;
    hosting_state().rendering.emplace_back(++next, handler);
    at_release(&forget_hosting);
    wake_frames();  // each frame raises it from now on
    return event_token{next};
}
void CompositionTarget::Rendering(const event_token& token) {
    std::erase_if(hosting_state().rendering, [&](auto& r) { return r.first == token.value; });
}
}  // namespace Microsoft::UI::Xaml::Media


}  // namespace xaml

extern "C" BOOL ContentPreTranslateMessage(const MSG* message) {
    if (!message) return FALSE;
    switch (message->message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            break;
        default:
            return FALSE;
    }
    xaml::impl::NodePtr island = xaml::impl::island_of_window(message->hwnd);
    if (!island) return FALSE;
    xaml::impl::wake_frames();
    xaml::impl::report_failures([&] { xaml::impl::key_message(*island, *message); });
    return TRUE;
}

namespace yat::platform::xaml {
void register_xaml_modules() {
    // Once per process: the module table refuses a name again after its first load.
    static std::once_flag once;
    std::call_once(once, [] {
        register_module("CoreMessaging.dll", {{"CreateDispatcherQueueController",
                                               reinterpret_cast<FARPROC>(&CreateDispatcherQueueController)}});
        register_module("Microsoft.UI.Windowing.Core.dll",
                        {{"ContentPreTranslateMessage", reinterpret_cast<FARPROC>(&ContentPreTranslateMessage)}});
    });
}
}  // namespace yat::platform::xaml
