// The fixture of the end-to-end tests against the real WebDAV servers the CTest
// fixtures start: the user's folders (the credential store's key among them) are
// the test's own, each test makes its own collection on the server as a client
// makes it, and the planners sync with their own services.
//
// The one trap: a collection trusts the server's certificate for the rest of the
// test (SSL_CERT_FILE), so make it before the first turn that syncs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sync_script.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/testing/test_servers.hpp"

namespace tavrin::e2e {

class ServerFixture : public yat::reactive::testing::LoopTest {
protected:
    yat::testing::TempDir user{"tavrin-e2e-user"};
    yat::testing::EnvGuard config{"XDG_CONFIG_HOME", (user.path() / "config").string()};
    yat::testing::EnvGuard home{"HOME", (user.path() / "home").string()};
    yat::testing::EnvGuard xdg_data{"XDG_DATA_HOME", (user.path() / "xdg-data").string()};
    std::optional<yat::testing::EnvGuard> ca;

    // A collection of this test alone below the server's DAV url (`url_name`).
    struct Collection {
        std::string url;            // as typed on the servers page
        std::string path;           // as the access log shows it
        std::filesystem::path data;  // on the server's disk
    };
    Collection own_collection(const yat::testing::ServerEnv& server, const std::string& url_name = "DAV_URL");

    // Apache's log lines for the collection after its own MKCOL, once there are `at_least`.
    static std::vector<std::string> logged_after_making(const yat::testing::ServerEnv& server,
                                                        const Collection& collection, std::size_t at_least);

    static std::shared_ptr<CountedServices> planner_services();
};

}  // namespace tavrin::e2e
