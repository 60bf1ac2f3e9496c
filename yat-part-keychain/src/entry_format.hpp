// The bytes of one entry file, and the names the store accepts.
//
//   0   8  "YATKEYCH"
//   8   1  format version 1
//   9   1  access policy 0, 1 or 2
//   10  2  N, the name's length, little-endian
//   12  N  the name, byte for byte as written
//   12+N   the protected secret, to the end of the file
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yat/keychain/keychain.hpp"

namespace yat::keychain {

// 1 to 128 bytes of UTF-8 without a code point of U+0000..U+001F or U+007F..U+009F.
bool valid_entry_name(std::string_view name) noexcept;

std::string encode_entry(std::string_view name, AccessPolicy policy, std::string_view protected_bytes);

struct DecodedEntry {
    AccessPolicy policy;
    std::string_view protected_bytes;  // borrowed from the file's content
};
// None when the content is malformed or belongs to another name.
std::optional<DecodedEntry> decode_entry(std::string_view content, std::string_view expected_name) noexcept;

// The largest file a write makes; anything larger is not ours and is never read whole.
std::size_t max_entry_file_size() noexcept;

}  // namespace yat::keychain
