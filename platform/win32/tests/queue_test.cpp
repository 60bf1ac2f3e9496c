/*
 * Checks a thread's message queue, its timers, the clock behind them and injected call failures.
 * Messages posted to no window and timers without one belong to the calling thread, so the cases
 * run on fresh threads and leave nothing for the next. Most timer tests first create a
 * ManualClock, which Sleep moves, so deadlines can be hit to the millisecond. Callbacks write to
 * the vectors discarded and fired, which are shared between threads and tests and so are cleared
 * before use.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "yat/base/panic.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/messages.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

// An inclusive range of message numbers; 0 and 0 together mean no filter.
struct Filter {
    UINT min;
    UINT max;
};

// Drains the thread's queue through the given filters in turn, as the start-up
// pump does, and answers the message numbers in the order they came.
std::vector<UINT> drain(const std::vector<Filter>& filters) {
    std::vector<UINT> got;
    // Passes repeat until one finds nothing under any filter. Within a pass a filter is emptied
    // before the next is tried, so the result follows the filters first and posting order second.
    for (bool any = true; any;) {
        any = false;
        for (Filter f : filters) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, f.min, f.max, PM_REMOVE)) {
                got.push_back(msg.message);
                any = true;
            }
        }
    }
    return got;
}

TEST(Win32Queue, PostedMessagesComeOutInOrderWithinTheFilter) {
    struct Case {
        const char* name;
        std::vector<UINT> posts;
        std::vector<Filter> filters;
        std::vector<UINT> expected;
        // What the filters must leave in the queue, in order.
        std::vector<UINT> left;
    };
    // In the second case the first filter takes 0x401 and 0x402, the second takes WM_APP + 2
    // although it was posted between them, and both WM_APP + 1 posts fall in the gap and stay.
    const std::vector<Case> cases{
        {"no filter keeps posting order", {0x401, WM_APP + 1, 0x402}, {{0, 0}}, {0x401, WM_APP + 1, 0x402}, {}},
        {"the start-up pump skips posted calls",
         {WM_APP + 1, 0x401, WM_APP + 2, WM_APP + 1, 0x402},
         {{0, WM_APP}, {WM_APP + 2, 0xFFFFFFFF}},
         {0x401, 0x402, WM_APP + 2},
         {WM_APP + 1, WM_APP + 1}},
        {"one message range", {0x401, 0x500, 0x402}, {{0x400, 0x4FF}}, {0x401, 0x402}, {0x500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        on_fresh_thread([&] {
            for (UINT m : c.posts) ASSERT_TRUE(PostMessageW(nullptr, m, 0, 0));
            EXPECT_EQ(drain(c.filters), c.expected);
            // The unfiltered drain must come second, since it empties the queue.
            EXPECT_EQ(drain({{0, 0}}), c.left);
        });
    }
}

TEST(Win32Queue, QuitIsQueuedInLineAndPostsBehindItNeverRun) {
    on_fresh_thread([] {
        PostMessageW(nullptr, 0x401, 0, 0);
        // The exit code 3 comes back as wParam. GetMessageW answers FALSE for WM_QUIT, which ends
        // an ordinary loop before it reaches 0x402.
        PostQuitMessage(3);
        PostMessageW(nullptr, 0x402, 0, 0);
        MSG msg;
        ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
        EXPECT_EQ(msg.message, 0x401u);
        // WM_QUIT passes a filter that leaves it out.
        ASSERT_EQ(GetMessageW(&msg, nullptr, 0x400, 0x4FF), FALSE);
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(msg.wParam, 3u);
        // GetMessageW took WM_QUIT off the queue, so only the post behind it is left.
        EXPECT_EQ(drain({{0, 0}}), std::vector<UINT>{0x402});
    });
}

// Filled by keep_discarded, a plain function that has no captures to write through.
std::vector<MSG> discarded;
void keep_discarded(const MSG& m) { discarded.push_back(m); }

TEST(Win32Queue, TheDiscardHookSeesPostsLeftWhenTheThreadEnds) {
    discarded.clear();
    set_discard_hook(&keep_discarded);
    on_fresh_thread([] {
        PostMessageW(nullptr, WM_APP + 1, 0, 11);
        // The loop below dispatches the post with 11 and stops at the quit, so the one with 22 is
        // still queued when the thread ends. The lParam tells the two apart, as their message
        // numbers are equal.
        PostQuitMessage(0);
        PostMessageW(nullptr, WM_APP + 1, 0, 22);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    // Removed only after the thread has ended, since that is when the hook is called.
    set_discard_hook(nullptr);
    ASSERT_EQ(discarded.size(), 1u);
    EXPECT_EQ(discarded[0].lParam, 22);
}

struct Fired {
    UINT_PTR id;
    std::uint64_t at;
};
std::vector<Fired> fired;
// Notes the time of dispatch from GetTickCount64 and ignores the tick count passed in.
void note_timer(HWND, UINT, UINT_PTR id, DWORD) { fired.push_back({id, GetTickCount64()}); }

// Runs what is due now, as a loop that peeks would.
void run_due() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(Win32Timers, DueTimersFireByDeadlineThenIdAndReArm) {
    on_fresh_thread([] {
        // Made before the timers, so that their deadlines are counted on the manual clock.
        ManualClock clock;
        fired.clear();
        std::uint64_t start = GetTickCount64();
        UINT_PTR slow = SetTimer(nullptr, 0, 50, &note_timer);
        UINT_PTR fast = SetTimer(nullptr, 0, 20, &note_timer);
        // Same deadline as slow but a larger id, which makes the order of the two depend on the id
        // alone.
        UINT_PTR tied = SetTimer(nullptr, 0, 50, &note_timer);
        ASSERT_NE(slow, 0u);
        EXPECT_LT(slow, tied);
        Sleep(19);
        run_due();
        EXPECT_TRUE(fired.empty());
        Sleep(41);  // at 60 all three are due: the 20 ms one first, then the tie by id
        run_due();
        ASSERT_EQ(fired.size(), 3u);
        EXPECT_EQ(fired[0].id, fast);
        EXPECT_EQ(fired[1].id, slow);
        EXPECT_EQ(fired[2].id, tied);
        // Late retrieval gives one message, and the timer counts again from then.
        fired.clear();
        // The clock stands at 60, where the 20 ms timer began to count again. At 79 it is one
        // short, at 80 it fires; the 50 ms timers wait until 110.
        Sleep(19);
        run_due();
        EXPECT_TRUE(fired.empty());
        Sleep(1);
        run_due();
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_EQ(fired[0].at - start, 80u);
        for (UINT_PTR id : {slow, fast, tied}) EXPECT_TRUE(KillTimer(nullptr, id));
    });
}

TEST(Win32Timers, ALiveIdIsReArmedAndIdsAreNeverReused) {
    on_fresh_thread([] {
        ManualClock clock;
        fired.clear();
        UINT_PTR id = SetTimer(nullptr, 0, 30, &note_timer);
        Sleep(20);
        EXPECT_EQ(SetTimer(nullptr, id, 30, &note_timer), id);  // counts 30 again from now
        // Now at 40: past the first deadline of 30, but short of the new one at 20 + 30 = 50.
        Sleep(20);
        run_due();
        EXPECT_TRUE(fired.empty());
        Sleep(10);
        run_due();
        EXPECT_EQ(fired.size(), 1u);
        ASSERT_TRUE(KillTimer(nullptr, id));
        EXPECT_FALSE(KillTimer(nullptr, id));
        // A killed id named again is not live: the timer gets a new id.
        UINT_PTR again = SetTimer(nullptr, id, 30, &note_timer);
        EXPECT_NE(again, id);
        EXPECT_GT(again, id);
        // Below the system's minimum a timer waits the minimum.
        fired.clear();
        // The timer above was set at this same moment for 30 ms and is still waiting when this one
        // fires, so exactly one entry is expected.
        UINT_PTR zero = SetTimer(nullptr, 0, 0, &note_timer);
        Sleep(USER_TIMER_MINIMUM - 1);
        run_due();
        EXPECT_TRUE(fired.empty());
        Sleep(1);
        run_due();
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_EQ(fired[0].id, zero);
    });
}

TEST(Win32Timers, PostsComeBeforeATimerAndAWaitingGetMessageWakesForIt) {
    on_fresh_thread([] {
        // Uses the real clock, because under a ManualClock a GetMessageW with nothing queued
        // panics instead of waiting. With no callback, the timer is seen as a WM_TIMER whose
        // wParam is its id.
        UINT_PTR id = SetTimer(nullptr, 0, 10, nullptr);
        Sleep(15);  // the real clock: the timer is due, and a post still comes first
        PostMessageW(nullptr, 0x401, 0, 0);
        MSG msg;
        ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
        EXPECT_EQ(msg.message, 0x401u);
        ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
        EXPECT_EQ(msg.message, WM_TIMER);
        EXPECT_EQ(msg.wParam, id);
        // Nothing queued: GetMessageW waits until the timer is due again.
        ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
        EXPECT_EQ(msg.message, WM_TIMER);
        // A filter without WM_TIMER leaves timers out.
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    });
}

TEST(Win32Clock, ManualClockMovesOnlyBySleep) {
    on_fresh_thread([] {
        ManualClock clock;
        ULONGLONG ticks = GetTickCount64();
        LARGE_INTEGER before{}, after{}, frequency{};
        ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
        ASSERT_TRUE(QueryPerformanceCounter(&before));
        Sleep(250);
        // Moves the clock as Sleep does: 250 + 5 = 255 ms, which both the tick count and the
        // performance counter must show.
        clock.advance(5);
        ASSERT_TRUE(QueryPerformanceCounter(&after));
        EXPECT_EQ(GetTickCount64() - ticks, 255u);
        EXPECT_EQ(after.QuadPart - before.QuadPart, frequency.QuadPart / 1000 * 255);
        MSG msg;
        // With an empty queue and a clock that only this thread moves, waiting would never end, so
        // the call panics.
        EXPECT_THROW(GetMessageW(&msg, nullptr, 0, 0), yat::Panic);
        // A second manual clock is refused while the first one lives.
        EXPECT_THROW(ManualClock second, yat::Panic);
    });
}

TEST(Win32Faults, FailNextFailsOneCallWithItsError) {
    on_fresh_thread([] {
        testing::fail_next(Call::SetTimer, ERROR_NOT_ENOUGH_MEMORY);
        // Cleared so that the error read below can only come from the failed call.
        SetLastError(0);
        EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr), 0u);
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
        // The fault was used up by one call, so the same call now works.
        UINT_PTR id = SetTimer(nullptr, 0, 10, nullptr);
        EXPECT_NE(id, 0u);
        testing::fail_next(Call::PostMessageW, ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_FALSE(PostMessageW(nullptr, 0x401, 0, 0));
        EXPECT_TRUE(PostMessageW(nullptr, 0x401, 0, 0));
        // Armed and then cleared before any call meets it, so the KillTimer below succeeds.
        testing::fail_next(Call::KillTimer);
        testing::clear_faults();
        EXPECT_TRUE(KillTimer(nullptr, id));
    });
}

}  // namespace
}  // namespace yat::platform::win32
