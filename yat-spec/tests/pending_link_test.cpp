/*
 * Checks a process-wide slot that holds at most one waiting link, and the text form of colour
 * values. Setting replaces the waiting link, peeking leaves it and taking empties it, so tests
 * first take whatever an earlier one left. The notifier can be installed only once per process, so
 * its test is skipped in a normal run and PendingLink.NotifierInChild starts this binary again to
 * run it.
 */
#include "yat/spec/pending_link.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "yat/testing/child_process.hpp"

namespace {

using namespace yat::spec;

TEST(PendingLink, LatestWaitsUntilTaken) {
    (void)take_pending_link();
    set_pending_link("");
    EXPECT_EQ(peek_pending_link(), std::nullopt) << "an empty link is ignored";

    set_pending_link("list/inbox");
    set_pending_link("myday");
    EXPECT_EQ(peek_pending_link(), "myday") << "only the latest link waits";
    EXPECT_EQ(peek_pending_link(), "myday") << "a peek leaves it";
    set_pending_link("");
    EXPECT_EQ(take_pending_link(), "myday") << "an empty link does not clear the slot";
    EXPECT_EQ(take_pending_link(), std::nullopt);
}

TEST(PendingLink, StoredFromManyThreadsOneWins) {
    (void)take_pending_link();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i] {
            // Each thread stores one fixed value, so however the writes interleave, the slot must
            // end with one of t0 to t7, and a single take must empty it.
            for (int n = 0; n < 200; ++n) set_pending_link("t" + std::to_string(i));
        });
    for (auto& t : threads) t.join();
    const auto link = take_pending_link();
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->front(), 't');
    EXPECT_EQ(take_pending_link(), std::nullopt);
}

// The notifier is set once per process: these run in a child of this test binary.
constexpr const char* child_switch = "YAT_PENDING_LINK_CHILD";

// At namespace scope because the notifier stays installed after the test body has returned and
// captures nothing.
int first_calls = 0;
int second_calls = 0;
std::optional<std::string> taken_in_notifier;

TEST(PendingLinkChild, NotifierInstalledOnceAndMayTake) {
    if (std::getenv(child_switch) == nullptr) GTEST_SKIP() << "runs in a child process";
    set_pending_link("early");  // before any notifier: waits, nobody is told
    EXPECT_TRUE(set_pending_link_notifier([] {
        ++first_calls;
        taken_in_notifier = take_pending_link();  // the slot is released while it runs
    }));
    EXPECT_FALSE(set_pending_link_notifier([] { ++second_calls; }));
    // Installing a notifier does not announce a link that was already waiting; the caller has to
    // look for it.
    EXPECT_EQ(first_calls, 0);
    EXPECT_EQ(peek_pending_link(), "early");

    set_pending_link("");
    EXPECT_EQ(first_calls, 0) << "an empty link tells nobody";
    set_pending_link("app://list/1");
    EXPECT_EQ(first_calls, 1);
    EXPECT_EQ(second_calls, 0) << "the second notifier was ignored";
    EXPECT_EQ(taken_in_notifier, "app://list/1");
    EXPECT_EQ(peek_pending_link(), std::nullopt);
}

TEST(PendingLink, NotifierInChild) {
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    ASSERT_GT(length, 0);
    // readlink writes no terminating null and returns the length, so the buffer is cut to it
    // before use as a path.
    self.resize(static_cast<std::size_t>(length));
    const auto child = yat::testing::run_child(
        self, {"--gtest_filter=PendingLinkChild.*"}, {std::string(child_switch) + "=1"});
    EXPECT_EQ(child.exit_code, 0) << child.stdout_text << child.stderr_text;
    // A skipped test also exits with 0, so the exit code alone would not show that the child
    // really ran it.
    EXPECT_NE(child.stdout_text.find("[  PASSED  ] 1 test"), std::string::npos) << child.stdout_text;
}

TEST(ColorValueText, ShortestChannels) {
    EXPECT_EQ(color_value_text(1, 0.5, 0, 1), "1 0.5 0 1");
    EXPECT_EQ(color_value_text(0.1, 0.25, 1.0 / 3.0, 0), "0.1 0.25 0.3333333333333333 0");
    // Small values are written out without an exponent, and channels outside 0 to 1 are not
    // clamped.
    EXPECT_EQ(color_value_text(1e-7, 255, -0.5, 1), "0.0000001 255 -0.5 1");
}

}  // namespace
