// Every failure of the model store is a `StoreError` value; nothing is thrown.
//
// Its display form, "{kind}: {message}", is also what the store publishes on its
// `last_error` signal when work that has no caller to report to fails. Misuse of
// the store (taking the driver twice, re-entrant borrows) is not a `StoreError`
// but a Panic.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <fmt/core.h>

namespace yat::persistence {

enum class ErrorKind : std::uint8_t {
    Closed,
    Busy,
    Cancelled,
    Panicked,
    CommittedRefreshFailed,
    Driver,
    Schema,
    BadKey,
    Decode,
    Unsupported,
    Deny,
};

std::string_view kind_name(ErrorKind kind) noexcept;

struct StoreError {
    std::string message;
    ErrorKind kind = ErrorKind::Driver;

    // "Driver: no such table: x"
    std::string display() const;
};

template <class T = void>
using StoreResult = std::expected<T, StoreError>;

inline std::unexpected<StoreError> store_error(ErrorKind kind, std::string message) {
    return std::unexpected(StoreError{std::move(message), kind});
}

}  // namespace yat::persistence

template <>
struct fmt::formatter<yat::persistence::ErrorKind> : fmt::formatter<std::string_view> {
    auto format(yat::persistence::ErrorKind kind, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(yat::persistence::kind_name(kind), ctx);
    }
};
