#include "yat/winui/startup/start_backend.hpp"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <system_error>
#include <string>
#include <variant>
#include <vector>

#include "yat/base/convert.hpp"
#include "yat/base/env.hpp"
#include "yat/base/log.hpp"
#include "yat/core/dispatch/platform_keys.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/messages.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/window_query.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/preferences/nav_state_store.hpp"
#include "yat/spec/app_paths.hpp"
#include "yat/spec/app_spec.hpp"
#include "yat/spec/assets.hpp"
#include "yat/spec/font_files.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/input/input_rows.hpp"
#include "yat/winui/system/system_operations.hpp"
#include "yat/winui/styles/colors.hpp"
#include "../system/window_rows.hpp"

namespace yat::winui {

namespace {

namespace win32 = platform::win32;

// Shift for a shifted character comes from the event's own modifiers.
WORD character_key(char32_t c) {
    if (c >= 0x10000) return 0;
    const SHORT scan = ::VkKeyScanW(static_cast<WCHAR>(c));
    return scan == -1 ? WORD{0} : static_cast<WORD>(scan & 0xFF);
}

WORD virtual_key(const spec::Key& key) {
    using K = spec::KeyKind;
    switch (key.kind) {
    case K::Char: return character_key(key.character);
    case K::ArrowLeft: return VK_LEFT;
    case K::ArrowRight: return VK_RIGHT;
    case K::ArrowUp: return VK_UP;
    case K::ArrowDown: return VK_DOWN;
    case K::Enter: return VK_RETURN;
    case K::Tab: return VK_TAB;
    case K::Escape: return VK_ESCAPE;
    case K::Backspace: return VK_BACK;
    case K::Delete: return VK_DELETE;
    case K::Home: return VK_HOME;
    case K::End: return VK_END;
    case K::PageUp: return VK_PRIOR;
    case K::PageDown: return VK_NEXT;
    case K::Insert: return 0x2D;
    case K::F: return key.number >= 1 && key.number <= 12 ? static_cast<WORD>(VK_F1 + key.number - 1) : 0;
    case K::Unidentified: return 0;
    }
    return 0;
}

std::u16string utf16_of(char32_t c) {
    if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
    const char32_t v = c - 0x10000;
    return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

// The key goes through the window layer as a keyboard's would, with its
// modifiers held around it; the message loop then routes it to accelerators, the
// focused control and Tab navigation. Windows' primary modifier is Control.
bool inject_key(const spec::KeyEvent& event) {
    const WORD key = virtual_key(event.key);
    if (key == 0) return false;
    std::vector<WORD> held;
    if (event.modifiers & 1) held.push_back(VK_SHIFT);
    if (event.modifiers & (2 | 8)) held.push_back(VK_CONTROL);
    if (event.modifiers & 4) held.push_back(VK_MENU);
    const std::u16string text =
        event.text && event.key.kind == spec::KeyKind::Char ? utf16_of(event.key.character) : std::u16string();
    for (WORD modifier : held)
        if (!win32::inject(win32::KeyStroke{modifier, true})) return false;
    bool routed = true;
    if (event.phase != spec::KeyPhase::Released) routed = win32::inject(win32::KeyStroke{key, true, text});
    if (event.phase != spec::KeyPhase::Repeated) routed = win32::inject(win32::KeyStroke{key, false}) && routed;
    for (auto it = held.rbegin(); it != held.rend(); ++it) win32::inject(win32::KeyStroke{*it, false});
    return routed;
}

}  // namespace

namespace fs = std::filesystem;
namespace cb = callbacks;

namespace {

bool same_path(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error)) return true;
    return a.lexically_normal() == b.lexically_normal();
}

void stage_fonts(const fs::path& executable_dir) {
    const fs::path staging = executable_dir / "fonts";
    for (const fs::path& source : spec::font_files()) {
        if (!source.has_filename()) continue;
        const fs::path destination = staging / source.filename();
        // A font root that is the staging folder already holds its files.
        if (same_path(source, destination)) continue;
        std::error_code error;
        fs::create_directories(staging, error);
        if (!error) fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
        if (error)
            YAT_LOG(warn, "yat_toolkit_winui", "yat-toolkit-winui: could not stage bundled font {}: {}",
                    source.string(), error.message());
    }
}

void stage_images(const fs::path& executable_dir) {
    const fs::path staging = executable_dir / "images";
    for (const char* variable : {"YAT_IMAGE_ROOT", "YAT_VECTOR_RASTER_ROOT"}) {
        const std::optional<std::string> root = env_utf8(variable);
        if (!root) continue;
        std::error_code error;
        fs::directory_iterator entries(*root, error);
        if (error) continue;
        for (const fs::directory_entry& entry : entries) {
            std::error_code entry_error;
            if (!entry.is_regular_file(entry_error) || !entry.path().has_filename()) continue;
            const fs::path destination = staging / entry.path().filename();
            if (same_path(entry.path(), destination)) continue;
            // Images are optional: a failed copy leaves the named image to its fallback.
            fs::create_directories(staging, entry_error);
            if (!entry_error)
                fs::copy_file(entry.path(), destination, fs::copy_options::overwrite_existing, entry_error);
        }
    }
}

// Consent prompts find their owner among the stand-in's windows.
void answer_window_queries() {
    platform::WindowQuery query;
    query.active_window = []() -> std::optional<platform::WindowHandle> {
        HWND window = GetActiveWindow();
        if (window == nullptr) return std::nullopt;
        return reinterpret_cast<platform::WindowHandle>(window);
    };
    query.foreground_window = []() -> std::optional<platform::ForegroundWindow> {
        HWND window = GetForegroundWindow();
        if (window == nullptr) return std::nullopt;
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        return platform::ForegroundWindow{reinterpret_cast<platform::WindowHandle>(window), process};
    };
    platform::set_window_query(std::move(query));
}

}  // namespace

std::int32_t shim_size(double value) noexcept { return saturating_cast<std::int32_t>(value); }

YatXamlChrome chrome_of(const spec::AppSpec& spec) noexcept {
    YatXamlChrome chrome{};
    chrome.frame_kind = spec.frame_mode;
    chrome.backdrop_mode = spec.backdrop == 3 ? 0 : spec.backdrop == 4 ? 1 : 2;
    chrome.backdrop_kind = chrome.backdrop_mode == 2 ? spec.backdrop : 0;
    chrome.shadow = spec.shadow ? 1 : 0;
    chrome.resizable = spec.resizable ? 1 : 0;
    if (std::holds_alternative<spec::PlacementCentered>(spec.placement)) {
        chrome.position_mode = 1;
    } else if (const auto* at = std::get_if<spec::PlacementAt>(&spec.placement)) {
        chrome.position_mode = 2;
        chrome.x = at->x;
        chrome.y = at->y;
    }
    return chrome;
}

void stage_resource_files(const fs::path& executable_dir) {
    stage_fonts(executable_dir);
    stage_images(executable_dir);
}

void start_backend(backend::WinuiBackend& backend, const spec::AppSpec& spec, core::LaunchCallback launch) {
    // The system's modules are tables of this process: they exist before anything loads them.
    platform::win32::register_system_modules();
    platform::xaml::register_xaml_modules();
    yat_xaml_set_forwarded_launch_handler(&cb::on_forwarded_launch);
    const ShimText id = to_c_string(spec::app_id());
    if (yat_xaml_claim_single_instance(id.c_str()) == 0) {
        // The first instance took the arguments; this one never had a window.
        std::fflush(nullptr);
        std::exit(0);
    }
    // Before the window exists: a custom title bar reports its inset while it is made.
    yat_xaml_set_title_inset_handler(&cb::on_title_inset);
    yat_xaml_set_backing_scale_handler(&cb::on_backing_scale);

    const YatXamlChrome chrome = chrome_of(spec);
    const std::int32_t width = shim_size(spec.default_size.width);
    const std::int32_t height = shim_size(spec.default_size.height);
    const std::int32_t min_width = spec.min_size ? shim_size(spec.min_size->width) : 0;
    const std::int32_t min_height = spec.min_size ? shim_size(spec.min_size->height) : 0;
    const ShimText title = to_c_string(spec.title);
    void* window = yat_xaml_window_new(title.c_str(), width, height, min_width, min_height, &chrome);
    if (window == nullptr) {
        YAT_LOG(error, "yat_toolkit_winui", "yat-toolkit-winui: could not create the XAML window (see error above)");
        return;
    }
    backend.attach_main_window(window, 0);

    if (std::optional<fs::path> directory = spec::executable_dir()) stage_resource_files(*directory);
    backend::WindowRows::set_icon(window);
    if (spec.max_size) {
        const spec::WindowSize minimum = spec.min_size.value_or(spec::WindowSize{});
        yat_xaml_window_set_limits(window, minimum.width, minimum.height, spec.max_size->width,
                                   spec.max_size->height);
    }

    yat_xaml_set_status_item_handler(&cb::on_status_item);
    winui_install_launcher_shortcuts({});
    yat_xaml_set_command_handler(&cb::on_command);
    // The Edit menu's Cut, Copy, Paste and Select All act on the focused text
    // box; undo stays unhandled, as no undo stack of the application exists.
    core::set_edit_command_handler(std::make_shared<const std::function<void(std::uint8_t)>>(
        [](std::uint8_t command) { yat_xaml_edit_focused_text(command); }));
    yat_xaml_label_link_handler(&cb::on_label_link);
    yat_xaml_set_toolbar_handler(&cb::on_toolbar);
    yat_xaml_set_key_window_handler(&cb::on_key_window);
    install_input_handlers();
    core::platform_key_injector() = &inject_key;
    yat_xaml_watch_text_scale(&cb::on_text_scale_changed);
    yat_xaml_set_present_handler(&cb::on_present_answer);
    yat_xaml_set_window_state_handler(&cb::on_window_state);
    answer_window_queries();

    if (!core::nav_store_installed()) preferences::install_nav_state_store();
    const core::NativeHandle root = reinterpret_cast<core::NativeHandle>(yat_xaml_window_root(window));
    backend.attach_main_window(window, root);
    launch(root, static_cast<double>(width), static_cast<double>(height));

    yat_xaml_window_on_resize(window, &cb::on_main_window_resized);
    yat_xaml_set_quit_handler(&cb::on_quit);
    yat_xaml_set_appearance_handler(&cb::on_appearance_changed);
    yat_xaml_watch_reduce_motion(&cb::on_reduce_motion_changed);
    yat_xaml_set_window_handlers(&cb::on_window_resized, &cb::on_window_close, &cb::on_window_activation);
    yat_xaml_window_show(window);
    if (!platform::win32::display_connected())
        YAT_LOG(info, "yat_toolkit_winui", "yat-toolkit-winui: no display to show the window on, running headless");
    yat_xaml_run(window);
}

}  // namespace yat::winui
