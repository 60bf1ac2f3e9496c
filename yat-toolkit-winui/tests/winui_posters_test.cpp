// The posters: one box per closure through the shim's loop, long delays split.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "winui_test_support.hpp"
#include "yat/base/panic.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::winui {
namespace {

using testing::HeldPosts;
using testing::on_ui_thread;

// One timer carries at most 2147483647, so 4294967295 becomes two full pieces and a remainder of
// 1. A delay of 0 still goes through one post instead of running the closure at once.
TEST(WinuiPosters, DelaysAboveOneTimerAreSplitIntoPieces) {
    struct Case {
        std::uint64_t delay;
        std::vector<std::uint32_t> pieces;
    };
    const Case cases[] = {
        {0, {0}},
        {2147483647, {2147483647}},
        {2147483648, {2147483647, 1}},
        {4294967295, {2147483647, 2147483647, 1}},
    };
    for (const Case& c : cases) {
        on_ui_thread([&] {
            HeldPosts posts;
            int runs = 0;
            winui_delayed_poster(c.delay, [&] { ++runs; });
            // Runs every piece but the last. Writing `piece + 1 < size` avoids subtracting from an
            // unsigned size.
            for (std::size_t piece = 0; piece + 1 < c.pieces.size(); ++piece) {
                ASSERT_TRUE(posts.run_next());
                EXPECT_EQ(runs, 0) << c.delay << " ran early";
            }
            ASSERT_TRUE(posts.run_next());
            EXPECT_EQ(runs, 1) << c.delay;
            // The recorded delays must match in order and length, so an extra empty piece at an
            // exact multiple of the limit would fail here.
            EXPECT_EQ(posts.delays, c.pieces) << c.delay;
            EXPECT_TRUE(posts.posts.empty());
        });
    }
}

TEST(WinuiPosters, PostsRunInOrderOnceAndAnUnrunBoxIsDroppedUnrun) {
    on_ui_thread([] {
        std::vector<int> ran;
        // The use count tells whether the third closure still exists: it is 2 while the queued box
        // holds its copy and 1 once the box has been freed.
        auto kept = std::make_shared<int>(0);
        {
            HeldPosts posts;
            winui_main_poster([&] { ran.push_back(1); });
            // Joining before the next post fixes the order across threads, so 2 is sure to be
            // queued ahead of 3.
            std::thread([&] { winui_main_poster([&] { ran.push_back(2); }); }).join();
            winui_main_poster([&ran, kept] { ran.push_back(3); });
            ASSERT_TRUE(posts.run_next());
            ASSERT_TRUE(posts.run_next());
            EXPECT_EQ(kept.use_count(), 2);
        }  // the loop ends with the third still queued: dropped, never run
        EXPECT_EQ(ran, (std::vector<int>{1, 2}));
        EXPECT_EQ(kept.use_count(), 1);
    });
}

TEST(WinuiPosters, AFailingClosureIsContainedAndLogged) {
    on_ui_thread([] {
        yat::testing::LogCapture log(LogLevel::error);
        HeldPosts posts;
        // The panic must stop at the box: if it escaped, run_all would throw and the log check
        // below would not be reached.
        winui_main_poster([] { yat::panic("posted boom"); });
        posts.run_all();
        EXPECT_EQ(log.count("panic contained at an FFI boundary: posted boom"), 1u);
    });
}

}  // namespace
}  // namespace yat::winui
