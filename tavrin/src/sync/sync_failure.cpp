/*
 * Maps failures of a sync to message keys, and error kinds of a remote to those failures.
 */
#include "tavrin/sync/sync_failure.hpp"

#include <array>

namespace tavrin {

std::string_view failure_message_key(SyncFailure failure) noexcept {
    static constexpr std::array<std::string_view, 7> keys{"storage_failed", "sync_invalid", "sync_access",
                                                          "sync_network",   "sync_quota",   "sync_server",
                                                          "sync_credentials"};
    // The enumerator's number is the index, so the keys must stay in the enum's order: 2 gives
    // "sync_access". A number of 7 or more falls back to "storage_failed".
    auto index = static_cast<std::size_t>(failure);
    return index < keys.size() ? keys[index] : keys[0];
}

SyncFailure failure_for(yat::sync::RemoteErrorKind kind) noexcept {
    using K = yat::sync::RemoteErrorKind;
    switch (kind) {
        case K::Unauthorized:
        case K::Forbidden: return SyncFailure::AccessDenied;
        case K::InsufficientStorage: return SyncFailure::OutOfSpace;
        case K::Unavailable: return SyncFailure::Unreachable;
        case K::Invalid: return SyncFailure::InvalidDocument;
        case K::TooLarge:
        case K::Conflict:
        case K::NotFound:
        case K::BadResponse:
        // These kinds have no failure of their own and leave the switch for the shared Unsupported
        // below.
        case K::LocalFailure: break;
    }
    return SyncFailure::Unsupported;
}

}  // namespace tavrin
