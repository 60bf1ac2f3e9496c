#include "yat/part_http/cookies.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "yat/async/timers.hpp"
#include "yat/base/log.hpp"
#include "yat/base/private_files.hpp"
#include "yat/base/white_space.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/spec/date.hpp"
#include "yat/web/http_date.hpp"
#include "yat/web/public_suffix.hpp"

namespace yat::http {
namespace {

using yat::web::HostKind;

bool is_ip(const yat::web::Host& host) noexcept { return host.kind == HostKind::Ipv4 || host.kind == HostKind::Ipv6; }

bool ends_with_dot_suffix(std::string_view host, std::string_view domain) noexcept {
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

std::string default_path(std::string_view path) {
    const std::size_t last = path.rfind('/');
    if (last == std::string_view::npos || last == 0) return "/";
    return std::string(path.substr(0, last));
}

// A signed decimal with an optional sign and at least one digit, nothing else.
std::optional<std::int64_t> parse_max_age(std::string_view text) {
    // from_chars reads a "-" but not a "+"; one sign at most either way.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-') return std::nullopt;
    }
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parse_expires(std::string_view text, std::int64_t now) {
    if (auto date = yat::web::parse_http_date(text, now)) return date;
    // The old cookie form writes dashes between the date's parts.
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), '-', ' ');
    return yat::web::parse_http_date(spaced, now);
}

bool path_matches(std::string_view cookie_path, std::string_view request_path) noexcept {
    if (request_path == cookie_path) return true;
    if (!request_path.starts_with(cookie_path)) return false;
    return cookie_path.ends_with('/') || request_path[cookie_path.size()] == '/';
}

std::string entry_key(const Cookie& c) {
    std::string key;
    key.reserve(c.name.size() + c.domain.size() + c.path.size() + 3);
    key.append(c.name).push_back('\0');
    key.append(c.domain).push_back('\0');
    key.append(c.path).push_back('\0');
    return key;
}

bool is_secure_scheme(std::string_view scheme) noexcept { return scheme == "https" || scheme == "wss"; }

// Every control byte but the tab.
bool has_control_byte(std::string_view text) noexcept {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

}  // namespace

std::optional<Cookie> parse_set_cookie(const yat::web::Url& url, std::string_view header_value, std::int64_t now) {
    const std::size_t semicolon = header_value.find(';');
    const std::string_view first = header_value.substr(0, semicolon);
    const std::size_t equals = first.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    Cookie cookie;
    cookie.name = std::string(yat::trim_white_space(first.substr(0, equals)));
    if (cookie.name.empty()) return std::nullopt;
    cookie.value = std::string(yat::trim_white_space(first.substr(equals + 1)));
    // Sent back inside a header: a control byte could end it or start another line.
    if (has_control_byte(cookie.name) || has_control_byte(cookie.value)) return std::nullopt;
    if (cookie.name.size() + cookie.value.size() > cookie_pair_limit) return std::nullopt;
    if (!url.host()) return std::nullopt;
    const std::string host = ascii_lowercase(url.host()->serialize());
    cookie.domain = host;
    cookie.host_only = true;
    cookie.path = default_path(url.path());

    std::optional<std::string> domain_attribute;
    std::optional<std::int64_t> expires;
    std::optional<std::int64_t> max_age;
    std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : header_value.substr(semicolon + 1);
    while (semicolon != std::string_view::npos) {
        const std::size_t next = rest.find(';');
        const std::string_view attribute = rest.substr(0, next);
        const std::size_t eq = attribute.find('=');
        const std::string name = ascii_lowercase(yat::trim_white_space(attribute.substr(0, eq)));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : yat::trim_white_space(attribute.substr(eq + 1));
        // An oversized attribute is dropped, the rest of the cookie kept.
        if (value.size() > cookie_attribute_limit) {
            if (next == std::string_view::npos) break;
            rest.remove_prefix(next + 1);
            continue;
        }
        if (name == "path") {
            if (!value.empty() && value.front() == '/') cookie.path = std::string(value);
        } else if (name == "domain") {
            std::string_view d = value;
            while (!d.empty() && d.front() == '.') d.remove_prefix(1);
            if (!d.empty()) domain_attribute = ascii_lowercase(d);
        } else if (name == "secure") {
            cookie.secure = true;
        } else if (name == "httponly") {
            cookie.http_only = true;
        } else if (name == "expires") {
            expires = parse_expires(value, now);
        } else if (name == "max-age") {
            max_age = parse_max_age(value);
        }
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }

    if (domain_attribute) {
        const std::string& d = *domain_attribute;
        // A trailing dot does not escape the public-suffix rule: the name is
        // tested without it.
        std::string_view dotless = d;
        while (!dotless.empty() && dotless.back() == '.') dotless.remove_suffix(1);
        if (dotless.empty() || yat::web::is_public_suffix(dotless)) {
            // A host that is itself a public suffix (a site on github.io's apex)
            // keeps its cookie to itself: a domain cookie would reach every site
            // under it.
            if (d != host) return std::nullopt;
        } else if (d == host) {
            cookie.host_only = false;
        } else {
            if (!ends_with_dot_suffix(host, d) || is_ip(*url.host())) return std::nullopt;
            cookie.domain = d;
            cookie.host_only = false;
        }
    }

    if (max_age) {
        if (*max_age <= 0) {
            cookie.expires = 0;
        } else if (now <= std::numeric_limits<std::int64_t>::max() - *max_age) {
            cookie.expires = now + *max_age;
        }
    } else {
        cookie.expires = expires;
    }
    if (cookie.secure && !is_secure_scheme(url.scheme())) return std::nullopt;
    return cookie;
}

bool cookie_matches(const Cookie& cookie, std::int64_t now, bool secure_scheme, const yat::web::Host& host,
                    std::string_view path) {
    if (cookie.expires && *cookie.expires <= now) return false;
    if (cookie.secure && !secure_scheme) return false;
    const std::string host_text = ascii_lowercase(host.serialize());
    if (cookie.host_only) {
        if (host_text != cookie.domain) return false;
    } else if (host_text != cookie.domain && (!ends_with_dot_suffix(host_text, cookie.domain) || is_ip(host))) {
        return false;
    }
    return path_matches(cookie.path, path);
}

void CookieJar::update(const yat::web::Url& url, const HeaderList& response_headers) {
    const std::int64_t now = yat::spec::now_unix_seconds();
    bool any = false;
    std::vector<std::string> domains;  // that this update set cookies for
    {
        std::lock_guard lock(mutex_);
        for (const auto& [name, value] : response_headers) {
            if (!header_name_equals(name, "Set-Cookie")) continue;
            auto cookie = parse_set_cookie(url, value, now);
            if (!cookie) continue;
            any = true;
            if (std::find(domains.begin(), domains.end(), cookie->domain) == domains.end())
                domains.push_back(cookie->domain);
            std::string key = entry_key(*cookie);
            std::uint64_t sequence = 0;
            if (auto found = index_.find(key); found != index_.end()) {
                sequence = found->second->sequence;
                entries_.erase(found->second);
                index_.erase(found);
            } else {
                sequence = next_sequence_.fetch_add(1);
            }
            // An expiry in the past is how a server deletes a cookie.
            if (cookie->expires && *cookie->expires <= now) continue;
            entries_.push_back({std::move(*cookie), sequence});
            index_.emplace(std::move(key), std::prev(entries_.end()));
        }
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->cookie.expires && *it->cookie.expires <= now) {
                index_.erase(entry_key(it->cookie));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        evict_past_limits(domains);
    }
    if (any && file_) schedule_save();
}

// The list runs from the cookie set longest ago to the newest, so the front of a
// domain's cookies is the one to drop. Only domains this update set can be over.
void CookieJar::evict_past_limits(const std::vector<std::string>& domains) {
    const auto drop = [this](std::list<Entry>::iterator it) {
        index_.erase(entry_key(it->cookie));
        return entries_.erase(it);
    };
    for (const std::string& domain : domains) {
        const auto count = static_cast<std::size_t>(std::count_if(
            entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.cookie.domain == domain; }));
        std::size_t excess = count > cookies_per_domain_limit ? count - cookies_per_domain_limit : 0;
        for (auto it = entries_.begin(); excess > 0 && it != entries_.end();) {
            if (it->cookie.domain == domain) {
                it = drop(it);
                --excess;
            } else {
                ++it;
            }
        }
    }
    while (entries_.size() > cookies_in_jar_limit) drop(entries_.begin());
}

std::optional<std::string> CookieJar::cookie_header(const yat::web::Url& url) const {
    if (!url.host()) return std::nullopt;
    const bool secure = is_secure_scheme(url.scheme());
    const std::string path = url.path();
    const std::int64_t now = yat::spec::now_unix_seconds();
    std::vector<const Entry*> selected;
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        if (cookie_matches(entry.cookie, now, secure, *url.host(), path)) selected.push_back(&entry);
    }
    if (selected.empty()) return std::nullopt;
    std::sort(selected.begin(), selected.end(), [](const Entry* a, const Entry* b) {
        if (a->cookie.path.size() != b->cookie.path.size()) return a->cookie.path.size() > b->cookie.path.size();
        return a->sequence < b->sequence;
    });
    std::string header;
    for (const Entry* entry : selected) {
        if (!header.empty()) header += "; ";
        header += cookie_pair(entry->cookie.name, entry->cookie.value);
    }
    return header;
}

std::vector<Cookie> CookieJar::cookies() const {
    std::lock_guard lock(mutex_);
    std::vector<Cookie> out;
    for (const Entry& entry : entries_) out.push_back(entry.cookie);
    return out;
}

void CookieJar::save() const {
    if (!file_) return;
    std::string text;
    {
        std::lock_guard lock(mutex_);
        save_pending_ = false;
        const auto clean = [](const std::string& s) { return s.find_first_of("\t\n\r") == std::string::npos; };
        for (const Entry& entry : entries_) {
            const Cookie& c = entry.cookie;
            if (!c.expires || *c.expires < 0) continue;
            if (!clean(c.name) || !clean(c.value) || !clean(c.domain) || !clean(c.path)) continue;
            text += c.name + '\t' + c.value + '\t' + c.domain + '\t' + c.path + '\t' + std::to_string(*c.expires) + '\t';
            if (c.secure) text += 's';
            if (c.http_only) text += 'h';
            if (c.host_only) text += 'o';
            text += '\n';
        }
    }
    std::error_code ignored;
    std::filesystem::create_directories(file_->parent_path(), ignored);
    // Cookies may be session tokens: only the user reads the file.
    if (auto written = yat::replace_file(*file_, text); !written)
        YAT_LOG(warn, "yat_part_http::cookies", "cookie file not saved: {}", written.error().message());
}

CookieJar::CookieJar(std::filesystem::path file, SaveScheduler schedule)
    : file_(std::move(file)), schedule_(std::move(schedule)), save_link_(std::make_shared<SaveLink>()) {
    save_link_->jar = this;
    if (!schedule_) {
        schedule_ = [](std::move_only_function<void()> save) {
            if (yat::reactive::main_poster_installed())
                yat::reactive::post_to_main(std::move(save));
            else
                yat::async::async_timer_register(save_delay, std::move(save));
        };
    }
}

CookieJar::~CookieJar() {
    if (!save_link_) return;
    {
        std::lock_guard lock(save_link_->mutex);  // waits for a save under way
        save_link_->jar = nullptr;
    }
    bool pending = false;
    {
        std::lock_guard lock(mutex_);
        pending = save_pending_;
    }
    if (pending) save();
}

// A burst of responses, each setting cookies, costs one write: the save is
// scheduled by the first update and writes what the jar holds when it runs.
void CookieJar::schedule_save() {
    {
        std::lock_guard lock(mutex_);
        if (save_pending_) return;
        save_pending_ = true;
    }
    schedule_([link = save_link_] {
        std::lock_guard lock(link->mutex);
        if (link->jar) link->jar->save();
    });
}

}  // namespace yat::http
