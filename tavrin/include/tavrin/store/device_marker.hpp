// The device marker of a planner database: the actor this device last used for
// the database file at one absolute path, kept outside the database in the app's
// configuration folder.
//
// A copy of the file, carried to another path or another machine, arrives without
// its marker, so its first open takes a fresh actor before it writes anything:
// two copies never count under one actor, where the lower counter's value would be
// lost without a conflict version. A lost or stale marker only costs one more
// actor entry. One file per database, named by a hash of the path; written whole
// (a fresh file renamed over the old one).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// The marker of `database_file` (an absolute path) below `config_folder`.
std::filesystem::path device_marker_file(const std::filesystem::path& config_folder,
                                         const std::filesystem::path& database_file);

// The actor the marker names; none when it is missing or cannot be read.
std::optional<std::string> read_device_marker(const std::filesystem::path& marker);

// Creates the marker's folder when missing; false (and a warning) when the marker
// could not be written.
bool write_device_marker(const std::filesystem::path& marker, std::string_view actor);

}  // namespace tavrin
