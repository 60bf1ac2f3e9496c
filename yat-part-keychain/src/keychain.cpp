/*
 * Keeps each secret as one sealed file in a private folder, and asks for the user's consent before
 * opening those whose policy demands it. A write checks its arguments, seals the secret together
 * with its name and policy, and then replaces the entry's file under a lock. A read checks the
 * file's head, opens the seal and delivers the result through a completion slot, either before
 * read_secret returns or later from the consent callback. The sealing key is not kept here: the
 * platform's data protection calls find or make it, and a write tells them whether making one is
 * allowed.
 */
#include "yat/keychain/keychain.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "entry_format.hpp"
#include "yat/base/unique_fd.hpp"
#include "yat/base/white_space.hpp"
#include "yat/biometrics/consent.hpp"
#include "yat/platform/dpapi.hpp"
#include "yat/base/private_files.hpp"
#include "yat/spec/app_paths.hpp"

namespace yat::keychain {

namespace fs = std::filesystem;
namespace bio = yat::biometrics;

namespace {

// Held by writes and removes around their file operations; reads never take it.
std::mutex& keychain_lock() {
    static auto* lock = new std::mutex();  // leaked: a detached prompt thread may outlive statics
    return *lock;
}

std::atomic<bool> fault_set{false};
std::atomic<FileStep> fault_step{FileStep::Write};
std::atomic<int> fault_error{0};

// Called by the file replacement at its steps; 0 lets the step go on, and another value is the
// errno it should fail with. Each step other than Write counts as Rename here.
int injected_fault(yat::ReplaceStep step) noexcept {
    const FileStep mine = step == yat::ReplaceStep::Write ? FileStep::Write : FileStep::Rename;
    if (!fault_set.load() || fault_step.load() != mine) return 0;
    return fault_error.load();
}

constexpr std::string_view kOldFormText =
    "the entry was written in an older form that does not bind the secret to its name; it must be entered again";

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

std::unexpected<KeychainError> error(KeychainError::Kind kind, std::string message = {}) {
    return std::unexpected(KeychainError(kind, std::move(message)));
}

std::optional<fs::path> store_folder() {
    auto data = yat::spec::data_dir();
    if (!data) return std::nullopt;
    return *data / "yat-keychain";
}

using Fd = ::yat::UniqueFd;

enum class ReadProblem { Missing, Oversized, Io };
struct ReadFailure {
    ReadProblem problem;
    // An errno value, which the caller turns into text for Io; it stays 0 for Oversized, where no
    // system call failed.
    int error = 0;
};

std::expected<std::string, ReadFailure> read_file(const fs::path& path) {
    // With O_NOFOLLOW a symbolic link in the entry's place makes the open fail with ELOOP, so the
    // read ends as Io and the link's target is not looked at.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        const int failure = errno;
        return std::unexpected(ReadFailure{failure == ENOENT ? ReadProblem::Missing : ReadProblem::Io, failure});
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(ReadFailure{ReadProblem::Io, errno});
    // A directory can be opened with O_RDONLY, so the kind of file has to be checked on the open
    // descriptor before st_size is used as a length.
    if (!S_ISREG(info.st_mode)) return std::unexpected(ReadFailure{ReadProblem::Io, EISDIR});
    if (static_cast<std::uint64_t>(info.st_size) > max_entry_file_size())
        return std::unexpected(ReadFailure{ReadProblem::Oversized});
    // A file of 100 bytes gets a buffer of 101: the first read usually returns 100 and the next
    // returns 0, which ends the loop. If all 101 bytes fill up, the file has grown since fstat and
    // is given up as Oversized.
    std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t got_total = 0;
    for (;;) {
        // One byte of room more than the size seen: a file that grew is read no further.
        const ssize_t got = ::read(fd.get(), content.data() + got_total, content.size() - got_total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(ReadFailure{ReadProblem::Io, errno});
        if (got == 0) break;
        got_total += static_cast<std::size_t>(got);
        if (got_total == content.size()) return std::unexpected(ReadFailure{ReadProblem::Oversized});
    }
    content.resize(got_total);
    return content;
}

// Opens the sealed text and checks that it was sealed for this name and policy.
// Only data that does not open or does not match is Corrupt; a key that is
// missing or refused is the store being unavailable, with the key's problem said.
KeychainResult unprotect(std::string_view sealed, std::string_view name, AccessPolicy policy) {
    if (sealed.size() >= (std::uint64_t{1} << 32)) return error(KeychainError::Corrupt);
    auto opened = yat::platform::crypt_unprotect_data(sealed);
    if (!opened) {
        switch (opened.error().code) {
            case yat::platform::kInvalidData:
                return error(KeychainError::Corrupt);
            case yat::platform::kNoSuchLogonSession:
                return error(KeychainError::Unavailable, std::move(opened.error().message));
            default:
                return error(KeychainError::Failed, std::move(opened.error().message));
        }
    }
    const std::optional<std::string_view> secret = secret_in_sealed_text(opened->view(), name, policy);
    if (!secret) return error(KeychainError::Corrupt);
    // The secret is the tail of the opened text, so dropping everything before it leaves just the
    // secret in the buffer it was opened into, with no second copy made. For a name of 30 bytes
    // the part dropped is 3 + 30 = 33 bytes.
    opened->remove_prefix(opened->size() - secret->size());
    return std::move(*opened);
}

// Whether the folder may hold entries sealed under the user's key. A folder that
// cannot be listed counts as holding some: the answer guards a key from being
// made over them.
bool holds_entries(const fs::path& folder) {
    std::error_code io;
    fs::directory_iterator entries(folder, io);
    // A folder that does not exist yet is the normal state before the first write, so it counts as
    // empty and lets that write make a key.
    if (io) return io != std::errc::no_such_file_or_directory;
    for (const fs::directory_entry& entry : entries) {
        if (entry.path().extension() == ".yatk") return true;
    }
    return false;
}

// Platform is the one kind without a counterpart in KeychainError, so it leaves the switch and
// becomes Failed with the message and code in its text.
KeychainError consent_error(const bio::ConsentError& refusal) {
    switch (refusal.kind) {
        case bio::ConsentError::Canceled:
        case bio::ConsentError::Aborted: return KeychainError(KeychainError::Cancelled);
        case bio::ConsentError::RetriesExhausted: return KeychainError(KeychainError::Lockout);
        case bio::ConsentError::NotConfigured: return KeychainError(KeychainError::NotEnrolled);
        case bio::ConsentError::Busy: return KeychainError(KeychainError::Busy);
        case bio::ConsentError::DeviceNotPresent:
        case bio::ConsentError::DisabledByPolicy:
        case bio::ConsentError::NoOwnerWindow: return KeychainError(KeychainError::ConsentUnavailable);
        case bio::ConsentError::Platform: break;
    }
    return KeychainError(KeychainError::Failed, fmt::format("Windows Hello: {} ({})", refusal.message, refusal.code));
}

}  // namespace

// The SHA-256 digest gives every name a file name of the same length, 2 * 32 hex digits + 5 for
// the suffix = 69 characters, so slashes, spaces or long names cannot affect the path. The suffix
// is the one holds_entries looks for.
std::string entry_file_name(std::string_view name) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(name.data(), name.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2 + 5);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kDigits[digest[i] >> 4]);
        out.push_back(kDigits[digest[i] & 0x0F]);
    }
    out.append(".yatk");
    return out;
}

// Arguments and consent are checked before the disk is touched, and sealing comes before any data
// folder is made, so a refused write leaves no folder behind. UserPresence asks whether consent
// could be given but shows no prompt.
std::expected<void, KeychainError> write_secret(std::string_view name, const Secret& secret, AccessPolicy policy) {
    if (!valid_entry_name(name)) return error(KeychainError::InvalidName);
    if (secret.size() > kMaxSecretBytes) return error(KeychainError::SecretTooLarge);
    if (policy == AccessPolicy::UserPresence) {
        switch (bio::consent_availability()) {
            case bio::ConsentAvailability::Available: break;
            case bio::ConsentAvailability::NotConfigured: return error(KeychainError::NotEnrolled);
            case bio::ConsentAvailability::Busy: return error(KeychainError::Busy);
            case bio::ConsentAvailability::DeviceNotPresent:
            case bio::ConsentAvailability::DisabledByPolicy:
            case bio::ConsentAvailability::Undetermined: return error(KeychainError::ConsentUnavailable);
        }
    }
    const std::optional<fs::path> folder = store_folder();
    if (!folder) return error(KeychainError::Unavailable);

    // Entries already there were sealed under the user's key: when it has gone
    // missing, a new one would leave them unreadable for good.
    const bool entries_exist = holds_entries(*folder);
    auto sealed = yat::platform::crypt_protect_data(
        sealed_text(name, policy, secret).view(),
        entries_exist ? yat::platform::MissingKey::Refuse : yat::platform::MissingKey::Make);
    if (!sealed) {
        // Just the low 16 bits are compared, so the code is recognised whether or not the higher
        // bits carry something else.
        if ((sealed.error().code & 0xFFFF) == yat::platform::kNoSuchLogonSession)
            return error(KeychainError::Unavailable, std::move(sealed.error().message));
        return error(KeychainError::Failed, std::move(sealed.error().message));
    }

    std::lock_guard lock(keychain_lock());
    std::error_code io;
    // The parent is made on its own with ordinary permissions; the private mode is meant for the
    // entry folder alone.
    fs::create_directories(folder->parent_path(), io);
    if (io) return error(KeychainError::Failed, io.message());
    // Only this user may list or replace the entry files.
    if (!yat::make_private_folder(*folder))
        return error(KeychainError::Failed, "the keychain folder cannot be made private to this user");

    const fs::path target = *folder / entry_file_name(name);
    const std::string entry = encode_entry(name, policy, *sealed);
    auto written = yat::replace_file(target, entry);
    if (!written && written.error() == std::errc::too_many_symbolic_link_levels) {
        // A link planted in the private folder is replaced itself, never followed.
        if (::unlink(target.c_str()) == 0) written = yat::replace_file(target, entry);
    }
    if (!written) return error(KeychainError::Failed, written.error().message());
    yat::sync_folder(*folder);
    return {};
}

// The sink and the future share one slot, and each refusal completes the sink before the future is
// returned, so a first poll already finds the result. The checks run in the order name, reason,
// folder, file, head; an invalid name is therefore reported even when the reason is blank.
SecretFuture read_secret(std::string_view name, std::string_view reason) {
    KeychainSlot slot;
    SecretFuture future(slot);
    yat::core::CompletionSink<KeychainResult> sink(slot);
    if (!valid_entry_name(name)) {
        sink.complete(error(KeychainError::InvalidName));
        return future;
    }
    if (!has_non_white_space(reason)) {
        sink.complete(error(KeychainError::EmptyReason));
        return future;
    }
    const std::optional<fs::path> folder = store_folder();
    if (!folder) {
        sink.complete(error(KeychainError::Unavailable));
        return future;
    }
    auto content = read_file(*folder / entry_file_name(name));
    if (!content) {
        switch (content.error().problem) {
            case ReadProblem::Missing: sink.complete(error(KeychainError::NotFound)); break;
            case ReadProblem::Oversized: sink.complete(error(KeychainError::Corrupt)); break;
            case ReadProblem::Io: sink.complete(error(KeychainError::Failed, errno_text(content.error().error))); break;
        }
        return future;
    }
    // The entry's sealed part is a view into content, so content has to stay alive and unchanged
    // while entry is used.
    const auto entry = decode_entry(*content, name);
    if (!entry) {
        sink.complete(entry.error() == EntryProblem::OldForm ? error(KeychainError::Corrupt, std::string(kOldFormText))
                                                             : error(KeychainError::Corrupt));
        return future;
    }
    // This policy comes from the unsealed head and can have been edited. That gains nothing:
    // unprotect compares it with the sealed copy, so a 2 changed to 0 skips the prompt but ends as
    // Corrupt.
    if (entry->policy != AccessPolicy::UserPresence) {
        sink.complete(unprotect(entry->sealed, name, entry->policy));
        return future;
    }
    // The callback can run after this function has returned, when content and the caller's views
    // may be gone, so it owns copies of all it needs. The sealed bytes were read before the
    // prompt, so a write made while the prompt is shown does not change what this read returns.
    bio::request_consent(std::string(reason), [sealed = std::string(entry->sealed), name = std::string(name),
                                               sink = std::move(sink)](bio::ConsentOutcome outcome) mutable {
        if (outcome) {
            sink.complete(unprotect(sealed, name, AccessPolicy::UserPresence));
        } else {
            sink.complete(std::unexpected(consent_error(outcome.error())));
        }
    });
    return future;
}

// Needs neither the key nor consent, so an entry that can no longer be opened can still be
// removed. The folder is left in place.
std::expected<void, KeychainError> remove_secret(std::string_view name) {
    if (!valid_entry_name(name)) return error(KeychainError::InvalidName);
    const std::optional<fs::path> folder = store_folder();
    if (!folder) return error(KeychainError::Unavailable);
    const fs::path target = *folder / entry_file_name(name);
    std::lock_guard lock(keychain_lock());
    if (::unlink(target.c_str()) != 0) {
        const int failure = errno;
        if (failure == ENOENT) return error(KeychainError::NotFound);
        return error(KeychainError::Failed, errno_text(failure));
    }
    return {};
}

// The step and the error are stored before the flag is raised, so a hook that sees the flag also
// sees the values belonging to it. An empty argument lowers the flag and takes the hook out again.
void set_file_fault(std::optional<FileFault> fault) noexcept {
    if (fault) {
        fault_step.store(fault->step);
        fault_error.store(fault->error);
    }
    fault_set.store(fault.has_value());
    yat::set_replace_fault_hook(fault ? &injected_fault : nullptr);
}

}  // namespace yat::keychain
