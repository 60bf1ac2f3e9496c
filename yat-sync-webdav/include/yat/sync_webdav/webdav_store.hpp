// `WebDavStore`: the sync engine's remote on a WebDAV server.
//
// Each operation is a short, fixed sequence of requests of one shared
// `WebDavClient`, sent one after another; 404, 304 and 412 become ordinary
// results where an operation expects them, every other failure a `RemoteError`
// through `from_dav`. The store keeps no state but the client, so copies are
// cheap and any number of operations may be pending at once on the thread that
// polls them.
//
// Uploads never write the destination directly: the file goes to a random name in
// "yat-transfers-v1", is read back and compared with the local file while its
// digest is computed, and only then is moved onto the destination, refusing to
// overwrite it.
//
// The one trap: the `ByteSink&` of `download_to` and the `TransferObserver&` of
// `upload_file_observed` are borrowed, and must outlive the task.
#pragma once

#include <memory>

#include "yat/sync/remote_store.hpp"
#include "yat/webdav/client.hpp"

namespace yat::sync_webdav {

// Where uploads are staged, one segment below the base collection.
inline constexpr std::string_view transfer_collection = "yat-transfers-v1";

class WebDavStore final : public yat::sync::RemoteStore {
public:
    explicit WebDavStore(std::shared_ptr<yat::webdav::WebDavClient> client) : client_(std::move(client)) {}

    const std::shared_ptr<yat::webdav::WebDavClient>& client() const noexcept { return client_; }

    std::string base_url() const override;
    Op<> ensure_collection(yat::sync::RemotePath path) override;
    Op<std::vector<std::string>> list_names(yat::sync::RemotePath path) override;
    Op<std::optional<std::string>> get(yat::sync::RemotePath path, std::string name) override;
    Op<yat::sync::FetchOutcome> get_if_changed(yat::sync::RemotePath path, std::string name,
                                               std::optional<std::string> known) override;
    Op<> put(yat::sync::RemotePath path, std::string name, std::string body) override;
    Op<yat::sync::CreateOutcome> put_if_absent(yat::sync::RemotePath path, std::string name,
                                               std::string body) override;
    Op<bool> upload_file(yat::sync::RemotePath path, std::string name, std::string local_path,
                         std::uint64_t limit) override;
    Op<yat::sync::UploadOutcome> upload_file_observed(yat::sync::RemotePath path, std::string name,
                                                      std::string local_path, std::uint64_t limit,
                                                      yat::sync::TransferObserver& observer) override;
    Op<bool> download_to(yat::sync::RemotePath path, std::string name, yat::sync::ByteSink& sink,
                         std::uint64_t limit) override;
    Op<bool> delete_document(yat::sync::RemotePath path, std::string name) override;
    Op<std::vector<yat::sync::RemoteEntry>> list(yat::sync::RemotePath path) override;
    Op<std::optional<std::vector<yat::sync::RemoteEntry>>> list_tree(yat::sync::RemotePath path) override;
    Op<bool> create_collection(yat::sync::RemotePath path) override;
    Op<std::optional<yat::sync::TaggedBody>> get_tagged(yat::sync::RemotePath path, std::string name) override;
    Op<bool> put_if_match(yat::sync::RemotePath path, std::string name, std::optional<std::string> expected,
                          std::string body) override;

private:
    std::shared_ptr<yat::webdav::WebDavClient> client_;
};

}  // namespace yat::sync_webdav
