#include "tavrin/sync/connection_test.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tavrin/sync/sync_pass.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/reactive/scope.hpp"

namespace tavrin {

SyncFailure failure_for_refusal(const ServerRefusal& refusal) noexcept {
    if (refusal.status == 401 || refusal.status == 403) return SyncFailure::AccessDenied;
    // A mistyped port or host is not the server's fault: saying it lacks WebDAV
    // would send the user to its settings instead of to the address.
    if (refusal.unanswered) return SyncFailure::Unreachable;
    return SyncFailure::Unsupported;
}

yat::core::Task<std::expected<void, SyncFailure>> check_and_save_server(std::string url, std::string user,
                                                                        const SecretText& password,
                                                                        ServerRemote& remote, Scene scene) {
    using Outcome = std::expected<void, SyncFailure>;
    VerifyOutcome verified = co_await remote.verify();
    if (!verified) co_return Outcome(std::unexpect, failure_for_refusal(verified.error()));

    const std::shared_ptr<AccountServices> services = account_services(scene);
    if (!services->write_secret(credential_key(url, user), password))
        co_return Outcome(std::unexpect, SyncFailure::MissingCredentials);

    // Read before the row changes: the user name this url was connected with.
    const std::optional<std::string> replaced = scene.servers.with_untracked(
        [&](const std::vector<Server>& servers) -> std::optional<std::string> {
            for (const Server& server : servers)
                if (server.url == url && server.username != user) return server.username;
            return std::nullopt;
        });
    const std::shared_ptr<PlannerStore> store = scene.store.get_untracked();
    if (!store->set_server(url, user)) co_return Outcome(std::unexpect, SyncFailure::StorageFailed);
    // The old name's password would otherwise stay stored with no account to
    // reach or remove it; a failure leaves only that orphan.
    if (replaced) (void)services->remove_secret(credential_key(url, *replaced));

    scene.passwords.update([&](PasswordCache& cache) {
        std::erase_if(cache, [&](const auto& entry) { return entry.first.first == url; });
        cache.emplace(std::pair{url, user}, std::make_shared<const SecretText>(password.copy()));
    });

    auto servers = load_servers(store->database());
    if (!servers) co_return Outcome(std::unexpect, SyncFailure::StorageFailed);
    scene.servers.set(std::move(*servers));
    co_return Outcome{};
}

yat::core::Task<> connection_test(std::string url, std::string user, SecretText password, ServerRemote remote,
                                  Scene scene) {
    SyncingGuard guard(scene);
    std::expected<void, SyncFailure> outcome =
        co_await check_and_save_server(std::move(url), std::move(user), password, remote, scene);
    guard.release();
    scene.syncing.set(false);
    if (!outcome) {
        scene.sync_status.set(failure_message(outcome.error()));
        co_return;
    }
    start_sync(scene);
}

void spawn_connection_test(std::string url, std::string user, SecretText password, ServerRemote remote,
                           const Scene& scene) {
    yat::reactive::with_owner(scene.owner, [&] {
        yat::core::spawn_local(
            connection_test(std::move(url), std::move(user), std::move(password), std::move(remote), scene));
    });
}

}  // namespace tavrin
