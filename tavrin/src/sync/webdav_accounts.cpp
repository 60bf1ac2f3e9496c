#include "tavrin/sync/webdav_accounts.hpp"

#include <map>

#include "yat/sync_webdav/webdav_store.hpp"
#include "yat/webdav/client.hpp"

namespace tavrin {

namespace {

using yat::webdav::WebDavClient;

// The client is a parameter, not a capture: the remote that made this task may
// be gone by the time it runs.
yat::core::Task<VerifyOutcome> verify_with(std::shared_ptr<WebDavClient> client) {
    auto verified = co_await client->verify_server();
    if (verified) co_return VerifyOutcome{};
    const auto* status = verified.error().get_if<yat::webdav::dav_error::Status>();
    co_return std::unexpected(ServerRefusal{status ? std::optional(status->status) : std::nullopt});
}

yat::core::Task<SecretResult<SecretText>> answer(SecretResult<SecretText> result) { co_return result; }

class WebDavAccounts final : public AccountServices {
public:
    std::expected<ServerRemote, SyncFailure> build_remote(std::string_view url, std::string_view user,
                                                          const SecretText& password) override {
        auto endpoint = yat::webdav::parse_endpoint(url, false);
        if (!endpoint) return std::unexpected(SyncFailure::Unsupported);
        // The user chose this server: the sync goes over any network.
        yat::webdav::WebDavOptions options;
        options.allow_constrained = true;
        options.allow_expensive = true;
        auto client = WebDavClient::create(std::move(*endpoint),
                                           yat::webdav::Credentials::basic(std::string(user), password.copy()),
                                           options);
        ServerRemote remote;
        remote.base_url = client->base_url();
        remote.store = std::make_shared<yat::sync_webdav::WebDavStore>(client);
        remote.verify = [client] { return verify_with(client); };
        return remote;
    }

    // Read at the call, so the task owns its answer and needs no `this`.
    yat::core::Task<SecretResult<SecretText>> read_secret(std::string name, std::string) override {
        auto found = secrets_.find(name);
        if (found == secrets_.end()) return answer(std::unexpected(SecretFailure::NotFound));
        return answer(found->second.copy());
    }

    SecretResult<> write_secret(std::string_view name, const SecretText& secret) override {
        secrets_.insert_or_assign(std::string(name), secret.copy());
        return {};
    }

    SecretResult<> remove_secret(std::string_view name) override {
        auto found = secrets_.find(name);
        if (found == secrets_.end()) return std::unexpected(SecretFailure::NotFound);
        secrets_.erase(found);
        return {};
    }

private:
    std::map<std::string, SecretText, std::less<>> secrets_;
};

}  // namespace

std::shared_ptr<AccountServices> webdav_account_services() { return std::make_shared<WebDavAccounts>(); }

}  // namespace tavrin
