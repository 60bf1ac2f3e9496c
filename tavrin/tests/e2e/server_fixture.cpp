/*
 * Gives a test a WebDAV collection of its own and reads back what Apache logged for it. The
 * collection is made with the same account services a planner syncs with, in a coroutine that the
 * test's loop drives until it reports. Its url, logged path and folder on disk all come from one
 * name, so a test can compare the three views.
 */
#include "server_fixture.hpp"

#include "tavrin/sync/webdav_accounts.hpp"
#include "yat/core/task/executor.hpp"

namespace tavrin::e2e {

// Named, not file-local: it is a coroutine.
namespace fixture_detail {

yat::core::Task<> make_collection(std::shared_ptr<yat::sync::RemoteStore> store, std::string name,
                                  std::optional<bool>* made) {
    yat::sync::RemotePath path;
    path.push_back(std::move(name));
    const auto outcome = co_await store->ensure_collection(std::move(path));
    // Filled on failure too: having a value ends the caller's wait, and the bool inside tells
    // whether the collection was made.
    made->emplace(outcome.has_value());
}

}  // namespace fixture_detail

ServerFixture::Collection ServerFixture::own_collection(const yat::testing::ServerEnv& server,
                                                        const std::string& url_name) {
    ca.emplace("SSL_CERT_FILE", server.at("SSL_CERT_FILE"));
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = yat::testing::own_name(std::string("e2e-") + info->name());
    // A parameterized test is named like RefusesTheServer/0; left in, the slash would split the
    // collection's name into two path levels.
    for (char& c : name)
        if (c == '/') c = '-';
    run([&](ManualLoop& loop) {
        auto base = webdav_account_services()->build_remote(server.at(url_name), server.at("DAV_USER"),
                                                            yat::SecretText(server.at("DAV_PASSWORD")));
        ASSERT_TRUE(base);
        std::optional<bool> made;
        yat::core::spawn_local(fixture_detail::make_collection(base->store, name, &made));
        loop.run_until([&] { return made.has_value(); });
        EXPECT_TRUE(*made) << name;
    });
    return Collection{server.at(url_name) + name + "/", "/dav/" + name + "/",
                      std::filesystem::path(server.at("DAV_DATA")) / name};
}

std::vector<std::string> ServerFixture::logged_after_making(const yat::testing::ServerEnv& server,
                                                            const Collection& collection, std::size_t at_least) {
    // The collection's own MKCOL takes one line: for an `at_least` of 11 this asks for 12 and
    // drops the first below.
    auto logged = yat::testing::apache_requests(yat::testing::apache_access_log(server), collection.path, at_least + 1);
    EXPECT_EQ(logged.front(), "MKCOL " + collection.path + " 201");
    logged.erase(logged.begin());
    return logged;
}

std::shared_ptr<CountedServices> ServerFixture::planner_services() {
    return std::make_shared<CountedServices>(webdav_account_services());
}

}  // namespace tavrin::e2e
