/*
 * Turns feed JSON into plain values that own their strings, and answers the questions asked of
 * those values. parse_feed checks the document as a whole, then hands the array elements to
 * parse_app and parse_announcement, which drop a bad entry by returning none. These look fields up
 * with member and pass the result, null included, to the small readers for text, addresses and
 * dates. The functions share no state, but the date check and is_live depend on each other: the
 * fixed date form is what makes comparing dates as text valid.
 */
#include "yat/piece_orbel/feed/feed_document.hpp"

#include <fmt/format.h>

#include "yat/base/json_value.hpp"
#include "yat/base/log.hpp"
#include "yat/base/utf8.hpp"
#include "yat/base/white_space.hpp"
#include "yat/spec/assets.hpp"

namespace yat::piece_orbel {

namespace {

using json::Value;

// Deep enough for any honest feed; a hostile one fails as not JSON.
constexpr std::size_t feed_max_depth = 128;

// Also null when the value is not an object, so parse_app needs no type check: a number or a list
// simply has no token. The pointer refers into the object and lives no longer than it does.
const Value* member(const Value& object, std::string_view name) {
    const auto* members = std::get_if<json::Object>(&object.data);
    if (!members) return nullptr;
    auto it = members->find(name);
    return it == members->end() ? nullptr : &it->second;
}

// Trimmed and cut to the text limit; none when blank.
std::optional<std::string> kept_text(std::string_view raw) {
    // Trimming comes before the cut, so surrounding white space does not use up the character
    // limit.
    const std::string_view trimmed = trim_white_space(raw);
    if (trimmed.empty()) return std::nullopt;
    return std::string(utf8_prefix(trimmed, max_text_chars));
}

std::optional<std::string> kept_string(const Value* value) {
    if (!value) return std::nullopt;
    const auto* text = std::get_if<std::string>(&value->data);
    return text ? kept_text(*text) : std::nullopt;
}

// Covers the C0 controls, DEL and the C1 range up to 0x9F.
bool is_control(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// The text before the first "-" or "_", lower-cased in ASCII.
std::string language_part(std::string_view tag) {
    // Without a separator find_first_of gives npos and the whole tag is taken: "pt-BR" gives "pt",
    // "EN" gives "en".
    std::string out(tag.substr(0, tag.find_first_of("-_")));
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the form, not the calendar: "2025-02-31" passes. Fixed width and zero padding make text
// order equal date order, which is_live relies on.
bool is_date_text(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!is_digit(text[i])) return false;
    return true;
}

// Absent or null: no date. A well-formed text: the date. Anything else refuses the
// whole announcement (the outer none).
std::optional<std::optional<std::string>> parse_date(const Value* value) {
    if (!value || value->is<std::nullptr_t>()) return std::optional<std::string>();
    const auto* text = std::get_if<std::string>(&value->data);
    if (!text) return std::nullopt;
    std::optional<std::string> kept = kept_text(*text);
    if (!kept || !is_date_text(*kept)) return std::nullopt;
    return kept;
}

// Only an unsigned integer counts; the text "1" is reported as schema None, just like a missing
// member.
std::optional<std::uint64_t> schema_of(const Value& document) {
    const Value* schema = member(document, "schema");
    if (!schema) return std::nullopt;
    if (const auto* n = std::get_if<std::uint64_t>(&schema->data)) return *n;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_https_url(const Value* value) {
    if (!value) return std::nullopt;
    const auto* text = std::get_if<std::string>(&value->data);
    if (!text) return std::nullopt;
    const std::string_view url = *text;
    constexpr std::string_view scheme = "https://";
    if (url.size() < 8 || url.size() > max_url_bytes || !url.starts_with(scheme)) return std::nullopt;
    const std::string_view rest = url.substr(scheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    // Walks by scalar, not by byte, so that white space and controls of several bytes are found
    // too. A zero length has to end the walk, since pos would no longer advance.
    for (std::size_t pos = 0; pos < url.size();) {
        const DecodedScalar decoded = decode_utf8_scalar(url, pos);
        if (decoded.length == 0 || is_white_space(decoded.scalar) || is_control(decoded.scalar)) return std::nullopt;
        pos += decoded.length;
    }
    return *text;
}

LocalizedMap parse_localized(const Value& value) {
    LocalizedMap out;
    const auto* members = std::get_if<json::Object>(&value.data);
    if (!members) return out;
    for (const auto& [tag, text] : *members) {
        // Counts the texts kept so far, so blank or non-string members do not use up places.
        if (out.size() == max_localized_entries) break;
        if (std::optional<std::string> kept = kept_string(&text)) out.emplace(tag, std::move(*kept));
    }
    return out;
}

// The address is required, the id is not. A link without a usable id is still kept, but
// is_running_app cannot match on it.
std::optional<StoreLink> parse_store_link(const Value* value) {
    if (!value || !value->is<json::Object>()) return std::nullopt;
    std::optional<std::string> store = parse_https_url(member(*value, "store"));
    if (!store) return std::nullopt;
    return StoreLink{std::move(*store), kept_string(member(*value, "id"))};
}

// Token, name and one destination are required. An unusable locale leaves the default "en", and an
// unusable icon or summary is left out without losing the app.
std::optional<FeedApp> parse_app(const Value& value) {
    FeedApp app;
    std::optional<std::string> token = kept_string(member(value, "token"));
    if (!token) return std::nullopt;
    app.token = std::move(*token);
    const Value* name = member(value, "name");
    if (!name) return std::nullopt;
    app.name = parse_localized(*name);
    if (app.name.empty()) return std::nullopt;
    if (std::optional<std::string> locale = kept_string(member(value, "locale"))) app.locale = std::move(*locale);
    if (const Value* summary = member(value, "summary")) app.summary = parse_localized(*summary);
    app.icon = parse_https_url(member(value, "icon"));
    app.page = parse_https_url(member(value, "page"));
    app.ios = parse_store_link(member(value, "ios"));
    app.android = parse_store_link(member(value, "android"));
    if (!app.page && !app.ios && !app.android) return std::nullopt;
    return app;
}

std::optional<FeedAnnouncement> parse_announcement(const Value& value) {
    if (!value.is<json::Object>()) return std::nullopt;
    FeedAnnouncement out;
    const Value* title = member(value, "title");
    if (!title) return std::nullopt;
    out.title = parse_localized(*title);
    if (out.title.empty()) return std::nullopt;
    std::optional<std::string> id = kept_string(member(value, "id"));
    if (!id) return std::nullopt;
    out.id = std::move(*id);
    if (const Value* body = member(value, "body")) out.body = parse_localized(*body);
    out.url = parse_https_url(member(value, "url"));
    // A value that is not an array, or an array with no usable text, leaves the list empty, which
    // is_live takes as every platform.
    if (const Value* platforms = member(value, "platforms")) {
        if (const auto* list = std::get_if<json::Array>(&platforms->data))
            for (const Value& platform : *list)
                if (std::optional<std::string> kept = kept_string(&platform)) out.platforms.push_back(std::move(*kept));
    }
    auto from = parse_date(member(value, "from"));
    auto until = parse_date(member(value, "until"));
    // Only a malformed date gets here as none: "from": "soon" drops the announcement, while a
    // missing or null "from" leaves its start open.
    if (!from || !until) return std::nullopt;
    out.from = std::move(*from);
    out.until = std::move(*until);
    return out;
}

std::expected<Feed, std::string> parse_feed(std::string_view bytes) {
    json::Reader reader(bytes, feed_max_depth);
    std::expected<Value, json::ReadError> document = json::read_value(reader);
    if (document) {
        // Only white space may follow the value.
        std::expected<json::Token, json::ReadError> end = reader.next();
        if (!end) document = std::unexpected(end.error());
    }
    if (!document)
        return std::unexpected(
            fmt::format("not JSON: {} at byte {}", json::describe(document.error().kind), document.error().offset));

    const std::optional<std::uint64_t> schema = schema_of(*document);
    // An empty optional is unequal to 1, so a missing schema is refused by this same test.
    if (schema != 1u)
        return std::unexpected(
            fmt::format("schema {}, expected {}", schema ? fmt::format("Some({})", *schema) : "None", 1));
    const Value* apps = member(*document, "apps");
    if (!apps || !apps->is<json::Array>()) return std::unexpected(std::string("no apps array"));

    Feed feed;
    for (const Value& element : std::get<json::Array>(apps->data)) {
        // The limit counts accepted apps: of 205 elements with 5 broken ones, all 200 good ones
        // are kept.
        if (feed.apps.size() == max_feed_apps) break;
        if (std::optional<FeedApp> app = parse_app(element)) feed.apps.push_back(std::move(*app));
    }
    // Announcements are optional; a missing member or one that is not an array leaves the list
    // empty and the feed valid.
    if (const Value* announcements = member(*document, "announcements")) {
        if (const auto* list = std::get_if<json::Array>(&announcements->data)) {
            for (const Value& element : *list) {
                if (feed.announcements.size() == max_feed_announcements) break;
                if (std::optional<FeedAnnouncement> a = parse_announcement(element))
                    feed.announcements.push_back(std::move(*a));
            }
        }
    }
    return feed;
}

Feed builtin_feed() {
    std::optional<spec::MappedAsset> asset = spec::load_asset("yat-piece-orbel/apps.json");
    if (!asset) {
        YAT_LOG(debug, "yat_piece_orbel::feed", "Orbel: no bundled feed in this build");
        return {};
    }
    std::expected<Feed, std::string> feed = parse_feed(asset->text());
    if (!feed) {
        YAT_LOG(warn, "yat_piece_orbel::feed", "Orbel: the bundled feed does not parse: {}", feed.error());
        return {};
    }
    return std::move(*feed);
}

// The result points into the map, so the map must outlive it. With tags "de", "en" and "pt-BR",
// the locale "pt-PT" finds "pt-BR" by language, and "fr" with fallback "de" finds "de".
std::optional<std::string_view> localized_text(const LocalizedMap& map, std::string_view locale,
                                               std::string_view fallback) {
    if (map.empty()) return std::nullopt;
    for (const auto& [tag, text] : map)
        if (same_ignoring_ascii_case(tag, locale)) return text;
    // An empty locale has no language part; without this check it would match any tag whose own
    // language part is empty.
    if (const std::string language = language_part(locale); !language.empty()) {
        for (const auto& [tag, text] : map)
            if (language_part(tag) == language) return text;
    }
    // The fallback is compared as a whole tag only, so "de-AT" does not find "de" here.
    for (std::string_view wanted : {fallback, std::string_view("en")})
        for (const auto& [tag, text] : map)
            if (same_ignoring_ascii_case(tag, wanted)) return text;
    return map.begin()->second;
}

// A missing end leaves the period open on that side. With until "2025-03-31", that day is still
// live and "2025-04-01" is not. The date must have the same ten-character form for the text
// comparison to hold.
bool FeedAnnouncement::is_live(std::string_view platform, std::string_view date) const {
    bool on_platform = platforms.empty();
    for (const std::string& p : platforms) on_platform = on_platform || same_ignoring_ascii_case(p, platform);
    return on_platform && (!from || *from <= date) && (!until || date <= *until);
}

// Punctuation and non-ASCII bytes are dropped: "com.Sample-App_2" becomes "comsampleapp2".
std::string normalize_app_id(std::string_view id) {
    std::string out;
    for (char c : id) {
        if ((c >= 'a' && c <= 'z') || is_digit(c)) out.push_back(c);
        else if (c >= 'A' && c <= 'Z') out.push_back(ascii_lower(c));
    }
    return out;
}

// One match is enough. Token "my-app" gives "exampleorbelmyapp", which also matches a running id
// of "example.orbel.MyApp", since case and separators do not count.
bool FeedApp::is_running_app(std::string_view running_id) const {
    const std::string running = normalize_app_id(running_id);
    if (ios && ios->id && normalize_app_id(*ios->id) == running) return true;
    if (android && android->id && normalize_app_id(*android->id) == running) return true;
    return normalize_app_id(std::string(maker_bundle_prefix) + token) == running;
}

}  // namespace yat::piece_orbel
