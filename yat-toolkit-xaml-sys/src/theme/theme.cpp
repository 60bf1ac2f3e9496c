/*
 * Decides whether the application is light or dark, applies that to its windows and answers colour
 * queries from the theme dictionaries. A theme forced by the environment outranks the backend's
 * choice, which outranks the system setting. A new choice or a system change runs through the same
 * pass over all windows, and only the system change is also reported to the backend. Separate
 * watches follow the animation and text scale settings, comparing values off the UI thread and
 * posting the callback to the message loop.
 */
#include "theme/theme.hpp"

#include <atomic>
#include <optional>
#include <span>
#include <string_view>

#include "host/guard.hpp"
#include "host/message_loop.hpp"
#include "host/text.hpp"
#include "window/frame.hpp"
#include "window/window_records.hpp"
#include "yat/base/env.hpp"
#include "yat/platform/win32/process.hpp"
#include "yat/platform/win32/system.hpp"

namespace yat::xaml {

namespace {

// Both use the same coding: 0 for no preference, 1 for light and 2 for dark. A window's
// `own_appearance` differs: 0 is light and 1 is dark there.
std::int32_t forced = 0;
std::int32_t choice = 0;
YatXamlVoidFn appearance_handler = nullptr;
YatXamlTitleInsetFn inset_handler = nullptr;

// One system setting watched for the backend. The window layer tells every
// watcher about any change of the UI settings, so each watch keeps the value it
// last saw and posts only when its own setting moved.
struct Watch {
    double (*read)();
    // Atomic because the first value is stored by the subscribing thread while later ones are
    // exchanged on the thread that raises the settings event.
    std::atomic<double> last{0};
    YatXamlVoidFn callback = nullptr;
    bool subscribed = false;
};
double read_animations_off() { return platform::win32::system_values().animations ? 0 : 1; }
double read_text_scale() { return platform::win32::system_values().text_scale; }
Watch reduce_motion_watch{&read_animations_off};
Watch text_scale_watch{&read_text_scale};

// The callback is read when the posted call runs, so one replaced in the meantime receives the
// pending change.
void call_watch(void* data) {
    auto* watch = static_cast<Watch*>(data);
    if (watch->callback != nullptr) watch->callback();
}

// The settings raise their events off the UI thread: the watcher only posts.
void subscribe(Watch& watch) {
    if (watch.subscribed) return;
    // The baseline is stored before the watcher is registered, so the first event is compared with
    // a real reading and not with the initial 0.
    watch.last.store(watch.read());
    // Capturing by reference relies on the watch outliving the registration; the two passed here
    // are namespace-scope objects.
    platform::win32::watch_ui_settings([&watch] {
        double now = watch.read();
        // The exchange both compares and records. When text scale goes from 1.0 to 1.25, the first
        // event posts and a second one that reads 1.25 again does not.
        if (watch.last.exchange(now) != now) body::yat_xaml_post(&call_watch, &watch, nullptr);
    });
    watch.subscribed = true;
}

// Only solid brushes yield a colour. A gradient or a bare Color value counts as not found, and the
// search goes on.
std::optional<::xaml::Windows::UI::Color> color_of(const ::xaml::IInspectable& value) {
    if (auto brush = value.try_as<mux::Media::SolidColorBrush>()) return brush.Color();
    return std::nullopt;
}

// Theme dictionaries first (one theme name only), then the merged dictionaries;
// keys standing directly in a dictionary are never consulted.
std::optional<::xaml::Windows::UI::Color> lookup(const mux::ResourceDictionary& dictionary,
                                                 const ::xaml::IInspectable& key, bool dark, int depth) {
    // The depth limit ends the recursion even if dictionaries were to include one another.
    if (!dictionary || depth > 12) return std::nullopt;
    mux::ResourceDictionary themes = dictionary.ThemeDictionaries();
    // Dark also accepts a dictionary named Default, while light accepts only its own name.
    static constexpr const char16_t* dark_names[] = {u"Dark", u"Default"};
    static constexpr const char16_t* light_names[] = {u"Light"};
    std::span<const char16_t* const> names = dark ? std::span<const char16_t* const>(dark_names)
                                                        : std::span<const char16_t* const>(light_names);
    if (themes) {
        for (const char16_t* name : names) {
            auto theme = themes.TryLookup(::xaml::box_value(name)).try_as<mux::ResourceDictionary>();
            if (!theme) continue;
            if (theme.HasKey(key))
                if (auto found = color_of(theme.Lookup(key))) return found;
            for (const auto& merged : theme.MergedDictionaries())
                if (auto found = lookup(merged, key, dark, depth + 1)) return found;
            // The first theme dictionary that exists settles the name: if Dark is present but
            // lacks the key, Default is not tried and the search moves on to the merged
            // dictionaries.
            break;
        }
    }
    for (const auto& merged : dictionary.MergedDictionaries())
        if (auto found = lookup(merged, key, dark, depth + 1)) return found;
    return std::nullopt;
}

// The root and the native window are tested separately, so a record that has only one of them
// still gets the part that applies.
void set_root_theme(const ShimWindow& window, mux::ElementTheme theme, bool dark) {
    if (window.root) {
        window.root.RequestedTheme(theme);
        recolour_background(window.root, dark);
    }
    if (window.window) apply_dark_title_bar(window.window);
}

}  // namespace

std::optional<::xaml::Windows::UI::Color> theme_resource_color(const char16_t* key, bool dark) {
    mux::Application app = mux::Application::Current();
    if (!app) return std::nullopt;
    return lookup(app.Resources(), ::xaml::box_value(key), dark, 0);
}

std::int32_t forced_theme() { return forced; }

// Only the exact lowercase words count; any other value, or none, resets the forced theme to 0.
void read_forced_theme() {
    std::optional<std::string> value = env_utf8("YAT_THEME");
    forced = 0;
    if (value && value->size() <= 15) {
        if (*value == "dark") forced = 2;
        if (*value == "light") forced = 1;
    }
}

std::int32_t appearance_choice() { return choice; }

bool effective_dark_mode() {
    if (forced != 0) return forced == 2;
    if (choice != 0) return choice == 2;
    // Windows stores 1 here for light applications and 0 for dark ones.
    DWORD light = 1;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     u"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) == ERROR_SUCCESS)
        return light == 0;
    // Reached only when the registry value could not be read.
    try {
        mux::Application app = mux::Application::Current();
        return app && app.RequestedTheme() == mux::ApplicationTheme::Dark;
    } catch (...) {
        return false;  // no application to ask: the light default
    }
}

// Default leaves the decision to the system, so a window follows it when nothing is forced or
// chosen.
mux::ElementTheme requested_theme() {
    std::int32_t theme = forced != 0 ? forced : choice;
    return theme == 1 ? mux::ElementTheme::Light : theme == 2 ? mux::ElementTheme::Dark : mux::ElementTheme::Default;
}

::xaml::Windows::UI::Color solid_background(bool dark) {
    return dark ? ::xaml::Windows::UI::Color{0xFF, 0x20, 0x20, 0x20} : ::xaml::Windows::UI::Color{0xFF, 0xF3, 0xF3, 0xF3};
}

void apply_appearance_to_all_windows() {
    mux::ElementTheme theme = requested_theme();
    bool dark = effective_dark_mode();
    if (ShimWindow* main = main_window_record()) set_root_theme(*main, theme, dark);
    for (auto& [hwnd, window] : secondary_windows()) set_root_theme(*window, theme, dark);
    // Runs last, because the loops above have just put the application's theme on the roots and
    // windows with their own appearance need theirs restored.
    for (auto& [hwnd, entry] : window_table())
        if (entry.own_appearance == 0 || entry.own_appearance == 1) apply_window_appearance(hwnd);
}

// The parameter of a settings-change message may be null or point to a string naming what changed,
// so it is tested before it is read as text.
bool is_theme_change(LPARAM text) {
    return text != 0 && std::u16string_view(reinterpret_cast<const char16_t*>(text)) == u"ImmersiveColorSet";
}

void system_theme_changed() {
    // Windows are updated before the handler is called, so the backend finds them already in the
    // new theme.
    apply_appearance_to_all_windows();
    if (appearance_handler != nullptr) appearance_handler();
}

YatXamlTitleInsetFn title_inset_handler() { return inset_handler; }

namespace body {

int32_t yat_xaml_is_dark_mode() { return effective_dark_mode() ? 1 : 0; }

// The window is found by matching the element's XamlRoot with those of windows that have their own
// appearance. An element not yet in a window, or in one without its own appearance, gets the
// application's answer.
int32_t yat_xaml_element_is_dark(void* element) {
    bool fallback = effective_dark_mode();
    try {
        mux::UIElement target = element_of(element);
        if (!target) return fallback;
        mux::XamlRoot root = target.XamlRoot();
        if (!root) return fallback;
        for (auto& [hwnd, entry] : window_table()) {
            if ((entry.own_appearance != 0 && entry.own_appearance != 1) || !entry.root) continue;
            if (entry.root.XamlRoot() == root) return entry.own_appearance == 1;
        }
    } catch (...) {
        // the window's own answer is unknown: the application's holds
    }
    return fallback;
}

void yat_xaml_set_appearance(int32_t appearance) {
    // Values other than 1 and 2 become 0, which returns the choice to the system.
    choice = appearance == 1 || appearance == 2 ? appearance : 0;
    apply_appearance_to_all_windows();
}

void yat_xaml_set_appearance_handler(YatXamlVoidFn handler) { appearance_handler = handler; }
void yat_xaml_set_title_inset_handler(YatXamlTitleInsetFn handler) { inset_handler = handler; }

// The colour is packed as ARGB with alpha in the top byte, so FF, 20, 20, 20 gives 0xFF202020. On
// an answer of 0, `out` is not written.
int32_t yat_xaml_theme_color(const char* key, int32_t dark, uint32_t* out) {
    if (key == nullptr || out == nullptr) return 0;
    auto found = theme_resource_color(hstring_from_utf8(key).c_str(), dark != 0);
    if (!found) return 0;
    *out = std::uint32_t{found->A} << 24 | std::uint32_t{found->R} << 16 | std::uint32_t{found->G} << 8 | found->B;
    return 1;
}

int32_t yat_xaml_reduce_motion() { return read_animations_off() != 0 ? 1 : 0; }
double yat_xaml_text_scale() { return read_text_scale(); }

void yat_xaml_watch_reduce_motion(YatXamlVoidFn callback) {
    // Set before subscribing, so that the first change already finds it. A later call only
    // replaces the callback, as the subscription is made once.
    reduce_motion_watch.callback = callback;
    subscribe(reduce_motion_watch);
}

void yat_xaml_watch_text_scale(YatXamlVoidFn callback) {
    text_scale_watch.callback = callback;
    subscribe(text_scale_watch);
}

}  // namespace body

}  // namespace yat::xaml
