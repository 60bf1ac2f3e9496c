#include "window_rows.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "yat/base/convert.hpp"
#include "yat/base/env.hpp"
#include "yat/base/private_files.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/theme_observers.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui::backend {

namespace {

std::int32_t to_pixels(double value) { return saturating_cast<std::int32_t>(value); }

YatXamlChrome chrome_of(const WindowOptions& options) {
    YatXamlChrome chrome{};
    chrome.frame_kind = options.style <= 2 ? static_cast<std::int32_t>(options.style) : 0;
    chrome.shadow = 1;
    chrome.resizable = 1;
    if (options.position) {
        chrome.position_mode = 2;
        chrome.x = options.position->x;
        chrome.y = options.position->y;
    }
    return chrome;
}

// The capture file's folder: one private folder per process, made on first use.
const std::optional<std::filesystem::path>& capture_folder() {
    static const std::optional<std::filesystem::path> folder = make_private_temp_folder();
    return folder;
}

// The shim writes the PNG, the bytes are read back and the file removed.
template <class Snapshot>
CaptureResult capture_through_file(void* window, Snapshot snapshot) {
    const std::optional<std::filesystem::path>& folder = capture_folder();
    if (!folder) return std::unexpected(std::string("no private folder for the snapshot"));
    const std::filesystem::path file = *folder / ("yat-xaml-snap-" + std::to_string(::getpid()) + ".png");
    // One capture at a time may use the file name.
    static std::mutex file_in_use;
    std::lock_guard lock(file_in_use);
    const ShimText path = to_c_string(file.string());
    if (const std::int32_t rc = snapshot(window, path.c_str()); rc != 0)
        return std::unexpected("snapshot failed (rc=" + std::to_string(rc) + ")");
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::unexpected(std::error_code(errno, std::generic_category()).message());
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::unexpected(std::string("the snapshot could not be read"));
    in.close();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);  // a file left behind costs nothing but room
    return bytes;
}

}  // namespace

void* WindowRows::window_for(const WinuiBackend& b, NativeHandle root, bool* secondary) {
    for (const WinuiBackend::SecondaryWindow& entry : b.windows_)
        if (entry.root == root) {
            if (secondary) *secondary = entry.window != b.window_;
            return entry.window;
        }
    if (secondary) *secondary = false;
    return b.window_;
}

NativeWindowOpening WindowRows::open_window(WinuiBackend& b, const WindowOptions& options, NodeId root, bool sheet) {
    const YatXamlChrome chrome = chrome_of(options);
    const ShimText title = to_c_string(options.title);
    void* window = yat_xaml_window_new2(title.c_str(), to_pixels(options.width), to_pixels(options.height),
                                        root.bits(), sheet ? 1 : 0, &chrome);
    if (window == nullptr) return {};
    if (options.min_size) yat_xaml_window_set_limits(window, options.min_size->width, options.min_size->height, 0, 0);
    // Every window of the application carries its icon, the owned ones too:
    // task bars and window lists show each top-level window beside it.
    set_icon(window);
    void* content = yat_xaml_window2_content(window);
    // A sheet never carries the menu bar.
    if (!sheet && !b.menu_lines_.empty()) {
        const ShimText lines = to_c_string(b.menu_lines_);
        yat_xaml_window_set_menu(window, lines.c_str());
    }
    const auto handle = reinterpret_cast<NativeHandle>(content);
    b.windows_.push_back({window, handle, sheet});
    return {NativeWindowOpening::Kind::Opened, handle};
}

void WindowRows::set_icon(void* window) {
    if (std::optional<std::string> icon = env_utf8("YAT_APP_ICON")) {
        const ShimText path = to_c_string(*icon);
        yat_xaml_set_app_icon(window, path.c_str());
    }
}

void WindowRows::close_window(WinuiBackend& b, NativeHandle root) {
    // The window is asked, the main one too (as its close button asks it, so an
    // automation client can end the run); its own close path runs on a later turn.
    // Only the main window's own root closes it: a request for a window already
    // gone (a second close of a secondary window) would otherwise end the app.
    bool secondary = false;
    void* window = window_for(b, root, &secondary);
    if (window != nullptr && (secondary || root == b.root_)) yat_xaml_window_close(window);
}

void WindowRows::activate_window(WinuiBackend& b, NativeHandle root) {
    if (void* window = window_for(b, root)) yat_xaml_window_raise(window);
}

void WindowRows::set_window_title(WinuiBackend& b, NativeHandle root, const std::string& title) {
    void* window = window_for(b, root);
    if (!window) return;
    const ShimText text = to_c_string(title);
    yat_xaml_window_set_title(window, text.c_str());
}

// The command's values: a pair whose first value is not a number is absent.
void WindowRows::window_command(WinuiBackend& b, NativeHandle root, const WindowCommand& command) {
    void* window = window_for(b, root);
    if (!window) return;
    const auto& v = command.values;
    const std::int32_t on = command.flag ? 1 : 0;
    const auto present = [](double first) { return !std::isnan(first); };
    const auto or_zero = [](double value) { return std::isnan(value) ? 0.0 : value; };
    switch (command.code) {
        case 0: return yat_xaml_window_set_state(window, saturating_cast<std::int32_t>(v[0]));
        case 1: return yat_xaml_window_set_protected(window, on);
        case 2: {
            const bool position = present(v[0]);
            const bool size = present(v[2]);
            return yat_xaml_window_set_content_size(window, position, position ? v[0] : 0, position ? or_zero(v[1]) : 0,
                                                    size, size ? v[2] : 0, size ? or_zero(v[3]) : 0);
        }
        case 3: return yat_xaml_window_set_limits(window, or_zero(v[0]), or_zero(v[1]), or_zero(v[2]), or_zero(v[3]));
        case 4: return yat_xaml_window_set_buttons(window, 0, on);
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11: return yat_xaml_window_set_buttons(window, command.code - 5, on);
        case 12: {
            const auto mode = saturating_cast<std::uint8_t>(v[0]);
            // The shim takes -1 for following the system.
            yat_xaml_window_set_appearance(window, mode == 0 ? 0u : mode == 1 ? 1u : static_cast<std::uint32_t>(-1));
            return refresh_theme_observers();
        }
        case 13: return yat_xaml_window_attention(window, on);
        default: return;  // 5 and unknown commands mean nothing here
    }
}

std::optional<Rect> WindowRows::window_frame(WinuiBackend& b, NativeHandle root) {
    void* window = window_for(b, root);
    if (!window) return std::nullopt;
    double out[4] = {0, 0, 0, 0};
    if (yat_xaml_window_frame(window, out) == 0) return std::nullopt;
    return Rect{out[0], out[1], out[2], out[3]};
}

void WindowRows::forget_root(WinuiBackend& b, NativeHandle root) {
    std::erase_if(b.windows_, [root](const WinuiBackend::SecondaryWindow& entry) {
        if (entry.root != root) return false;
        yat_xaml_window_destroy(entry.window);
        return true;
    });
}

CaptureResult WindowRows::capture_window(WinuiBackend& b) {
    if (!b.window_) return std::unexpected(std::string("no window"));
    return capture_through_file(b.window_, [](void* window, const char* path) {
        return yat_xaml_snapshot_window(window, path);
    });
}

CaptureResult WindowRows::capture_view(WinuiBackend& b, NativeHandle view) {
    auto found = std::ranges::find(b.windows_, view, &WinuiBackend::SecondaryWindow::root);
    if (found == b.windows_.end() || found->window == b.window_) return capture_window(b);
    return capture_through_file(found->window, [](void* window, const char* path) {
        return yat_xaml_snapshot_secondary(window, path);
    });
}

std::optional<std::vector<std::uint8_t>> WindowRows::capture_in_process(WinuiBackend& b) {
    CaptureResult captured = capture_window(b);
    if (!captured) return std::nullopt;
    return std::move(*captured);
}

}  // namespace yat::winui::backend
