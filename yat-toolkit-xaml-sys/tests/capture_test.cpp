// Window snapshots, each scenario in a child process of its own (the main
// window is once per process), on the window layer's manual clock.
#include <gtest/gtest.h>

#include <string>

#include "capture/capture_steps.hpp"
#include "child_test_support.hpp"

namespace shim_tests {
namespace {

TEST(Capture, StartTimesNeverOverflow) {
    struct Case {
        std::int64_t count, frequency, expected;
    };
    const std::int64_t day = 86'400;
    const Case cases[] = {
        {0, 10'000'000, 0},
        {123, 0, 0},
        {15, 10, 15'000'000},
        // 30 days at 10 MHz: count * 10^7 would be far past 2^63.
        {30 * day * 10'000'000, 10'000'000, 30 * day * 10'000'000},
        {30 * day * 1'000'000'000 + 999, 1'000'000'000, 30 * day * 10'000'000 + 9},
        {3, 3'000'000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(yat::xaml::performance_time_100ns(c.count, c.frequency), c.expected);
    }
}

#define SNAPSHOT_FELL_BACK(n) "yat-toolkit-winui: window capture failed (" #n "); capturing the XAML tree instead\n"
constexpr const char* rose_in_window = "status 0 origin 0 31 png 400 x 331 centre FFFF3366\n";
constexpr const char* rose_in_client = "status 0 origin 0 0 png 400 x 300 centre FFFF3366\n";

TEST(Capture, SnapshotsInAChildProcess) {
    const std::string woke = std::string(rose_in_window) + "took at least 5000 ms 0\n";
    const ScenarioCase cases[] = {
        // The strip above the client and no side border: the origin maps the container's centre exactly,
        // also after a move and a resize.
        {"snapshot-pixels", {},
         "status 0 origin 0 31 png 400 x 331 centre FFFF3366\nstatus 0 origin 0 31 png 500 x 351 centre FFFF3366\n"
         "execution state 2\n"},
        // The window's 400 x 300 device-independent pixels are 600 x 450 at 144 DPI.
        {"snapshot-scaled", {}, "status 0 origin 0 31.3333 png 600 x 497\n"},
        {"snapshot-secondary", {}, "status 0 png 300 x 231\nnull 1\n"},
        // Each failure of the window path falls back to the client's rendering, origin (0, 0).
        {"snapshot-fault-unsupported", {}, rose_in_client, SNAPSHOT_FELL_BACK(10)},
        {"snapshot-fault-device", {}, rose_in_client, SNAPSHOT_FELL_BACK(11)},
        {"snapshot-fault-raised", {}, rose_in_client,
         "yat-toolkit-winui: window capture threw hr=0x80004005 GraphicsCaptureItem.CreateForWindow failed\n"
         SNAPSHOT_FELL_BACK(13)},
        {"snapshot-fault-encoder", {}, rose_in_client, SNAPSHOT_FELL_BACK(4)},
        // A minimised window's content keeps its size, so the fallback still has it to render.
        {"snapshot-fault-minimised", {}, rose_in_client, SNAPSHOT_FELL_BACK(1)},
        {"snapshot-stale-1", {}, rose_in_window, "yat-toolkit-winui: discarded 1 stale capture frame\n"},
        {"snapshot-stale-2", {}, rose_in_window, "yat-toolkit-winui: discarded 2 stale capture frames\n"},
        // Ten presented frames the first time, two after.
        {"snapshot-waits", {}, "frames 10\nframes 2\n"},
        {"snapshot-display-back", {}, woke.c_str(),
         "yat-toolkit-winui: the display was off; woke it for the capture\n"},
        {"snapshot-pixels-failed", {}, "status 6 origin 0 0 no png\nfile left 0\n",
         SNAPSHOT_FELL_BACK(10) "yat-toolkit-winui: capture failed at pixels (status 3, hr=0x80004005)\n"},
        // A failure raised outside the window path ends the snapshot with 9.
        {"snapshot-render-thrown", {}, "status 9 origin 0 0 no png\nfile left 0\n",
         SNAPSHOT_FELL_BACK(10)
         "yat-toolkit-winui: capture threw hr=0x80004005 RenderTargetBitmap.RenderAsync failed\n"},
        {"snapshot-posted-call", {}, "snapshot 0\nposted call\n"},
        // What is at the path stays untouched: a file or a link, through both paths.
        {"snapshot-existing", {},
         "existing 4\nkept theirs\nlink 4 target made 0\nmode kept 1\nnull 1\norigin of null 1\nfresh 0\n"
         "fresh mode 600\n",
         SNAPSHOT_FELL_BACK(4) SNAPSHOT_FELL_BACK(4)},
    };
    expect_scenarios(cases);
}

// The waits that run to their limits, apart so that they run beside the others.
TEST(Capture, WaitsEndAtTheirLimits) {
    const std::string no_frame = std::string(rose_in_client) + "waited 10 s 1\n";
    const std::string stayed_off = std::string(rose_in_window) + "took at least 5000 ms 1\n";
    const ScenarioCase cases[] = {
        {"snapshot-fault-no-frame", {}, no_frame.c_str(),
         "yat-toolkit-winui: window capture delivered no frame within 10 s\n" SNAPSHOT_FELL_BACK(12)},
        {"snapshot-display-stays-off", {}, stayed_off.c_str(),
         "yat-toolkit-winui: the display was off and did not come back on; woke it for the capture\n"},
        {"snapshot-render-pending", {}, "status 5 origin 0 0 no png\nfile left 0\nwaited at least 20000 ms 1\n",
         SNAPSHOT_FELL_BACK(10) "yat-toolkit-winui: capture failed at render (status 0, hr=0x00000000)\n"},
    };
    expect_scenarios(cases);
}

#undef SNAPSHOT_FELL_BACK

}  // namespace
}  // namespace shim_tests
