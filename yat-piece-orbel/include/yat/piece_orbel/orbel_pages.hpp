// The Orbel group of the settings window: About and Support sections on the maker,
// its live announcements (News) and its other apps (More apps), the last two built
// from the feed each time the window materialises the group.
//
// The application hands `orbel_provider_table()` to
// `register_settings_provider_tables`; nothing else is needed. The group follows
// the feed and the locale: its sections closure reads both tracked. The install
// hook also listens to three lifecycle phases and records what it heard.
//
// The one trap: each settings build runs the install hook again; handlers of an
// earlier install stay registered but ignore events (their generation is old).
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "yat/piece_settings/settings_registry.hpp"
#include "yat/piece_orbel/feed/feed_document.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::piece_orbel {

inline constexpr std::string_view orbel_version = "0.1.2";
inline constexpr std::string_view maker_website = "https://orbel.example/";
inline constexpr std::string_view maker_donation_page = "https://orbel.example/donate/";
inline constexpr std::string_view maker_apps_site = "https://apps.orbel.example/";

extern const piece_settings::SettingsProvider ORBEL_PROVIDER;
// The module's providers, for `register_settings_provider_tables`.
piece_settings::SettingsProviderTable orbel_provider_table() noexcept;

piece_settings::SettingsGroup orbel_group();
void orbel_install();
std::vector<piece_settings::SettingsSection> orbel_sections();

// ---- Lifecycle ------------------------------------------------------------------------------

enum class HeardEvent : std::uint8_t { Launch = 0, Foreground = 1, Background = 2 };

struct LifecycleHeard {
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    std::uint8_t launched = 0;
    friend bool operator==(const LifecycleHeard&, const LifecycleHeard&) = default;
};

void on_orbel_lifecycle(std::uint64_t generation, HeardEvent event);
// What this thread heard, created under the root scope on first use.
reactive::Signal<LifecycleHeard> heard_signal();

// ---- Pieces of the sections ------------------------------------------------------------------

// "YYYY-MM-DD" of the UTC day holding `unix_seconds`; a negative time is 1970-01-01.
std::string date_text(std::int64_t unix_seconds);
std::vector<const FeedAnnouncement*> live_announcements(const Feed& feed, std::string_view today);
std::vector<const FeedApp*> listed_apps(const Feed& feed, std::string_view running_id);

}  // namespace yat::piece_orbel
