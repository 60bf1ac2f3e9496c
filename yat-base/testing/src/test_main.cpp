// The entry point of every test executable. CTest runs one process per test suite
// (cmake/yat.cmake), so a run whose every selected test skipped ends with its own
// exit code, which CTest reports as a skip; any failure still fails the run.
// DISPLAY is unset before any test runs, and a test that hangs is reported
// (hang_watch.hpp).
#include <gtest/gtest.h>

#include <cstdlib>

#include "hang_watch.hpp"

namespace {

// The autotools convention; cmake/yat.cmake gives it to CTest as SKIP_RETURN_CODE.
constexpr int kAllSkippedExitCode = 77;

}  // namespace

int main(int argc, char** argv) {
    // Tests run headless unless they start a display of their own (OwnXvfb): a
    // developer's own screen must never get test windows, nor decide a result.
    ::unsetenv("DISPLAY");
    // The hang watch is a second thread in every test process: a death test's
    // child is a fresh start of the executable, not a fork of a threaded one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    yat::testing::watch_for_hangs();
    const int failed = RUN_ALL_TESTS();
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (failed == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
        return kAllSkippedExitCode;
    return failed;
}
