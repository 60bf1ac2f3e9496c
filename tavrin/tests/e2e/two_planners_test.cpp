// Two planners on their own files and keychains, syncing through one memory
// remote: the script of sync_script.hpp, and a restart that pulls the other's work.
#include <gtest/gtest.h>

#include "memory_accounts.hpp"
#include "tavrin/sync/sync_loop.hpp"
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

// A restart whose start-up pass brings a tagged task from the other planner shows
// it before the user does anything: the window is read with no input in between.
TEST(TwoPlanners, WhatTheStartUpPassBringsShowsWithoutInput) {
    yat::sync::testing::Scheduler scheduler(41);
    const std::string url = "https://dav.example/planner/";
    auto a = std::make_shared<MemoryAccounts>(scheduler);
    auto b = std::make_shared<MemoryAccounts>(scheduler);
    b->remotes[url] = a->accept(url);
    PlannerHome home_a;
    PlannerHome home_b;
    run_turn(home_a, memory_turns(a), [&](Planner& p) {
        capture(p, {"Buy milk"});
        connect_account(p, url, "sam", "app password");
        EXPECT_EQ(sync_status(p), "Up to date");
    });
    run_turn(home_b, memory_turns(b), [&](Planner& p) {
        connect_account(p, url, "sam", "app password");
        p.choose_in_sidebar("Inbox");
        EXPECT_TRUE(p.shows("One item"));
    });
    run_turn(home_a, memory_turns(a), [&](Planner& p) {
        p.choose_in_sidebar("Inbox");
        capture(p, {"Bread"});
        select_title(p, "Bread");
        p.type("tag_input", "home");
        p.click("add_tag");
        p.wait(sync_tick_ms);
    });
    run_turn(home_b, memory_turns(b), [&](Planner& p) {
        const auto inbox = p.sidebar_row("Inbox");
        ASSERT_TRUE(inbox);
        EXPECT_EQ(p.sidebar().rows.badges.at(*inbox), "2");
        EXPECT_TRUE(p.sidebar_row("home")) << "the new tag's row";
        EXPECT_TRUE(p.shows("2 items"));
        EXPECT_FALSE(p.shows("One item"));
        EXPECT_EQ(p.list("item_list").mirror.size(), 2u);
        EXPECT_EQ(list_titles(p), (std::vector<std::string>{"Bread", "Buy milk"}));
    });
    EXPECT_EQ(b->contained, std::vector<std::string>{});
}

}  // namespace
}  // namespace tavrin::e2e
