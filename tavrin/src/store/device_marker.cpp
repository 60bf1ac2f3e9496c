#include "tavrin/store/device_marker.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "yat/base/debug_text.hpp"
#include "yat/base/fnv.hpp"
#include "yat/base/log.hpp"
#include "yat/base/private_files.hpp"

namespace tavrin {

std::filesystem::path device_marker_file(const std::filesystem::path& config_folder,
                                         const std::filesystem::path& database_file) {
    // The same path names the same marker in every run, so the hash is fixed.
    const std::uint64_t hash = yat::fnv1a64(database_file.native());
    return config_folder / "planner-devices" / fmt::format("{:016x}", hash);
}

std::optional<std::string> read_device_marker(const std::filesystem::path& marker) {
    std::ifstream in(marker, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool write_device_marker(const std::filesystem::path& marker, std::string_view actor) {
    std::error_code error;
    std::filesystem::create_directories(marker.parent_path(), error);
    std::expected<void, std::error_code> written = std::unexpected(error);
    if (!error) written = yat::replace_file(marker, std::string(actor) + "\n");
    if (written) return true;
    YAT_LOG(warn, "tavrin::store", "the device marker {} was not written: {}; the next open takes a fresh actor",
            yat::debug_quoted(marker.string()), written.error().message());
    return false;
}

}  // namespace tavrin
