#include "window/content_layout.hpp"

#include <cmath>
#include <limits>

#include "host/message_loop.hpp"
#include "window/frame.hpp"
#include "window/window_state.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::xaml {

void fit_island(const ShimWindow& window) {
    RECT client{};
    GetClientRect(window.window, &client);
    auto bridge = window.source.SiteBridge();
    bridge.MoveAndResize({0, 0, client.right - client.left, client.bottom - client.top});
    bridge.Show();
}

void take_suggested_rect(HWND window, LPARAM suggested) {
    const auto* rect = reinterpret_cast<const RECT*>(suggested);
    if (rect == nullptr || query_window_state(window) != 0) return;
    SetWindowPos(window, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

bool focus_island(const ShimWindow* window) {
    if (window == nullptr || window->island_window == nullptr) return false;
    SetFocus(window->island_window);
    return true;
}

std::pair<std::uint32_t, std::uint32_t> layout_window_content(ShimWindow& window) {
    RECT client{};
    GetClientRect(window.window, &client);
    double scale = window_scale(window.window);
    WindowEntry* entry = entry_for(window.window);
    bool custom_title_bar = entry != nullptr && entry->frame_kind == 1;
    double caption = custom_title_bar ? caption_height(window.window) / scale : 0;
    double width_dips = (client.right - client.left) / scale;
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    double menu_height = 0, toolbar_height = 0;
    if (auto bar = window.menu_bar.try_as<mux::FrameworkElement>()) {
        bar.Measure({static_cast<float>(unbounded), static_cast<float>(unbounded)});
        menu_height = bar.DesiredSize().Height;
        bar.Width(width_dips);
        muxc::Canvas::SetTop(bar, caption);
    }
    if (auto bar = window.toolbar.try_as<mux::FrameworkElement>()) {
        bar.Measure({static_cast<float>(width_dips), static_cast<float>(unbounded)});
        toolbar_height = bar.DesiredSize().Height;
        bar.Width(width_dips);
        muxc::Canvas::SetTop(bar, caption + menu_height);
        window.toolbar_row = toolbar_height;
    } else {
        toolbar_height = window.toolbar_row;
    }
    double width = client.right - client.left;
    double height = client.bottom - client.top;
    if (custom_title_bar) {
        // The bars and the caption overlay the content; the framework keeps clear of the inset.
        entry->top_bar_height = 0;
        if (window.content) muxc::Canvas::SetTop(window.content, 0);
        report_title_inset(window.window, caption + menu_height + toolbar_height);
    } else {
        if (window.content) muxc::Canvas::SetTop(window.content, menu_height + toolbar_height);
        int bars = static_cast<int>(std::lround((menu_height + toolbar_height) * scale));
        if (entry != nullptr) entry->top_bar_height = bars;
        height = std::max(0.0, height - bars);
    }
    return {static_cast<std::uint32_t>(std::lround(width / scale)),
            static_cast<std::uint32_t>(std::lround(height / scale))};
}

std::int32_t query_window_state(HWND window) {
    if (IsIconic(window)) return 1;
    if (auto found = window_states().find(window); found != window_states().end() && found->second.full_screen)
        return 3;
    return IsZoomed(window) ? 2 : 0;
}

void report_window_state(HWND window, WPARAM size_type) {
    if (window_state_changing()) return;
    std::int32_t state;
    if (size_type == SIZE_RESTORED)
        state = query_window_state(window);
    else if (size_type == SIZE_MINIMIZED)
        state = 1;
    else if (size_type == SIZE_MAXIMIZED)
        state = 2;
    else
        return;
    WindowStateEntry& entry = window_states()[window];
    if (entry.state == state) return;
    entry.state = state;
    notify_window_state(window, state);
}

void wait_until_loaded(const muxc::Canvas& root, std::uint64_t limit_ms) {
    bool loaded = false;
    auto token = root.Loaded([&loaded](const ::xaml::IInspectable&, const mux::RoutedEventArgs&) { loaded = true; });
    ULONGLONG start = GetTickCount64();
    // Posted calls wait: they run once creation has finished, in their order.
    while (!loaded && GetTickCount64() - start < limit_ms) {
        MSG message{};
        if (PeekMessageW(&message, nullptr, 0, WM_APP, PM_REMOVE) ||
            PeekMessageW(&message, nullptr, WM_POSTED_CALL + 1, 0xFFFFFFFF, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));  // the loop's to see, not ours
                break;
            }
            dispatch_ending_on_failure([&message] {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            });
        } else {
            Sleep(1);
        }
    }
    root.Loaded(token);
}

}  // namespace yat::xaml
