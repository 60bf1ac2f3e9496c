/*
 * Turns a failed WebDAV request into the sync engine's `RemoteError`. The alternative held by the
 * `DavError` picks the kind, and a status failure is graded further by its code and may bring a
 * retry delay. The error itself is kept as the source, so a caller such as `list_tree_task` can
 * still read the exact status behind the kind.
 */
#include "yat/sync_webdav/from_dav.hpp"

#include "yat/base/overloaded.hpp"

namespace yat::sync_webdav {

using yat::sync::RemoteErrorKind;
namespace de = yat::webdav::dav_error;

namespace {

RemoteErrorKind kind_of_status(std::uint16_t status) {
    switch (status) {
        case 401: return RemoteErrorKind::Unauthorized;
        case 403: return RemoteErrorKind::Forbidden;
        case 404: return RemoteErrorKind::NotFound;
        case 507: return RemoteErrorKind::InsufficientStorage;
        case 423:
        case 429: return RemoteErrorKind::Unavailable;
        default: break;
    }
    // Reached by codes without a case: 500 and 503 become `Unavailable`, 400 and 409
    // `BadResponse`.
    return status >= 500 && status <= 599 ? RemoteErrorKind::Unavailable : RemoteErrorKind::BadResponse;
}

}  // namespace

DavErrorSource::DavErrorSource(yat::webdav::DavError error) : error_(std::move(error)) {
    // Reads `error_`, since the parameter has already been moved from.
    if (const auto io = error_.io_source()) inner_ = std::make_unique<yat::sync::IoErrorSource>(*io);
    if (const auto* http = error_.http_source()) inner_ = std::make_unique<HttpErrorSource>(*http);
}

yat::sync::RemoteError from_dav(yat::webdav::DavError error) {
    std::optional<std::chrono::nanoseconds> retry_after;
    const RemoteErrorKind kind = std::visit(
        Overloaded{
            [](const de::InvalidEndpoint&) { return RemoteErrorKind::Invalid; },
            [](const de::InvalidPath&) { return RemoteErrorKind::Invalid; },
            [](const de::UnsafeHref&) { return RemoteErrorKind::Invalid; },
            [](const de::InvalidEntityTag&) { return RemoteErrorKind::Invalid; },
            [](const de::Xml&) { return RemoteErrorKind::BadResponse; },
            [](const de::Limit&) { return RemoteErrorKind::TooLarge; },
            [](const de::LocalIo& e) {
                // A full local disk gets the same kind as the server's 507.
                return yat::sync::is_storage_full(e.error) ? RemoteErrorKind::InsufficientStorage
                                                           : RemoteErrorKind::LocalFailure;
            },
            [](const de::Deferred&) { return RemoteErrorKind::Unavailable; },
            [](const de::Transport& e) {
                // An oversized body is told apart because `list_tree_task` answers `TooLarge` by
                // giving up the whole-tree listing.
                return e.source.is<yat::http::http_error::BodyTooLarge>() ? RemoteErrorKind::TooLarge
                                                                          : RemoteErrorKind::Unavailable;
            },
            [&](const de::Status& e) {
                if (e.retry_after) retry_after = e.retry_after->to_nanoseconds();
                return kind_of_status(e.status);
            },
            [](const de::Redirect&) { return RemoteErrorKind::BadResponse; },
            [](const de::Partial&) { return RemoteErrorKind::BadResponse; },
            [](const de::Protocol&) { return RemoteErrorKind::BadResponse; },
        },
        error.value());
    // The move must come after the visit, which reads `error` through references.
    return yat::sync::RemoteError(kind, retry_after, std::make_unique<DavErrorSource>(std::move(error)));
}

}  // namespace yat::sync_webdav
