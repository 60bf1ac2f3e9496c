/*
 * Works out where the application keeps its data, cache and config files, from environment
 * variables alone; no folder is created or checked here. The application id is reduced to a single
 * folder name, and `user_dir` joins that name to the first usable base for the kind asked for. The
 * environment is read afresh on each call, and the result is none when no variable gives an
 * absolute path.
 */
#include "yat/spec/app_paths.hpp"
#include "yat/base/utf8.hpp"

#include <cstdlib>

#include "yat/base/env.hpp"
#include "yat/base/white_space.hpp"

namespace yat::spec {

namespace {

// A path variable counts only when it is absolute; a relative value would name a
// folder below whatever the working directory happens to be.
std::optional<std::filesystem::path> absolute_variable(const char* name) {
    // An empty value fails the same test, since its first character is the terminator.
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

bool replaced_in_dir_name(char32_t scalar) noexcept {
    if (scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F)) return true;
    switch (scalar) {
        case U'"': case U'*': case U'/': case U':': case U'<': case U'>': case U'?': case U'\\': case U'|':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string app_id() {
    auto id = env_utf8("YAT_APP_ID");
    if (id && !id->empty()) return std::move(*id);
    return std::string(kBuiltInAppId);
}

std::string app_dir_name() { return sanitize_dir_name(app_id()); }

// Makes one path component of any text: "a/b:c" becomes "a_b_c". Characters are decoded first, so
// a multi-byte one is replaced or kept whole.
std::string sanitize_dir_name(std::string_view text) {
    std::string replaced;
    replaced.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const DecodedScalar decoded = decode_utf8_scalar(text, pos);
        if (decoded.length == 0) {  // not UTF-8: kept byte for byte
            replaced.push_back(text[pos++]);
            continue;
        }
        if (replaced_in_dir_name(decoded.scalar)) {
            replaced.push_back('_');
        } else {
            replaced.append(text.substr(pos, decoded.length));
        }
        pos += decoded.length;
    }
    // Trimming comes after the replacement, so a line break at the end has already become "_" and
    // stays.
    const std::string_view trimmed = trim_white_space(replaced);
    // "." and ".." would name the base folder itself or its parent, and an empty name the base, so
    // a fixed name stands in.
    if (trimmed.empty() || trimmed == "." || trimmed == "..") return "yat-app";
    return std::string(trimmed);
}

std::optional<std::filesystem::path> user_dir(DirKind kind, std::string_view app_dir) {
    const std::filesystem::path app{std::string(app_dir)};
    switch (kind) {
        case DirKind::Data:
            // The framework's own variable names the final folder, so the application name is not
            // added; the shared XDG and home bases need it to keep applications apart.
            if (auto dir = absolute_variable("YAT_DATA_DIR")) return dir;
            if (auto base = absolute_variable("XDG_DATA_HOME")) return *base / app;
            if (auto home = absolute_variable("HOME")) return *home / ".local" / "share" / app;
            return std::nullopt;
        case DirKind::Cache:
            if (auto dir = absolute_variable("YAT_CACHE_DIR")) return dir;
            // Setting only `YAT_DATA_DIR` moves the cache and config folders along with the data;
            // it therefore has to be tested before the XDG bases.
            if (auto dir = absolute_variable("YAT_DATA_DIR")) return *dir / "cache";
            if (auto base = absolute_variable("XDG_CACHE_HOME")) return *base / app;
            if (auto home = absolute_variable("HOME")) return *home / ".cache" / app;
            return std::nullopt;
        case DirKind::Config:
            if (auto dir = absolute_variable("YAT_DATA_DIR")) return *dir / "config";
            if (auto base = absolute_variable("XDG_CONFIG_HOME")) return *base / app;
            if (auto home = absolute_variable("HOME")) return *home / ".config" / app;
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> data_dir() { return user_dir(DirKind::Data, app_dir_name()); }
std::optional<std::filesystem::path> cache_dir() { return user_dir(DirKind::Cache, app_dir_name()); }
std::optional<std::filesystem::path> config_dir() { return user_dir(DirKind::Config, app_dir_name()); }

}  // namespace yat::spec
