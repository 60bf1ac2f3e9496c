/*
 * Builds the options for a store that lives as a plain file in the per-app data directory,
 * creating that directory when it is absent.
 */
#include "yat/persistence/store_options.hpp"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "yat/spec/app_paths.hpp"

namespace yat::persistence {

StoreResult<std::filesystem::path> data_dir_or_error() {
    if (auto dir = yat::spec::data_dir()) return *dir;
    return store_error(ErrorKind::Unsupported, "no per-app data directory on this target");
}

StoreResult<StoreOptions> StoreOptions::app_data(std::string_view file_name) {
    // A ".." is refused anywhere in the name, so "a..b" fails as well as "../a"; an empty name
    // would leave the directory itself as the store's path.
    if (file_name.empty() || file_name.find_first_of("/\\") != std::string_view::npos ||
        file_name.find("..") != std::string_view::npos)
        return store_error(ErrorKind::Unsupported, fmt::format("app_data takes a file name, not a path: {}", file_name));
    auto dir = data_dir_or_error();
    if (!dir) return std::unexpected(std::move(dir).error());
    std::error_code error;
    std::filesystem::create_directories(*dir, error);
    if (error)
        return store_error(ErrorKind::Driver, fmt::format("creating {}: {}", dir->string(), error.message()));
    StoreOptions options;
    options.path = *dir / std::string(file_name);
    return options;
}

}  // namespace yat::persistence
