// Cookies and the cookie jar: what responses set and later requests send back.
//
// A `CookieJar` is shared between the clients that use it and guarded by its own
// lock, held only for one update, header build or save's snapshot. It holds at most one
// cookie per (name, domain, path), compared as exact bytes, in insertion order
// (a replaced cookie moves to the end but keeps its sequence number, which
// orders cookies of equal path length in the Cookie header, oldest first).
// Times are Unix seconds from `yat::spec::now_unix_seconds`.
//
// The one trap: expiry is filtered when reading and purged only on the next
// update, so `cookies()` may list a cookie that is no longer sent.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "yat/base/duration.hpp"
#include "yat/base/siphash.hpp"
#include "yat/part_http/headers.hpp"
#include "yat/web/url.hpp"

namespace yat::http {

struct Cookie {
    std::string name;
    std::string value;
    std::string domain;  // ASCII lower-case
    std::string path;    // begins with "/"
    std::optional<std::int64_t> expires;  // none: not persistent
    bool secure = false;
    bool http_only = false;
    bool host_only = false;
    friend bool operator==(const Cookie&, const Cookie&) = default;
};

// What one server may make the jar hold. A longer attribute value is ignored; a
// longer name and value refuse the cookie. Past the counts, the jar drops the
// cookies set longest ago, first those of the crowded domain.
inline constexpr std::size_t cookie_pair_limit = 4096;       // bytes of name and value together
inline constexpr std::size_t cookie_attribute_limit = 1024;  // bytes of one attribute's value
inline constexpr std::size_t cookies_per_domain_limit = 50;
inline constexpr std::size_t cookies_in_jar_limit = 3000;

// The cookie one Set-Cookie value sets for a response from `url`, or none when it
// is refused (no "=", empty name, a control byte other than tab in the name or
// value, a name and value over `cookie_pair_limit`, a refused Domain, Secure over
// a plain scheme, no host). A Domain that is a public suffix leaves the cookie
// host-only when it names the host itself and is refused otherwise.
std::optional<Cookie> parse_set_cookie(const yat::web::Url& url, std::string_view header_value, std::int64_t now);

// Whether `cookie` goes with a request to `host` and `path`.
bool cookie_matches(const Cookie& cookie, std::int64_t now, bool secure_scheme, const yat::web::Host& host,
                    std::string_view path);

class CookieJar {
public:
    // Runs a file-backed jar's pending save once, later, on any thread. The
    // default posts it to the UI loop's next turn when a UI loop runs, else to the
    // timer thread after `save_delay`.
    using SaveScheduler = std::function<void(std::move_only_function<void()> save)>;
    static constexpr Duration save_delay = Duration::from_seconds(1);

    CookieJar() = default;
    // A jar that writes its persistent cookies to `file` once after the updates
    // that came before a scheduled save, and once more when destroyed with a save
    // still pending.
    explicit CookieJar(std::filesystem::path file, SaveScheduler schedule = {});
    ~CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // Applies every Set-Cookie header of one response from `url`, in order, then
    // purges expired cookies, evicts past the limits and, when a header gave a
    // cookie, schedules a save unless one is pending already.
    void update(const yat::web::Url& url, const HeaderList& response_headers);
    // The value of the Cookie header for a request to `url`: longer paths first,
    // then older first; none when nothing matches.
    std::optional<std::string> cookie_header(const yat::web::Url& url) const;
    // Writes the export file now: one line "name\tvalue\tdomain\tpath\texpiry\tflags\n"
    // per persistent cookie, replacing the old file whole (`yat::replace_file`:
    // mode 0600, never through a link). Every failure is logged and otherwise
    // ignored (the next save tries again); a jar without a file does nothing.
    void save() const;

    std::vector<Cookie> cookies() const;  // in list order
    const std::optional<std::filesystem::path>& file() const noexcept { return file_; }

private:
    struct Entry {
        Cookie cookie;
        std::uint64_t sequence;
    };
    void evict_past_limits(const std::vector<std::string>& domains);  // with the lock held
    // What a scheduled save reaches its jar through: null once the jar is gone.
    struct SaveLink {
        std::mutex mutex;
        const CookieJar* jar;
    };
    void schedule_save();

    std::optional<std::filesystem::path> file_;
    SaveScheduler schedule_;
    std::shared_ptr<SaveLink> save_link_;
    mutable bool save_pending_ = false;  // under `mutex_`
    mutable std::mutex mutex_;
    std::list<Entry> entries_;
    // Keyed by name, domain and path, each ended by a zero byte; texts come from servers.
    std::unordered_map<std::string, std::list<Entry>::iterator, yat::RandomSipHasher> index_;
    std::atomic<std::uint64_t> next_sequence_{0};
};

}  // namespace yat::http
