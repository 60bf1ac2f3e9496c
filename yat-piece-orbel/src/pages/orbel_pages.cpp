/*
 * Builds the settings group about the maker and keeps a small record of lifecycle events.
 * orbel_group fills the fixed sections and hands over orbel_sections as a function, so news and
 * apps are computed from the feed each time that function runs. orbel_sections takes the snapshot
 * from current_feed, asks for a refresh and turns the filtered entries into rows. Separately,
 * orbel_install registers handlers that count events into the signal returned by heard_signal. The
 * image, that signal and the install generation share one per-thread record.
 */
#include "yat/piece_orbel/orbel_pages.hpp"

#include <fmt/format.h>

#include <chrono>

#include "yat/base/log.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/piece_orbel/element_ids.hpp"
#include "yat/piece_orbel/feed/feed_state.hpp"
#include "yat/piece_orbel/orbel_catalog.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/spec/app_paths.hpp"
#include "yat/spec/assets.hpp"

namespace yat::piece_orbel {

namespace {

using piece_settings::SettingsGroup;
using piece_settings::SettingsRow;
using piece_settings::SettingsSection;
using pieces::TextSource;
namespace kind = piece_settings::kind;

// The five-pointed star of the built-in symbols.
constexpr std::uint8_t star_symbol = 13;

struct OrbelThread {
    // Raised by each orbel_install; handlers remember the value they were registered with.
    std::uint64_t install_generation = 0;
    std::optional<reactive::Signal<LifecycleHeard>> heard;
    bool mark_loaded = false;
    ImageBytes mark;  // null when the asset is missing, and not looked for again
};

OrbelThread& orbel_thread() { return ThreadRecord<OrbelThread>::get(); }

// Loads the image once and returns a shared pointer to it. Callers may move the result, since it
// is their own copy of the pointer.
ImageBytes orbel_mark() {
    OrbelThread& thread = orbel_thread();
    if (!thread.mark_loaded) {
        // Set before the load, so a missing asset is not looked up again for every row.
        thread.mark_loaded = true;
        if (auto asset = spec::load_asset("yat-piece-orbel/mark.png")) {
            const std::string_view bytes = asset->text();
            thread.mark = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
        }
    }
    return thread.mark;
}

TextSource localized(std::string_view id) {
    return pieces::localized(localization::LocalizedText::in_catalog(ORBEL_CATALOG, std::string(id)));
}

// Linear search by name. A misspelt id panics when the row is built instead of giving a row
// without a declared id.
const core::ElementIdDecl& declaration(std::string_view id) {
    for (const core::ElementIdDecl& decl : element_id_table())
        if (decl.id == id) return decl;
    panic("an Orbel element id that is not declared");
}

SettingsRow text_row(std::string_view message, std::string_view id) {
    return SettingsRow::note(localized(message)).with_element_id(core::static_element_id(declaration(id)));
}

SettingsRow link_row(TextSource label, std::string url) {
    SettingsRow row;
    row.label = std::move(label);
    row.kind = kind::Link{std::move(url), std::nullopt};
    return row;
}

// The current day in UTC, so it can differ from the user's local date around midnight.
std::string today_text() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return date_text(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

const char* heard_name(HeardEvent event) {
    switch (event) {
    case HeardEvent::Launch: return "Launch";
    case HeardEvent::Foreground: return "Foreground";
    case HeardEvent::Background: return "Background";
    }
    return "Launch";
}

// Returns nothing when no announcement is live, which keeps an empty news header off the page.
// Titles and bodies fall back to "en".
std::optional<SettingsSection> news_section(const Feed& feed, std::string_view locale, std::string_view today) {
    const std::vector<const FeedAnnouncement*> live = live_announcements(feed, today);
    if (live.empty()) return std::nullopt;
    SettingsSection news;
    news.header = localized("news_header");
    for (const FeedAnnouncement* a : live) {
        const std::optional<std::string_view> title = localized_text(a->title, locale, "en");
        // Without a title in either language the announcement is skipped; a missing body only
        // leaves out the detail.
        if (!title) continue;
        SettingsRow row;
        row.label = TextSource(std::string(*title));
        if (a->url) row.kind = kind::Link{*a->url, std::nullopt};
        else row.kind = kind::Value{TextSource(std::string()), false};
        if (auto body = localized_text(a->body, locale, "en")) row.detail = TextSource(std::string(*body));
        // All news rows share one declared id, and the announcement's own id tells them apart.
        row.element_id = core::keyed_element_id(declaration("orbel_news"), a->id);
        news.rows.push_back(std::move(row));
    }
    return news;
}

// Lists the feed's apps except the running one, then a link to all apps, which is present even
// when the feed is empty.
SettingsSection apps_section(const FeedState& state, std::string_view locale) {
    SettingsSection apps;
    apps.header = localized("apps_header");
    apps.footer = localized("apps_footer_other");
    for (const FeedApp* app : listed_apps(state.feed, spec::app_dir_name())) {
        // The fallback here is the app's own locale, not "en" as for news.
        const std::optional<std::string_view> name = localized_text(app->name, locale, app->locale);
        if (!name) continue;
        // The app's page wins over its stores: with both a page and an ios entry, the page is
        // opened.
        const std::string address = app->page ? *app->page : app->ios ? app->ios->store : app->android->store;
        SettingsRow row = link_row(TextSource(std::string(*name)), address);
        row.element_id = core::keyed_element_id(declaration("orbel_app"), app->token);
        // An app without a downloaded icon shows the maker's image, and no icon if that is missing
        // too.
        if (auto icon = state.icons.find(app->token); icon != state.icons.end())
            row.icon = core::image_source::SharedBytes{icon->second.image};
        else if (ImageBytes mark = orbel_mark())
            row.icon = core::image_source::SharedBytes{std::move(mark)};
        if (auto summary = localized_text(app->summary, locale, app->locale))
            row.detail = TextSource(std::string(*summary));
        apps.rows.push_back(std::move(row));
    }
    apps.rows.push_back(link_row(localized("all_apps"), std::string(maker_apps_site))
                            .with_element_id(core::static_element_id(declaration("orbel_all_apps"))));
    return apps;
}

// Only the address is needed here, so the provider can be defined further down.
constexpr const piece_settings::SettingsProvider* orbel_providers[] = {&ORBEL_PROVIDER};

}  // namespace

const piece_settings::SettingsProvider ORBEL_PROVIDER{"orbel", [] { return true; }, &orbel_group, &orbel_install, 800};

piece_settings::SettingsProviderTable orbel_provider_table() noexcept { return orbel_providers; }

std::string date_text(std::int64_t unix_seconds) {
    using namespace std::chrono;
    // Integer division drops the time of day: 86399 gives day 0 and 86400 day 1. Negative input is
    // raised to 0 first, because division would round it toward zero.
    const std::int64_t days_since_epoch = std::max<std::int64_t>(unix_seconds, 0) / 86400;
    const year_month_day date{sys_days{days{days_since_epoch}}};
    // Zero padding makes text order match date order for four-digit years.
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

// The pointers lead into `feed`, so the result must not outlive it.
std::vector<const FeedAnnouncement*> live_announcements(const Feed& feed, std::string_view today) {
    std::vector<const FeedAnnouncement*> out;
    for (const FeedAnnouncement& a : feed.announcements)
        if (a.is_live("windows", today)) out.push_back(&a);
    return out;
}

std::vector<const FeedApp*> listed_apps(const Feed& feed, std::string_view running_id) {
    std::vector<const FeedApp*> out;
    for (const FeedApp& app : feed.apps)
        if (!app.is_running_app(running_id)) out.push_back(&app);
    return out;
}

// `state` is held to the end because the filtered lists point into it. The page shows what is held
// now; the refresh reports later through the signal current_feed subscribed to.
std::vector<SettingsSection> orbel_sections() {
    const std::shared_ptr<const FeedState> state = current_feed();
    refresh_feed();
    // A tracked read, so a change of language also counts as a reason to rebuild.
    const std::string locale = localization::current_locale_signal().get();
    std::vector<SettingsSection> out;
    if (auto news = news_section(state->feed, locale, today_text())) out.push_back(std::move(*news));
    out.push_back(apps_section(*state, locale));
    return out;
}

SettingsGroup orbel_group() {
    SettingsGroup group;
    group.id = "orbel";
    group.title = localized("title");
    group.subtitle = localized("subtitle");
    group.symbol = spec::SymbolIcon{star_symbol};
    if (ImageBytes mark = orbel_mark()) group.image = core::image_source::SharedBytes{std::move(mark)};

    SettingsSection about;
    about.header = localized("about_header");
    about.rows.push_back(text_row("about_mission", "orbel_mission"));
    about.rows.push_back(text_row("about_promise", "orbel_promise"));
    about.rows.push_back(link_row(localized("website"), std::string(maker_website))
                             .with_element_id(core::static_element_id(declaration("orbel_website"))));
    SettingsSection support;
    support.header = localized("support_header");
    support.footer = localized("support_footer");
    SettingsRow donate = link_row(localized("donate"), std::string(maker_donation_page));
    donate.detail = localized("donate_caption");
    support.rows.push_back(std::move(donate).with_element_id(core::static_element_id(declaration("orbel_donate"))));

    group = std::move(group).section(std::move(about)).section(std::move(support));
    // Passed as a function and not called here, so building the group starts no fetch.
    group.dynamic_sections = std::make_shared<const std::function<std::vector<SettingsSection>()>>(&orbel_sections);
    return group;
}

void orbel_install() {
    // A repeated install makes earlier handlers inert: after the second call the generation is 2,
    // and handlers holding 1 return at once.
    const std::uint64_t generation = ++orbel_thread().install_generation;
    const std::pair<core::LifecyclePhase, HeardEvent> phases[] = {
        {core::LifecyclePhase::DidLaunch, HeardEvent::Launch},
        {core::LifecyclePhase::WillEnterForeground, HeardEvent::Foreground},
        {core::LifecyclePhase::DidEnterBackground, HeardEvent::Background},
    };
    for (const auto& [phase, event] : phases) {
        // A phase the backend never delivers gets no handler, and so no warning.
        if (!core::lifecycle_supported(phase)) continue;
        core::on_lifecycle(phase, [generation, event = event] { on_orbel_lifecycle(generation, event); });
    }
}

// Created on first use under the root scope, so readers and handlers share one signal whichever
// comes first.
reactive::Signal<LifecycleHeard> heard_signal() {
    OrbelThread& thread = orbel_thread();
    if (!thread.heard) thread.heard = reactive::create_signal_under(reactive::root_scope(), LifecycleHeard{});
    return *thread.heard;
}

void on_orbel_lifecycle(std::uint64_t generation, HeardEvent event) {
    if (generation != orbel_thread().install_generation) return;
    const reactive::Signal<LifecycleHeard> signal = heard_signal();
    // Works on a copy read without subscribing, then publishes it with a single set.
    LifecycleHeard heard = signal.get_untracked();
    switch (event) {
    case HeardEvent::Launch:
        // Launch counts once per thread record; a repeat returns before the set, so nobody is
        // notified. The other two events count every time.
        if (heard.launched) return;
        heard.launched = 1;
        break;
    case HeardEvent::Foreground: ++heard.foreground; break;
    case HeardEvent::Background: ++heard.background; break;
    }
    signal.set(heard);
    YAT_LOG(debug, "yat_piece_orbel", "Orbel module heard {} ({})", heard_name(event),
            fmt::format("yat-piece-orbel/{}", orbel_version));
}

}  // namespace yat::piece_orbel
