// The user's data protection: bytes sealed so that only the same user can open
// them again, the shape of CryptProtectData and CryptUnprotectData.
//
// Over Linux a blob is "YATDP001", a random 24-byte nonce and a libsodium secret
// box of the bytes under the user's key: 32 random bytes in
// "yat-data-protection/user.key" of the user's configuration base (an absolute
// `XDG_CONFIG_HOME`, else `$HOME/.config`; never `YAT_DATA_DIR`, so a copied data
// folder opens nowhere else). The key's folder is private (0700, this user); the
// file is this user's regular 32-byte file without group or other bits, or it is
// refused. There is no built-in or derived key: without a key file, protecting
// makes one (unless told not to) and unprotecting fails. A key that is there but
// refused is never replaced; the failure's text names the key file's problem.
//
// Any thread; nothing is cached, the key is read per call into locked,
// wiped memory.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "yat/base/secret_text.hpp"

namespace yat::platform {

// The failure of a call: a system error code and its message text.
struct DataProtectionError {
    std::uint32_t code = 0;
    std::string message;
};

// No usable key for the user: missing, refused or not to be made
// (ERROR_NO_SUCH_LOGON_SESSION).
inline constexpr std::uint32_t kNoSuchLogonSession = 1312;
// The blob is not one this user's key sealed (ERROR_INVALID_DATA).
inline constexpr std::uint32_t kInvalidData = 13;

// Whether sealing may make the user's key when there is none. A caller that still
// holds data sealed under a key that went missing refuses: a new key would make
// that data unreadable for good, and hide why.
enum class MissingKey : std::uint8_t { Make, Refuse };

// Seals `plain`; the blob is not secret.
[[nodiscard]] std::expected<std::string, DataProtectionError> crypt_protect_data(std::string_view plain,
                                                                                 MissingKey missing = MissingKey::Make);

// Opens a blob sealed by `crypt_protect_data` under this user's key.
[[nodiscard]] std::expected<SecretText, DataProtectionError> crypt_unprotect_data(std::string_view blob);

}  // namespace yat::platform
