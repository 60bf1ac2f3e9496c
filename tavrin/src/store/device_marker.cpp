/*
 * Keeps a small text file outside the database that records the actor a database file writes as
 * and the write count reserved for it. The marker's name comes from a hash of the database's path,
 * and its text is the actor, followed by a blank and the count when there is one. Reading gives
 * none for a marker that is missing or malformed, and a failed write is logged and returned as
 * false.
 */
#include "tavrin/store/device_marker.hpp"

#include <charconv>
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
    // Padded to sixteen hex digits, so a hash of 0x2a gives "000000000000002a".
    return config_folder / "planner-devices" / fmt::format("{:016x}", hash);
}

std::optional<DeviceMarker> read_device_marker(const std::filesystem::path& marker) {
    std::ifstream in(marker, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t blank = text.find(' ');
    // No blank means no reservation: "ab" reads as actor "ab" without a count.
    if (blank == std::string::npos) return DeviceMarker{std::move(text), std::nullopt};
    const std::string_view count = std::string_view(text).substr(blank + 1);
    std::uint64_t writes = 0;
    // The parse stops at the first character that is no digit, so the end is checked as well: "ab
    // 12x" yields 12 but is refused.
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), writes);
    // A count that does not read is no count: the marker cannot vouch for the file.
    if (error != std::errc{} || end != count.data() + count.size() || count.empty()) return std::nullopt;
    // `count` points into `text`, so the actor is cut off only after the number was read.
    text.resize(blank);
    return DeviceMarker{std::move(text), writes};
}

bool write_device_marker(const std::filesystem::path& marker, const DeviceMarker& content) {
    std::error_code error;
    std::filesystem::create_directories(marker.parent_path(), error);
    // Starts as the folder's error, which the log below reports when the write is not attempted.
    std::expected<void, std::error_code> written = std::unexpected(error);
    const std::string text = content.reserved ? fmt::format("{} {}\n", content.actor, *content.reserved)
                                            : fmt::format("{}\n", content.actor);
    if (!error) written = yat::replace_file(marker, text);
    if (written) return true;
    YAT_LOG(warn, "tavrin::store", "the device marker {} was not written: {}; it may not tell this file from a copy",
            yat::debug_quoted(marker.string()), written.error().message());
    return false;
}

}  // namespace tavrin
