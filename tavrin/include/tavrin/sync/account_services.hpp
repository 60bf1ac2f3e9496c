// `AccountServices`: what the planner needs of the world to keep sync accounts,
// behind one seam the application installs on its scene: the remote of a server
// account, with the probe that proves the server fit, and the protected store of
// the accounts' passwords.
//
// The planner's sync pass, connection test, connect and disconnect call only this
// seam; a WebDAV client and the system's credential store stand behind it in the
// application, an in-memory remote and keychain in tests. Until the application
// installs its own, a scene answers with `unavailable_account_services`: every
// remote is `Unsupported`, every secret call fails.
//
//     install_account_services(scene, std::make_shared<DavAccounts>(...));
//     auto remote = account_services(scene).build_remote(url, user, password);
//
// Secrets cross the seam only as `SecretText`, wiped when released. Every call
// through an installed seam is traced (target "tavrin::accounts") with its debug
// form, which shows a secret as "<hidden>". UI thread only: a secret read may
// complete on another thread, but its task is polled on the UI thread.
//
// The one trap: `ServerRemote::verify` is called after the `ServerRemote` may have
// been moved; the task it answers must own what it uses (take shared handles as
// coroutine parameters, never a lambda's captures).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/sync/sync_failure.hpp"
#include "yat/base/secret_text.hpp"
#include "yat/core/task/task.hpp"
#include "yat/sync/remote_store.hpp"

namespace tavrin {

struct Scene;

using yat::SecretText;

// Why a server failed its probe: the HTTP status of the refused request, or none
// when the server answered unfit or did not answer at all.
struct ServerRefusal {
    std::optional<std::uint16_t> status;
    // No answer came: refused, unreachable, timed out, or a failed TLS handshake.
    bool unanswered = false;
    bool operator==(const ServerRefusal&) const = default;
};

using VerifyOutcome = std::expected<void, ServerRefusal>;
using VerifyServer = std::function<yat::core::Task<VerifyOutcome>()>;

// One server account's remote, built for a url, user name and password.
struct ServerRemote {
    std::shared_ptr<yat::sync::RemoteStore> store;
    // The normalised collection URL (its path ends with "/"): the account's key.
    std::string base_url;
    // Probes the server for everything the sync pass relies on; leaves nothing
    // behind on the server when it ends.
    VerifyServer verify;
};

// Why the credential store did not do as asked; every kind reads the same to the
// planner (no usable password).
enum class SecretFailure : std::uint8_t {
    NotFound = 0,     // no entry under the name
    Denied = 1,       // the user refused, or consent is unavailable
    Unavailable = 2,  // the store could not be used
};

template <class T = void>
using SecretResult = std::expected<T, SecretFailure>;

class AccountServices {
public:
    virtual ~AccountServices() = default;

    // The remote of an account, or `Unsupported` when the url cannot name a
    // server collection (not https, no host, credentials, query or fragment in it,
    // bad escapes or dot segments). The caller trims what needs trimming.
    [[nodiscard]] virtual std::expected<ServerRemote, SyncFailure> build_remote(std::string_view url,
                                                                                std::string_view user,
                                                                                const SecretText& password) = 0;

    // Reads the secret stored under `name`, asking the user's consent with
    // `reason` where the store wants it.
    [[nodiscard]] virtual yat::core::Task<SecretResult<SecretText>> read_secret(std::string name,
                                                                               std::string reason) = 0;
    // Stores `secret` under `name`, replacing an entry of that name.
    [[nodiscard]] virtual SecretResult<> write_secret(std::string_view name, const SecretText& secret) = 0;
    // Removes the entry; `NotFound` when there was none.
    [[nodiscard]] virtual SecretResult<> remove_secret(std::string_view name) = 0;
};

// The debug forms of the calls: names and texts quoted, secrets "<hidden>".
//     build_remote(url: "https://h/dav/", user: "ana", password: <hidden>)
std::string build_remote_debug(std::string_view url, std::string_view user, const SecretText& password);
std::string read_secret_debug(std::string_view name, std::string_view reason);
std::string write_secret_debug(std::string_view name, const SecretText& secret);
std::string remove_secret_debug(std::string_view name);

// The services of a build without a server client or credential store.
std::shared_ptr<AccountServices> unavailable_account_services();

// Installs the services on the scene (on its owner scope), traced; a later
// install replaces them. Built scenes start with `unavailable_account_services`.
void install_account_services(const Scene& scene, std::shared_ptr<AccountServices> services);
// The scene's services; shared, so a running task keeps them alive.
std::shared_ptr<AccountServices> account_services(const Scene& scene);

}  // namespace tavrin
