// The tests' own Apache as a bench or a test meets it: its log and process are
// found wherever its script put its files, and a wait on its log that cannot
// end says so at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "yat/testing/env_guard.hpp"
#include "yat/testing/own_apache.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/testing/test_servers.hpp"

namespace {

TEST(OwnApache, ItsLogAndProcessAreWhereItsScriptPutThemUnderATmpdirItsWorkersCannotReach) {
    // Private to this user: run as root, the workers (www-data) cannot enter it,
    // and the script places the server's files under /tmp instead.
    yat::testing::TempDir private_tmp("yat-private-tmp");
    ASSERT_EQ(::chmod(private_tmp.str().c_str(), 0700), 0);
    yat::testing::EnvGuard tmpdir("TMPDIR", private_tmp.str());
    yat::testing::OwnApache apache(YAT_APACHE_SCRIPT);
    EXPECT_TRUE(std::filesystem::exists(apache.access_log())) << apache.access_log();
    EXPECT_TRUE(yat::testing::apache_requests(apache.access_log(), "/").empty()) << "no request yet";
    apache.halt();
    apache.restart();
}

TEST(OwnApache, AWaitOnALogThatIsNotThereFailsAtOnceNamingIt) {
    yat::testing::TempDir folder("yat-no-log");
    const std::string log = folder.str() + "/access.log";
    try {
        (void)yat::testing::apache_requests(log, "/dav/", 1);
        ADD_FAILURE() << "a missing log gave requests";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(log), std::string::npos) << e.what();
    }
}

}  // namespace
