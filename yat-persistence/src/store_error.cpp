/*
 * Turns a store error into text of the form "Busy: message", with the kind's name taken from a
 * fixed set of cases.
 */
#include "yat/persistence/store_error.hpp"

#include <fmt/format.h>

namespace yat::persistence {

std::string_view kind_name(ErrorKind kind) noexcept {
    switch (kind) {
        case ErrorKind::Closed: return "Closed";
        case ErrorKind::Busy: return "Busy";
        case ErrorKind::Cancelled: return "Cancelled";
        case ErrorKind::Panicked: return "Panicked";
        case ErrorKind::CommittedRefreshFailed: return "CommittedRefreshFailed";
        case ErrorKind::Driver: return "Driver";
        case ErrorKind::Schema: return "Schema";
        case ErrorKind::BadKey: return "BadKey";
        case ErrorKind::Decode: return "Decode";
        case ErrorKind::Unsupported: return "Unsupported";
        case ErrorKind::Deny: return "Deny";
    }
    // Reached by a value outside the cases above; leaving out a default lets compilers warn when a
    // new kind has no name.
    return "Unknown";
}

std::string StoreError::display() const { return fmt::format("{}: {}", kind_name(kind), message); }

}  // namespace yat::persistence
