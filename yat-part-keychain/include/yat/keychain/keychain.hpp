// The credential store: small secrets of the user, one protected file per entry
// in "<data_dir>/yat-keychain", named by the SHA-256 of the entry name in hex
// with ".yatk", so a file name never shows the entry's name.
//
// An entry is a name (1 to 128 bytes of UTF-8 without control characters), an
// access policy and up to 65536 secret bytes, sealed together with the user's
// data protection key: an entry's sealed bytes open only as that entry. Writing and removing are synchronous, serialised by one
// process-wide lock; a write replaces the entry file by a rename, so a reader
// sees the old file or the new one whole. Reading answers a `SecretFuture`: an
// entry written with `AccessPolicy::UserPresence` is released only after the
// user's consent, asked on the prompt thread; any other entry is read and
// opened before `read_secret` returns.
//
//     YAT_TRY(write_secret(key, Secret(password_view), AccessPolicy::Default));
//     auto result = co_await read_secret(key, reason);  // none: abandoned read
//
// The trap: a `Secret` wipes only its own buffer; every copy made from `view()`
// is the caller's to keep out of plain strings.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "yat/base/secret_text.hpp"
#include "yat/core/task/completion_slot.hpp"

namespace yat::keychain {

using Secret = yat::SecretText;

// Stored as one byte. Default and Alternate need no consent and behave alike.
enum class AccessPolicy : std::uint8_t { Default = 0, Alternate = 1, UserPresence = 2 };

struct KeychainError {
    enum Kind : std::uint8_t {
        InvalidName,         // empty, longer than 128 bytes, not UTF-8, or a control character
        EmptyReason,         // a read's reason is blank
        SecretTooLarge,      // more than 65536 bytes
        NotFound,            // no entry file
        Corrupt,             // malformed, another entry's file or sealed bytes, an edited policy, or it does not open
        Unavailable,         // no per-user data directory, or the data protection key is missing or refused
        Cancelled,           // consent cancelled or aborted
        Lockout,             // consent refused after too many attempts
        NotEnrolled,         // consent not configured for the user
        Busy,                // consent device busy, or another prompt of this process runs
        ConsentUnavailable,  // no consent device, disabled by policy, no owner window
        Failed,              // with a text: an I/O, data protection or consent platform failure
    };
    explicit KeychainError(Kind kind, std::string message = {}) : kind(kind), message(std::move(message)) {}

    Kind kind;
    // Failed: the failure's text. Unavailable: the key's problem, when it is one.
    // Corrupt: what to do, for an entry of the older form. Otherwise empty.
    std::string message;
    friend bool operator==(const KeychainError&, const KeychainError&) = default;
};

inline constexpr std::size_t kMaxEntryNameBytes = 128;
inline constexpr std::size_t kMaxSecretBytes = 65536;

using KeychainResult = std::expected<Secret, KeychainError>;
// One read's completion slot: a value not taken is wiped with the slot.
using KeychainSlot = yat::core::CompletionSlot<KeychainResult>;

// The outcome of one read: a secret, an error, or none when the read was
// abandoned (its consent prompt could not start). May be polled from any thread;
// dropping it early lets the read finish and wipes what it yields.
class SecretFuture {
public:
    explicit SecretFuture(KeychainSlot slot) : wait_(slot.wait()) {}

    std::optional<std::optional<KeychainResult>> poll(yat::core::Context& cx) { return wait_.poll(cx); }

private:
    KeychainSlot::Wait wait_;
};

// Writes or replaces the entry, policy included. For UserPresence it first asks
// (blocking) whether consent is available; no prompt is shown on a write.
[[nodiscard]] std::expected<void, KeychainError> write_secret(std::string_view name, const Secret& secret,
                                                              AccessPolicy policy);

// Reads the entry; `reason` is what a consent prompt shows and must not be blank.
[[nodiscard]] SecretFuture read_secret(std::string_view name, std::string_view reason);

// Deletes the entry file; the store folder stays.
[[nodiscard]] std::expected<void, KeychainError> remove_secret(std::string_view name);

// The entry's file name: 64 lowercase hex digits of SHA-256(name), then ".yatk".
std::string entry_file_name(std::string_view name);

// Test seam: the next writes fail at `step` with the errno value `error`, until
// cleared with none.
enum class FileStep : std::uint8_t { Write, Rename };
struct FileFault {
    FileStep step;
    int error;
};
void set_file_fault(std::optional<FileFault> fault) noexcept;

}  // namespace yat::keychain
