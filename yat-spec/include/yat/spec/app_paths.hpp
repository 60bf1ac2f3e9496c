// The application's identity and its per-user directories.
//
// One folder name is derived from the application id (`YAT_APP_ID`, else the
// built-in id); from it and the environment come the data, cache and
// configuration directories the rest of the system keeps its files in. They follow
// the XDG base directories, and `YAT_DATA_DIR` / `YAT_CACHE_DIR` replace them:
//
//   data    YAT_DATA_DIR          | XDG_DATA_HOME/A   | $HOME/.local/share/A
//   config  YAT_DATA_DIR/config   | XDG_CONFIG_HOME/A | $HOME/.config/A
//   cache   YAT_CACHE_DIR | YAT_DATA_DIR/cache | XDG_CACHE_HOME/A | $HOME/.cache/A
//
// A path variable counts only when it is set to an absolute path (it begins with
// "/"); its bytes are taken as they are. Every function is a pure reading of the
// environment: nothing is cached and no folder is created here (whoever writes
// into a directory creates it). Any thread may call them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace yat::spec {

// The application id used when `YAT_APP_ID` is unset, empty or not valid UTF-8.
inline constexpr std::string_view kBuiltInAppId = "com.orbelapps.tavrin.main";

// `YAT_APP_ID` when set, valid UTF-8 and not empty; else `kBuiltInAppId`.
std::string app_id();

// The application id made safe as one folder name (`sanitize_dir_name`).
std::string app_dir_name();

// Replaces each of " * / : < > ? \ | and every control character (below U+0020
// and U+007F..U+009F) by "_", trims Unicode White_Space at both ends, and answers
// "yat-app" for a result that is empty, "." or "..".
std::string sanitize_dir_name(std::string_view text);

enum class DirKind { Data, Cache, Config };

// The directory of one kind for the app folder name `app_dir`; none when no
// variable of its chain counts.
std::optional<std::filesystem::path> user_dir(DirKind kind, std::string_view app_dir);

std::optional<std::filesystem::path> data_dir();
std::optional<std::filesystem::path> cache_dir();
std::optional<std::filesystem::path> config_dir();

}  // namespace yat::spec
