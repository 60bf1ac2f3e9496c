// Inflate (raw deflate data, no zlib header) with an output limit, for reading the
// rows of a picture up to one row: it stops, without error, once the output holds
// `limit` bytes, checked before each block and after each symbol. A stored block or
// a copy under way still finishes, so the output may pass the limit by a block's
// bytes. The whole output is the window, and the end of the data (checksum or
// anything else after the final block) is never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace yat::script::png {

std::expected<std::vector<std::uint8_t>, std::string> inflate(std::span<const std::uint8_t> data,
                                                              std::size_t limit);

}  // namespace yat::script::png
