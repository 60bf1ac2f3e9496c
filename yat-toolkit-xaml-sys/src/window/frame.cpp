/*
 * Gives each shim window its custom frame: margins handed to DWM, non-client sizes, hit tests,
 * size limits and dark colours, all driven by the window's entry in `window_table()`.
 * `install_frame` stores that entry first; `frame_hook` then answers messages from it and stays
 * out of the way while a window has none. The island covers the client area and would swallow the
 * mouse, so its child windows are subclassed and let the top-level window answer wherever the hit
 * is not plain client. `refresh_frame` has to run again after a change of size or state, since the
 * margins and the hole for the caption buttons depend on both. The list of drag elements is shared
 * by all windows.
 */
#include "window/frame.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "host/guard.hpp"
#include "theme/theme.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/xaml/hit_list.hpp"

namespace yat::xaml {

namespace {

constexpr DWORD DWMSBT_MAINWINDOW = 2;
constexpr DWORD DWMSBT_TRANSIENTWINDOW = 3;
constexpr DWORD DWMSBT_TABBEDWINDOW = 4;
constexpr DWORD DWMNCRP_DISABLED = 1;

// Registered elements that move the window like a caption, in registration order.
std::vector<mux::UIElement>& drag_elements() {
    // Holds references, so an element stays alive here until `yat_xaml_set_drag_region` takes it
    // out.
    static std::vector<mux::UIElement> list;
    return list;
}

// What `child_procedure` needs for one island child: the procedure it replaced and the window
// whose frame decides the hit test.
struct Subclassed {
    WNDPROC previous;
    HWND top_level;
};
std::map<HWND, Subclassed>& subclassed() {
    static std::map<HWND, Subclassed> map;
    return map;
}

// GetDpiForWindow answers 0 for an invalid window; 96 keeps the metric queries usable then.
UINT dpi_of(HWND window) {
    UINT dpi = GetDpiForWindow(window);
    return dpi != 0 ? dpi : 96;
}

// A window without a recorded state counts as not in full screen.
bool in_full_screen(HWND window) {
    auto found = window_states().find(window);
    return found != window_states().end() && found->second.full_screen;
}

// The system's resize border with its padding, in pixels: with metrics of 4 and 4 it is 8.
int frame_thickness(HWND window) {
    UINT dpi = dpi_of(window);
    return GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi) + GetSystemMetricsForDpi(SM_CYFRAME, dpi);
}

// Margins by precedence: a backdrop needs the whole client area as glass (-1), kind 1 just the
// caption strip, and kind 2 a one-pixel edge so that DWM goes on drawing the shadow. Kind 2
// without a shadow passes zeros, which takes back an earlier extension; kind 0 without a backdrop
// is left as it is.
void extend_frame(HWND window, const WindowEntry& entry) {
    MARGINS margins{};
    if (entry.backdrop_applied)
        margins = {-1, -1, -1, -1};
    else if (entry.frame_kind == 1)
        margins = {0, 0, caption_height(window), 0};
    else if (entry.frame_kind == 2 && entry.shadow)
        margins = {1, 1, 1, 1};
    else if (entry.frame_kind != 2)
        return;
    DwmExtendFrameIntoClientArea(window, &margins);
}

// Stands in front of the island children's own procedures. Where the top-level window's frame
// claims the point, HTTRANSPARENT makes the system ask the window beneath, which then moves or
// resizes as if the island were not there.
LRESULT child_procedure(HWND child, UINT message, WPARAM wparam, LPARAM lparam) {
    auto found = subclassed().find(child);
    if (found == subclassed().end()) return DefWindowProcW(child, message, wparam, lparam);
    // A copy, because the WM_NCDESTROY branch erases the map entry while `previous` is still
    // needed for the last call.
    Subclassed record = found->second;
    if (message == WM_NCHITTEST) {
        std::optional<LRESULT> hit = frame_hit_test(record.top_level, lparam);
        if (hit && *hit != HTCLIENT) return HTTRANSPARENT;
    } else if (message == WM_NCDESTROY) {
        // This is the child's last message: the entry goes so that a later window reusing the
        // handle is subclassed afresh, and the old procedure is put back before it sees the
        // message itself.
        subclassed().erase(found);
        SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record.previous));
    }
    return CallWindowProcW(record.previous, child, message, wparam, lparam);
}

BOOL subclass_child(HWND child, LPARAM top_level) {
    // Subclassing twice would store `child_procedure` as its own predecessor and recurse without
    // end. TRUE keeps the enumeration going.
    if (subclassed().contains(child)) return TRUE;
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&child_procedure)));
    if (previous != nullptr) subclassed()[child] = {previous, reinterpret_cast<HWND>(top_level)};
    return TRUE;
}

// Reaches nested children too, and may be repeated at will: children already known are skipped,
// and ones the island created since are picked up.
void subclass_island_children(HWND window) {
    EnumChildWindows(window, &subclass_child, reinterpret_cast<LPARAM>(window));
}

// 0 nothing, 1 a control, 2 a drag element: the topmost decides.
int classify_point(const WindowEntry& entry, mux::Point point) {
    for (const mux::UIElement& element :
         mux::Media::FindAllElementsInHostCoordinates(point, entry.root, /*include_all_elements=*/true)) {
        for (const mux::UIElement& drag : drag_elements())
            if (drag == element) return 2;
        if (auto control = element.try_as<muxc::Control>(); control && control.IsEnabled() && control.IsHitTestVisible())
            return 1;
    }
    return 0;
}

// Compares rectangles before asking for the hit list, which is the dearer step. The first visible
// drag element of this window that contains the point settles the answer, and `classify_point` can
// still refuse it when a control lies on top.
bool drag_test(const WindowEntry& entry, mux::Point point) {
    if (drag_elements().empty() || !entry.root) return false;
    mux::XamlRoot root = entry.root.XamlRoot();
    for (const mux::UIElement& element : drag_elements()) {
        auto framework = element.try_as<mux::FrameworkElement>();
        // The list spans all windows; an element under another XamlRoot has no meaningful
        // transform to this root.
        if (!framework || !(framework.XamlRoot() == root) || framework.Visibility() != mux::Visibility::Visible)
            continue;
        mux::Rect bounds = framework.TransformToVisual(entry.root)
                               .TransformBounds({0, 0, static_cast<float>(framework.ActualWidth()),
                                                 static_cast<float>(framework.ActualHeight())});
        // Right and bottom edges are exclusive, so a point on the seam of two neighbours belongs
        // to one of them.
        if (point.X >= bounds.X && point.Y >= bounds.Y && point.X < bounds.X + bounds.Width &&
            point.Y < bounds.Y + bounds.Height)
            return classify_point(entry, point) == 2;
    }
    return false;
}

}  // namespace

double window_scale(HWND window) {
    UINT dpi = GetDpiForWindow(window);
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

int caption_height(HWND window) {
    if (in_full_screen(window)) return 0;
    UINT dpi = dpi_of(window);
    int height = GetSystemMetricsForDpi(SM_CYCAPTION, dpi);
    // A restored window has its resize border above the caption, and the custom title bar covers
    // both: 23 + 4 + 4 gives 31 pixels. Maximised, that border lies off the monitor and the height
    // is 23.
    if (!IsZoomed(window))
        height += GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi) + GetSystemMetricsForDpi(SM_CYFRAME, dpi);
    return height;
}

// A null chrome gives a plain entry of kind 0. Calling it again replaces the whole entry, so
// limits, island and root set earlier are lost and must be set anew.
bool install_frame(HWND window, std::uint64_t context, const YatXamlChrome* chrome) {
    WindowEntry entry;
    if (chrome != nullptr) {
        entry.frame_kind = chrome->frame_kind == 1 || chrome->frame_kind == 2 ? chrome->frame_kind : 0;
        entry.resizable = chrome->resizable != 0;
        entry.shadow = chrome->shadow != 0;
        if (chrome->backdrop_mode == 2) {
            DWORD kind = chrome->backdrop_kind == 1   ? DWMSBT_TABBEDWINDOW
                         : chrome->backdrop_kind == 2 ? DWMSBT_TRANSIENTWINDOW
                                                      : DWMSBT_MAINWINDOW;
            // The call fails on systems that lack the attribute; the flag then stays false and the
            // caller paints an opaque background instead.
            entry.backdrop_applied =
                DwmSetWindowAttribute(window, DWMWA_SYSTEMBACKDROP_TYPE, &kind, sizeof kind) == S_OK;
        }
    }
    entry.context = context;
    // Stored before the SetWindowPos below: SWP_FRAMECHANGED sends WM_NCCALCSIZE at once, and
    // `frame_hook` needs the entry to answer it.
    WindowEntry& stored = window_table()[window] = entry;
    if (stored.frame_kind == 2 && !stored.shadow) {
        DWORD policy = DWMNCRP_DISABLED;
        DwmSetWindowAttribute(window, DWMWA_NCRENDERING_POLICY, &policy, sizeof policy);
    }
    if (stored.frame_kind != 0 || stored.backdrop_applied) {
        extend_frame(window, stored);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
    return stored.backdrop_applied;
}

// Works in screen pixels, and answers the rectangle unchanged when the monitor cannot be queried.
RECT fitted_to_work_area(const RECT& outer) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&outer, MONITOR_DEFAULTTONEAREST), &info)) return outer;
    const RECT& work = info.rcWork;
    auto fit = [](LONG start, LONG end, LONG low, LONG high) {
        // The length is cut first, which keeps `high - length` from falling below `low`, as
        // std::clamp requires. With a work area of 0 to 1920, a window from 1800 to 2600 keeps its
        // 800 and moves to 1120 to 1920; one 2500 wide becomes 0 to 1920.
        const LONG length = std::min(end - start, high - low);
        start = std::clamp(start, low, high - length);
        return std::pair{start, start + length};
    };
    auto [left, right] = fit(outer.left, outer.right, work.left, work.right);
    auto [top, bottom] = fit(outer.top, outer.bottom, work.top, work.bottom);
    return RECT{left, top, right, bottom};
}

// Must follow `install_frame`, since the outer rectangle measured here is the one that gets
// placed.
void apply_initial_position(HWND window, const YatXamlChrome* chrome) {
    if (chrome == nullptr) return;
    RECT outer{};
    if (!GetWindowRect(window, &outer)) return;
    if (chrome->position_mode == 0) {
        // The window manager places it; a size too large for the work area is cut there.
        const RECT fitted = fitted_to_work_area(outer);
        // Only the size is compared and applied: a window that would fit by moving alone is left
        // where the window manager put it.
        if (fitted.right - fitted.left != outer.right - outer.left || fitted.bottom - fitted.top != outer.bottom - outer.top)
            SetWindowPos(window, nullptr, 0, 0, fitted.right - fitted.left, fitted.bottom - fitted.top,
                         SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
        return;
    }
    int left = 0, top = 0;
    if (chrome->position_mode == 1) {
        // Centres on the monitor the user is working on: that of the foreground window, else of
        // the main window, else the primary one. The window itself is no anchor, as it may already
        // be in the foreground.
        HWND foreground = GetForegroundWindow();
        HWND anchor = foreground != nullptr && foreground != window ? foreground
                      : main_window_record() != nullptr ? main_window_record()->window
                                                        : nullptr;
        HMONITOR monitor = anchor != nullptr ? MonitorFromWindow(anchor, MONITOR_DEFAULTTOPRIMARY)
                                             : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(monitor, &info)) return;
        // Half the free space on each side: 1920 of work area and an 800 wide window leave 1120,
        // so it starts 560 in.
        left = info.rcWork.left + ((info.rcWork.right - info.rcWork.left) - (outer.right - outer.left)) / 2;
        top = info.rcWork.top + ((info.rcWork.bottom - info.rcWork.top) - (outer.bottom - outer.top)) / 2;
    } else if (chrome->position_mode == 2) {
        // The position comes in DIPs of the system DPI, not of the target monitor: 100 at 144 DPI
        // is pixel 150.
        double scale = GetDpiForSystem() / 96.0;
        left = static_cast<int>(std::lround(chrome->x * scale));
        top = static_cast<int>(std::lround(chrome->y * scale));
    } else {
        return;
    }
    const RECT placed = fitted_to_work_area(
        RECT{left, top, left + (outer.right - outer.left), top + (outer.bottom - outer.top)});
    SetWindowPos(window, nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
}

// Needs `island_window` in the entry to cut the region, so a new window calls it once more after
// publishing its island.
void refresh_frame(HWND window) {
    WindowEntry* entry = entry_for(window);
    if (entry == nullptr) return;
    if (entry->frame_kind != 0 || entry->backdrop_applied) extend_frame(window, *entry);
    if (entry->frame_kind == 1 && entry->island_window != nullptr) {
        int caption = caption_height(window);
        // The caption buttons are drawn by DWM on the top-level window. A hole in the island's
        // region lets them show and take the mouse.
        if (caption > 0) {
            RECT client{};
            GetClientRect(window, &client);
            RECT buttons{};
            if (DwmGetWindowAttribute(window, DWMWA_CAPTION_BUTTON_BOUNDS, &buttons, sizeof buttons) == S_OK) {
                RECT outer{};
                GetWindowRect(window, &outer);
                // The bounds come relative to the outer window, the region needs client
                // coordinates. With the window at 100 and its client area at 108, `origin.x` is -8
                // and a button edge at 1000 becomes 992.
                POINT origin{outer.left, outer.top};
                ScreenToClient(window, &origin);
                buttons = {buttons.left + origin.x, buttons.top + origin.y, buttons.right + origin.x,
                           buttons.bottom + origin.y};
            } else {
                // Without an answer from DWM, room for three buttons is assumed at the right end
                // of the caption.
                int width = 3 * GetSystemMetricsForDpi(SM_CXSIZE, dpi_of(window));
                buttons = {client.right - width, 0, client.right, caption};
            }
            HRGN whole = CreateRectRgn(client.left, client.top, client.right, client.bottom);
            HRGN cut = CreateRectRgn(buttons.left, buttons.top, buttons.right, buttons.bottom);
            if (whole != nullptr && cut != nullptr && CombineRgn(whole, whole, cut, RGN_DIFF) != RGN_ERROR) {
                SetWindowRgn(entry->island_window, whole, TRUE);
                // After a successful SetWindowRgn the system owns the region, so it must not be
                // deleted below.
                whole = nullptr;
            }
            if (whole != nullptr) DeleteObject(whole);
            if (cut != nullptr) DeleteObject(cut);
        } else {
            // In full screen there are no caption buttons; dropping the region gives the island
            // its full area back.
            SetWindowRgn(entry->island_window, nullptr, TRUE);
        }
    }
    // Plain windows without drag elements have nothing to claim from the island, so their children
    // keep their own procedures.
    if (entry->frame_kind != 0 || !drag_elements().empty()) subclass_island_children(window);
}

// Messages sent during CreateWindowExW arrive before the entry exists and go straight on to the
// window procedure.
std::optional<LRESULT> frame_hook(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowEntry* entry = entry_for(window);
    if (entry == nullptr) return std::nullopt;
    if (entry->frame_kind == 1) {
        LRESULT result = 0;
        // DWM must see the messages first, or the caption buttons neither light up nor react in a
        // client area that covers the caption.
        if (DwmDefWindowProc(window, message, wparam, lparam, &result)) return result;
    }
    switch (message) {
        case WM_ERASEBKGND:
            // Claims the background as erased, so that no class brush is painted over the glass.
            if (entry->frame_kind == 1 || entry->backdrop_applied) return 1;
            return std::nullopt;
        case WM_GETMINMAXINFO: {
            // A limit of zero or less means none. Limits are content sizes in DIPs, while the
            // system wants outer pixels.
            if (entry->min_width <= 0 && entry->min_height <= 0 && entry->max_width <= 0 && entry->max_height <= 0)
                return std::nullopt;
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            double scale = window_scale(window);
            RECT outer{}, client{};
            GetWindowRect(window, &outer);
            GetClientRect(window, &client);
            int horizontal = (outer.right - outer.left) - (client.right - client.left);
            int vertical = (outer.bottom - outer.top) - (client.bottom - client.top) + entry->top_bar_height;
            // Scales the content size and adds the frame, which is in pixels already: 400 DIPs at
            // 144 DPI with 16 pixels of frame give 616. Vertically the frame includes the top
            // bars.
            auto px = [&](double dips, int frame) { return static_cast<LONG>(std::lround(dips * scale)) + frame; };
            if (entry->min_width > 0) info->ptMinTrackSize.x = px(entry->min_width, horizontal);
            if (entry->min_height > 0) info->ptMinTrackSize.y = px(entry->min_height, vertical);
            if (entry->max_width > 0) {
                info->ptMaxTrackSize.x = px(entry->max_width, horizontal);
                // Maximising goes by ptMaxSize, so the limit has to cap that as well.
                info->ptMaxSize.x = std::min(info->ptMaxSize.x, info->ptMaxTrackSize.x);
            }
            if (entry->max_height > 0) {
                info->ptMaxTrackSize.y = px(entry->max_height, vertical);
                info->ptMaxSize.y = std::min(info->ptMaxSize.y, info->ptMaxTrackSize.y);
            }
            return 0;
        }
        case WM_NCCALCSIZE: {
            if (wparam == 0 || entry->frame_kind == 0) return std::nullopt;
            auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
            if (entry->frame_kind == 2) {
                // Answering 0 with the rectangle untouched makes the whole window client area. A
                // maximised window reaches past the monitor by its border, so it gets the work
                // area instead.
                if (IsZoomed(window))
                    if (HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONULL)) {
                        MONITORINFO info{};
                        info.cbSize = sizeof info;
                        if (GetMonitorInfoW(monitor, &info)) params->rgrc[0] = info.rcWork;
                    }
                return 0;
            }
            // The default handling takes off side and bottom borders and the caption; putting the
            // top back turns the caption into client area. Maximised, the border's thickness stays
            // off, because that strip lies above the monitor.
            LONG top = params->rgrc[0].top;
            LRESULT result = DefWindowProcW(window, message, wparam, lparam);
            params->rgrc[0].top = top + (IsZoomed(window) ? frame_thickness(window) : 0);
            return result;
        }
        case WM_NCHITTEST:
            return frame_hit_test(window, lparam);
        case WM_NCACTIVATE:
            // An lparam of -1 tells DefWindowProcW not to repaint the non-client area, which would
            // draw a standard frame on a frameless window.
            if (entry->frame_kind == 2) return DefWindowProcW(window, message, wparam, -1);
            return std::nullopt;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of the command itself, so they are masked off
            // before comparing.
            if ((wparam & 0xFFF0) == SC_CLOSE && !entry->closable) return 0;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Called for the top-level window and, through `child_procedure`, for its island children. The
// order counts: system buttons, system borders, own resize bands, then title bar and drag
// elements.
std::optional<LRESULT> frame_hit_test(HWND window, LPARAM screen_point) {
    WindowEntry* entry = entry_for(window);
    if (entry == nullptr || (entry->frame_kind == 0 && drag_elements().empty())) return std::nullopt;
    if (entry->frame_kind == 1) {
        LRESULT result = 0;
        if (DwmDefWindowProc(window, WM_NCHITTEST, 0, screen_point, &result)) return result;
    }
    if (entry->frame_kind != 2) {
        LRESULT code = DefWindowProcW(window, WM_NCHITTEST, 0, screen_point);
        if (code != HTCLIENT) return code;
    }
    // Screen coordinates are signed: left of the primary monitor x may arrive as 0xFFF6, which the
    // cast reads as -10 and not 65526.
    POINT point{static_cast<SHORT>(screen_point & 0xFFFF), static_cast<SHORT>((screen_point >> 16) & 0xFFFF)};
    if (entry->resizable && entry->frame_kind != 0 && !IsZoomed(window) && !in_full_screen(window)) {
        RECT outer{};
        GetWindowRect(window, &outer);
        UINT dpi = dpi_of(window);
        int border = GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi) + GetSystemMetricsForDpi(SM_CXFRAME, dpi);
        int band = frame_thickness(window);
        bool top = point.y < outer.top + band;
        // With kind 1 the system still owns side and bottom borders, so only the top band and its
        // corners are tested here; kind 2 tests all four edges.
        bool bottom = entry->frame_kind == 2 && point.y >= outer.bottom - band;
        bool sides = entry->frame_kind == 2 || top;
        bool left = sides && point.x < outer.left + border;
        bool right = sides && point.x >= outer.right - border;
        // Corners come before edges, since a corner point satisfies both edge tests.
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }
    ScreenToClient(window, &point);
    double scale = window_scale(window);
    mux::Point dips{static_cast<float>(point.x / scale), static_cast<float>(point.y / scale)};
    try {
        // In a custom title bar everything but a live control drags the window; below it, just the
        // drag elements do.
        if (entry->frame_kind == 1 && entry->root && point.y < caption_height(window))
            if (classify_point(*entry, dips) != 1) return HTCAPTION;
        return drag_test(*entry, dips) ? HTCAPTION : HTCLIENT;
    } catch (const ::xaml::hresult_error&) {
        // A XAML call can fail, for example while the tree is being torn down; the message then
        // takes its default way.
        return std::nullopt;
    }
}

void apply_dark_title_bar(HWND window) {
    WindowEntry* entry = entry_for(window);
    // The window's own choice wins (1 dark, 0 light); any other value, or no entry, follows the
    // program's mode.
    BOOL dark = entry != nullptr && entry->own_appearance == 1   ? TRUE
                : entry != nullptr && entry->own_appearance == 0 ? FALSE
                                                                 : (effective_dark_mode() ? TRUE : FALSE);
    DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark);
}

void apply_window_appearance(HWND window) {
    WindowEntry* entry = entry_for(window);
    if (entry == nullptr) return;
    // Comes before the root test, so the title bar is right even while the island has no content.
    apply_dark_title_bar(window);
    if (!entry->root) return;
    if (entry->own_appearance == -1) {
        entry->root.RequestedTheme(requested_theme());
        recolour_background(entry->root, effective_dark_mode());
    } else {
        bool dark = entry->own_appearance == 1;
        entry->root.RequestedTheme(dark ? mux::ElementTheme::Dark : mux::ElementTheme::Light);
        entry->root.Background(mux::Media::SolidColorBrush(solid_background(dark)));
    }
}

void recolour_background(const muxc::Canvas& root, bool dark) {
    // Following the system with a backdrop, a root without a background keeps
    // none: the backdrop shows through.
    if (forced_theme() != 0 || appearance_choice() != 0 || root.Background())
        root.Background(mux::Media::SolidColorBrush(solid_background(dark)));
}

void report_title_inset(HWND window, double inset) {
    WindowEntry* entry = entry_for(window);
    YatXamlTitleInsetFn handler = title_inset_handler();
    if (entry == nullptr || entry->frame_kind != 1 || handler == nullptr) return;
    // Measured against the last value reported, not the last one seen, so small steps add up:
    // after 32, an inset of 32.2 is held back but 32.4 is reported.
    if (std::abs(inset - entry->last_title_inset) < 0.25) return;
    entry->last_title_inset = inset;
    handler(entry->context, inset);
}

namespace body {

void yat_xaml_set_drag_region(void* element, int32_t enabled) {
    mux::UIElement target = element_of(element);
    if (!target) return;
    // Removing first keeps the element from being listed twice, and makes a disable of an unknown
    // element harmless.
    std::erase(drag_elements(), target);
    if (enabled == 0) return;
    drag_elements().push_back(target);
    // Windows of kind 0 leave their children alone until a drag element exists, so the first one
    // has to reach windows already open. The element's own window is not worked out; subclassing
    // repeats without effect.
    for (auto& [window, entry] : window_table()) subclass_island_children(window);
}

}  // namespace body

}  // namespace yat::xaml
