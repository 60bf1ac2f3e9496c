// How a WebDAV failure reaches the sync engine: `from_dav` turns a `DavError`
// into the `RemoteError` of every remote operation.
//
// The kind follows the error (the status for `Status`), the retry delay is the
// one a `Status` carries, and the source is the `DavError` itself, whose own
// source is the HTTP error of `Transport` or the I/O error of `LocalIo`.
#pragma once

#include "yat/sync/remote_error.hpp"
#include "yat/webdav/dav_error.hpp"

namespace yat::sync_webdav {

[[nodiscard]] yat::sync::RemoteError from_dav(yat::webdav::DavError error);

// A `DavError` as a link of a source chain.
class DavErrorSource final : public yat::sync::ErrorSource {
public:
    explicit DavErrorSource(yat::webdav::DavError error);
    std::string display() const override { return error_.display(); }
    const yat::sync::ErrorSource* source() const noexcept override { return inner_.get(); }
    const yat::webdav::DavError& error() const noexcept { return error_; }

private:
    yat::webdav::DavError error_;
    std::unique_ptr<yat::sync::ErrorSource> inner_;
};

// An `HttpError` as the end of a source chain.
class HttpErrorSource final : public yat::sync::ErrorSource {
public:
    explicit HttpErrorSource(yat::http::HttpError error) : error_(std::move(error)) {}
    std::string display() const override { return error_.message(); }
    const yat::http::HttpError& error() const noexcept { return error_; }

private:
    yat::http::HttpError error_;
};

}  // namespace yat::sync_webdav
