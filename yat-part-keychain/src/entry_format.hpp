// The bytes of one entry file, and the names the store accepts.
//
//   0   8  "YATKEYCH"
//   8   1  format version 2
//   9   1  access policy 0, 1 or 2
//   10  2  N, the name's length, little-endian
//   12  N  the name, byte for byte as written
//   12+N   the sealed text, to the end of the file
//
// The sealed text is the data protection's seal of the policy byte, N, the name
// and then the secret. The head is there to be checked before anything is opened;
// the copy inside the seal is what binds the secret to its name and policy, so an
// entry moved to another name or given another policy opens but does not match.
//
// Version 1 sealed the secret alone. Such a file cannot be told apart from one
// made by copying another entry's sealed bytes under this name, so it is never
// opened: its entry has to be entered again.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "yat/keychain/keychain.hpp"

namespace yat::keychain {

// 1 to 128 bytes of UTF-8 without a code point of U+0000..U+001F or U+007F..U+009F.
bool valid_entry_name(std::string_view name) noexcept;

// What is sealed: the policy, the name and the secret, in the secret's own wiped buffer.
Secret sealed_text(std::string_view name, AccessPolicy policy, const Secret& secret);
// The secret inside an opened sealed text; none when it was sealed for another
// name or policy, or is malformed.
std::optional<std::string_view> secret_in_sealed_text(std::string_view opened, std::string_view name,
                                                      AccessPolicy policy) noexcept;

std::string encode_entry(std::string_view name, AccessPolicy policy, std::string_view sealed);

struct DecodedEntry {
    AccessPolicy policy;
    std::string_view sealed;  // borrowed from the file's content
};
enum class EntryProblem : std::uint8_t {
    Malformed,  // not an entry file, or another name's
    OldForm,    // written by the version that sealed the secret alone
};
std::expected<DecodedEntry, EntryProblem> decode_entry(std::string_view content,
                                                       std::string_view expected_name) noexcept;

// The largest file a write makes; anything larger is not ours and is never read whole.
std::size_t max_entry_file_size() noexcept;

}  // namespace yat::keychain
