// Reading and replacing the preferences file's bytes.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "yat/base/unique_fd.hpp"

namespace yat::preferences {

// The file is there but its bytes cannot be had: a folder, a symlink loop, no
// permission, an input error or a short read.
struct Unreadable {
    int error = 0;  // errno, 0 for a file that is not regular or reads short
};

// The whole file; none when there is no such file (it or a parent is missing). A
// link to a missing file is unreadable, not missing: it names where the entries
// belong, and a write there could not go through it.
[[nodiscard]] std::expected<std::optional<std::string>, Unreadable> read_store_file(
    const std::filesystem::path& file);

// Puts `text` in place as the file: the missing folders are made private, a new
// temporary file (private, made exclusively beside the file under a random name)
// is written in full and flushed to disk, then renamed over the file and the
// folder flushed. False on any failure; no temporary file is left behind.
// A file that is a link to a file of this user is replaced where the link points,
// in that file's folder, and the link stays; a link to anything else is refused.
[[nodiscard]] bool replace_store_file(const std::filesystem::path& file, std::string_view text);

// Holds the lock of the store `file` across processes: an exclusive `flock` on
// "<file>.lock" beside it, made (with the missing folders) when needed and left in
// place, since removing a lock file lets two holders lock two different files.
// Invalid when the lock cannot be had; the store is then not to be changed.
[[nodiscard]] UniqueFd lock_store_file(const std::filesystem::path& file);

}  // namespace yat::preferences
