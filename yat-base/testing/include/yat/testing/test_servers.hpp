// The servers CTest's fixtures started for a test (apache, tls): each leaves
// NAME=value lines in <servers folder>/<fixture>/env, the folder given to the
// test as YAT_TEST_SERVERS.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yat::testing {

class ServerEnv {
public:
    explicit ServerEnv(std::map<std::string, std::string, std::less<>> values) : values_(std::move(values)) {}
    // The value of `name`; throws when the server did not give it.
    const std::string& at(std::string_view name) const;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// The fixture's values; nullopt when the test was started without a servers
// folder (outside CTest). Throws when the folder was given but the fixture left
// no values (its start failed or it was not required).
std::optional<ServerEnv> fixture_server(std::string_view fixture);

// "<base>-<pid>-<n>", a name no other test process and no earlier call in this
// process gave out: for a test's own collection on a fixture server, which the
// shards of a run share at once and a repeated run (--gtest_repeat) meets again.
std::string own_name(std::string_view base);

// The requests an Apache of tests/servers/apache.sh logged in `access_log` whose
// target contains `needle`, as "METHOD target status", in the order they came in
// (Apache logs a request once its answer went out, which with several workers
// may be after a later request's). This first waits, for a bounded while, until
// at least `at_least` such lines are there; throws, naming what it waited for,
// when they do not come, and at once when there is no log at that path.
std::vector<std::string> apache_requests(const std::string& access_log, std::string_view needle,
                                         std::size_t at_least = 0);
// The access log of the fixture's Apache, wherever its script put its files.
std::string apache_access_log(const ServerEnv& server);

}  // namespace yat::testing

// Skips the test when it runs outside CTest, which starts the servers.
#define YAT_FIXTURE_SERVER_OR_SKIP(variable, fixture)                                   \
    const auto variable##_or_none = ::yat::testing::fixture_server(fixture);           \
    if (!variable##_or_none) GTEST_SKIP() << "the " fixture " server runs under ctest"; \
    const ::yat::testing::ServerEnv& variable = *variable##_or_none
