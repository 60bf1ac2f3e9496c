// Two planners on real SQLite files syncing through Apache over HTTPS, with the
// remotes the application's account services build: seeded edits on both between
// passes, quiet rounds until both files and the server agree, and a server that
// goes away in the middle of a pass; a server's password kept in the real
// credential store from its connection test to its disconnection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "fixtures.hpp"
#include "sync_fixture.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/servers/servers_view.hpp"
#include "tavrin/sync/connection_test.hpp"
#include "tavrin/sync/sync_pass.hpp"
#include "tavrin/sync/webdav_accounts.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/keychain/keychain.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/web/codecs.hpp"
#include "yat/sync/testing/forwarding_remote.hpp"
#include "yat/testing/own_apache.hpp"
#include "yat/testing/test_servers.hpp"

namespace tavrin {
namespace {

using testing::Device;
using testing::PlannerFiles;
using testing::Write;
using yat::reactive::testing::ManualLoop;
using yat::sync::RemoteStore;

using PassOutcome = std::expected<void, SyncFailure>;

// Every test keeps the user's folders (the credential store and its key among
// them) in a folder of its own.
class WebDavSyncTest : public yat::reactive::testing::LoopTest {
protected:
    yat::testing::TempDir user{"tavrin-user"};
    yat::testing::EnvGuard data{"YAT_DATA_DIR", (user.path() / "data").string()};
    yat::testing::EnvGuard config{"XDG_CONFIG_HOME", (user.path() / "config").string()};
    yat::testing::EnvGuard home{"HOME", (user.path() / "home").string()};
    yat::testing::EnvGuard xdg_data{"XDG_DATA_HOME", (user.path() / "xdg-data").string()};
};

// The planner collection of one test on a server: made below the server's DAV
// URL, then reached through a remote of its own, as an account would be.
struct PlannerServer {
    std::shared_ptr<AccountServices> accounts = webdav_account_services();
    std::string name;
    std::string url;
    std::string data;  // the collection's folder on the server's disk
    ServerRemote remote;

    PlannerServer(ManualLoop& loop, const yat::testing::ServerEnv& server, const std::string& collection)
        : name(collection), url(server.at("DAV_URL") + collection + "/"), data(server.at("DAV_DATA") + "/" + collection) {
        const yat::SecretText password(server.at("DAV_PASSWORD"));
        auto base = accounts->build_remote(server.at("DAV_URL"), server.at("DAV_USER"), password);
        EXPECT_TRUE(base);
        EXPECT_TRUE(run(loop, base->store->ensure_collection(yat::sync::RemotePath{collection})));
        auto built = accounts->build_remote(url, server.at("DAV_USER"), password);
        EXPECT_TRUE(built);
        remote = std::move(*built);
    }

    template <class T>
    static T run(ManualLoop& loop, yat::core::Task<T> task) {
        std::optional<T> out;
        yat::core::spawn_local([](yat::core::Task<T> t, std::optional<T>* o) -> yat::core::Task<> {
            o->emplace(co_await std::move(t));
        }(std::move(task), &out));
        loop.run_until([&] { return out.has_value(); });
        return std::move(*out);
    }

    // The documents as the server's disk holds them.
    Documents stored() const {
        Documents out;
        const auto top = std::filesystem::path(data) / sync_collection;
        if (!std::filesystem::exists(top)) return out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string id = entry.path().stem().string();
            auto d = decode_document(id, text);
            EXPECT_TRUE(d) << entry.path();
            if (d) out.emplace(id, *d);
        }
        return out;
    }
};

// One pass of `device` through `remote`, spawned on the UI executor: the
// exchanges complete through wakers, which only the loop's turns drive. Between
// turns no pass may hold the store's driver.
PassOutcome run_pass(ManualLoop& loop, RemoteStore& remote, Device& device) {
    std::optional<PassOutcome> out;
    yat::core::spawn_local([](RemoteStore& r, Device& d, std::optional<PassOutcome>* o) -> yat::core::Task<> {
        o->emplace(co_await sync_server(r, d.store, d.scene));
    }(remote, device, &out));
    loop.run_until([&] {
        testing::expect_driver_free(device.store.database());
        return out.has_value();
    });
    return *out;
}

std::string outcome_text(const PassOutcome& outcome) {
    return outcome ? "ok" : std::string(failure_message_key(outcome.error()));
}

// Seeded edits of every kind a planner makes: titles, bodies, done, trash, tags
// and steps.
class Editor {
public:
    explicit Editor(std::uint64_t seed) : rng_(seed) {}

    void edit(Device& device, int n) {
        for (int i = 0; i < n; ++i) {
            const auto known = device.stored();
            std::vector<std::string> tasks;
            for (const auto& [id, d] : known)
                if (d.kind == Kind::Task) tasks.push_back(id);
            const auto roll = pick(0, 9);
            if (known.empty() || roll == 0) {
                const Document d = device.create(pick(0, 1) ? Kind::Task : Kind::Note, {{"title", "new"}});
                testing::record_write(writes, device, d, "title");
                continue;
            }
            if (roll == 1 && !tasks.empty()) {
                const Document d = device.create(Kind::Step, {{"parent", tasks[pick(0, tasks.size() - 1)]},
                                                              {"title", "step"}});
                testing::record_write(writes, device, d, "title");
                continue;
            }
            static const std::vector<std::pair<std::string, std::vector<std::string>>> fields{
                {"title", {"milk", "bread", "caf\xc3\xa9"}}, {"body", {"x", "y\nz", ""}}, {"done", {"0", "1"}},
                {"trash", {"0", "1"}}, {"tag:home", {"0", "1"}}, {"tag:work", {"0", "1"}}};
            auto it = std::next(known.begin(), static_cast<std::ptrdiff_t>(pick(0, known.size() - 1)));
            const auto& [field, values] = fields[pick(0, fields.size() - 1)];
            const Kind kind = it->second.kind;
            if (field == "done" && kind == Kind::Note) continue;
            if ((field == "body" || field.starts_with("tag:")) && kind == Kind::Step) continue;
            const Document d = device.edit(it->first, field, values[pick(0, values.size() - 1)]);
            testing::record_write(writes, device, d, field);
        }
    }

    std::vector<Write> writes;

private:
    std::size_t pick(std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(rng_);
    }
    std::mt19937_64 rng_;
};

// The requests Apache logged for the collection between two marks: each mark is a
// read of a name no document has, made through the remote itself.
class LogWindow {
public:
    LogWindow(std::string log, std::string collection) : log_(std::move(log)), collection_(std::move(collection)) {}

    void mark(ManualLoop& loop, RemoteStore& remote) {
        const std::string name = "mark-" + std::to_string(++marks_);
        EXPECT_EQ(PlannerServer::run(loop, remote.get(yat::sync::RemotePath{}, name)).value(), std::nullopt);
        (void)yat::testing::apache_requests(log_, "/" + collection_ + "/" + name, 1);
    }
    // The requests between the last two marks.
    std::vector<std::string> between() const {
        const auto all = yat::testing::apache_requests(log_, "/" + collection_ + "/");
        const std::string from = "/mark-" + std::to_string(marks_ - 1) + " ";
        const std::string to = "/mark-" + std::to_string(marks_) + " ";
        std::vector<std::string> out;
        bool inside = false;
        for (const auto& line : all) {
            if (line.find(to) != std::string::npos) break;
            if (inside) out.push_back(line);
            if (line.find(from) != std::string::npos) inside = true;
        }
        return out;
    }

private:
    std::string log_;
    std::string collection_;
    int marks_ = 0;
};

std::string own_collection() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return yat::testing::own_name(std::string("planner-") + info->name());
}

TEST_F(WebDavSyncTest, AccountRemotesAndTheirProbe) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    yat::testing::EnvGuard ca("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
    auto accounts = webdav_account_services();
    const yat::SecretText password(server.at("DAV_PASSWORD"));
    // Only an https collection URL names a server.
    for (const char* url : {"http://example.com/dav/", "https://example.com/dav/?q=1", "https://u:p@example.com/",
                            "https://example.com/a/../b/", "not a url"})
        EXPECT_EQ(accounts->build_remote(url, "u", password).error(), SyncFailure::Unsupported) << url;
    auto remote = accounts->build_remote("https://example.com/dav", "u", password);
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->base_url, "https://example.com/dav/");
    EXPECT_EQ(remote->store->base_url(), remote->base_url);

    run([&](ManualLoop& loop) {
        VerifyServer verify;
        {
            auto good = accounts->build_remote(server.at("DAV_URL"), server.at("DAV_USER"), password);
            ASSERT_TRUE(good);
            verify = std::move(good->verify);
        }  // the remote is gone: the probe owns what it needs
        EXPECT_TRUE(PlannerServer::run(loop, verify()));
        auto wrong = accounts->build_remote(server.at("DAV_URL"), server.at("DAV_USER"), yat::SecretText("not-it"));
        EXPECT_EQ(PlannerServer::run(loop, wrong->verify()), std::unexpected(ServerRefusal{401}));
        // A collection that is not there: refused by status.
        auto missing = accounts->build_remote(server.at("DAV_URL") + "missing-" + std::to_string(::getpid()) + "/",
                                              server.at("DAV_USER"), password);
        EXPECT_EQ(PlannerServer::run(loop, missing->verify()), std::unexpected(ServerRefusal{404}));

        // Secrets are kept in the credential store, one per name.
        const std::string name = "planner-x";
        EXPECT_EQ(PlannerServer::run(loop, accounts->read_secret(name, "why")).error(), SecretFailure::NotFound);
        ASSERT_TRUE(accounts->write_secret(name, yat::SecretText("one")));
        ASSERT_TRUE(accounts->write_secret(name, yat::SecretText("two")));
        EXPECT_EQ(PlannerServer::run(loop, accounts->read_secret(name, "why"))->view(), "two");
        EXPECT_TRUE(accounts->remove_secret(name));
        EXPECT_EQ(accounts->remove_secret(name).error(), SecretFailure::NotFound);
    });
}

TEST_F(WebDavSyncTest, TwoPlannersConvergeThroughApache) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    yat::testing::EnvGuard ca("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
    const std::string collection = own_collection();
    run([&](ManualLoop& loop) {
        PlannerFiles files;
        Device a(files.open("a.sqlite"));
        Device b(files.open("b.sqlite"));
        PlannerServer dav(loop, server, collection);
        RemoteStore& remote = *dav.remote.store;
        Editor editor(45);
        editor.edit(a, 4);
        editor.edit(b, 4);
        for (int round = 0; round < 4; ++round) {
            ASSERT_EQ(outcome_text(run_pass(loop, remote, a)), "ok") << round;
            editor.edit(a, 3);
            editor.edit(b, 3);
            ASSERT_EQ(outcome_text(run_pass(loop, remote, b)), "ok") << round;
            editor.edit(a, 2);
            editor.edit(b, 2);
        }
        for (Device* device : {&a, &b, &a, &b}) ASSERT_EQ(outcome_text(run_pass(loop, remote, *device)), "ok");

        // The receipts name the server by the client's own URL text.
        EXPECT_EQ(remote.base_url(), dav.url);
        testing::check_converged({&a, &b}, dav.stored(), editor.writes, "seed 45");
        EXPECT_FALSE(a.stored().empty());

        // Nothing is left to do: a further round fetches and writes nothing.
        LogWindow window(yat::testing::apache_access_log(server), collection);
        window.mark(loop, remote);
        for (Device* device : {&a, &b}) ASSERT_EQ(outcome_text(run_pass(loop, remote, *device)), "ok");
        window.mark(loop, remote);
        const auto round = window.between();
        EXPECT_FALSE(round.empty());
        for (const auto& line : round)
            EXPECT_TRUE(line.starts_with("PROPFIND ") || line.starts_with("MKCOL ")) << line;
    });
}

TEST_F(WebDavSyncTest, AServerStoppedMidPassIsUnreachableThenConverges) {
    // An Apache of this test alone: it is stopped on purpose. It runs where the
    // shared one does, under ctest.
    if (!yat::testing::fixture_server("apache")) GTEST_SKIP() << "the apache server runs under ctest";
    yat::testing::OwnApache apache(YAT_APACHE_SCRIPT);
    const auto& server = apache.env();
    yat::testing::EnvGuard ca("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
    run([&](ManualLoop& loop) {
        PlannerFiles files;
        Device a(files.open("a.sqlite"));
        Device b(files.open("b.sqlite"));
        PlannerServer dav(loop, server, "planner");
        RemoteStore& remote = *dav.remote.store;
        Editor editor(7);
        editor.edit(a, 6);
        editor.edit(b, 6);
        ASSERT_EQ(outcome_text(run_pass(loop, remote, a)), "ok");
        editor.edit(a, 3);

        // Past the listings, in the middle of b's documents: the server stops
        // before the seventh operation is sent.
        int left = 6;
        auto stopping = yat::sync::testing::forwarding_remote(dav.remote.store, [&](auto op) {
            if (left-- == 0) apache.halt();
            return op;
        });
        EXPECT_EQ(outcome_text(run_pass(loop, *stopping, b)), "sync_network");
        EXPECT_LT(left, 0) << "the server was stopped";

        apache.restart();
        for (Device* device : {&a, &b, &a, &b}) ASSERT_EQ(outcome_text(run_pass(loop, remote, *device)), "ok");
        testing::check_converged({&a, &b}, dav.stored(), editor.writes, "seed 7");
    });
}


// Every file below `root` whose bytes hold `needle`.
std::vector<std::string> files_holding(const std::filesystem::path& root, std::string_view needle) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(needle) != std::string::npos) out.push_back(entry.path().string());
    }
    return out;
}

// A scene over the planner file with the application's account services, as the
// program starts one: an empty password cache.
Scene start_planner(const PlannerFiles& files) {
    yat::localization::install_app_catalog(app_base_locale, app_catalog_locales());
    auto scene = build_scene(files.open("planner.sqlite"));
    if (!scene) throw std::runtime_error(scene.error().display());
    install_account_services(*scene, webdav_account_services());
    return *scene;
}

void settle_sync(ManualLoop& loop, const Scene& scene) {
    loop.run_until([&] { return !scene.syncing.get_untracked(); });
}

TEST_F(WebDavSyncTest, TheServerPasswordLivesInTheCredentialStoreFromTestToDisconnect) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    yat::testing::EnvGuard ca("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
    const yat::testing::LogCapture trace(yat::LogLevel::trace);
    ::testing::internal::CaptureStderr();
    const std::string user_name = server.at("DAV_USER");
    const std::string password = server.at("DAV_PASSWORD");
    const std::string collection = own_collection();
    PlannerFiles files;
    std::string url;
    std::filesystem::path entry;
    std::string created;

    run([&](ManualLoop& loop) {
        PlannerServer dav(loop, server, collection);
        url = dav.url;
        entry = user.path() / "data" / "yat-keychain" /
                yat::keychain::entry_file_name(credential_key(url, user_name));
        const Scene scene = start_planner(files);
        auto remote = account_services(scene)->build_remote(url, user_name, yat::SecretText(password));
        ASSERT_TRUE(remote);
        scene.syncing.set(true);
        spawn_connection_test(url, user_name, yat::SecretText(password), std::move(*remote), scene);
        settle_sync(loop, scene);
        EXPECT_EQ(scene.sync_status.get_untracked(), "Up to date");
        EXPECT_TRUE(std::filesystem::is_regular_file(entry)) << "the passed test stored the password";
    });

    run([&](ManualLoop& loop) {
        // A restart: nothing cached, so the pass reads the stored password.
        const Scene scene = start_planner(files);
        ASSERT_TRUE(scene.passwords.get_untracked().empty());
        created = scene.create_item(Kind::Task, "after restart", "").value();
        start_sync(scene);
        settle_sync(loop, scene);
        EXPECT_EQ(scene.sync_status.get_untracked(), "Up to date");
        PlannerServer dav(loop, server, collection);
        EXPECT_TRUE(dav.stored().contains(created)) << "the pass reached the server unprompted";
    });

    run([&](ManualLoop& loop) {
        // One flipped byte of the sealed password: no usable credentials.
        {
            std::fstream file(entry, std::ios::in | std::ios::out | std::ios::binary);
            file.seekg(-1, std::ios::end);
            const char last = static_cast<char>(file.get());
            file.seekp(-1, std::ios::end);
            file.put(static_cast<char>(last ^ 0x01));
        }
        const Scene scene = start_planner(files);
        start_sync(scene);
        settle_sync(loop, scene);
        EXPECT_EQ(scene.sync_status.get_untracked(),
                  server_problem_message(failure_message(SyncFailure::MissingCredentials), url).resolve());

        disconnect_server(scene, url, user_name);
        EXPECT_TRUE(scene.servers.get_untracked().empty());
        EXPECT_FALSE(std::filesystem::exists(entry)) << "disconnecting removed the entry";
        EXPECT_TRUE(std::filesystem::is_directory(entry.parent_path()));
    });

    // Neither the password nor the Basic header's Base64 of it was logged or left
    // in the planner's file, the data folder or the key's folder.
    std::string logged = ::testing::internal::GetCapturedStderr();
    for (const std::string& line : trace.lines()) logged += line + "\n";
    const std::string basic = yat::web::base64_encode(user_name + ":" + password);
    const std::string alone = yat::web::base64_encode(password);
    for (const std::string& needle : {password, basic, alone}) {
        EXPECT_EQ(logged.find(needle), std::string::npos);
        EXPECT_EQ(files_holding(user.path(), needle), std::vector<std::string>{});
        EXPECT_EQ(files_holding(files.file("planner.sqlite").parent_path(), needle), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace tavrin
