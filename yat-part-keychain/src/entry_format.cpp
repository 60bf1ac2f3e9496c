#include "entry_format.hpp"

#include "yat/base/utf8.hpp"

namespace yat::keychain {

namespace {
constexpr std::string_view kMagic = "YATKEYCH";
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHead = 12;
// The data protection's own overhead on a sealed secret.
constexpr std::size_t kProtectionOverhead = 8 + 24 + 16;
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

std::string encode_entry(std::string_view name, AccessPolicy policy, std::string_view protected_bytes) {
    std::string out;
    out.reserve(kHead + name.size() + protected_bytes.size());
    out.append(kMagic);
    out.push_back(static_cast<char>(kVersion));
    out.push_back(static_cast<char>(policy));
    out.push_back(static_cast<char>(name.size() & 0xFF));
    out.push_back(static_cast<char>((name.size() >> 8) & 0xFF));
    out.append(name);
    out.append(protected_bytes);
    return out;
}

std::optional<DecodedEntry> decode_entry(std::string_view content, std::string_view expected_name) noexcept {
    if (content.size() < kHead || !content.starts_with(kMagic)) return std::nullopt;
    if (static_cast<std::uint8_t>(content[8]) != kVersion) return std::nullopt;
    const auto policy = static_cast<std::uint8_t>(content[9]);
    if (policy >= 3) return std::nullopt;
    const std::size_t length =
        static_cast<std::uint8_t>(content[10]) | (static_cast<std::size_t>(static_cast<std::uint8_t>(content[11])) << 8);
    if (kHead + length > content.size()) return std::nullopt;
    const std::string_view stored = content.substr(kHead, length);
    if (!is_valid_utf8(stored) || stored != expected_name) return std::nullopt;
    return DecodedEntry{static_cast<AccessPolicy>(policy), content.substr(kHead + length)};
}

std::size_t max_entry_file_size() noexcept {
    return kHead + kMaxEntryNameBytes + kProtectionOverhead + kMaxSecretBytes;
}

}  // namespace yat::keychain
