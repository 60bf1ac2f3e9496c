// The feed's files and the states made from them, for the fetch beside them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/piece_orbel/feed/feed_state.hpp"

namespace yat::piece_orbel {

std::optional<std::string> read_whole_file(const std::filesystem::path& path);
ImageBytes shared_image(std::string_view bytes);

// The built-in feed with the icons shipped for it.
FeedState builtin_feed_state();
// The state the cache folder holds; none when "apps.json" cannot be read or parsed.
std::optional<FeedState> load_cached_state(const std::filesystem::path& folder);
// Deletes from "icons" every entry that is not the icon file of one of `apps`.
void prune_icon_files(const std::filesystem::path& folder, const std::vector<FeedApp>& apps);

}  // namespace yat::piece_orbel
