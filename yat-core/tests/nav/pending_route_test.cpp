// The pending route's listener, once per process: each case runs in a child.
#include <gtest/gtest.h>

#include "yat/testing/child_process.hpp"

namespace yat::core {
namespace {

TEST(PendingRoute, ListenerAndPosterInAFreshProcess) {
    struct Case {
        std::string mode;
        std::vector<std::string> environment;
        std::string out;
    };
    const Case cases[] = {
        {"before-poster", {}, "deep_link=lists/inbox\ntaken=lists/inbox\ndeep_link=none\n"},
        {"before-poster", {"YAT_DEEPLINK=settings"}, "deep_link=settings\ntaken=lists/inbox\ndeep_link=settings\n"},
        {"before-poster", {"YAT_DEEPLINK="}, "deep_link=lists/inbox\ntaken=lists/inbox\ndeep_link=none\n"},
        // The listener set first stays: storing posts nothing.
        {"first-wins", {}, "mine=1 posted=0\n"},
        // Two stores post twice; the first task opens the latest route, the second
        // finds none; the current route is not opened again.
        {"posted", {}, "show myday\nran=2\nran=1\npending=none\n"},
    };
    const std::string child = yat::testing::test_binary_dir() + "/yat_core_pending_route_child";
    for (const Case& c : cases) {
        const auto result = yat::testing::run_child(child, {c.mode}, c.environment);
        EXPECT_EQ(result.exit_code, 0) << c.mode << "\n" << result.stderr_text;
        EXPECT_EQ(result.stdout_text, c.out) << c.mode;
    }
}

}  // namespace
}  // namespace yat::core
