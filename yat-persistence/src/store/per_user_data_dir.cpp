/*
 * Picks the folder for per-user data from environment variables, trying the most specific first
 * and returning nothing when none is usable. An explicit data directory is taken as it is, while
 * the shared base folders get the application's folder name appended.
 */
#include "per_user_data_dir.hpp"

#include <cstdlib>
#include <string>

#include "yat/base/env.hpp"

namespace yat::persistence {

namespace {

std::optional<std::filesystem::path> absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    // Unset, empty and relative values count the same, so the caller falls through to the next
    // variable.
    if (!value || !*value) return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

// The application id made safe as one folder name.
std::string app_dir_name() {
    std::string id = env_utf8("YAT_APP_ID").value_or("");
    if (id.empty()) id = "org.tavrin.Tavrin";
    for (char& c : id) {
        // Bytes above 0x7F pass unchanged, which keeps UTF-8 names whole.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '_';
    }
    auto first = id.find_first_not_of(" \t\n\r\f\v");
    auto last = id.find_last_not_of(" \t\n\r\f\v");
    id = first == std::string::npos ? std::string() : id.substr(first, last - first + 1);
    // " my/app " becomes "my_app". Names that are blank or would point to the current or parent
    // folder are replaced.
    if (id.empty() || id == "." || id == "..") return "yat-app";
    return id;
}

}  // namespace

std::optional<std::filesystem::path> per_user_data_dir() {
    if (auto dir = absolute_variable("YAT_DATA_DIR")) return dir;
    if (auto home = absolute_variable("XDG_DATA_HOME")) return *home / app_dir_name();
    if (auto home = absolute_variable("HOME")) return *home / ".local" / "share" / app_dir_name();
    return std::nullopt;
}

}  // namespace yat::persistence
