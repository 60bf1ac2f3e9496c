// The thread's feed cell and the fetch that refreshes it.
#include "yat/piece_orbel/feed/feed_state.hpp"

#include "feed_cache.hpp"
#include "yat/base/guarded.hpp"
#include "yat/base/log.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/core/task/task.hpp"
#include "yat/part_http/fetch_limited.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/spec/animation.hpp"
#include "yat/spec/app_paths.hpp"

namespace yat::piece_orbel {

namespace {

constexpr std::string_view feed_log = "yat_piece_orbel::feed";
constexpr std::string_view user_agent = "yat-piece-orbel/0.1.2";
// Caps in bytes handed to fetch_limited: 512 KiB for the feed and, below, 256 KiB for each icon.
constexpr std::uint64_t feed_body_limit = 524288;
constexpr std::uint64_t icon_body_limit = 262144;
// Counted from the last success, not the last attempt: after a success at 100 s, a call at 999 s
// is refused and one at 1000 s goes through.
constexpr double fetch_spacing_seconds = 900.0;
constexpr std::uint64_t request_timeout_seconds = 20;

// What this thread shows, with the bookkeeping of its fetches. `current` is never null once the
// cell exists and is replaced whole, so a reader holding the older pointer keeps a consistent
// snapshot.
struct FeedCell {
    std::shared_ptr<const FeedState> current;
    // The number itself carries nothing: reading it subscribes a page, and raising it tells that
    // page the content changed.
    reactive::Signal<std::uint64_t> revision;
    std::optional<double> fetched_at;  // none: never fetched
    // Set by begin_fetch and cleared by finish_fetch; in between begin_fetch refuses every caller,
    // so one fetch at most runs per thread.
    bool fetching = false;
};

struct FeedThread {
    // Empty until ensure_cell fills it. No borrow is held across a surroundings callback, a signal
    // read or a co_await.
    Guarded<std::optional<FeedCell>> cell;
    std::shared_ptr<const FeedState> builtin;  // built on first need, never rebuilt
    FeedSurroundings surroundings = default_feed_surroundings();
};

FeedThread& feed_thread() { return ThreadRecord<FeedThread>::get(); }

// An empty function counts as having no folder, and then the disk is neither read nor written.
std::optional<std::filesystem::path> cache_folder() {
    const auto& find = feed_thread().surroundings.cache_folder;
    return find ? find() : std::nullopt;
}

// Only differences between readings matter, so the zero point is free, but changing the clock
// between two fetches would mix two scales.
double seconds_now() {
    const auto& now = feed_thread().surroundings.seconds_now;
    return now ? now() : spec::seconds_since_start();
}

std::shared_ptr<const FeedState> builtin_state() {
    FeedThread& thread = feed_thread();
    if (!thread.builtin) thread.builtin = std::make_shared<const FeedState>(builtin_feed_state());
    return thread.builtin;
}

// Never returns null. The scripted test comes first, so such a run does not touch the disk cache.
std::shared_ptr<const FeedState> first_state() {
    if (is_scripted_run()) return builtin_state();
    const std::optional<std::filesystem::path> folder = cache_folder();
    if (!folder) return builtin_state();
    std::optional<FeedState> cached = load_cached_state(*folder);
    return cached ? std::make_shared<const FeedState>(std::move(*cached)) : builtin_state();
}

// Creates the cell on first use. The first state is read before the cell is
// borrowed: reading the built-in feed logs, and logging may reach anything.
void ensure_cell() {
    FeedThread& thread = feed_thread();
    // The temporary read guard ends with this condition, which frees the cell for the write borrow
    // below.
    if (thread.cell.read()->has_value()) return;
    std::shared_ptr<const FeedState> first = first_state();
    // Under the root scope the signal outlives the page that happened to ask first.
    reactive::Signal<std::uint64_t> revision = reactive::create_signal_under(reactive::root_scope(), std::uint64_t{0});
    auto cell = thread.cell.write();
    // Tested again because first_state ran with the cell free; a second emplace would drop a
    // signal that pages may already follow.
    if (!cell->has_value()) cell->emplace(FeedCell{std::move(first), revision, std::nullopt, false});
}

// Claims the right to fetch. Null means refused; otherwise the cell is marked busy and the caller
// owes one finish_fetch.
std::shared_ptr<const FeedState> begin_fetch() {
    ensure_cell();
    const double now = seconds_now();
    auto cell = feed_thread().cell.write();
    FeedCell& c = **cell;
    if (c.fetching) return nullptr;
    // With no success yet the spacing is skipped, so a thread's first call fetches even if the
    // disk cache filled the cell.
    if (c.fetched_at && now - *c.fetched_at < fetch_spacing_seconds) return nullptr;
    c.fetching = true;
    return c.current;
}

// Null reports a failed fetch. A success with unchanged content still restarts the spacing but
// wakes no page.
void finish_fetch(std::shared_ptr<const FeedState> fresh) {
    ensure_cell();
    const double now = seconds_now();
    // Filled only when the content changed, and used after the guard is gone: the update can wake
    // pages that call current_feed, which borrows the same cell.
    std::optional<reactive::Signal<std::uint64_t>> bump;
    {
        auto cell = feed_thread().cell.write();
        FeedCell& c = **cell;
        c.fetching = false;
        // A failed fetch leaves the time of the last success, so the next page build tries again.
        if (!fresh) return;
        c.fetched_at = now;
        // The fresh validators go too: the disk has them, memory keeps what it showed.
        if (FeedState::same_content(*fresh, *c.current)) return;
        c.current = std::move(fresh);
        bump = c.revision;
    }
    bump->update([](std::uint64_t& n) { ++n; });
}

http::RequestBuilder feed_request(const std::string& endpoint, const http::Validators& validators) {
    http::RequestBuilder request =
        http::RequestBuilder(endpoint).header("User-Agent", std::string(user_agent)).header("Accept", "application/json");
    request.timeout = Duration::from_seconds(request_timeout_seconds);
    if (!http::validators_is_empty(validators)) request = http::with_validators(std::move(request), validators);
    return request;
}

http::RequestBuilder icon_request(const std::string& url) {
    http::RequestBuilder request = http::RequestBuilder(url).header("User-Agent", std::string(user_agent));
    request.timeout = Duration::from_seconds(request_timeout_seconds);
    return request;
}

void store_validators(const std::filesystem::path& folder, const http::Validators& validators) {
    if (std::error_code error = write_file_atomically(folder / "apps.validators", validators_file_text(validators)))
        YAT_LOG(debug, feed_log, "Orbel: could not store the feed's validators: {}", error.message());
}

using IconCache = std::map<std::string, FeedIcon, std::less<>>;

// One download at a time, in feed order; an image already held or on disk for the
// same address is never fetched again.
core::Task<IconCache> refresh_icons(const Feed& feed, const IconCache& old, std::string running_id,
                                    std::optional<std::filesystem::path> folder) {
    // The reference parameters stay valid because fetch_feed awaits this task directly and its
    // frame holds both objects. Starting from an empty map drops the icons of apps that left the
    // feed.
    IconCache fresh;
    for (const FeedApp& app : feed.apps) {
        if (!app.icon || app.is_running_app(running_id)) continue;
        const std::string& url = *app.icon;
        const auto held = old.find(app.token);
        // The address must match as well as the token: when an app's icon moves from A to B, the
        // held picture is passed over and B is looked up on disk, then downloaded.
        if (held != old.end() && held->second.url == url) {
            fresh.insert_or_assign(app.token, held->second);
            continue;
        }
        if (folder) {
            if (std::optional<std::string> bytes = read_whole_file(icon_file_path(*folder, url))) {
                fresh.insert_or_assign(app.token, FeedIcon{url, shared_image(*bytes)});
                continue;
            }
        }
        http::CollectedOutcome reply =
            co_await http::fetch_limited(http::default_http_client(), icon_request(url), icon_body_limit);
        // A bad status, an empty body or a failed request costs only this icon; the feed fetch
        // still succeeds.
        if (reply && reply->status == 200 && !reply->body.empty()) {
            const std::string_view body(reinterpret_cast<const char*>(reply->body.data()), reply->body.size());
            if (folder) {
                if (std::error_code error = write_file_atomically(icon_file_path(*folder, url), body))
                    YAT_LOG(debug, feed_log, "Orbel: could not cache a thumbnail: {}", error.message());
            }
            fresh.insert_or_assign(app.token, FeedIcon{url, shared_image(body)});
        } else if (held != old.end()) {
            // A failed download keeps the picture the app had under its older address.
            fresh.insert_or_assign(app.token, held->second);
        }
    }
    co_return fresh;
}

// Every way out calls finish_fetch, because `fetching` would otherwise stay set and block later
// fetches.
core::Task<> fetch_feed(std::string running_id, std::shared_ptr<const FeedState> snapshot) {
    // Folder and endpoint are copied before the first co_await, so new surroundings set in
    // mid-fetch do not affect this one.
    const std::optional<std::filesystem::path> folder = cache_folder();
    const std::string endpoint = feed_thread().surroundings.endpoint;
    http::CollectedOutcome reply = co_await http::fetch_limited(
        http::default_http_client(), feed_request(endpoint, snapshot->validators), feed_body_limit);
    if (!reply) {
        YAT_LOG(debug, feed_log, "Orbel: the feed did not load: {}", reply.error().debug());
        finish_fetch(nullptr);
        co_return;
    }
    http::Validators validators = http::validators_from_response(snapshot->validators, *reply);
    Feed feed;
    if (reply->status == 200) {
        const std::string_view body(reinterpret_cast<const char*>(reply->body.data()), reply->body.size());
        // Parsed before anything is written, so a body that does not parse never replaces the
        // cached apps.json.
        std::expected<Feed, std::string> parsed = parse_feed(body);
        if (!parsed) {
            YAT_LOG(warn, feed_log, "Orbel: the feed does not parse: {}", parsed.error());
            finish_fetch(nullptr);
            co_return;
        }
        if (folder) {
            // Validators follow only a stored body: newer validators beside an older apps.json
            // could earn a later run a 304 for a feed it does not have.
            if (std::error_code error = write_file_atomically(*folder / "apps.json", body))
                YAT_LOG(debug, feed_log, "Orbel: could not cache the feed: {}", error.message());
            else
                store_validators(*folder, validators);
        }
        feed = std::move(*parsed);
    } else if (reply->status == 304 && !http::validators_is_empty(snapshot->validators)) {
        // A 304 brings no body, so the old feed is reused. Icons are still refreshed below, which
        // gives missing pictures another try.
        feed = snapshot->feed;
    } else {
        YAT_LOG(debug, feed_log, "Orbel: the feed answered {}", reply->status);
        finish_fetch(nullptr);
        co_return;
    }
    IconCache icons = co_await refresh_icons(feed, snapshot->icons, std::move(running_id), folder);
    // Has to run before the feed is moved into `fresh`, since it reads feed.apps.
    if (folder) prune_icon_files(*folder, feed.apps);
    auto fresh = std::make_shared<FeedState>();
    fresh->feed = std::move(feed);
    fresh->validators = std::move(validators);
    fresh->icons = std::move(icons);
    finish_fetch(std::move(fresh));
}

}  // namespace

FeedSurroundings default_feed_surroundings() {
    FeedSurroundings out;
    out.endpoint = "https://apps.orbel.example/api/v1/apps.json";
    out.cache_folder = []() -> std::optional<std::filesystem::path> {
        std::optional<std::filesystem::path> cache = spec::cache_dir();
        if (!cache) return std::nullopt;
        return *cache / "orbel";
    };
    out.seconds_now = [] { return spec::seconds_since_start(); };
    return out;
}

// Affects the calling thread only. An existing cell stays, with its state and the time of its last
// success.
void set_feed_surroundings(FeedSurroundings surroundings) { feed_thread().surroundings = std::move(surroundings); }

// Never returns null. Outside scripted runs the caller is also subscribed to later changes,
// through the signal read made once the borrow has ended.
std::shared_ptr<const FeedState> current_feed() {
    if (is_scripted_run()) return builtin_state();
    ensure_cell();
    std::shared_ptr<const FeedState> current;
    std::optional<reactive::Signal<std::uint64_t>> revision;
    {
        auto cell = feed_thread().cell.read();
        current = (*cell)->current;
        revision = (*cell)->revision;
    }
    (void)revision->get();
    return current;
}

bool feed_fetch_running() {
    // Asking does not create the thread's record, and a thread without one has no fetch.
    FeedThread* thread = ThreadRecord<FeedThread>::try_get();
    if (!thread) return false;
    auto cell = thread->cell.read();
    return cell->has_value() && (*cell)->fetching;
}

void refresh_feed() {
    if (is_scripted_run()) return;
    std::shared_ptr<const FeedState> snapshot = begin_fetch();
    if (!snapshot) return;
    std::string running_id = spec::app_dir_name();
    // The root scope owns the task, so a fetch is not tied to the page that asked for it.
    reactive::with_owner(reactive::root_scope(), [&] {
        // Dropped unrun when the runtime is shutting down: `fetching` then stays set
        // and no later fetch starts on this thread.
        core::spawn_local(fetch_feed(std::move(running_id), std::move(snapshot)));
    });
}

}  // namespace yat::piece_orbel
