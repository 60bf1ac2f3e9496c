// The sync pass over every server and the connection test, through the memory
// account services: passwords from the cache or the keychain, sweeps, the final
// status, the probe's failure table, the saving order and the syncing flag.
#include <gtest/gtest.h>

#include "accounts_fixture.hpp"
#include "tavrin/sync/connection_test.hpp"
#include "tavrin/sync/sync_pass.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace tavrin {
namespace {

using testing::AccountsSetup;
using testing::plain_text;
using testing::Probe;

// Each test body gets both bases: `loop` drives the main tasks, and `self` reaches the account
// services, whose faults and logs the tests set and read.
class SyncPassTest : public yat::reactive::testing::LoopTest, public AccountsSetup {};

// The two urls sort a before b. The sweep order test relies on that.
const std::string url_a = "https://a.example/dav/";
const std::string url_b = "https://b.example/dav/";

TEST(CredentialKey, GoldenAndOrderMatters) {
    // Fixed values pin the key format. If the derivation changed, passwords already stored under
    // the old keys would no longer be found.
    EXPECT_EQ(credential_key("a", "b"), "planner-59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138");
    EXPECT_EQ(credential_key("b", "a"), "planner-397c5716bfd1b6d60c89561958a0a9772fdcb7222e8ccfc398ec364fb5f05496");
    // The zero byte keeps ("ab", "") and ("a", "b") apart.
    EXPECT_NE(credential_key("ab", ""), credential_key("a", "b"));
    // The length doesn't depend on the input, even outside ASCII: the 8 characters of "planner-"
    // plus 64 hex digits make 72.
    EXPECT_EQ(credential_key("https://x/", "\u00e9").size(), 72u);
}

YAT_LOOP_TEST(SyncPassTest, NoServerOrARunningPassStartsNothing) {
    const Scene scene = self.open_scene();
    start_sync(scene);
    // With no server stored, the call returns before it touches the flag or the status, so the
    // status stays empty instead of showing a sync that never runs.
    EXPECT_FALSE(scene.syncing.get_untracked());
    EXPECT_EQ(scene.sync_status.get_untracked(), "");

    self.accounts->accept(url_a);
    self.add_server(scene, url_a, "ann");
    self.cache_password(scene, url_a, "ann", "pw");
    scene.pending_sync.set(true);
    start_sync(scene);
    // The loop has not run yet, so these three values are set by `start_sync` itself and not by
    // the task it starts. A second call is therefore refused at once.
    EXPECT_TRUE(scene.syncing.get_untracked());
    EXPECT_FALSE(scene.pending_sync.get_untracked());
    EXPECT_EQ(scene.sync_status.get_untracked(), "Syncing\u2026");
    scene.pending_sync.set(true);
    start_sync(scene);  // refused: the flag stays as the second caller left it
    // A request raised during a pass must outlive the refused call. If that call cleared the flag,
    // nothing would remember to sync the later edit.
    EXPECT_TRUE(scene.pending_sync.get_untracked());
    self.accounts->settle(loop);
    EXPECT_FALSE(scene.syncing.get_untracked());
    EXPECT_EQ(scene.sync_status.get_untracked(), "Up to date");
    EXPECT_EQ(self.accounts->remotes.at(url_a)->count_requests("ENSURE tavrin-v1"), 1u) << "one pass, one sweep";
}

YAT_LOOP_TEST(SyncPassTest, TwoServersAreSweptTwiceInUrlOrder) {
    const Scene scene = self.open_scene();
    std::vector<std::string> order;
    // The servers are added b first, so the expected order can only come from sorting by url, not
    // from the order of insertion.
    for (const std::string& url : {url_b, url_a}) {
        auto remote = self.accounts->accept(url);
        // The hook runs later, inside `settle`, when this loop variable is gone. It therefore
        // holds its own copy of `url`, while `order` outlives it and is taken by reference.
        remote->faults.after_list = [&order, url](const yat::sync::RemotePath& path) {
            // Listings of single buckets reach the hook too. Counting only the planner collection
            // gives one entry per sweep.
            if (path == yat::sync::RemotePath{"tavrin-v1"}) order.push_back(url);
        };
        self.add_server(scene, url, "ann");
        self.cache_password(scene, url, "ann", "pw " + url);
    }
    start_sync(scene);
    self.accounts->settle(loop);
    // The second round carries documents backwards. One held only by b arrives here in sweep 2,
    // after a was swept, and can reach a only in sweep 3.
    EXPECT_EQ(order, (std::vector<std::string>{url_a, url_b, url_a, url_b}));
    EXPECT_EQ(scene.sync_status.get_untracked(), "Up to date");
    EXPECT_TRUE(self.accounts->reads.empty()) << "cached passwords read no secret";
    // Four sweeps use two remotes: each server's remote is built once and kept for the second
    // round.
    ASSERT_EQ(self.accounts->built.size(), 2u);
    EXPECT_EQ(std::get<2>(self.accounts->built[0]), "pw " + url_a);
}

YAT_LOOP_TEST(SyncPassTest, PasswordsComeFromTheKeychainAndAMissingOneNamesItsServer) {
    const Scene scene = self.open_scene();
    for (const std::string& url : {url_a, url_b}) {
        self.accounts->accept(url);
        self.add_server(scene, url, "ann");
    }
    // Only b has an entry, read back on another thread.
    self.accounts->secrets[credential_key(url_b, "ann")] = "secret b";
    self.accounts->read_on_thread = true;
    start_sync(scene);
    self.accounts->settle(loop);
    // Both entries are asked for, in url order: the missing password of a doesn't stop the pass
    // from trying b.
    ASSERT_EQ(self.accounts->reads.size(), 2u);
    EXPECT_EQ(self.accounts->reads[0].first, credential_key(url_a, "ann"));
    EXPECT_EQ(self.accounts->reads[0].second, "Read the app password for your planner server.");
    EXPECT_EQ(self.accounts->remotes.at(url_a)->requests().size(), 0u);
    // The second round depends on how many servers have usable credentials, not on how many are
    // stored. Here two are stored and one is usable, so b is swept once.
    EXPECT_EQ(self.accounts->remotes.at(url_b)->count_requests("ENSURE tavrin-v1"), 1u) << "one target: one sweep";
    ASSERT_EQ(self.accounts->built.size(), 1u);
    EXPECT_EQ(std::get<2>(self.accounts->built[0]), "secret b");
    const std::string status = scene.sync_status.get_untracked();
    // The failure of a stays in the final status although b synced after it. U+2068 and U+2069
    // isolate the url and the message, so that text of mixed direction keeps its order.
    EXPECT_EQ(status, "\u2068" + url_a + "\u2069 \u2014 \u2068Enter a username and app password to connect this server.\u2069");
    EXPECT_FALSE(scene.syncing.get_untracked());
}

YAT_LOOP_TEST(SyncPassTest, CredentialFailuresOfEveryKindRunNoSweep) {
    const Scene scene = self.open_scene();
    const std::string url_c = "https://c.example/";
    for (const std::string& url : {url_a, url_b, url_c}) {
        self.accounts->accept(url);
        self.add_server(scene, url, "ann");
    }
    self.accounts->secrets[credential_key(url_a, "ann")] = "\xff\xfe";  // not UTF-8
    self.accounts->secrets[credential_key(url_b, "ann")] = "pw";
    // Without an entry in `remotes`, building the remote for b fails even though its password can
    // be read.
    self.accounts->remotes.erase(url_b);  // the stored url is no longer usable
    // c has no entry at all.
    start_sync(scene);
    self.accounts->settle(loop);
    // b is left out because its remote was erased above, and `at` would throw for it.
    for (const std::string& url : {url_a, url_c}) EXPECT_TRUE(self.accounts->remotes.at(url)->requests().empty());
    // All three servers fail, but the status has room for one: the last in url order, c. The
    // expected text has no isolate marks, so `plain_text` is applied first.
    EXPECT_EQ(plain_text(scene.sync_status.get_untracked()),
              url_c + " \u2014 Enter a username and app password to connect this server.");

}

YAT_LOOP_TEST(SyncPassTest, APassEndedByAContainedFailureClearsSyncing) {
    const Scene scene = self.open_scene();
    self.accounts->accept(url_a);
    self.add_server(scene, url_a, "ann");
    self.accounts->panic_on_read = true;
    start_sync(scene);
    EXPECT_TRUE(scene.syncing.get_untracked());
    self.accounts->settle(loop);
    EXPECT_EQ(self.accounts->contained, std::vector<std::string>{"keychain test failure"});
    EXPECT_FALSE(scene.syncing.get_untracked()) << "a failed pass must not refuse every later one";
    EXPECT_EQ(scene.sync_status.get_untracked(), "Syncing\u2026") << "the next pass sets the status";

    self.accounts->panic_on_read = false;
    self.accounts->secrets[credential_key(url_a, "ann")] = "pw";
    // This also proves that the flag was cleared: a refused call would leave the status at
    // "Syncing…".
    start_sync(scene);
    self.accounts->settle(loop);
    EXPECT_EQ(scene.sync_status.get_untracked(), "Up to date");
}

YAT_LOOP_TEST(SyncPassTest, ACancelledPassClearsSyncingButTeardownPostsNothing) {
    const Scene scene = self.open_scene();
    self.accounts->accept(url_a);
    self.add_server(scene, url_a, "ann");
    self.cache_password(scene, url_a, "ann", "pw");
    // The test holds no id for the task `start_sync` spawns, so it probes ids 1 to 63. The size
    // checks below make sure exactly one task is alive before it is used.
    auto live_tasks = [] {
        std::vector<std::uint64_t> ids;
        for (std::uint64_t id = 1; id < 64; ++id)
            if (yat::core::main_task_alive(id)) ids.push_back(id);
        return ids;
    };
    start_sync(scene);  // waits for its first turn
    const auto running = live_tasks();
    ASSERT_EQ(running.size(), 1u);
    // The task is cancelled before the loop gave it a turn, so clearing the flag can't depend on
    // the pass body having started.
    yat::core::cancel_main_task(running[0]);
    loop.run_pending();
    EXPECT_FALSE(scene.syncing.get_untracked());

    start_sync(scene);
    ASSERT_EQ(live_tasks().size(), 1u);
    // Unlike the first pass, this one gets its turn, so the shutdown meets a pass that has begun.
    loop.run_pending();
    yat::core::shutdown_main_tasks();
    EXPECT_EQ(loop.run_pending(), 0u) << "nothing is posted while the runtime goes";
    // The flag stays set here, because clearing it would need work on a loop that is being torn
    // down.
    EXPECT_TRUE(scene.syncing.get_untracked());
}

// ---- The connection test -------------------------------------------------------------

// Starts the test as the connect routine would, with the syncing flag set.
void connect(const Scene& scene, const std::string& url, const std::string& user, const std::string& password) {
    // A failed ASSERT returns from this helper only, and the calling test goes on. The helper must
    // return void for the macro to compile.
    auto remote = account_services(scene)->build_remote(url, user, SecretText(password));
    ASSERT_TRUE(remote);
    scene.syncing.set(true);
    // The base url is copied out first. Arguments are evaluated in no fixed order, so reading it
    // inside the call could come after the remote was moved from.
    std::string base = remote->base_url;
    spawn_connection_test(std::move(base), user, SecretText(password), std::move(*remote), scene);
}

YAT_LOOP_TEST(SyncPassTest, FailedProbesSaveNothing) {
    const Scene scene = self.open_scene();
    self.accounts->accept(url_a);
    const std::string access = "The server refused access. Check the username, app password, and collection permissions.";
    const std::string server = "The server must support WebDAV, strong ETags, and conditional writes.";
    const std::string unavailable = "The server is unavailable. Local changes are saved and sync will retry.";
    // The table splits on whether an answer came. 401 and 403 blame the access, any other unfit
    // answer, even a 500, blames the server, and only silence promises a retry.
    const std::vector<std::pair<Probe, std::string>> cases = {
        {Probe::refuse(401), access}, {Probe::refuse(403), access},       {Probe::refuse(404), server},
        {Probe::refuse(412), server}, {Probe::refuse(std::nullopt), server}, {Probe::refuse(500), server},
        {Probe::no_answer(), unavailable},
    };
    // The cases share one scene, so anything saved by an early case would also fail the checks of
    // the later ones.
    for (const auto& [probe, text] : cases) {
        const std::string label =
            probe.status ? std::to_string(*probe.status) : probe.unanswered ? "no answer" : "answered unfit";
        // A queued probe serves one connection test. With none queued the probe passes, which the
        // tests below rely on.
        self.accounts->probes[url_a].push_back(probe);
        connect(scene, url_a, "ann", "pw");
        self.accounts->settle(loop);
        EXPECT_FALSE(scene.syncing.get_untracked()) << label;
        EXPECT_EQ(scene.sync_status.get_untracked(), text) << label;
        EXPECT_TRUE(self.accounts->secrets.empty()) << label;
        EXPECT_TRUE(scene.servers.get_untracked().empty()) << label;
        EXPECT_TRUE(scene.passwords.get_untracked().empty()) << label;
    }
    EXPECT_TRUE(self.accounts->remotes.at(url_a)->requests().empty()) << "no pass after a failed probe";
}

YAT_LOOP_TEST(SyncPassTest, APassedProbeSavesSecretRowAndCacheThenSyncs) {
    const Scene scene = self.open_scene();
    auto remote = self.accounts->accept(url_b);
    // The spaces around the password must survive: it is stored and cached exactly as typed,
    // without trimming.
    connect(scene, url_b, "ann", " pw ");
    self.accounts->settle(loop);
    EXPECT_EQ(self.accounts->secrets, (std::map<std::string, std::string>{{credential_key(url_b, "ann"), " pw "}}));
    EXPECT_EQ(scene.servers.get_untracked(), (std::vector<Server>{{url_b, "ann"}}));
    EXPECT_EQ(self.cached_passwords(scene), (std::map<std::pair<std::string, std::string>, std::string>{
                                               {{url_b, "ann"}, " pw "}}));
    // The test never calls `start_sync`. The passed connection test starts this pass on its own.
    EXPECT_EQ(remote->count_requests("ENSURE tavrin-v1"), 1u) << "the first pass ran";
    EXPECT_EQ(scene.sync_status.get_untracked(), "Up to date");
    EXPECT_FALSE(scene.syncing.get_untracked());
    EXPECT_TRUE(self.accounts->reads.empty()) << "the pass used the cached password";
}

YAT_LOOP_TEST(SyncPassTest, RefusedSecretOrDatabaseStopsTheSaving) {
    const Scene scene = self.open_scene();
    self.accounts->accept(url_a);
    self.accounts->refuse_writes = true;
    connect(scene, url_a, "ann", "pw");
    self.accounts->settle(loop);
    EXPECT_EQ(scene.sync_status.get_untracked(), "Enter a username and app password to connect this server.");
    // The keychain is written before the server row, so a refused write leaves no row whose
    // password can't be read back.
    EXPECT_TRUE(scene.servers.get_untracked().empty());

    self.accounts->refuse_writes = false;
    self.refuse_server_writes(scene);
    connect(scene, url_a, "ann", "pw");
    self.accounts->settle(loop);
    EXPECT_EQ(scene.sync_status.get_untracked(), "Couldn\u2019t open or update the planner database.");
    EXPECT_TRUE(self.accounts->secrets.contains(credential_key(url_a, "ann"))) << "the secret written stays";
    // The cache is filled last, after the row. A refused database therefore leaves it empty,
    // although the keychain entry is already written.
    EXPECT_TRUE(scene.passwords.get_untracked().empty());
    EXPECT_FALSE(scene.syncing.get_untracked());
}

YAT_LOOP_TEST(SyncPassTest, ReconnectingUnderAnotherNameForgetsTheOldNamesPassword) {
    const Scene scene = self.open_scene();
    self.accounts->accept(url_a);
    connect(scene, url_a, "ann", "first");
    self.accounts->settle(loop);
    ASSERT_EQ(scene.servers.get_untracked(), (std::vector<Server>{{url_a, "ann"}}));

    connect(scene, url_a, "bob", "second");
    self.accounts->settle(loop);
    // A url has one row, so connecting as bob replaces ann instead of adding a second server.
    EXPECT_EQ(scene.servers.get_untracked(), (std::vector<Server>{{url_a, "bob"}}));
    EXPECT_EQ(self.cached_passwords(scene), (std::map<std::pair<std::string, std::string>, std::string>{
                                               {{url_a, "bob"}, "second"}}));
    // The old name's entry used to stay on disk for good.
    EXPECT_EQ(self.accounts->secrets, (std::map<std::string, std::string>{{credential_key(url_a, "bob"), "second"}}));
    // The key is derived from url and name together, so the new password lands under another key
    // and the old entry must be removed by its own.
    EXPECT_EQ(self.accounts->removes, std::vector<std::string>{credential_key(url_a, "ann")});

    // A refused removal changes nothing else; the same name again removes nothing.
    self.accounts->refuse_removes = true;
    connect(scene, url_a, "cy", "third");
    self.accounts->settle(loop);
    EXPECT_EQ(scene.servers.get_untracked(), (std::vector<Server>{{url_a, "cy"}}));
    EXPECT_EQ(scene.sync_status.get_untracked(), "Up to date");
    connect(scene, url_a, "cy", "fourth");
    self.accounts->settle(loop);
    // The two are the removal of ann and the refused attempt for bob, as attempts count too.
    // Connecting as cy again must add none: old and new key are equal, so a removal would delete
    // the password just written.
    EXPECT_EQ(self.accounts->removes.size(), 2u);
}

YAT_LOOP_TEST(SyncPassTest, ATestEndedByAContainedFailureClearsSyncing) {
    const Scene scene = self.open_scene();
    self.accounts->accept(url_a);
    self.accounts->probes[url_a].push_back(Probe::panic());
    connect(scene, url_a, "ann", "pw");
    self.accounts->settle(loop);
    // The failure ends only the task that ran the probe. It is recorded here, and the loop keeps
    // running for the next connect.
    EXPECT_EQ(self.accounts->contained, std::vector<std::string>{"probe test failure"});
    EXPECT_FALSE(scene.syncing.get_untracked());
    EXPECT_TRUE(scene.servers.get_untracked().empty());
    // The failing probe was used up, so this connect passes on the same scene, which shows that
    // the failure left nothing behind that blocks another try.
    connect(scene, url_a, "ann", "pw");
    self.accounts->settle(loop);
    EXPECT_EQ(scene.servers.get_untracked(), (std::vector<Server>{{url_a, "ann"}}));
}

}  // namespace
}  // namespace tavrin
