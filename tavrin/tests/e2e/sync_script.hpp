// Two planners syncing, acted on only through their windows: the script both
// worlds run (one memory remote between two planners with in-memory keychains,
// or a real WebDAV server with the planner's own services over the credential
// store), and the steps it shares with the servers page's tests.
//
// Each planner keeps its own home (a SQLite file, a keychain) and its own
// `TurnOptions`; the turns take turns, so edits made in two turns between their
// passes are concurrent.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "planner_driver.hpp"
#include "tavrin/sync/account_services.hpp"

namespace tavrin::e2e {

// Account services whose waiting calls (a remote's operations, a probe, a secret
// read) are counted while they run, so a turn on a real server settles: the loop
// runs, and while a call is out it waits for the answers the server's threads
// post. UI thread only.
class CountedServices final : public AccountServices {
public:
    explicit CountedServices(std::shared_ptr<AccountServices> inner) : inner_(std::move(inner)) {}

    std::size_t in_flight() const { return *out_; }
    // Runs the loop until nothing is queued and no counted call is out.
    void settle(ManualLoop& loop);

    std::expected<ServerRemote, SyncFailure> build_remote(std::string_view url, std::string_view user,
                                                          const SecretText& password) override;
    yat::core::Task<SecretResult<SecretText>> read_secret(std::string name, std::string reason) override;
    SecretResult<> write_secret(std::string_view name, const SecretText& secret) override;
    SecretResult<> remove_secret(std::string_view name) override;

private:
    std::shared_ptr<AccountServices> inner_;
    std::shared_ptr<std::size_t> out_ = std::make_shared<std::size_t>(0);
};

// The options of a turn on `services`, settled through them.
TurnOptions counted_turns(const std::shared_ptr<CountedServices>& services);

// What the two-planner script needs of its world.
struct SyncWorld {
    // The account as typed on the servers page: the collection url (ending "/"),
    // the user name and the password.
    std::string url;
    std::string user;
    std::string password;
    TurnOptions a;
    TurnOptions b;
    // The documents the server holds, decoded.
    std::function<Documents()> server_documents;
};

// Decodes server copies by path ("tavrin-v1/3/3f...json" -> text); a copy that
// does not decode fails the test.
Documents decode_server_copies(const std::map<std::string, std::string>& copies);
// The server copies below a folder on a server's disk.
Documents server_copies_in(const std::filesystem::path& folder);

// Opens the servers page, types the account into its form keystroke by keystroke
// and presses "connect"; the connection test and a first pass settle.
void connect_account(Planner& p, std::string_view url, std::string_view user, std::string_view password);
// The servers page's status line: the text after the "sync now" button.
std::string sync_status(Planner& p);
// The texts the editor shows after its "Versions from other devices" header: each
// version's text and its "Keep this version" (two versions at most); none without
// the section.
std::vector<std::string> versions_shown(Planner& p);

// A creates and connects; B connects and lists A's task; concurrent title edits
// show "Versions from other devices" in both, in byte order, until "Keep this
// version" in one converges both; trash, tags and steps travel; at the end both
// files, both windows and the server agree.
void run_two_planners(const SyncWorld& world);

}  // namespace tavrin::e2e
