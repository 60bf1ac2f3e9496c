// Big- and little-endian integers read from a byte span, for the file-header
// readers of this library. Callers check the bounds first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace yat::spec::detail {

using Bytes = std::span<const std::uint8_t>;

inline std::uint32_t be16(Bytes b, std::size_t at) noexcept { return std::uint32_t{b[at]} << 8 | b[at + 1]; }
inline std::uint32_t be32(Bytes b, std::size_t at) noexcept { return be16(b, at) << 16 | be16(b, at + 2); }
inline std::uint32_t le16(Bytes b, std::size_t at) noexcept { return std::uint32_t{b[at + 1]} << 8 | b[at]; }
inline std::uint32_t le24(Bytes b, std::size_t at) noexcept { return le16(b, at) | std::uint32_t{b[at + 2]} << 16; }
inline std::uint32_t le32(Bytes b, std::size_t at) noexcept { return le16(b, at) | le16(b, at + 2) << 16; }

}  // namespace yat::spec::detail
