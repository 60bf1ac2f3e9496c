// The planner's sync pass over every connected server, and what the servers view
// and the connection test share with it: the credential key of an account, the
// failure messages and the status of a pass with a problem.
//
// `start_sync` is the one way a pass starts (the "sync now" button, the connection
// test after a new server was saved, the sync loop). `Scene::syncing` is the only
// exclusion: tested and set on the UI thread before the task is spawned, cleared by
// the task as its last signal write, so a pass and a connection test never overlap.
// The task finds each server's password in the scene's password cache, else in the
// credential store, then syncs every server that has one, in url order, once, or
// twice when there are two servers or more, so edits brought from one reach the
// others in the same pass. Only the last failure is reported, naming its server.
// No failure stops the pass early. UI thread only.
//
// The one trap: a pass that ends without reaching its end (a contained failure, a
// cancel) would leave `syncing` set and refuse every later sync, connect and
// disconnect; its guard posts the clearing write instead (see `SyncingGuard`).
#pragma once

#include <string>
#include <string_view>

#include "tavrin/scene/scene.hpp"
#include "tavrin/sync/sync_failure.hpp"
#include "yat/core/task/task.hpp"
#include "yat/localization_ui/localized_text.hpp"

namespace tavrin {

// "planner-" and the lower-case hex SHA-256 of url, one 0x00 byte and user name:
// the credential store's entry name of an account, 72 characters.
std::string credential_key(std::string_view url, std::string_view user);

// The failure's message, resolved now in the current locale.
std::string failure_message(SyncFailure failure);

// "server_problem" with its "reason" and "server" arguments, not yet resolved.
yat::localization::LocalizedText server_problem_message(std::string reason, std::string server);

// Starts a pass unless one (or a connection test) runs or no server is connected;
// nothing changes when it does not start.
void start_sync(const Scene& scene);

// The pass itself; reports only through the scene's signals and documents.
yat::core::Task<> sync_all_servers(Scene scene);

// Clears `syncing` for a task that ends before it cleared it itself: its
// destructor posts the write to the UI thread (a destructor never writes a signal
// itself), and posts nothing while the thread's runtime is being torn down or when
// the scene is gone by then. A task that reaches its end calls `release` first.
class SyncingGuard {
public:
    explicit SyncingGuard(const Scene& scene) : syncing_(scene.syncing), owner_(scene.owner) {}
    SyncingGuard(const SyncingGuard&) = delete;
    SyncingGuard& operator=(const SyncingGuard&) = delete;
    ~SyncingGuard();

    void release() noexcept { armed_ = false; }

private:
    yat::reactive::Signal<bool> syncing_;
    yat::reactive::ScopeKey owner_;
    bool armed_ = true;
};

}  // namespace tavrin
