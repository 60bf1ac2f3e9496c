// The servers page against real WebDAV servers the tests' fixtures started, with
// the planner's own services (its WebDAV client, the credential store in each
// planner's data folder): the connection test on Apache and then a first pass,
// servers without strong tags or conditional writes refused, a wrong password
// refused with nothing created, servers that never answer told apart from
// unfit ones, and two planners converging through Apache.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "leak_watch.hpp"
#include "server_fixture.hpp"
#include "sync_script.hpp"
#include "tavrin/sync/sync_pass.hpp"
#include "tavrin/sync/webdav_accounts.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/keychain/keychain.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/loopback.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/testing/test_servers.hpp"
#include "yat/web/codecs.hpp"

namespace tavrin::e2e {
namespace {

namespace fs = std::filesystem;

using ServersPage = ServerFixture;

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

// The password through the connection test, its first pass and a sync after a
// restart (read back from the credential store), with every log at trace level,
// the HTTP activity log and the toolkit's recording on: neither it nor its Basic
// encoding shows up there, in the planner's data folder (its file, the sealed
// credential, the preferences' folder) or the user's folders (the data
// protection key).
TEST_F(ServersPage, ThePasswordShowsUpNowhere) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    const Collection collection = own_collection(server);
    const std::string& name = server.at("DAV_USER");
    const std::string& password = server.at("DAV_PASSWORD");
    PlannerHome planner;
    LeakWatch watch;
    watch.watch_folder(planner.path());
    watch.watch_folder(user.path());
    run_turn(planner, counted_turns(planner_services()), [&](Planner& p) {
        watch.record_patches(p.fake());
        p.type("quick_capture", "Buy milk");
        p.submit("quick_capture");
        connect_account(p, collection.url, name, password);
        EXPECT_EQ(sync_status(p), "Up to date");
        watch.record(p.fake().log_text());
    });
    run_turn(planner, counted_turns(planner_services()), [&](Planner& p) {
        watch.record_patches(p.fake());
        p.type("quick_capture", "Bread");
        p.submit("quick_capture");
        p.choose_in_sidebar("Sync servers");
        p.click("sync_now");
        EXPECT_EQ(sync_status(p), "Up to date");
        watch.record(p.fake().log_text());
    });
    EXPECT_EQ(server_copies_in(collection.data / "tavrin-v1").size(), 2u) << "the second pass reached the server";
    EXPECT_TRUE(fs::is_regular_file(planner.path() / "yat-keychain" /
                                    yat::keychain::entry_file_name(credential_key(collection.url, name))))
        << "the sealed password is among the files scanned";
    // The trace was on: the calls and the requests were logged, credentials hidden.
    EXPECT_GT(watch.logged("tavrin::accounts: build_remote("), 0u);
    EXPECT_GT(watch.logged("Authorization: <hidden>"), 0u);
    const std::vector<std::string> needles{password, yat::web::base64_encode(name + ":" + password),
                                           yat::web::base64_encode(password)};
    const std::vector<std::string> places = watch.places_holding(needles);
    std::string listed;
    for (const std::string& place : places) listed += "\n  " + place.substr(0, 160);
    EXPECT_TRUE(places.empty()) << places.size() << " places hold the password:" << listed;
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

// A listener that reads what a client sends first and answers in plain HTTP, so
// a TLS handshake with it fails. It stops with the object.
class PlainTextListener {
public:
    PlainTextListener() : fd_(yat::testing::bind_loopback(port_)) {
        EXPECT_EQ(::listen(fd_.get(), 8), 0);
        thread_ = std::thread([this] { serve(); });
    }
    ~PlainTextListener() {
        ::shutdown(fd_.get(), SHUT_RDWR);  // wakes the accept
        thread_.join();
    }
    PlainTextListener(const PlainTextListener&) = delete;
    PlainTextListener& operator=(const PlainTextListener&) = delete;

    std::uint16_t port() const { return port_; }

private:
    void serve() const {
        for (;;) {
            const int connection = ::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            char hello[512];
            (void)::recv(connection, hello, sizeof hello, 0);
            constexpr std::string_view reply = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
            (void)::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }

    std::uint16_t port_ = 0;
    yat::UniqueFd fd_;
    std::thread thread_;
};

constexpr std::string_view unavailable = "The server is unavailable. Local changes are saved and sync will retry.";

// A mistyped port or a port without TLS is no verdict on the server's WebDAV: the
// test says the server is unavailable, and keeps nothing.
TEST_F(ServersPage, AServerThatNeverAnswersIsUnavailable) {
    const PlainTextListener plain;
    const yat::testing::RefusingPort refusing;
    const std::pair<const char*, std::string> cases[] = {
        {"a refused port", "https://127.0.0.1:" + std::to_string(refusing.port()) + "/dav/"},
        {"no TLS on the port", "https://127.0.0.1:" + std::to_string(plain.port()) + "/dav/"},
    };
    PlannerHome planner;
    for (const auto& [name, url] : cases) {
        run_turn(planner, counted_turns(planner_services()), [&](Planner& p) {
            connect_account(p, url, "ann", "pw");
            EXPECT_EQ(sync_status(p), unavailable) << name;
            EXPECT_EQ(times_shown(p, url), 1u) << name << ": in its field only, no account row";
        });
    }
    EXPECT_FALSE(fs::exists(planner.path() / "yat-keychain") && !fs::is_empty(planner.path() / "yat-keychain"));
}

// A certificate the device does not trust fails the handshake: unavailable too.
TEST_F(ServersPage, AnUntrustedCertificateIsUnavailable) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    const yat::testing::EnvGuard no_ca("SSL_CERT_FILE", std::nullopt);
    const std::string url = server.at("DAV_URL");
    PlannerHome planner;
    run_turn(planner, counted_turns(planner_services()), [&](Planner& p) {
        connect_account(p, url, server.at("DAV_USER"), server.at("DAV_PASSWORD"));
        EXPECT_EQ(sync_status(p), unavailable);
        EXPECT_EQ(times_shown(p, url), 1u);
    });
}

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
