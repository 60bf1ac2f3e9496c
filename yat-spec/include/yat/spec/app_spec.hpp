// The description of an application, handed to the framework's run; the shell
// opens every further window from a copy of it.
//
// `AppSpec{}` has the framework's defaults: title "Yat", a 480 × 640 window, no
// size limits, the standard frame and the default backdrop. The application
// overwrites what it needs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace yat::spec {

struct WindowSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// Where a new window goes: left to the system, centred on the relevant display,
// or with its top-left corner at a point in device-independent units.
struct PlacementCentered {
    friend bool operator==(PlacementCentered, PlacementCentered) = default;
};
struct PlacementAt {
    double x = 0;
    double y = 0;
    friend bool operator==(const PlacementAt&, const PlacementAt&) = default;
};
using WindowPlacement = std::variant<std::monostate, PlacementCentered, PlacementAt>;

// One Fluent text of the application's catalogue, by locale tag.
struct CatalogText {
    std::string locale;
    std::string fluent;
    friend bool operator==(const CatalogText&, const CatalogText&) = default;
};

struct AppLocalization {
    std::string base_locale;
    std::vector<CatalogText> catalogs;
    friend bool operator==(const AppLocalization&, const AppLocalization&) = default;
};

// A text carried and copied with the description; nothing acts on it. Tag 0
// holds no text, tags 1 and 2 one each.
struct AppTextChoice {
    std::uint8_t tag = 0;
    std::string text;
    friend bool operator==(const AppTextChoice&, const AppTextChoice&) = default;
};

struct AppSpec {
    std::optional<WindowSize> min_size;
    std::optional<WindowSize> max_size;
    WindowPlacement placement;
    AppTextChoice text_choice;
    std::string title = "Yat";
    // The run sets it to a copy of a non-empty title when absent.
    std::optional<std::string> name;
    std::optional<std::string> version;
    // The key under which the window's frame is remembered.
    std::optional<std::string> frame_key;
    // The id under which the window is registered.
    std::optional<std::string> window_id;
    WindowSize default_size{480, 640};
    std::optional<AppLocalization> localization;
    // The localized window title, looked up again when the locale changes.
    std::function<std::string()> title_message;
    std::uint8_t option_1 = 0;  // carried and copied; nothing acts on it
    // After the first layout the window is shortened to its content's height.
    bool fit_to_content = false;
    bool shadow = true;  // kept with the native window
    bool resizable = true;
    // 0 standard frame around the client size, 1 content in the title area,
    // 2 frameless (the requested size is the outer size).
    std::uint8_t frame_mode = 0;
    // 0 ordinary window, 1 settings, 2 About.
    std::uint8_t window_kind = 0;
    // 0..2 ask for a system backdrop material; 3 and 4 ask for nothing.
    std::uint8_t backdrop = 3;
};

}  // namespace yat::spec
