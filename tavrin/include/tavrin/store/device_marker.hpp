// The device marker of a planner database: the actor this device last used for
// the database file at one absolute path, and how many local writes the file held
// then, kept outside the database in the app's configuration folder.
//
// Two copies of a file must never count under one actor: where one copy's counter
// is the lower, its value would be lost without a conflict version. So an open
// takes a fresh actor before it writes anything when the file is not the one the
// marker describes:
//   - a copy carried to another path or another machine arrives without its marker;
//   - an older copy restored in place names the marker's actor, but holds fewer
//     writes than the marker counts, and the writes it lacks may be on a server.
// A lost or stale marker only costs one more actor entry. One file per database,
// named by a hash of the path, holding "<actor> <writes>"; written whole (a fresh
// file renamed over the old one). A marker of an older version names the actor
// alone: it cannot tell a restored file, so it counts as stale.
//
// The count has to reach the marker before a write can reach a server: the store
// writes the marker after every local write it commits, before it returns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrin {

struct DeviceMarker {
    std::string actor;
    // The file's local writes when the marker was written; none in a marker of an
    // older version.
    std::optional<std::uint64_t> writes;
    bool operator==(const DeviceMarker&) const = default;
};

// The marker of `database_file` (an absolute path) below `config_folder`.
std::filesystem::path device_marker_file(const std::filesystem::path& config_folder,
                                         const std::filesystem::path& database_file);

// What the marker holds; none when it is missing or cannot be read.
std::optional<DeviceMarker> read_device_marker(const std::filesystem::path& marker);

// Creates the marker's folder when missing; false (and a warning) when the marker
// could not be written.
bool write_device_marker(const std::filesystem::path& marker, const DeviceMarker& content);

}  // namespace tavrin
