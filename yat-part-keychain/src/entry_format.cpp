/*
 * Builds and takes apart the two nested byte layouts of an entry: the outer file, whose head can
 * be read without a key, and the text that goes inside the seal. On a write, sealed_text makes the
 * inner bytes, the caller seals them, and encode_entry puts the head in front of the result. On a
 * read the order is reversed: decode_entry checks the head and hands out the sealed part, the
 * caller opens it, and secret_in_sealed_text compares the inner copy with the name and policy the
 * caller expects. No state is kept between calls.
 */
#include "entry_format.hpp"

#include "yat/base/utf8.hpp"

namespace yat::keychain {

namespace {
constexpr std::string_view kMagic = "YATKEYCH";
constexpr std::uint8_t kOldVersion = 1;
constexpr std::uint8_t kVersion = 2;
constexpr std::size_t kHead = 12;
// The policy byte and the name's length that open the sealed text.
constexpr std::size_t kSealedHead = 3;
// The data protection's own overhead on a sealed text.
constexpr std::size_t kProtectionOverhead = 8 + 24 + 16;

// The caller must have checked that at + 1 lies inside bytes. The casts through uint8_t keep a
// byte of 0x80 or more from turning negative: 2C 01 gives 0x2C + (0x01 << 8) = 300.
std::size_t length_at(std::string_view bytes, std::size_t at) noexcept {
    return static_cast<std::uint8_t>(bytes[at]) |
           (static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8);
}

// The policy byte and the name's length, little-endian.
std::string policy_and_length(AccessPolicy policy, std::size_t length) {
    return {static_cast<char>(policy), static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF)};
}
}  // namespace

bool valid_entry_name(std::string_view name) noexcept {
    if (name.empty() || name.size() > kMaxEntryNameBytes || !is_valid_utf8(name)) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7F) return false;
        // U+0080..U+009F are C2 80..C2 9F; in valid UTF-8 a C2 always leads.
        if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F) return false;
    }
    return true;
}

Secret sealed_text(std::string_view name, AccessPolicy policy, const Secret& secret) {
    return Secret::joined({policy_and_length(policy, name.size()), name, secret.view()});
}

std::optional<std::string_view> secret_in_sealed_text(std::string_view opened, std::string_view name,
                                                      AccessPolicy policy) noexcept {
    if (opened.size() < kSealedHead || static_cast<std::uint8_t>(opened[0]) != static_cast<std::uint8_t>(policy))
        return std::nullopt;
    const std::size_t length = length_at(opened, 1);
    // The length is read from the opened bytes and can be as much as 65535, so it is held against
    // their size first; a start past the end would make the substr below throw inside a noexcept
    // function.
    if (kSealedHead + length > opened.size() || opened.substr(kSealedHead, length) != name) return std::nullopt;
    return opened.substr(kSealedHead + length);
}

std::string encode_entry(std::string_view name, AccessPolicy policy, std::string_view sealed) {
    std::string out;
    out.reserve(kHead + name.size() + sealed.size());
    out.append(kMagic);
    out.push_back(static_cast<char>(kVersion));
    out.append(policy_and_length(policy, name.size()));
    out.append(name);
    out.append(sealed);
    return out;
}

std::expected<DecodedEntry, EntryProblem> decode_entry(std::string_view content,
                                                       std::string_view expected_name) noexcept {
    if (content.size() < kHead || !content.starts_with(kMagic)) return std::unexpected(EntryProblem::Malformed);
    const auto version = static_cast<std::uint8_t>(content[8]);
    if (version != kVersion && version != kOldVersion) return std::unexpected(EntryProblem::Malformed);
    const auto policy = static_cast<std::uint8_t>(content[9]);
    if (policy >= 3) return std::unexpected(EntryProblem::Malformed);
    const std::size_t length = length_at(content, 10);
    if (kHead + length > content.size()) return std::unexpected(EntryProblem::Malformed);
    const std::string_view stored = content.substr(kHead, length);
    if (!is_valid_utf8(stored) || stored != expected_name) return std::unexpected(EntryProblem::Malformed);
    // Only a well-formed old file of this very name is told apart, so that its
    // text can say what to do; it is still never opened.
    if (version == kOldVersion) return std::unexpected(EntryProblem::OldForm);
    return DecodedEntry{static_cast<AccessPolicy>(policy), content.substr(kHead + length)};
}

std::size_t max_entry_file_size() noexcept {
    // With names of 128 bytes and secrets of 65536 this is 12 + 128 + 48 + 3 + 128 + 65536 = 65855
    // bytes; the name counts twice because a copy of it is sealed with the secret.
    return kHead + kMaxEntryNameBytes + kProtectionOverhead + kSealedHead + kMaxEntryNameBytes + kMaxSecretBytes;
}

}  // namespace yat::keychain
