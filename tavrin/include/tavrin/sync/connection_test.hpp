// The connection test: before a server joins the planner's sync servers, its
// remote's probe proves it offers everything a pass relies on; only then is the
// account kept (password in the credential store, server row in the planner
// database, password in the scene's cache) and a first pass started.
//
// The connect routine has set `Scene::syncing` and the "checking" status before it
// spawns the test; the test clears `syncing` in every case and reports a failure
// through `Scene::sync_status`. Nothing is kept after a failed probe. UI thread only.
#pragma once

#include <expected>
#include <string>

#include "tavrin/scene/scene.hpp"
#include "tavrin/sync/account_services.hpp"
#include "tavrin/sync/sync_failure.hpp"
#include "yat/core/task/task.hpp"

namespace tavrin {

// Spawns `connection_test` under the scene's owner; polled once before this
// returns, so the probe is under way. Dropped unpolled at runtime teardown.
void spawn_connection_test(std::string url, std::string user, SecretText password, ServerRemote remote,
                           const Scene& scene);

yat::core::Task<> connection_test(std::string url, std::string user, SecretText password, ServerRemote remote,
                                  Scene scene);

// The probe and, after it passed, the saving steps in order: secret, server row
// (forgetting the url's receipts), password cache, server list. A 401 or 403 is
// `AccessDenied`, a server that never answered `Unreachable`, any other refusal
// `Unsupported`; a refused secret write
// `MissingCredentials`; a database failure `StorageFailed`, after which what was
// written before stays. An account whose user name was replaced has the old
// name's stored password removed.
[[nodiscard]] yat::core::Task<std::expected<void, SyncFailure>> check_and_save_server(std::string url,
                                                                                      std::string user,
                                                                                      const SecretText& password,
                                                                                      ServerRemote& remote,
                                                                                      Scene scene);

// What a failed probe means for the user.
SyncFailure failure_for_refusal(const ServerRefusal& refusal) noexcept;

}  // namespace tavrin
