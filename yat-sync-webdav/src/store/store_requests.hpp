// What the store's operations and its transfers share: addressing below the
// client's base URL and the collection walk.
#pragma once

#include <expected>
#include <string>

#include "yat/sync/remote_store.hpp"
#include "yat/webdav/client.hpp"

namespace yat::sync_webdav::detail {

using Client = std::shared_ptr<yat::webdav::WebDavClient>;
using yat::sync::RemoteError;
using yat::sync::RemotePath;
using yat::sync::RemoteStore;

// The relative path of a collection (with its trailing "/") or of a document in it.
[[nodiscard]] std::expected<std::string, RemoteError> collection_path(const RemotePath& path);
[[nodiscard]] std::expected<std::string, RemoteError> document_path(const RemotePath& path, const std::string& name);

// Creates one collection (true), or finds it there already (false).
RemoteStore::Op<bool> make_collection(Client client, std::string relative);
// Creates the collections of `path`, parents first, accepting those that exist.
RemoteStore::Op<> ensure_collection(Client client, RemotePath path);

// A failed request's status, or none for any other failure.
inline std::optional<std::uint16_t> status_of(const yat::webdav::DavError& error) {
    const auto* status = error.get_if<yat::webdav::dav_error::Status>();
    return status ? std::optional(status->status) : std::nullopt;
}

}  // namespace yat::sync_webdav::detail
