// `RemoteError`: how every operation of a sync remote fails.
//
// A kind from a fixed list of ten, the delay the server asked for before another
// attempt (from a Retry-After answer), and the underlying error as its source.
// Failures a remote detects itself carry neither delay nor source. Move-only: the
// source is exclusively owned.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace yat::sync {

enum class RemoteErrorKind : std::uint8_t {
    Unauthorized = 0,         // the server answered 401
    Forbidden = 1,            // 403
    InsufficientStorage = 2,  // 507, or a full disk or quota locally
    Unavailable = 3,          // 423, 429, 5xx but 507, transport failures, deferred requests
    TooLarge = 4,             // a size limit was exceeded
    Invalid = 5,              // the request cannot be formed: endpoint, path, href, entity tag
    Conflict = 6,             // the remote state is not what the operation requires
    NotFound = 7,             // 404 where the operation does not expect it
    BadResponse = 8,          // any other status, a redirect, bad XML, a reply the remote rejects
    LocalFailure = 9,         // any other local I/O error
};

// "Unauthorized", "Forbidden", ...
std::string_view kind_name(RemoteErrorKind kind) noexcept;

// The disk is full or a quota is exceeded (ENOSPC, EDQUOT): the two local
// failures that read as InsufficientStorage wherever a local I/O error is judged.
bool is_storage_full(std::error_code error) noexcept;

// An error object in a source chain: a display text and its own optional source.
class ErrorSource {
public:
    virtual ~ErrorSource() = default;
    virtual std::string display() const = 0;
    virtual const ErrorSource* source() const noexcept { return nullptr; }
};

// A local I/O error as a source.
class IoErrorSource final : public ErrorSource {
public:
    explicit IoErrorSource(std::error_code code) : code_(code) {}
    std::string display() const override { return code_.message(); }
    std::error_code code() const noexcept { return code_; }

private:
    std::error_code code_;
};

struct RemoteError {
    RemoteErrorKind kind = RemoteErrorKind::BadResponse;
    std::optional<std::chrono::nanoseconds> retry_after;
    std::unique_ptr<ErrorSource> source;

    RemoteError() = default;
    // A failure the remote detected itself: no source, no retry delay.
    explicit RemoteError(RemoteErrorKind k) : kind(k) {}
    RemoteError(RemoteErrorKind k, std::optional<std::chrono::nanoseconds> retry, std::unique_ptr<ErrorSource> src)
        : kind(k), retry_after(retry), source(std::move(src)) {}

    // A local I/O error: InsufficientStorage when the disk is full or a quota is
    // exceeded, else LocalFailure; the error is the source.
    static RemoteError from_io(std::error_code error);
};

}  // namespace yat::sync
