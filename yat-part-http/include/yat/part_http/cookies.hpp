// Cookies and the cookie jar: what responses set and later requests send back.
//
// A `CookieJar` is shared between the clients that use it and guarded by its own
// lock, held only for one update, header build or save. It holds at most one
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
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The cookie one Set-Cookie value sets for a response from `url`, or none when it
// is refused (no "=", empty name, refused Domain, Secure over a plain scheme, no
// host).
std::optional<Cookie> parse_set_cookie(const yat::web::Url& url, std::string_view header_value, std::int64_t now);

// Whether `cookie` goes with a request to `host` and `path`.
bool cookie_matches(const Cookie& cookie, std::int64_t now, bool secure_scheme, const yat::web::Host& host,
                    std::string_view path);

class CookieJar {
public:
    CookieJar() = default;
    // A jar that writes its persistent cookies to `file` after every update.
    explicit CookieJar(std::filesystem::path file) : file_(std::move(file)) {}
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // Applies every Set-Cookie header of one response from `url`, in order, then
    // purges expired cookies and, when a header gave a cookie, saves.
    void update(const yat::web::Url& url, const HeaderList& response_headers);
    // The value of the Cookie header for a request to `url`: longer paths first,
    // then older first; none when nothing matches.
    std::optional<std::string> cookie_header(const yat::web::Url& url) const;
    // Writes the export file: one line "name\tvalue\tdomain\tpath\texpiry\tflags\n"
    // per persistent cookie, through a ".partial" file renamed over the old one.
    // Every failure is ignored; a jar without a file does nothing.
    void save() const;

    std::vector<Cookie> cookies() const;  // in list order
    const std::optional<std::filesystem::path>& file() const noexcept { return file_; }

private:
    struct Entry {
        Cookie cookie;
        std::uint64_t sequence;
    };
    std::optional<std::filesystem::path> file_;
    mutable std::mutex mutex_;
    std::list<Entry> entries_;
    // Keyed by name, domain and path, each ended by a zero byte; texts come from servers.
    std::unordered_map<std::string, std::list<Entry>::iterator, yat::RandomSipHasher> index_;
    std::atomic<std::uint64_t> next_sequence_{0};
};

}  // namespace yat::http
