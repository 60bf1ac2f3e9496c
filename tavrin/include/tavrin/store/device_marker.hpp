// The device marker of a planner database: the actor this device last used for
// the database file at one absolute path, and how far the file's count of local
// writes may go before the marker is written again, kept outside the database in
// the app's configuration folder.
//
// Two copies of a file must never count under one actor: where one copy's counter
// is the lower, its value would be lost without a conflict version. So an open
// takes a fresh actor before it writes anything when the file is not the one the
// marker describes:
//   - a copy carried to another path or another machine arrives without its marker;
//   - an older copy restored in place names the marker's actor, but its count is
//     below the block the marker reserves, and the writes it lacks may be on a server.
// A lost or stale marker only costs one more actor entry. One file per database,
// named by a hash of the path, holding "<actor> <reserved>"; written whole (a fresh
// file renamed over the old one, with a disk sync). A marker of an older version
// names the actor alone: it cannot tell a restored file, so it counts as stale.
//
// The trap: a durable marker write per local write would double the disk syncs of
// an edit, so the marker reserves a block of writes ahead. The count has to stay
// within the marker before a write can reach a server: the store writes a new
// block when the count reaches the reserved one, before it returns, and every open
// treats the block as used, moving the file's count up to it. A copy made before
// the latest open or block is therefore below the block the marker reserves; one
// made within the current block cannot be told apart until it is opened again
// after the block ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrin {

// The writes one marker reserves ahead.
inline constexpr std::uint64_t device_marker_block = 1000;

struct DeviceMarker {
    std::string actor;
    // The count of local writes the file may reach before the marker is written
    // again; the file this marker describes holds at least `reserved` minus one
    // block. None in a marker of an older version.
    std::optional<std::uint64_t> reserved;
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
