// The servers page against real WebDAV servers the tests' fixtures started, with
// the planner's own services (its WebDAV client, the credential store in each
// planner's data folder): the connection test on Apache and then a first pass,
// servers without strong tags or conditional writes refused, a wrong password
// refused with nothing created, and two planners converging through Apache.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "sync_script.hpp"
#include "tavrin/sync/webdav_accounts.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/testing/test_servers.hpp"

namespace tavrin::e2e {
namespace {

namespace fs = std::filesystem;

yat::core::Task<> make_collection(std::shared_ptr<yat::sync::RemoteStore> store, std::string name,
                                  std::optional<bool>* made) {
    yat::sync::RemotePath path;
    path.push_back(std::move(name));
    const auto outcome = co_await store->ensure_collection(std::move(path));
    made->emplace(outcome.has_value());
}

// The user's folders (the credential store's key among them) are the test's own.
class ServersPage : public yat::reactive::testing::LoopTest {
protected:
    yat::testing::TempDir user{"tavrin-e2e-user"};
    yat::testing::EnvGuard config{"XDG_CONFIG_HOME", (user.path() / "config").string()};
    yat::testing::EnvGuard home{"HOME", (user.path() / "home").string()};
    yat::testing::EnvGuard xdg_data{"XDG_DATA_HOME", (user.path() / "xdg-data").string()};
    std::optional<yat::testing::EnvGuard> ca;

    // A collection of this test alone below the server's DAV url (`url_name`),
    // made as a client makes it (the server owns its folder); the server's
    // certificate is trusted from now on.
    struct Collection {
        std::string url;   // as typed on the servers page
        std::string path;  // as the access log shows it
        fs::path data;     // on the server's disk
    };
    Collection own_collection(const yat::testing::ServerEnv& server, const std::string& url_name = "DAV_URL") {
        ca.emplace("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = yat::testing::own_name(std::string("e2e-") + info->name());
        for (char& c : name)
            if (c == '/') c = '-';
        run([&](ManualLoop& loop) {
            auto base = webdav_account_services()->build_remote(server.at(url_name), server.at("DAV_USER"),
                                                                yat::SecretText(server.at("DAV_PASSWORD")));
            ASSERT_TRUE(base);
            std::optional<bool> made;
            yat::core::spawn_local(make_collection(base->store, name, &made));
            loop.run_until([&] { return made.has_value(); });
            EXPECT_TRUE(*made) << name;
        });
        return Collection{server.at(url_name) + name + "/", "/dav/" + name + "/",
                          fs::path(server.at("DAV_DATA")) / name};
    }

    // Apache's log lines for the collection after its own MKCOL, once there are `at_least`.
    static std::vector<std::string> logged_after_making(const yat::testing::ServerEnv& server,
                                                        const Collection& collection, std::size_t at_least) {
        auto logged = yat::testing::apache_requests(yat::testing::apache_access_log(server), collection.path,
                                                    at_least + 1);
        EXPECT_EQ(logged.front(), "MKCOL " + collection.path + " 201");
        logged.erase(logged.begin());
        return logged;
    }

    static std::shared_ptr<CountedServices> planner_services() {
        return std::make_shared<CountedServices>(webdav_account_services());
    }
};

// How many of the window's texts are `text`: a connected url shows in its field
// and in the account's row.
std::size_t times_shown(Planner& p, std::string_view text) {
    return static_cast<std::size_t>(std::ranges::count(p.texts(), text));
}

// The log lines with the connection test's random collection name replaced by "N".
std::vector<std::string> with_test_names_hidden(std::vector<std::string> lines) {
    constexpr std::string_view prefix = "yat-connection-test-";
    for (auto& line : lines)
        if (const auto at = line.find(prefix); at != std::string::npos) {
            const auto end = line.find('/', at);
            line.replace(at, end == std::string::npos ? std::string::npos : end - at, "N");
        }
    return lines;
}

TEST_F(ServersPage, ApacheTakesTheTenStepsThenTheFirstPass) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    const Collection collection = own_collection(server);
    const std::string& url = collection.url;
    PlannerHome planner;
    run_turn(planner, counted_turns(planner_services()), [&](Planner& p) {
        p.type("quick_capture", "Buy milk");
        p.submit("quick_capture");
        connect_account(p, url, server.at("DAV_USER"), server.at("DAV_PASSWORD"));
        EXPECT_EQ(sync_status(p), "Up to date");
        EXPECT_EQ(times_shown(p, url), 2u);
        EXPECT_EQ(times_shown(p, server.at("DAV_USER")), 2u);
    });

    // The connection test, then the pass, which creates the planner's collection.
    const std::string& path = collection.path;
    const auto logged = with_test_names_hidden(logged_after_making(server, collection, 11));
    const std::vector<std::string> ten{
        "PROPFIND " + path + " 207",     "MKCOL " + path + "N/ 201",     "PUT " + path + "N/probe 201",
        "PUT " + path + "N/probe 412",   "PROPFIND " + path + "N/ 207",  "GET " + path + "N/probe 200",
        "PUT " + path + "N/probe 204",   "PUT " + path + "N/probe 412",  "GET " + path + "N/probe 200",
        "DELETE " + path + "N/ 204"};
    ASSERT_GT(logged.size(), ten.size());
    EXPECT_EQ(std::vector<std::string>(logged.begin(), logged.begin() + 10), ten);
    for (auto line = logged.begin() + 10; line != logged.end(); ++line)
        EXPECT_EQ(line->find("/N/"), std::string::npos) << *line;
    EXPECT_EQ(std::ranges::count(logged, "MKCOL " + path + "tavrin-v1/ 201"), 1);

    // The server holds the planner's task; nothing of the test is left.
    const Documents stored = planner.stored_documents();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(server_copies_in(collection.data / "tavrin-v1"), stored);
    for (const auto& entry : fs::directory_iterator(collection.data))
        EXPECT_EQ(entry.path().filename(), "tavrin-v1") << entry.path();
}

TEST_F(ServersPage, AWrongPasswordIsRefusedAndCreatesNothing) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    const Collection collection = own_collection(server);
    const std::string& url = collection.url;
    PlannerHome planner;
    run_turn(planner, counted_turns(planner_services()), [&](Planner& p) {
        connect_account(p, url, server.at("DAV_USER"), "not-" + server.at("DAV_PASSWORD"));
        EXPECT_EQ(sync_status(p),
                  "The server refused access. Check the username, app password, and collection permissions.");
        EXPECT_EQ(times_shown(p, url), 1u);
    });
    // A restart keeps no account: no server row, no pass.
    run_turn(planner, counted_turns(planner_services()), [&](Planner& p) {
        p.choose_in_sidebar("Sync servers");
        EXPECT_EQ(times_shown(p, url), 0u);
        EXPECT_EQ(sync_status(p), "");
    });
    // Only refusals, nothing created.
    for (const auto& line : logged_after_making(server, collection, 1)) EXPECT_TRUE(line.ends_with(" 401")) << line;
    EXPECT_TRUE(fs::is_empty(collection.data));
    EXPECT_FALSE(fs::exists(planner.path() / "yat-keychain") && !fs::is_empty(planner.path() / "yat-keychain"));
}

// Servers that ignore preconditions fail the test; it leaves nothing there.
class PlainServersPage : public ServersPage, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlainServersPage, RefusesTheServer) {
    const std::string fixture = GetParam();
    const auto server_or_none = yat::testing::fixture_server(fixture);
    if (!server_or_none) GTEST_SKIP() << "the servers run under ctest";
    const auto& server = *server_or_none;
    const Collection collection = own_collection(server, fixture == "nginx" ? "NGINX_URL" : "RCLONE_URL");
    const std::string& url = collection.url;
    PlannerHome planner;
    run_turn(planner, counted_turns(planner_services()), [&](Planner& p) {
        connect_account(p, url, server.at("DAV_USER"), server.at("DAV_PASSWORD"));
        EXPECT_EQ(sync_status(p), "The server must support WebDAV, strong ETags, and conditional writes.");
        EXPECT_EQ(times_shown(p, url), 1u);
    });
    EXPECT_TRUE(fs::is_empty(collection.data));
    EXPECT_TRUE(planner.stored_documents().empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, PlainServersPage, ::testing::Values("nginx", "rclone"));

TEST_F(ServersPage, TwoPlannersConvergeThroughApache) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    const Collection collection = own_collection(server);
    SyncWorld world{collection.url,
                    server.at("DAV_USER"),
                    server.at("DAV_PASSWORD"),
                    counted_turns(planner_services()),
                    counted_turns(planner_services()),
                    [&] { return server_copies_in(collection.data / "tavrin-v1"); }};
    run_two_planners(world);
}

}  // namespace
}  // namespace tavrin::e2e
