// The maker's feed: one JSON document listing its other apps and a few short
// announcements, read from the copy shipped as an asset, the cache or the
// maker's endpoint.
//
// Reading is forgiving: an entry that breaks a rule is skipped and the rest is
// used; only three faults refuse the whole document (not JSON, a schema other
// than 1, no apps array). What one document can make us hold is bounded: 200
// apps, 10 announcements, 64 texts per localized map, 240 characters per text,
// 2048 bytes per address.
//
// The one trap: object members are visited in byte order of their names, so of
// more than 64 usable translations the 64 smallest tags stay, whatever the
// document's order.
#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yat::json {
struct Value;
}

namespace yat::piece_orbel {

inline constexpr std::size_t max_feed_apps = 200;
inline constexpr std::size_t max_feed_announcements = 10;
inline constexpr std::size_t max_localized_entries = 64;
inline constexpr std::size_t max_text_chars = 240;
inline constexpr std::size_t max_url_bytes = 2048;

// The maker's bundle identifiers are this prefix followed by an app's token.
inline constexpr std::string_view maker_bundle_prefix = "example.orbel.";

// Language tag (as written in the document) -> trimmed text, in byte order of tags.
using LocalizedMap = std::map<std::string, std::string, std::less<>>;

struct StoreLink {
    std::string store;  // https address of the app's store page
    std::optional<std::string> id;
    friend bool operator==(const StoreLink&, const StoreLink&) = default;
};

// At least one of `page`, `ios`, `android` is present; `name` is never empty.
struct FeedApp {
    std::string token;
    std::string locale = "en";  // the app's own base language
    std::optional<std::string> icon;
    std::optional<std::string> page;
    std::optional<StoreLink> ios;
    std::optional<StoreLink> android;
    LocalizedMap name;
    LocalizedMap summary;

    // Whether this entry is the application that is running, whose id is
    // `running_id`: its store ids or the maker's bundle id for its token, compared
    // after `normalize_app_id`.
    bool is_running_app(std::string_view running_id) const;
    friend bool operator==(const FeedApp&, const FeedApp&) = default;
};

struct FeedAnnouncement {
    std::string id;
    std::vector<std::string> platforms;  // empty: every platform
    std::optional<std::string> url;
    std::optional<std::string> from;   // "YYYY-MM-DD"
    std::optional<std::string> until;  // "YYYY-MM-DD"
    LocalizedMap title;
    LocalizedMap body;

    // Shown on `platform` (ignoring ASCII case) on `date` ("YYYY-MM-DD"), both
    // ends of the period included.
    bool is_live(std::string_view platform, std::string_view date) const;
    friend bool operator==(const FeedAnnouncement&, const FeedAnnouncement&) = default;
};

struct Feed {
    std::vector<FeedApp> apps;
    std::vector<FeedAnnouncement> announcements;
    friend bool operator==(const Feed&, const Feed&) = default;
};

// ---- Reading ----------------------------------------------------------------------------

// The whole document, or one of "not JSON: ...", "schema Some(2), expected 1" /
// "schema None, expected 1", "no apps array".
[[nodiscard]] std::expected<Feed, std::string> parse_feed(std::string_view bytes);

// One element of "apps" / "announcements"; none when it breaks a rule.
std::optional<FeedApp> parse_app(const json::Value& value);
std::optional<FeedAnnouncement> parse_announcement(const json::Value& value);
// A member's value, null when the member is absent.
std::optional<StoreLink> parse_store_link(const json::Value* value);
std::optional<std::string> parse_https_url(const json::Value* value);
// An object's usable string members; anything else gives an empty map.
LocalizedMap parse_localized(const json::Value& value);

// The built-in feed from the asset "yat-piece-orbel/apps.json"; empty (and
// logged) when there is none or it does not read.
Feed builtin_feed();

// ---- Questions the pages ask ------------------------------------------------------------

// The text for `locale`: its exact tag, then the first tag of the same language,
// then `fallback`, then "en" (tags ignoring ASCII case), then the first entry.
std::optional<std::string_view> localized_text(const LocalizedMap& map, std::string_view locale,
                                               std::string_view fallback);

// The ASCII letters (lower-cased) and digits of `id`, in order.
std::string normalize_app_id(std::string_view id);

}  // namespace yat::piece_orbel
