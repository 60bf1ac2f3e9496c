#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/base/parts_in_turn.hpp"

namespace {

// Each part runs once whatever the threads' count against the parts', the
// caller's thread among those that run them, and `begin` on every other thread.
TEST(PartsInTurn, RunEachPartOnce) {
    struct Case {
        std::size_t parts, threads;
    } cases[] = {{0, 3}, {1, 4}, {5, 1}, {64, 3}, {3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.parts) + " parts on " + std::to_string(c.threads));
        std::vector<std::atomic<int>> runs(c.parts);
        std::atomic<std::size_t> begun{0};
        yat::run_parts_in_turn(
            c.parts, c.threads,
            [&](std::size_t part) {
                ++runs[part];
                return true;
            },
            [&] { ++begun; });
        for (std::size_t part = 0; part < c.parts; ++part) EXPECT_EQ(runs[part].load(), 1) << "part " << part;
        EXPECT_EQ(begun.load(), c.parts == 0 ? 0 : std::min(c.parts, c.threads) - 1);
    }
}

// A part that answers false, or throws, leaves the parts after it unstarted on one
// thread; the exception reaches the caller.
TEST(PartsInTurn, StopAtAFailingPart) {
    std::vector<int> runs(10, 0);
    yat::run_parts_in_turn(10, 1, [&](std::size_t part) {
        ++runs[part];
        return part != 3;
    });
    EXPECT_EQ(runs, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
    // On one thread the parts run in order; on several the exception still comes
    // back, from whichever thread took the part.
    for (std::size_t threads : {1, 3}) {
        std::atomic<int> ran{0};
        EXPECT_THROW(yat::run_parts_in_turn(1000, threads,
                                            [&](std::size_t part) {
                                                ++ran;
                                                if (part == 5) throw std::runtime_error("bad part");
                                                return true;
                                            }),
                     std::runtime_error)
            << threads;
        if (threads == 1) {
            EXPECT_EQ(ran.load(), 6);
        }
    }
}

}  // namespace
