/*
 * Seals and opens data under a per-user secret key kept in a file, using libsodium's secretbox.
 * crypt_protect_data prepares a private folder, loads user.key or makes it when it is missing and
 * the caller allows that, then writes a blob of magic, random nonce, MAC and encrypted text.
 * crypt_unprotect_data checks the blob's shape first, then the folder and key, and creates nothing
 * on disk. Both use the same key file, so a blob opens only while that file holds the key that
 * sealed it. Failures come back as a code with a message.
 */
#include "yat/platform/dpapi.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "yat/base/unique_fd.hpp"
#include "yat/base/env.hpp"
#include "yat/base/private_files.hpp"

namespace yat::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "YATDP001";
// A blob is 8 bytes of magic, 24 of nonce, 16 of MAC and then the encrypted text, so kHeader is 32
// and a 5-byte text gives 53 bytes.
constexpr std::size_t kHeader = kMagic.size() + crypto_secretbox_NONCEBYTES;
constexpr std::uint32_t kGenFailure = 31;

DataProtectionError failure(std::uint32_t code, std::string message) { return {code, std::move(message)}; }

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// The key in memory that is locked, guarded and wiped when freed.
class KeyBuffer {
public:
    // sodium_malloc gives null when it cannot provide the memory, so a new buffer is tested before
    // use.
    KeyBuffer() : bytes_(static_cast<unsigned char*>(sodium_malloc(crypto_secretbox_KEYBYTES))) {}
    KeyBuffer(KeyBuffer&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}
    KeyBuffer& operator=(KeyBuffer&& other) noexcept {
        // The old key moves into other and is wiped when that is destroyed.
        std::swap(bytes_, other.bytes_);
        return *this;
    }
    ~KeyBuffer() { sodium_free(bytes_); }
    unsigned char* get() const noexcept { return bytes_; }
    explicit operator bool() const noexcept { return bytes_ != nullptr; }

private:
    unsigned char* bytes_;
};

using Fd = ::yat::UniqueFd;

// The user's configuration base; the data directory override is ignored on
// purpose, so the key never sits beside the data it opens.
std::optional<fs::path> key_folder() {
    // A relative or empty value is passed over, since it would tie the key's place to the working
    // directory.
    if (auto config = env_utf8("XDG_CONFIG_HOME"); config && config->starts_with('/'))
        return fs::path(*config) / "yat-data-protection";
    if (auto home = env_utf8("HOME"); home && home->starts_with('/'))
        return fs::path(*home) / ".config" / "yat-data-protection";
    return std::nullopt;
}

bool folder_is_private(const fs::path& folder) {
    // lstat, so a link to a folder fails the directory test. Mode 0700 passes; 0750 leaves 050
    // under the mask and fails.
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

std::string folder_problem(const fs::path& folder) {
    return fmt::format("the data protection folder {} is open to other users or not this user's folder",
                       folder.string());
}

// Only Missing lets crypt_protect_data make a key. Everything else, even a lack of memory, is
// Refused, so an existing key file is left alone.
enum class KeyProblem { Missing, Refused };
struct KeyFailure {
    KeyProblem problem;
    std::string message;
};

// The texts name the key file and what is wrong with it, so the user can mend it
// rather than take a refused key for damaged data.
std::expected<KeyBuffer, KeyFailure> load_key(const fs::path& file) {
    // Opened first and examined through the descriptor, so the file checked is the file read even
    // if the name changes meanwhile. O_NOFOLLOW turns a link at the last path step into ELOOP.
    Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT)
            return std::unexpected(
                KeyFailure{KeyProblem::Missing, fmt::format("the data protection key {} is missing", file.string())});
        if (error == ELOOP)
            return std::unexpected(KeyFailure{
                KeyProblem::Refused, fmt::format("the data protection key {} is a symbolic link", file.string())});
        return std::unexpected(KeyFailure{
            KeyProblem::Refused,
            fmt::format("the data protection key {} cannot be opened: {}", file.string(), errno_text(error))});
    }
    const auto refused = [&](std::string_view problem) {
        return std::unexpected(
            KeyFailure{KeyProblem::Refused, fmt::format("the data protection key {} {}", file.string(), problem)});
    };
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return refused(fmt::format("cannot be examined: {}", errno_text(errno)));
    if (!S_ISREG(info.st_mode)) return refused("is not a regular file");
    if (info.st_uid != ::geteuid()) return refused("belongs to another user");
    // The mask looks at the group and other bits only: 0640 leaves 040 and is refused, 0400
    // passes.
    if ((info.st_mode & 077) != 0)
        return refused(fmt::format("is open to other users (mode {:04o}; it must be 0600)", info.st_mode & 07777));
    if (info.st_size != static_cast<off_t>(crypto_secretbox_KEYBYTES))
        return refused(fmt::format("holds {} bytes, not {}", info.st_size, crypto_secretbox_KEYBYTES));
    KeyBuffer key;
    if (!key) return std::unexpected(KeyFailure{KeyProblem::Refused, "no memory for the data protection key"});
    std::size_t done = 0;
    // A read may return fewer bytes than asked. Zero means the file ended early, which is a
    // refusal and not a short key.
    while (done < crypto_secretbox_KEYBYTES) {
        const ssize_t got = ::read(fd.get(), key.get() + done, crypto_secretbox_KEYBYTES - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return refused("cannot be read");
        done += static_cast<std::size_t>(got);
    }
    return key;
}

// Writes a fresh key under a name of its own and links it into place: `link`
// never replaces, so of processes racing to make the key exactly one wins and
// every one of them goes on with the winner's file.
std::expected<void, std::string> make_key(const fs::path& folder, const fs::path& file) {
    unsigned char tag[8];
    randombytes_buf(tag, sizeof tag);
    char hex[sizeof tag * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, tag, sizeof tag);
    const fs::path temporary = folder / fmt::format("user.key.{}.{}.tmp", ::getpid(), hex);
    // The mode is 0600 from the start, as load_key demands, and O_EXCL refuses a name already in
    // use.
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) return std::unexpected(errno_text(errno));
    KeyBuffer key;
    if (!key) {
        ::unlink(temporary.c_str());
        return std::unexpected("no memory for the data protection key");
    }
    crypto_secretbox_keygen(key.get());
    std::size_t done = 0;
    int error = 0;
    while (done < crypto_secretbox_KEYBYTES && error == 0) {
        const ssize_t put = ::write(fd.get(), key.get() + done, crypto_secretbox_KEYBYTES - done);
        if (put < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so EIO stands in and ends the loop.
        if (put <= 0) error = put < 0 ? errno : EIO;
        else done += static_cast<std::size_t>(put);
    }
    // Flushed before the link below, so that user.key does not appear before its bytes were
    // written out.
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    // release gives the descriptor up, so the destructor does not close it again; an earlier error
    // is kept.
    if (::close(fd.release()) != 0 && error == 0) error = errno;
    // EEXIST means another process linked its key first, which counts as success.
    if (error == 0 && ::link(temporary.c_str(), file.c_str()) != 0 && errno != EEXIST) error = errno;
    ::unlink(temporary.c_str());
    if (error != 0) return std::unexpected(errno_text(error));
    return {};
}

// sodium_init returns 1 when it already ran, so repeated calls pass.
bool sodium_ready() { return sodium_init() >= 0; }

}  // namespace

std::expected<std::string, DataProtectionError> crypt_protect_data(std::string_view plain, MissingKey missing) {
    if (!sodium_ready()) return std::unexpected(failure(kGenFailure, "the cryptography library cannot start"));
    const std::optional<fs::path> folder = key_folder();
    if (!folder) return std::unexpected(failure(kNoSuchLogonSession, "no configuration folder for the user's key"));
    std::error_code io;
    fs::create_directories(folder->parent_path(), io);
    if (!make_private_folder(*folder))
        return std::unexpected(failure(kNoSuchLogonSession, folder_problem(*folder)));
    const fs::path file = *folder / "user.key";
    auto key = load_key(file);
    if (!key && key.error().problem == KeyProblem::Missing && missing == MissingKey::Make) {
        if (auto made = make_key(*folder, file); !made)
            return std::unexpected(
                failure(kNoSuchLogonSession, fmt::format("the data protection key cannot be made: {}", made.error())));
        // Read back from the file and not kept from make_key, because the file may hold another
        // process's key.
        key = load_key(file);
    }
    // Neither a key the caller would not have made again nor one that is there but
    // refused is replaced: what the old key sealed would be lost for good.
    if (!key && key.error().problem == KeyProblem::Missing)
        return std::unexpected(failure(
            kNoSuchLogonSession, key.error().message + "; no new key is made while data sealed under it remains"));
    if (!key) return std::unexpected(failure(kNoSuchLogonSession, std::move(key.error().message)));

    std::string blob(kHeader + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    std::memcpy(out, kMagic.data(), kMagic.size());
    unsigned char* nonce = out + kMagic.size();
    // A fresh nonce for each call, since reusing one under the same key would expose the texts.
    // Sealing the same text twice gives different blobs.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + kHeader, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key->get());
    return blob;
}

std::expected<SecretText, DataProtectionError> crypt_unprotect_data(std::string_view blob) {
    if (!sodium_ready()) return std::unexpected(failure(kGenFailure, "the cryptography library cannot start"));
    // The length test covers the fixed parts, so the subtraction for plain_size cannot wrap. A
    // blob of exactly 48 bytes holds an empty text.
    if (blob.size() < kHeader + crypto_secretbox_MACBYTES || !blob.starts_with(kMagic))
        return std::unexpected(failure(kInvalidData, "the data is not a protected blob"));
    const std::optional<fs::path> folder = key_folder();
    if (!folder) return std::unexpected(failure(kNoSuchLogonSession, "no configuration folder for the user's key"));
    if (!folder_is_private(*folder)) {
        std::error_code io;
        // symlink_status does not follow links, so a dangling link is reported as a bad folder and
        // not as a missing key.
        const bool there = fs::exists(fs::symlink_status(*folder, io));
        return std::unexpected(failure(kNoSuchLogonSession, there ? folder_problem(*folder)
                                                                  : fmt::format("the data protection key {} is missing",
                                                                                (*folder / "user.key").string())));
    }
    auto key = load_key(*folder / "user.key");
    if (!key) return std::unexpected(failure(kNoSuchLogonSession, std::move(key.error().message)));

    // For a 53-byte blob this is 53 - 32 - 16 = 5. The buffer gets one byte more, so the request
    // is not zero for an empty text.
    const std::size_t plain_size = blob.size() - kHeader - crypto_secretbox_MACBYTES;
    // Opened straight into guarded memory that is wiped when freed; never into
    // a plain string.
    auto* plain = static_cast<unsigned char*>(sodium_malloc(plain_size + 1));
    if (plain == nullptr) return std::unexpected(failure(kGenFailure, "no memory for the opened data"));
    const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
    // The MAC is checked before anything is decrypted, so a wrong key and altered data fail alike.
    if (crypto_secretbox_open_easy(plain, in + kHeader, blob.size() - kHeader, in + kMagic.size(), key->get()) != 0) {
        sodium_free(plain);
        return std::unexpected(failure(kInvalidData, "the protected data does not open under this user's key"));
    }
    SecretText secret(std::string_view(reinterpret_cast<const char*>(plain), plain_size));
    sodium_free(plain);
    return secret;
}

}  // namespace yat::platform
