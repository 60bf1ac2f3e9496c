// The servers page on the real tree over the fake toolkit: typing, connecting,
// the buttons' enabled states, the rows, disconnecting, the secure password field,
// and two planners syncing through one server after connecting on their pages.
#include <gtest/gtest.h>

#include "accounts_fixture.hpp"
#include "tavrin/servers/servers_view.hpp"
#include "tavrin/sync/sync_pass.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/services.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/testing/log_capture.hpp"

namespace tavrin {
namespace {

using testing::AccountsSetup;
using testing::Probe;
using yat::NodeId;
namespace ev = yat::core::ev;

// Drives the servers page through a fake toolkit: a test builds the page for a scene, emits text
// and press events at nodes, and drains the loop so the handlers' work is done before anything is
// read. The account fakes supply the remotes, probes and secrets, so a test must `accept` an
// address before connecting to it. Connecting has two stages: the press checks the texts and
// starts a server test, and `accounts->settle(loop)` lets that test and the pass after it finish.
// Results are read from the scene's signals, the automation snapshots, the fakes' records and the
// database.
class ServersViewTest : public yat::core::testing::TreeFixture, public AccountsSetup {
public:
    // Builds the page of `scene` under the main root; answers its node.
    NodeId show(const Scene& scene) {
        // The tree is made on the first call and kept, so showing a second scene adds another page
        // under the same root. Both pages then carry the same element ids, which is why the
        // lookups below take a page root.
        if (!tree) {
            make_tree(800, 2000);
            yat::pieces::install_services();
        }
        return yat::core::build_boxed_piece(servers_view(scene), tree->main_root());
    }

    bool under(NodeId node, NodeId root) const {
        // The walk starts at `node` itself, so a node counts as being under itself, and it ends
        // when a node has no parent.
        for (std::optional<NodeId> at = node; at; at = tree->parent(*at))
            if (*at == root) return true;
        return false;
    }
    // The node with the element id inside the page at `root`.
    NodeId find(NodeId root, const std::string& id) const {
        for (NodeId node : tree->all_nodes())
            if (tree->node_element_id(node) == id && under(node, root)) return node;
        // A missing id is recorded as a non-fatal failure and a default node is answered, so the
        // test runs on; the message names the id that was looked for.
        ADD_FAILURE() << "no " << id;
        return NodeId();
    }
    // The nodes under `root` showing exactly `text`, in node order.
    std::vector<NodeId> showing(NodeId root, const std::string& text) const {
        std::vector<NodeId> out;
        // Nodes without a snapshot are skipped. The match is on the whole text, so a field holding
        // "  ann " is not found when looking for "ann".
        for (NodeId node : tree->all_nodes())
            if (auto s = tree->automation_snapshot(node); s && s->text == text && under(node, root)) out.push_back(node);
        return out;
    }
    // Needs a node that has a snapshot, since the optional is dereferenced directly; nodes from
    // `showing` had one when they were collected.
    std::string text_of(NodeId node) const { return tree->automation_snapshot(node)->text; }
    bool enabled(NodeId node) const { return tree->automation_snapshot(node)->enabled; }

    void type(NodeId field, const std::string& text, yat::reactive::testing::ManualLoop& loop) {
        fake->emit(field, ev::TextChanged{text});
        // Without draining the loop, updates queued by the event would still be waiting when the
        // caller reads a status, a list or another node.
        loop.run_pending();
    }
    void press(NodeId button, yat::reactive::testing::ManualLoop& loop) {
        fake->emit(button, ev::Pressed{});
        loop.run_pending();
    }
    // Types the three texts and presses "connect".
    void connect(NodeId page, const std::string& url, const std::string& user, const std::string& password,
                 yat::reactive::testing::ManualLoop& loop) {
        // All three fields are typed each time, an empty text included, so nothing from an earlier
        // call on the same page is left behind. The press only starts the server test; a caller
        // that wants its result must settle the accounts afterwards.
        type(find(page, "server_url"), url, loop);
        type(find(page, "server_user"), user, loop);
        type(find(page, "server_password"), password, loop);
        press(find(page, "connect"), loop);
    }
};

const std::string credentials = "Enter a username and app password to connect this server.";
// One hint covers two refusals: an address that is not https, and an https address that the
// account fakes were not told to accept.
const std::string url_hint = "Enter a valid HTTPS WebDAV collection URL.";

YAT_CORE_TEST(ServersViewTest, ConnectChecksTheTextsThenStartsTheTest) {
    const Scene scene = self.open_scene();
    self.accounts->accept("https://a.example/dav/");
    const NodeId page = self.show(scene);
    // The second and third cases pair a bad url with missing credentials and expect the
    // credentials text, which fixes the order of the checks. The second also shows that a user
    // name of nothing but blanks, \" \\t\", counts as missing.
    struct Case {
        std::string url, user, password, status;
    };
    // The user name and password are checked before the url.
    const std::vector<Case> cases = {
        {"https://a.example/dav", "ann", "", credentials},
        {"ftp://nowhere", " \t", "pw", credentials},
        {"ftp://nowhere", "ann", "", credentials},
        {"http://127.0.0.1/dav/", "ann", "pw", url_hint},
        {"https://unknown.example/", "ann", "pw", url_hint},
    };
    for (const Case& c : cases) {
        self.connect(page, c.url, c.user, c.password, loop);
        EXPECT_EQ(scene.sync_status.get_untracked(), c.status) << c.url << "|" << c.user;
        // Automation reads a password field as a mask.
        EXPECT_EQ(self.text_of(self.find(page, "server_password")),
                  c.password.empty() ? "" : yat::core::secure_text_mask)
            << "kept after a refusal";
        EXPECT_FALSE(scene.syncing.get_untracked());
    }
    // All five refusals came from the texts alone: none of them got as far as asking a server.
    EXPECT_EQ(self.accounts->probes_run, 0);

    // Blanks around the url and the user name are cut before use, but the password keeps its own,
    // since they may be part of it: " pw " goes to the remote and into the secret store unchanged.
    self.connect(page, "  https://a.example/dav \n", "  ann ", " pw ", loop);
    // The status, the syncing flag and the emptied field have to be read before `settle`, which
    // carries the test through to its end and replaces this status.
    EXPECT_EQ(scene.sync_status.get_untracked(), "Checking server permissions\u2026");
    EXPECT_TRUE(scene.syncing.get_untracked());
    EXPECT_EQ(self.text_of(self.find(page, "server_password")), "") << "emptied once the test starts";
    EXPECT_EQ(std::get<0>(self.accounts->built.back()), "https://a.example/dav");
    EXPECT_EQ(std::get<1>(self.accounts->built.back()), "ann");
    EXPECT_EQ(std::get<2>(self.accounts->built.back()), " pw ") << "the password is used as typed";
    self.accounts->settle(loop);
    EXPECT_EQ(scene.servers.get_untracked(), (std::vector<Server>{{"https://a.example/dav/", "ann"}}));
    EXPECT_EQ(self.accounts->secrets.at(credential_key("https://a.example/dav/", "ann")), " pw ");
    // Settling runs past the permission test into a first sync pass, so the status is already that
    // of a finished pass.
    EXPECT_EQ(scene.sync_status.get_untracked(), "Up to date");
    // Trimming applies to the values used, not to the fields, which still show what was typed.
    EXPECT_EQ(self.text_of(self.find(page, "server_url")), "  https://a.example/dav \n");
    EXPECT_EQ(self.text_of(self.find(page, "server_user")), "  ann ");
    // The row shows the normalised url, the user name under it.
    const auto url_labels = self.showing(page, "https://a.example/dav/");
    const auto user_labels = self.showing(page, "ann");
    // The url field holds the address with blanks and without the closing slash, so it does not
    // match and the row's label is the one node found.
    ASSERT_EQ(url_labels.size(), 1u);
    ASSERT_FALSE(user_labels.empty());
    // Frames come from layout, so one is forced before they are read. A url label at y 300 with
    // height 20 must have the user name at y 320.
    self.tree->request_layout();
    self.tree->layout_if_needed();
    const auto url_frame = self.tree->frame(url_labels[0]);
    const auto user_frame = self.tree->frame(user_labels.back());
    ASSERT_TRUE(url_frame && user_frame);
    EXPECT_EQ(user_frame->y, url_frame->y + url_frame->height) << "the row's pieces stand 0 apart";
}

YAT_CORE_TEST(ServersViewTest, AFailedTestEmptiesThePasswordToo) {
    const Scene scene = self.open_scene();
    self.accounts->accept("https://a.example/");
    // `accept` lets the remote be built, and the queued probe makes the server answer 401. The
    // refusal therefore comes from the server test, after the text checks have passed.
    self.accounts->probes["https://a.example/"].push_back(Probe::refuse(401));
    const NodeId page = self.show(scene);
    self.connect(page, "https://a.example/", "ann", "pw", loop);
    self.accounts->settle(loop);
    EXPECT_EQ(scene.sync_status.get_untracked(),
              "The server refused access. Check the username, app password, and collection permissions.");
    // The password was emptied when the test started, so it is gone whatever the server answers.
    // The url stays, so a retry needs only the password typed again.
    EXPECT_EQ(self.text_of(self.find(page, "server_password")), "");
    EXPECT_EQ(self.text_of(self.find(page, "server_url")), "https://a.example/");
}

YAT_CORE_TEST(ServersViewTest, ButtonsFollowSyncingAndServers) {
    const Scene scene = self.open_scene();
    const NodeId page = self.show(scene);
    const NodeId connect = self.find(page, "connect");
    const NodeId sync_now = self.find(page, "sync_now");
    EXPECT_TRUE(self.enabled(connect));
    // Connecting needs no existing account, but syncing does, so the two buttons differ on an
    // empty planner.
    EXPECT_FALSE(self.enabled(sync_now)) << "no server connected";

    self.add_server(scene, "https://a.example/", "ann");
    self.add_server(scene, "https://b.example/", "bob");
    loop.run_pending();
    EXPECT_TRUE(self.enabled(sync_now));
    // The row buttons are collected while enabled and checked again by the same nodes below, so
    // the flag has to change them in place.
    auto disconnects = self.showing(page, "Disconnect");
    ASSERT_EQ(disconnects.size(), 2u);

    // Setting the flag by hand puts the page in the state of a running pass without needing a
    // server to answer.
    scene.syncing.set(true);
    loop.run_pending();
    for (NodeId button : {connect, sync_now, disconnects[0], disconnects[1]}) EXPECT_FALSE(self.enabled(button));
    // Reached another way while a pass runs, the routines refuse too.
    const yat::reactive::Signal<std::string> password = yat::reactive::create_signal(std::string("pw"));
    // Calling the routines directly goes round the disabled buttons. Each must leave at once: the
    // status stays empty and both servers remain, although the texts given are ones that could be
    // acted on.
    submit_connect(scene, "https://a.example/", "ann", password);
    disconnect_server(scene, "https://a.example/", "ann");
    EXPECT_EQ(scene.sync_status.get_untracked(), "");
    EXPECT_EQ(scene.servers.get_untracked().size(), 2u);

    scene.syncing.set(false);
    loop.run_pending();
    for (NodeId button : {connect, sync_now, disconnects[0], disconnects[1]}) EXPECT_TRUE(self.enabled(button));
}

YAT_CORE_TEST(ServersViewTest, RowsAreKeyedByAddress) {
    const Scene scene = self.open_scene();
    const NodeId page = self.show(scene);
    scene.servers.set(std::vector<Server>{{"https://a.example/", "ann"}});
    loop.run_pending();
    const NodeId kept = self.showing(page, "https://a.example/").at(0);
    // Two accounts under one address: the first keeps the row, the second gets one.
    scene.servers.set(std::vector<Server>{{"https://a.example/", "bob"}, {"https://a.example/", "cy"}});
    loop.run_pending();
    const auto rows = self.showing(page, "https://a.example/");
    ASSERT_EQ(rows.size(), 2u);
    // The same node id proves that the row was reused and not rebuilt. The address is the key, so
    // ann's row passes to bob, and cy, the second item with that key, gets a new row.
    EXPECT_EQ(rows[0], kept);
    EXPECT_EQ(self.showing(page, "bob").size(), 1u);
    EXPECT_EQ(self.showing(page, "cy").size(), 1u);
    EXPECT_TRUE(self.showing(page, "ann").empty()) << "the kept row follows its item";
}

YAT_CORE_TEST(ServersViewTest, DisconnectForgetsTheAccountButNotTheDocuments) {
    const Scene scene = self.open_scene();
    const std::string url = "https://a.example/";
    self.accounts->accept(url);
    const NodeId page = self.show(scene);
    // The task exists before connecting, so the first pass uploads it. That is the one document
    // expected on the server at the end.
    ASSERT_TRUE(scene.create_item(Kind::Task, "kept", ""));
    self.connect(page, url, "ann", "pw", loop);
    self.accounts->settle(loop);
    ASSERT_EQ(scene.servers.get_untracked().size(), 1u);

    // A database that refuses the change keeps everything.
    {
        // The block ends the use of the driver before the press, because disconnecting works on
        // the same database.
        auto driver = scene.store.get_untracked()->database().driver_mut();
        // The trigger aborts the delete of the account row, so disconnecting fails at its database
        // step. The secret and the password in memory must still be there, which means neither may
        // be dropped before the delete has succeeded.
        ASSERT_TRUE(driver->execute("CREATE TRIGGER refuse_delete BEFORE DELETE ON planner_server "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                    {}));
    }
    self.press(self.showing(page, "Disconnect").at(0), loop);
    EXPECT_EQ(scene.sync_status.get_untracked(), "Couldn\u2019t open or update the planner database.");
    EXPECT_EQ(scene.servers.get_untracked().size(), 1u);
    EXPECT_TRUE(self.accounts->secrets.contains(credential_key(url, "ann")));
    EXPECT_EQ(scene.passwords.get_untracked().size(), 1u);

    {
        auto driver = scene.store.get_untracked()->database().driver_mut();
        ASSERT_TRUE(driver->execute("DROP TRIGGER refuse_delete", {}));
    }
    // The secret store now refuses removals, and disconnecting still reports success. Below,
    // `removes` shows that the removal was asked for, not that it took place.
    self.accounts->refuse_removes = true;  // ignored
    self.press(self.showing(page, "Disconnect").at(0), loop);
    EXPECT_EQ(scene.sync_status.get_untracked(), "Disconnected. Your planner is still on this device.");
    EXPECT_TRUE(scene.servers.get_untracked().empty());
    EXPECT_TRUE(self.showing(page, "Disconnect").empty()) << "the row went with the reloaded list";
    EXPECT_TRUE(scene.passwords.get_untracked().empty());
    EXPECT_EQ(self.accounts->removes.back(), credential_key(url, "ann"));
    // The kept task is still an entry in the result, but with no validator for this url, so there
    // is a first entry to read.
    EXPECT_TRUE(load_validators(scene.store.get_untracked()->database(), url)->begin()->second == std::nullopt)
        << "the receipts went with the account";
    // The task survives in both places: disconnecting deletes neither the local document nor the
    // server's copy.
    EXPECT_EQ(scene.documents.get_untracked().size(), 1u);
    EXPECT_EQ(self.accounts->remotes.at(url)->documents().size(), 1u);
}

YAT_CORE_TEST(ServersViewTest, ThePasswordStaysOutOfTheEventObserver) {
    const Scene scene = self.open_scene();
    const NodeId page = self.show(scene);
    std::vector<std::pair<std::uint64_t, std::string>> seen;
    yat::core::install_event_observer([&](std::uint64_t node, const yat::core::NativeEvent& event) {
        // Other events also pass through the observer; keeping only text changes leaves exactly
        // one entry per field typed.
        if (const auto* typed = std::get_if<ev::TextChanged>(&event)) seen.emplace_back(node, typed->text);
    });
    const NodeId user = self.find(page, "server_user");
    const NodeId password = self.find(page, "server_password");
    self.type(user, "ann", loop);
    self.type(password, "hunter2", loop);
    // The observer writes into a local vector, so it is removed before the test ends, and before
    // the url is typed, which would add a third entry.
    yat::core::remove_event_observer();
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, std::string>>{
                        {user.bits(), "ann"}, {password.bits(), yat::core::secure_text_mask}}));
    // The field itself still got the text.
    self.type(self.find(page, "server_url"), "http://x/", loop);
    // Credentials are checked before the url, so the url hint can appear only if the page holds a
    // password that is not empty. Had none arrived, the credentials text would show instead.
    self.press(self.find(page, "connect"), loop);
    EXPECT_EQ(scene.sync_status.get_untracked(), url_hint) << "the typed password reached the page";
}

YAT_CORE_TEST(ServersViewTest, AccountCallsAreTracedWithTheirSecretsHidden) {
    const Scene scene = self.open_scene();
    self.accounts->accept("https://a.example/dav/");
    const NodeId page = self.show(scene);
    // The capture starts after the page is built and at trace level, the level at which the
    // account calls are logged.
    const yat::testing::LogCapture trace(yat::LogLevel::trace);
    self.connect(page, "https://a.example/dav", "ann", "hunter2", loop);
    self.accounts->settle(loop);
    ASSERT_EQ(scene.servers.get_untracked().size(), 1u);
    disconnect_server(scene, "https://a.example/dav/", "ann");
    const std::string key = credential_key("https://a.example/dav/", "ann");
    // This line has the url as typed, without the closing slash, while the secret's key is made
    // from the stored form with it.
    EXPECT_EQ(trace.count("tavrin::accounts: build_remote(url: \"https://a.example/dav\", user: \"ann\", "
                          "password: <hidden>)"),
              1u);
    EXPECT_EQ(trace.count("tavrin::accounts: write_secret(name: \"" + key + "\", secret: <hidden>)"), 1u);
    EXPECT_EQ(trace.count("tavrin::accounts: remove_secret(name: \"" + key + "\")"), 1u);
    // Looks for the password anywhere in the captured log, so a leak through some other message
    // would be caught as well.
    EXPECT_EQ(trace.count("hunter2"), 0u);
}

YAT_CORE_TEST(ServersViewTest, TwoPlannersSyncThroughOneServer) {
    // Each scene has its own database file, but both use the same account fakes, so one accepted
    // url leads both to the same server.
    const Scene first = self.open_scene("first.sqlite");
    const Scene second = self.open_scene("second.sqlite");
    const std::string url = "https://shared.example/planner/";
    self.accounts->accept(url);
    ASSERT_TRUE(first.create_item(Kind::Task, "from the first", ""));
    ASSERT_TRUE(second.create_item(Kind::Note, "from the second", ""));

    const NodeId page_one = self.show(first);
    const NodeId page_two = self.show(second);
    // The order matters. The first planner uploads its task; the second then connects, fetches
    // that task and uploads its note. The first still holds one document until its own next pass
    // brings it to two.
    self.connect(page_one, url, "ann", "pw", loop);
    self.accounts->settle(loop);
    self.connect(page_two, url, "ann", "pw", loop);
    self.accounts->settle(loop);
    // The first learns the second's note on its next pass.
    self.press(self.find(page_one, "sync_now"), loop);
    self.accounts->settle(loop);

    EXPECT_EQ(first.documents.get_untracked().size(), 2u);
    EXPECT_EQ(first.documents.get_untracked(), second.documents.get_untracked());
    // The stored documents are compared as well as the ones in memory, since a pass has to update
    // both.
    EXPECT_EQ(*load_documents(first.store.get_untracked()->database()),
              *load_documents(second.store.get_untracked()->database()));
    for (const Scene* scene : {&first, &second}) {
        EXPECT_EQ(scene->sync_status.get_untracked(), "Up to date");
        EXPECT_FALSE(scene->syncing.get_untracked());
    }
    EXPECT_EQ(self.text_of(self.showing(page_one, "Up to date").at(0)), "Up to date") << "the status line shows it";
}

}  // namespace
}  // namespace tavrin
