// The transfer package as the shim writes and leniently reads it: one entry of
// named representations, little-endian 32-bit lengths, no padding.
//
// The writer does not validate: its callers keep to 32 representations and
// 64 MiB. The reader takes what a drag offers as far as it safely can: the
// first entry's first 32 representations, trailing bytes and later entries
// ignored; a length field past the end fails with "truncated transfer", an
// over-long name or data, or data past the end, with "invalid transfer"
// (both std::runtime_error). The framework's strict codec judges the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yat_transfer {

inline constexpr std::string_view package_format = "application/vnd.yat.transfer";
inline constexpr std::size_t max_data_bytes = 64 * 1024 * 1024;
inline constexpr std::size_t max_name_bytes = 255;
inline constexpr std::size_t max_representations = 32;

struct TransferItem {
    std::string name;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> transfer_package_serialize(std::span<const TransferItem> items);
// The value at `cursor`, which moves on by 4.
std::uint32_t transfer_read_u32(std::span<const std::uint8_t> bytes, std::size_t& cursor);
std::vector<TransferItem> transfer_package_read(std::span<const std::uint8_t> bytes);

// The local paths of a "text/uri-list": file URIs only, comments and blank
// lines skipped, percent-decoded, "/C:/dir" read as "C:/dir".
std::vector<std::string> file_paths_from_uri_list(std::string_view list);

}  // namespace yat_transfer
