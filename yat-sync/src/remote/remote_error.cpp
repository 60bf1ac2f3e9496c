/*
 * Names error kinds for display and sorts local I/O errors by whether storage ran out.
 */
#include "yat/sync/remote_error.hpp"

#include <array>
#include <cerrno>

namespace yat::sync {

std::string_view kind_name(RemoteErrorKind kind) noexcept {
    // Indexed by enumerator value, so the order must follow the enum: Conflict = 6 picks the
    // seventh name.
    static constexpr std::array<std::string_view, 10> names{
        "Unauthorized", "Forbidden", "InsufficientStorage", "Unavailable", "TooLarge",
        "Invalid",      "Conflict",  "NotFound",            "BadResponse", "LocalFailure"};
    auto index = static_cast<std::size_t>(kind);
    // A value cast from outside the enum must not index past the array.
    return index < names.size() ? names[index] : "BadResponse";
}

bool is_storage_full(std::error_code error) noexcept {
    // `std::errc` has no quota enumerator, so EDQUOT is compared by raw value, in either category
    // that carries errno numbers.
    return error == std::errc::no_space_on_device ||
           (error.category() == std::generic_category() && error.value() == EDQUOT) ||
           (error.category() == std::system_category() && error.value() == EDQUOT);
}

RemoteError RemoteError::from_io(std::error_code error) {
    return RemoteError(is_storage_full(error) ? RemoteErrorKind::InsufficientStorage : RemoteErrorKind::LocalFailure,
                       std::nullopt, std::make_unique<IoErrorSource>(error));
}

}  // namespace yat::sync
