// The feed the Orbel pages show, kept per UI thread, with its on-disk cache and
// the conditional fetch that keeps it fresh.
//
// At first use the state comes from the cache folder ("orbel" in the cache
// directory) or, failing that, from the built-in feed. Each page build calls
// `current_feed` then `refresh_feed`; the latter starts one background fetch when
// none runs and the last success is at least 900 s old. A fetch that changes what
// the pages show replaces the state and bumps a revision signal the pages read.
// Everything is best effort: failures are logged at debug level (a document that
// does not parse at warn) and keep the state as it was.
//
// Scripted runs (`YAT_SCRIPT` set, or a conformance case running) always show the
// built-in feed and touch neither the disk nor the network.
//
// The one trap: the cell is borrowed per operation, never across a wait, and the
// revision is bumped only after it is released (the bump re-runs pages that read
// the cell again).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/part_http/response.hpp"
#include "yat/piece_orbel/feed/feed_document.hpp"

namespace yat::piece_orbel {

using ImageBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct FeedIcon {
    std::string url;  // the address the image was taken from; empty for a built-in icon without one
    ImageBytes image;
};

// Never changed once built; a new one replaces it.
struct FeedState {
    Feed feed;
    http::Validators validators;
    std::map<std::string, FeedIcon, std::less<>> icons;  // by app token

    // Same apps, announcements and icon addresses (validators and image bytes aside).
    static bool same_content(const FeedState& a, const FeedState& b);
};

// ---- What the pages use -------------------------------------------------------------------

// This thread's state; outside scripted runs a tracked read of the revision first.
std::shared_ptr<const FeedState> current_feed();
// Starts a fetch when none runs and the last success is old enough.
void refresh_feed();
// Whether this thread's fetch task is under way.
bool feed_fetch_running();

// ---- Seams ---------------------------------------------------------------------------------

// What a thread's feed reaches outside itself. Tests replace it on their thread
// before the first use of the feed.
struct FeedSurroundings {
    std::string endpoint;  // the maker's feed address
    // The cache folder; none: nothing is read from or written to disk.
    std::function<std::optional<std::filesystem::path>()> cache_folder;
    std::function<double()> seconds_now;  // monotonic seconds
};
// The maker's endpoint, `cache_dir()` / "orbel" and `seconds_since_start`.
FeedSurroundings default_feed_surroundings();
void set_feed_surroundings(FeedSurroundings surroundings);

// ---- Pieces of the cache, for their tests ------------------------------------------------

bool is_scripted_run();
// 64-bit FNV-1a of the address as 16 lower-case hex digits, below "icons".
std::filesystem::path icon_file_path(const std::filesystem::path& folder, std::string_view url);
// Creates the missing folders, then replaces the file in one rename (`replace_file`).
[[nodiscard]] std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view bytes);
// "etag\nlast_modified\n", carriage returns and line feeds removed from each.
std::string validators_file_text(const http::Validators& validators);
http::Validators read_validators_file_text(std::string_view text);

}  // namespace yat::piece_orbel
