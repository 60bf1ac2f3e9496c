#include "tavrin/sync/webdav_accounts.hpp"

#include "yat/keychain/keychain.hpp"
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
    co_return std::unexpected(
        ServerRefusal{status ? std::optional(status->status) : std::nullopt, verified.error().unanswered()});
}

// Every refusal reads alike to the planner; only a missing entry is told apart,
// so a server never connected is not mistaken for a broken store.
SecretFailure secret_failure(const yat::keychain::KeychainError& error) noexcept {
    using Kind = yat::keychain::KeychainError;
    switch (error.kind) {
        case Kind::NotFound: return SecretFailure::NotFound;
        case Kind::Cancelled:
        case Kind::Lockout:
        case Kind::NotEnrolled:
        case Kind::Busy:
        case Kind::ConsentUnavailable: return SecretFailure::Denied;
        default: return SecretFailure::Unavailable;
    }
}

// The planner's entries need no consent: every pass reads them unprompted.
constexpr auto kPlannerPolicy = yat::keychain::AccessPolicy::Default;

// The name and reason are parameters, so the task owns them while it waits.
yat::core::Task<SecretResult<SecretText>> read_stored(std::string name, std::string reason) {
    std::optional<yat::keychain::KeychainResult> read = co_await yat::keychain::read_secret(name, reason);
    if (!read) co_return std::unexpected(SecretFailure::Unavailable);  // abandoned
    if (!*read) co_return std::unexpected(secret_failure(read->error()));
    co_return std::move(**read);
}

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

    yat::core::Task<SecretResult<SecretText>> read_secret(std::string name, std::string reason) override {
        return read_stored(std::move(name), std::move(reason));
    }

    SecretResult<> write_secret(std::string_view name, const SecretText& secret) override {
        auto written = yat::keychain::write_secret(name, secret, kPlannerPolicy);
        if (!written) return std::unexpected(secret_failure(written.error()));
        return {};
    }

    SecretResult<> remove_secret(std::string_view name) override {
        auto removed = yat::keychain::remove_secret(name);
        if (!removed) return std::unexpected(secret_failure(removed.error()));
        return {};
    }
};

}  // namespace

std::shared_ptr<AccountServices> webdav_account_services() { return std::make_shared<WebDavAccounts>(); }

}  // namespace tavrin
