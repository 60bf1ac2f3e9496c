// `SyncFailure`: why a connection test, a server pass or a store write failed,
// one byte, each shown with its message key.
#pragma once

#include <cstdint>
#include <string_view>

#include "yat/sync/remote_error.hpp"

namespace tavrin {

enum class SyncFailure : std::uint8_t {
    StorageFailed = 0,       // "storage_failed": the planner database failed
    InvalidDocument = 1,     // "sync_invalid": a server document failed verification
    AccessDenied = 2,        // "sync_access"
    Unreachable = 3,         // "sync_network"
    OutOfSpace = 4,          // "sync_quota"
    Unsupported = 5,         // "sync_server"
    MissingCredentials = 6,  // "sync_credentials"
};

// The message key; a value outside the enumeration shows as "storage_failed".
std::string_view failure_message_key(SyncFailure failure) noexcept;

// What a remote's failure means for the pass.
SyncFailure failure_for(yat::sync::RemoteErrorKind kind) noexcept;

}  // namespace tavrin
