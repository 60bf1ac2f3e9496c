// The preferences file: the user's choices as key=value lines in one file per user
// and application.
//
// Nothing is kept in memory: every call works out the file's location afresh,
// reads the whole file, and a change rewrites it whole (a private temporary file
// beside it, then a rename over it), so a reader never sees half a file. A change
// holds a process-wide lock and an advisory lock on "<file>.lock" beside the store
// from its read to the end of its write, so changes made from several threads or
// several processes never lose one another. A store that is a link to a file of
// the user is read and written where the link points.
//
// The trap: a file that is there but cannot be read is not an empty store. Only a
// missing file reads as empty; an unreadable one makes `get` answer nothing and
// every change refuse, so the entries it holds are never overwritten.
//
//     FileStore store;
//     if (!store.set("yat.locale", "fr")) warn();
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace yat::preferences {

// What removing a key came to.
enum class RemoveOutcome : std::uint8_t {
    Removed,  // the key was there and the file without it is in place
    Absent,   // the key was not there (or there is no file): nothing written
    Refused,  // unreadable file, or the rewrite failed: the file is as it was
};

// Where the preferences live: "{app id}.store" in `YAT_PREFS_DIR` when that is
// set and not empty (a relative folder is below the working directory), else
// "preferences.store" in the configuration folder; none when neither exists.
std::optional<std::filesystem::path> preferences_file();

class FileStore {
public:
    // The value under `key`; none when absent, without a file or when the file
    // cannot be read.
    std::optional<std::string> get(std::string_view key) const;

    // Stores `value` under `key`; true once the new file is in place. Refuses a
    // key or value that is not valid UTF-8.
    [[nodiscard]] bool set(std::string_view key, std::string_view value) const;

    // True when the key was there and is now gone from the file.
    bool remove(std::string_view key) const { return remove_entry(key) == RemoveOutcome::Removed; }
    [[nodiscard]] RemoveOutcome remove_entry(std::string_view key) const;
};

}  // namespace yat::preferences
