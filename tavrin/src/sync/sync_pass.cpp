/*
 * Runs a sync pass over the scene's servers and reports it through the scene's signals. start_sync
 * refuses to overlap a running pass, sets the flags and spawns sync_all_servers, which first
 * gathers a password and a remote per server, then syncs them in turn. A server that fails is
 * skipped or recorded while the others go on, and the final status names the last failure.
 * SyncingGuard resets the syncing flag if the task ends early.
 */
#include "tavrin/sync/sync_pass.hpp"

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tavrin/catalog.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "tavrin/sync/account_services.hpp"
#include "tavrin/sync/sync_server.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/web/codecs.hpp"

namespace tavrin {

// Named, not file-local: they live in the pass's coroutine frame.
namespace pass_detail {

// One remote of a pass.
struct SyncTarget {
    std::string url;
    // Shared ownership keeps the remote alive while sync_server, which takes it by reference, is
    // suspended.
    std::shared_ptr<yat::sync::RemoteStore> remote;
};

struct RecordedFailure {
    std::string url;
    SyncFailure failure;
};

}  // namespace pass_detail

namespace {

// The thread's runtime is gone or its executor is dropping the last tasks.
bool tearing_down() noexcept {
    return yat::core::main_tasks_shut_down() || !yat::reactive::main_poster_installed();
}

}  // namespace

SyncingGuard::~SyncingGuard() {
    if (!armed_ || tearing_down()) return;
    try {
        // The signal and owner are copied because the guard is gone when the posted task runs. The
        // scene may be gone by then too, hence the check of its scope.
        yat::reactive::post_to_main([syncing = syncing_, owner = owner_] {
            if (yat::reactive::scope_is_alive(owner)) syncing.set(false);
        });
    } catch (...) {
        // Out of memory while boxing the task: the flag stays set, which only
        // refuses later passes; a destructor has no one to tell.
    }
}

std::string credential_key(std::string_view url, std::string_view user) {
    // The zero byte marks where the url ends. Without it "ab" with "c" and "a" with "bc" would
    // hash the same bytes and share one key. Secrets are stored under this name, so changing the
    // recipe makes those already saved unfindable.
    const char zero = 0;
    const std::vector<std::uint8_t> digest = yat::web::Digester(yat::web::DigestKind::Sha256)
                                                 .update(url)
                                                 .update(std::string_view(&zero, 1))
                                                 .update(user)
                                                 .finish();
    return "planner-" + yat::web::hex_lower(std::span(digest));
}

std::string failure_message(SyncFailure failure) { return yat::localization::translate(failure_message_key(failure)); }

yat::localization::LocalizedText server_problem_message(std::string reason, std::string server) {
    return yat::localization::LocalizedText(std::string(key::server_problem))
        .arg("reason", std::move(reason))
        .arg("server", std::move(server));
}

void start_sync(const Scene& scene) {
    // Returning here leaves pending_sync as it was, so a request made during a pass is not lost.
    if (scene.syncing.get_untracked()) return;
    if (servers_empty(scene, Tracking::untracked)) return;
    // The pass sends what the store holds: a note's text typed just now too.
    (void)scene.write_held_edit();
    // Set before the spawn, so a second call is refused even if the task has not run yet.
    scene.syncing.set(true);
    scene.pending_sync.set(false);
    scene.sync_status.set(yat::localization::translate(key::syncing));
    yat::reactive::with_owner(scene.owner, [&] { yat::core::spawn_local(sync_all_servers(scene)); });
}

yat::core::Task<> sync_all_servers(Scene scene) {
    using pass_detail::RecordedFailure;
    using pass_detail::SyncTarget;
    SyncingGuard guard(scene);
    const std::shared_ptr<AccountServices> services = account_services(scene);
    // A copy, so references into it hold across the awaits below even if the scene's list changes;
    // a server added meanwhile waits for a later pass.
    const std::vector<Server> servers = scene.servers.get_untracked();
    const std::shared_ptr<PlannerStore> store = scene.store.get_untracked();
    std::optional<RecordedFailure> failure;
    std::vector<SyncTarget> targets;

    // One server after another: a second consent prompt never opens over a first.
    for (const Server& server : servers) {
        std::optional<SecretText> password;
        // The cache is tried first, so the secret store is asked only for a login the scene does
        // not hold.
        if (std::shared_ptr<const SecretText> cached = password_for(scene, server.url, server.username)) {
            password.emplace(cached->copy());
        } else {
            std::string reason = yat::localization::translate(key::credential_reason);
            std::string name = credential_key(server.url, server.username);
            SecretResult<SecretText> read = co_await services->read_secret(std::move(name), std::move(reason));
            if (read) password = read->as_text();
        }
        if (!password) {
            failure = RecordedFailure{server.url, SyncFailure::MissingCredentials};
            continue;
        }
        auto remote = services->build_remote(server.url, server.username, *password);
        if (!remote) {
            failure = RecordedFailure{server.url, SyncFailure::Unsupported};
            continue;
        }
        targets.push_back(SyncTarget{server.url, std::move(remote->store)});
    }

    // With servers A and B, the first sweep visits A before B's documents have arrived; the second
    // carries them to A. A single server has nothing to pass on.
    const int sweeps = targets.size() < 2 ? 1 : 2;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        for (const SyncTarget& target : targets) {
            std::expected<void, SyncFailure> outcome = co_await sync_server(*target.remote, *store, scene);
            // A later success does not clear a recorded failure, so trouble in the first sweep
            // still shows in the status.
            if (!outcome) failure = RecordedFailure{target.url, outcome.error()};
        }
    }

    std::string status = failure ? server_problem_message(failure_message(failure->failure), failure->url).resolve()
                                 : yat::localization::translate(key::synced);
    scene.sync_status.set(std::move(status));
    // Disarmed before the direct reset; otherwise the destructor would post another one, which
    // could clear the flag of a pass started in between.
    guard.release();
    scene.syncing.set(false);
}

}  // namespace tavrin
