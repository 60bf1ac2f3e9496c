#include "yat/preferences/file_store.hpp"

#include <cstdlib>
#include <mutex>

#include "file/store_file.hpp"
#include "file/store_format.hpp"
#include "yat/base/utf8.hpp"
#include "yat/spec/app_paths.hpp"

namespace yat::preferences {

namespace {

// Leaked: threads still running at exit must never meet a destroyed mutex.
std::mutex& store_mutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// The id names a file inside the folder; one that is a path of its own ("a/b",
// "..") would place the file elsewhere, so only such an id is made a plain name.
std::string store_file_name() {
    std::string id = spec::app_id();
    if (id.find('/') != std::string::npos || id == "." || id == "..") id = spec::sanitize_dir_name(id);
    return id + ".store";
}

// The entries of the file at the moment; none when it is there but unreadable.
// Without a location the store is empty.
std::optional<PreferenceMap> load(const std::optional<std::filesystem::path>& file) {
    if (!file) return PreferenceMap{};
    auto text = read_store_file(*file);
    if (!text) return std::nullopt;
    if (!*text) return PreferenceMap{};
    return parse_store_text(**text);
}

bool save(const std::optional<std::filesystem::path>& file, const PreferenceMap& entries) {
    return file && replace_store_file(*file, format_store_text(entries));
}

}  // namespace

std::optional<std::filesystem::path> preferences_file() {
    const char* folder = std::getenv("YAT_PREFS_DIR");
    if (folder != nullptr && folder[0] != '\0') return std::filesystem::path(folder) / store_file_name();
    if (auto config = spec::config_dir()) return *config / "preferences.store";
    return std::nullopt;
}

std::optional<std::string> FileStore::get(std::string_view key) const {
    std::lock_guard lock(store_mutex());
    auto entries = load(preferences_file());
    if (!entries) return std::nullopt;
    auto found = entries->find(key);
    if (found == entries->end()) return std::nullopt;
    return std::move(found->second);
}

bool FileStore::set(std::string_view key, std::string_view value) const {
    if (!is_valid_utf8(key) || !is_valid_utf8(value)) return false;
    std::lock_guard lock(store_mutex());
    const auto file = preferences_file();
    if (!file) return false;
    const UniqueFd other_processes = lock_store_file(*file);
    if (!other_processes) return false;
    auto entries = load(file);
    if (!entries) return false;  // writing now would drop every entry we could not read
    entries->insert_or_assign(std::string(key), std::string(value));
    return save(file, *entries);
}

RemoveOutcome FileStore::remove_entry(std::string_view key) const {
    std::lock_guard lock(store_mutex());
    const auto file = preferences_file();
    // A key that is not there needs no lock: removing nothing makes no file, no
    // folder and no lock file, and writes nothing.
    auto entries = load(file);
    if (!entries) return RemoveOutcome::Refused;
    if (!entries->contains(key)) return RemoveOutcome::Absent;
    const UniqueFd other_processes = lock_store_file(*file);
    if (!other_processes) return RemoveOutcome::Refused;
    entries = load(file);  // again under the lock: another process may have changed it
    if (!entries) return RemoveOutcome::Refused;
    auto found = entries->find(key);
    if (found == entries->end()) return RemoveOutcome::Absent;
    entries->erase(found);
    return save(file, *entries) ? RemoveOutcome::Removed : RemoveOutcome::Refused;
}

}  // namespace yat::preferences
