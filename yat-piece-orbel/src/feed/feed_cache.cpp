// The feed's files: the cached document, its validators and the icon images, and
// the states built from them or from the built-in assets.
#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "feed_cache.hpp"
#include "yat/base/env.hpp"
#include "yat/base/fnv.hpp"
#include "yat/base/private_files.hpp"
#include "yat/base/utf8.hpp"
#include "yat/core/conformance/capture.hpp"
#include "yat/spec/assets.hpp"

namespace yat::piece_orbel {

namespace {

// A token becomes part of an asset path, so it must be 1 to 64 ASCII letters, digits, '-', '.' or
// '_', starting with a letter or digit. "my.app-2" passes; "../x" and ".x" do not.
bool is_safe_token(std::string_view token) {
    if (token.empty() || token.size() > 64) return false;
    const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (!alnum(token.front())) return false;
    for (char c : token)
        if (!alnum(c) && c != '-' && c != '.' && c != '_') return false;
    return true;
}

// The validators file is read back by line position, so a line end inside the first value would
// push the second one out of place.
std::string without_line_ends(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

}  // namespace

// A YAT_SCRIPT that is set but empty counts as not set.
bool is_scripted_run() {
    const std::optional<std::string> script = env_utf8("YAT_SCRIPT");
    return (script && !script->empty()) || core::current_test_case().has_value();
}

// Hashing gives names of one fixed length and keeps the address's own characters out of the path.
// An app whose icon address changes gets a new file; prune_icon_files removes the old one.
std::filesystem::path icon_file_path(const std::filesystem::path& folder, std::string_view url) {
    Fnv1a64 hash;
    hash.add_bytes(url);
    return folder / "icons" / fmt::format("{:016x}", hash.value());
}

std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code error;
    // Folders that already exist are not an error here, so the error code is tested and not the
    // returned bool.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return error;
    if (auto replaced = replace_file(path, bytes); !replaced) return replaced.error();
    return {};
}

// An absent validator still writes its empty line, so a lone last_modified of "X" becomes "\nX\n"
// and is read back as the second value.
std::string validators_file_text(const http::Validators& validators) {
    return without_line_ends(validators.entity_tag.value_or("")) + "\n" +
           without_line_ends(validators.last_modified.value_or("")) + "\n";
}

http::Validators read_validators_file_text(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < 2) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only a line closed by a line feed loses its carriage return; an unterminated last line
        // is kept as it is.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        // Without the npos case, end + 1 would wrap to 0 and the same line would be read again as
        // the second value.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    http::Validators out;
    if (lines.size() > 0 && !lines[0].empty()) out.entity_tag = std::string(lines[0]);
    if (lines.size() > 1 && !lines[1].empty()) out.last_modified = std::string(lines[1]);
    return out;
}

// Binary mode keeps the bytes unchanged on platforms that translate line ends. An empty file gives
// an empty string, not none.
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return out;
}

// Copies the bytes, so the image does not depend on the asset or file buffer it came from.
ImageBytes shared_image(std::string_view bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

bool FeedState::same_content(const FeedState& a, const FeedState& b) {
    if (a.feed != b.feed || a.icons.size() != b.icons.size()) return false;
    // The equal sizes checked above keep j in range, and both maps are sorted by token, so equal
    // sets of tokens line up pair by pair.
    for (auto i = a.icons.begin(), j = b.icons.begin(); i != a.icons.end(); ++i, ++j)
        if (i->first != j->first || i->second.url != j->second.url) return false;
    return true;
}

// Icons are looked up by token, not by address, so an app without an icon address can still have a
// picture. If a token occurs twice, the later app's icon replaces the earlier one.
FeedState builtin_feed_state() {
    FeedState state;
    state.feed = builtin_feed();
    for (const FeedApp& app : state.feed.apps) {
        if (!is_safe_token(app.token)) continue;
        std::optional<spec::MappedAsset> icon = spec::load_asset("yat-piece-orbel/icons/" + app.token + ".png");
        if (icon) state.icons.insert_or_assign(app.token, FeedIcon{app.icon.value_or(""), shared_image(icon->text())});
    }
    return state;
}

// Only the document is essential: an unreadable icon leaves that app without an entry, and
// unreadable validators leave both values empty.
std::optional<FeedState> load_cached_state(const std::filesystem::path& folder) {
    std::optional<std::string> document = read_whole_file(folder / "apps.json");
    if (!document) return std::nullopt;
    std::expected<Feed, std::string> feed = parse_feed(*document);
    // A cache that no longer parses is as good as none: the built-in feed stands in.
    if (!feed) return std::nullopt;
    FeedState state;
    state.feed = std::move(*feed);
    for (const FeedApp& app : state.feed.apps) {
        if (!app.icon) continue;
        if (std::optional<std::string> bytes = read_whole_file(icon_file_path(folder, *app.icon)))
            state.icons.insert_or_assign(app.token, FeedIcon{*app.icon, shared_image(*bytes)});
    }
    // Reached only after the document has parsed. Validators without their document could make a
    // server answer "not modified" about content we do not hold.
    std::optional<std::string> validators = read_whole_file(folder / "apps.validators");
    if (validators && is_valid_utf8(*validators)) state.validators = read_validators_file_text(*validators);
    return state;
}

// Both sides of the comparison are built from folder / "icons", so equal files have equal paths.
// When that folder cannot be opened, the loop does not run and nothing is deleted.
void prune_icon_files(const std::filesystem::path& folder, const std::vector<FeedApp>& apps) {
    std::vector<std::filesystem::path> kept;
    for (const FeedApp& app : apps)
        if (app.icon) kept.push_back(icon_file_path(folder, *app.icon));
    std::error_code error;
    // Collected first and deleted afterwards, because whether a directory iterator notices changes
    // made during its walk is unspecified.
    std::vector<std::filesystem::path> doomed;
    for (std::filesystem::directory_iterator it(folder / "icons", error), end; !error && it != end;
         it.increment(error)) {
        if (std::find(kept.begin(), kept.end(), it->path()) == kept.end()) doomed.push_back(it->path());
    }
    for (const auto& path : doomed) std::filesystem::remove_all(path, error);  // failures are left as they are
}

}  // namespace yat::piece_orbel
