// Reading and replacing the preferences file's bytes.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace yat::preferences {

// The file is there but its bytes cannot be had: a folder, a symlink loop, no
// permission, an input error or a short read.
struct Unreadable {
    int error = 0;  // errno, 0 for a file that is not regular or reads short
};

// The whole file; none when there is no such file (it or a parent is missing).
[[nodiscard]] std::expected<std::optional<std::string>, Unreadable> read_store_file(
    const std::filesystem::path& file);

// Puts `text` in place as the file: the missing folders are made private, a new
// temporary file (private, made exclusively beside the file under a random name)
// is written in full and flushed to disk, then renamed over the file and the
// folder flushed. False on any failure; no temporary file is left behind.
[[nodiscard]] bool replace_store_file(const std::filesystem::path& file, std::string_view text);

}  // namespace yat::preferences
