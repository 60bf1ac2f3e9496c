// A remote that hands every operation to another one and passes the task it gets
// back through `wrap`, a callable taking any `Op<T>` and answering an `Op<T>`: a
// relay that wakes a waiting task, a count of operations in flight, a fault
// before an operation is sent (the tasks are lazy: nothing is sent before the
// first poll).
//
//     auto counted = forwarding_remote(inner, [n](auto op) { return counted_op(std::move(op), n); });
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/sync/remote_store.hpp"

namespace yat::sync::testing {

template <class Wrap>
class ForwardingRemote final : public RemoteStore {
public:
    ForwardingRemote(std::shared_ptr<RemoteStore> inner, Wrap wrap) : inner_(std::move(inner)), wrap_(std::move(wrap)) {}

    std::string base_url() const override { return inner_->base_url(); }
    Op<> ensure_collection(RemotePath p) override { return wrap_(inner_->ensure_collection(std::move(p))); }
    Op<std::vector<std::string>> list_names(RemotePath p) override { return wrap_(inner_->list_names(std::move(p))); }
    Op<std::optional<std::string>> get(RemotePath p, std::string n) override {
        return wrap_(inner_->get(std::move(p), std::move(n)));
    }
    Op<FetchOutcome> get_if_changed(RemotePath p, std::string n, std::optional<std::string> k) override {
        return wrap_(inner_->get_if_changed(std::move(p), std::move(n), std::move(k)));
    }
    Op<> put(RemotePath p, std::string n, std::string b) override {
        return wrap_(inner_->put(std::move(p), std::move(n), std::move(b)));
    }
    Op<CreateOutcome> put_if_absent(RemotePath p, std::string n, std::string b) override {
        return wrap_(inner_->put_if_absent(std::move(p), std::move(n), std::move(b)));
    }
    Op<bool> upload_file(RemotePath p, std::string n, std::string l, std::uint64_t m) override {
        return wrap_(inner_->upload_file(std::move(p), std::move(n), std::move(l), m));
    }
    Op<UploadOutcome> upload_file_observed(RemotePath p, std::string n, std::string l, std::uint64_t m,
                                           TransferObserver& o) override {
        return wrap_(inner_->upload_file_observed(std::move(p), std::move(n), std::move(l), m, o));
    }
    Op<bool> download_to(RemotePath p, std::string n, ByteSink& s, std::uint64_t m) override {
        return wrap_(inner_->download_to(std::move(p), std::move(n), s, m));
    }
    Op<bool> delete_document(RemotePath p, std::string n) override {
        return wrap_(inner_->delete_document(std::move(p), std::move(n)));
    }
    Op<std::vector<RemoteEntry>> list(RemotePath p) override { return wrap_(inner_->list(std::move(p))); }
    Op<std::optional<std::vector<RemoteEntry>>> list_tree(RemotePath p) override {
        return wrap_(inner_->list_tree(std::move(p)));
    }
    Op<bool> create_collection(RemotePath p) override { return wrap_(inner_->create_collection(std::move(p))); }
    Op<std::optional<TaggedBody>> get_tagged(RemotePath p, std::string n) override {
        return wrap_(inner_->get_tagged(std::move(p), std::move(n)));
    }
    Op<bool> put_if_match(RemotePath p, std::string n, std::optional<std::string> e, std::string b) override {
        return wrap_(inner_->put_if_match(std::move(p), std::move(n), std::move(e), std::move(b)));
    }

private:
    std::shared_ptr<RemoteStore> inner_;
    Wrap wrap_;
};

template <class Wrap>
std::shared_ptr<ForwardingRemote<Wrap>> forwarding_remote(std::shared_ptr<RemoteStore> inner, Wrap wrap) {
    return std::make_shared<ForwardingRemote<Wrap>>(std::move(inner), std::move(wrap));
}

}  // namespace yat::sync::testing
