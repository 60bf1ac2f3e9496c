// The per-user data directory, until the application-paths module provides it:
// `YAT_DATA_DIR` when it is absolute, else the XDG data home plus the app's
// folder name. Nothing is created here.
#pragma once

#include <filesystem>
#include <optional>

namespace yat::persistence {

std::optional<std::filesystem::path> per_user_data_dir();

}  // namespace yat::persistence
