// The shim's top-level windows: the records behind window handles and the
// per-window tables every window operation reads.
//
// A window handle is the address of a main or secondary window record; both
// start with the common `ShimWindow`, so an operation on "any window" needs
// only that. The window table holds one entry per live window (frame, limits,
// appearance), the window-state table what was last reported of its state.
// UI thread only; the main window's handle is published to posting threads
// through the message loop, never read from here off the UI thread.
#pragma once

#include <cstdint>
#include <map>

#include "yat/platform/win32/frame.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

struct ShimWindow {
    HWND window = nullptr;  // cleared when the window is destroyed
    HWND island_window = nullptr;
    mux::Hosting::DesktopWindowXamlSource source{nullptr};
    muxc::Canvas root{nullptr};
    muxc::Canvas content{nullptr};
    mux::UIElement menu_bar{nullptr};
    mux::UIElement toolbar{nullptr};
    // The height the toolbar last showed at. A page without a toolbar leaves
    // its row empty rather than moving everything below it up under the
    // pointer: the sidebar's rows stay where a person aimed at them.
    double toolbar_row = 0;
};

// Never freed: its address is the handle the backend keeps for the process's life.
struct MainWindow : ShimWindow {
    double capture_origin[2] = {0, 0};
    mux::Application application{nullptr};
    void* system_dispatcher_queue = nullptr;
    muxc::ContentControl focus_parking{nullptr};
};

struct SecondaryWindow : ShimWindow {
    std::uint64_t context = 0;
};

inline constexpr std::uint64_t main_window_context = static_cast<std::uint64_t>(-1);

// The main window record once created; null before.
MainWindow* main_window_record();
void set_main_window_record(MainWindow* record);
std::map<HWND, SecondaryWindow*>& secondary_windows();
// The window of a handle, when the handle is not null and its window still lives.
HWND window_of_handle(void* handle);
// The context the backend knows a window by: -1 for the main window.
std::uint64_t context_of(HWND window);

struct WindowEntry {
    std::int32_t frame_kind = 0;
    bool resizable = true;
    bool shadow = true;
    bool backdrop_applied = false;
    std::uint64_t context = 0;
    HWND island_window = nullptr;
    muxc::Canvas root{nullptr};
    double last_title_inset = -1.0;
    std::int32_t top_bar_height = 0;
    bool closable = true;
    bool skip_taskbar = false;
    std::int32_t own_appearance = -1;  // -1 follow the application, 0 light, 1 dark
    double min_width = 0, min_height = 0, max_width = 0, max_height = 0;
};
std::map<HWND, WindowEntry>& window_table();
WindowEntry* entry_for(HWND window);

struct WindowStateEntry {
    std::int32_t state = 0;  // 0 normal, 1 minimised, 2 maximised, 3 full screen
    bool full_screen = false;
    WINDOWPLACEMENT saved_placement{44, 0, 0, {}, {}, {}};
    UINT saved_dpi = 96;  // the window's DPI when its placement was saved
    LONG_PTR saved_style = 0;
    LONG_PTR saved_ex_style = 0;
};
std::map<HWND, WindowStateEntry>& window_states();
void forget_window(HWND window);

}  // namespace yat::xaml
