// Two planners on their own files and keychains, syncing through one memory
// remote: the script of sync_script.hpp.
#include <gtest/gtest.h>

#include "memory_accounts.hpp"
#include "sync_script.hpp"

namespace tavrin::e2e {
namespace {

using testing::MemoryAccounts;

TurnOptions memory_turns(const std::shared_ptr<MemoryAccounts>& accounts) {
    return TurnOptions{accounts, [accounts](ManualLoop& loop) { accounts->settle(loop); }};
}

TEST(TwoPlanners, ConvergeThroughOneMemoryRemote) {
    yat::sync::testing::Scheduler scheduler(39);
    const std::string url = "https://dav.example/planner/";
    auto a = std::make_shared<MemoryAccounts>(scheduler);
    auto b = std::make_shared<MemoryAccounts>(scheduler);
    const auto remote = a->accept(url);
    b->remotes[url] = remote;
    SyncWorld world{url, "sam", "app password", memory_turns(a), memory_turns(b),
                    [&] { return decode_server_copies(remote->documents()); }};
    run_two_planners(world);
    // Each keychain holds its planner's password alone, and no failure was contained.
    EXPECT_EQ(a->secrets.size(), 1u);
    EXPECT_EQ(b->secrets.size(), 1u);
    EXPECT_EQ(a->contained, std::vector<std::string>{});
    EXPECT_EQ(b->contained, std::vector<std::string>{});
    EXPECT_EQ(scheduler.waiting(), 0u);
}

}  // namespace
}  // namespace tavrin::e2e
