/*
 * Saves window frames and reads them back, comparing both the parsed frame and the exact text of
 * the file. A line holds a key, four numbers and a flag, separated by tabs; saving drops the key's
 * readable line and appends the new one, while lines that cannot be parsed stay. DataDir has to be
 * constructed before the first save or read, as it gives the test a directory of its own. Frames
 * that are refused or cannot be written leave the old contents in place and log a message.
 */
#include "yat/core/windows/remembered_frames.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell_support.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::DataDir;

TEST(RememberedFrames, SavesReplaceTheKeysLineAndMoveItLast) {
    DataDir dir;
    save_frame("main", {40.25, -8, 1220, 800, false});
    save_frame("prefs", {10, 20, 480, 640, true});
    save_frame("main", {41, 30, 1000, 700.5, false});
    EXPECT_EQ(dir.frames(), "prefs\t10\t20\t480\t640\t1\nmain\t41\t30\t1000\t700.5\t0\n");
    EXPECT_EQ(remembered_frame("main"), (RememberedFrame{41, 30, 1000, 700.5, false}));
    EXPECT_EQ(remembered_frame("prefs"), (RememberedFrame{10, 20, 480, 640, true}));
    EXPECT_EQ(remembered_frame("other"), std::nullopt);
    // The whole key must match; a prefix of "main" finds nothing.
    EXPECT_EQ(remembered_frame("mai"), std::nullopt);
}

TEST(RememberedFrames, NumbersAreShortAndNeverExponential) {
    DataDir dir;
    // 1e21 is written out as 22 digits, where common number formatting would switch to an
    // exponent.
    save_frame("a", {40.25, -8, 1e21, 0.1, false});
    EXPECT_EQ(dir.frames(), "a\t40.25\t-8\t1000000000000000000000\t0.1\t0\n");
    EXPECT_EQ(remembered_frame("a"), (RememberedFrame{40.25, -8, 1e21, 0.1, false}));
}

TEST(RememberedFrames, LinesThatDoNotReadAreIgnoredAndKept) {
    struct Case {
        const char* line;
        std::optional<RememberedFrame> read;
    };
    // Only "1" sets the flag, anything else reads as false, and fields after it are ignored.
    // Numbers may have one sign and an exponent, so -2e1 reads as -20, but spaces, hex, a double
    // sign or an empty field spoil the line. Width and height must be above zero, and infinity or
    // NaN is rejected.
    const Case cases[] = {
        {"k\t1\t2\t3\t4\t1", RememberedFrame{1, 2, 3, 4, true}},
        {"k\t1\t2\t3\t4\ttrue", RememberedFrame{1, 2, 3, 4, false}},
        {"k\t1\t2\t3\t4\t", RememberedFrame{1, 2, 3, 4, false}},
        {"k\t1\t2\t3\t4\t1\textra", RememberedFrame{1, 2, 3, 4, true}},
        {"k\t+1\t-2e1\t3.5\t4\t0", RememberedFrame{1, -20, 3.5, 4, false}},
        {"k\t1\t2\t3\t4\t1\r", RememberedFrame{1, 2, 3, 4, true}},  // CRLF
        {"k\t1\t2\t3\t4", std::nullopt},                           // five fields
        {"k\t1\t2\t0\t4\t0", std::nullopt},
        {"k\t1\t2\t3\t-4\t0", std::nullopt},
        {"k\t1\t2\tinf\t4\t0", std::nullopt},
        {"k\tnan\t2\t3\t4\t0", std::nullopt},
        {"k\t 1\t2\t3\t4\t0", std::nullopt},
        {"k\t1\t2\t0x10\t4\t0", std::nullopt},
        {"k\t+-1\t2\t3\t4\t0", std::nullopt},
        {"k\t\t2\t3\t4\t0", std::nullopt},
    };
    for (const Case& c : cases) {
        DataDir dir;
        dir.write_frames(std::string(c.line) + "\n");
        EXPECT_EQ(remembered_frame("k"), c.read) << c.line;
        // Saving another key rewrites the whole file, which shows whether the line under test
        // survives, readable or not.
        save_frame("other", {0, 0, 10, 10, false});
        const std::string line(c.line);
        // The rewrite ends each line with a bare \n, so a carriage return at the end is lost.
        const std::string kept = line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
        EXPECT_EQ(dir.frames(), kept + "\nother\t0\t0\t10\t10\t0\n") << c.line;
    }
}

TEST(RememberedFrames, AnUnreadableLineOfTheKeySurvivesItsSave) {
    DataDir dir;
    // The first "w" line has width 0 and does not parse, so the look-up goes on to the second. The
    // save then replaces only that second line, and "last" gains the line end it lacked.
    dir.write_frames("w\t1\t2\t0\t4\t0\r\nw\t5\t6\t7\t8\t0\r\nlast\t1\t1\t1\t1\t0");
    EXPECT_EQ(remembered_frame("w"), (RememberedFrame{5, 6, 7, 8, false}));
    EXPECT_EQ(remembered_frame("last"), (RememberedFrame{1, 1, 1, 1, false}));
    save_frame("w", {9, 9, 9, 9, false});
    EXPECT_EQ(dir.frames(), "w\t1\t2\t0\t4\t0\nlast\t1\t1\t1\t1\t0\nw\t9\t9\t9\t9\t0\n");
}

TEST(RememberedFrames, FilesThatAreNoTextReadAsEmpty) {
    DataDir dir;
    // The byte FF never occurs in UTF-8, so the whole file counts as empty, the well-formed "k"
    // line included. The next save therefore starts a new file without it.
    dir.write_frames("k\t1\t2\t3\t4\t0\n\xFF\n");
    EXPECT_EQ(remembered_frame("k"), std::nullopt);
    save_frame("n", {1, 2, 3, 4, false});
    EXPECT_EQ(dir.frames(), "n\t1\t2\t3\t4\t0\n");
}

TEST(RememberedFrames, FramesThatWouldCorruptTheFileAreNotSaved) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* key;
        RememberedFrame frame;
    };
    // A tab or line break in the key would shift fields or split the line, and the remaining
    // frames are ones that would be ignored when read back.
    const Case cases[] = {
        {"tab\tkey", {1, 2, 3, 4, false}}, {"line\nkey", {1, 2, 3, 4, false}}, {"cr\rkey", {1, 2, 3, 4, false}},
        {"k", {nan, 2, 3, 4, false}},      {"k", {1, inf, 3, 4, false}},       {"k", {1, 2, 0, 4, false}},
        {"k", {1, 2, 3, -1, false}},       {"k", {1, 2, 3, nan, false}},
    };
    for (const Case& c : cases) {
        DataDir dir;
        dir.write_frames("old\t1\t1\t1\t1\t0\n");
        // Opened before the save so that its message is caught; each case gets a new capture and
        // expects exactly one.
        yat::testing::LogCapture log;
        save_frame(c.key, c.frame);
        EXPECT_EQ(dir.frames(), "old\t1\t1\t1\t1\t0\n") << c.key;
        EXPECT_EQ(log.count("remembered window frame not saved"), 1u) << c.key;
    }
}

TEST(RememberedFrames, AFailedReplaceKeepsTheOldFileAndLeavesNoTemporary) {
    DataDir dir;
    // A folder where the file should be: the rename over it fails.
    std::filesystem::create_directories(dir.frames_file() / "inside");
    yat::testing::LogCapture log;
    save_frame("k", {1, 2, 3, 4, false});
    EXPECT_TRUE(std::filesystem::is_directory(dir.frames_file() / "inside"));
    // The one entry is the folder made above, so the temporary file is gone.
    EXPECT_EQ(dir.config_entries(), 1u);
    EXPECT_EQ(log.count("remembered window frame not saved: "), 1u);
}

TEST(RememberedFrames, WithoutAConfigurationDirectoryNothingHappens) {
    // All three variables that could lead to a directory are unset, and the guards stay in scope
    // for both calls below.
    yat::testing::EnvGuard data("YAT_DATA_DIR", std::nullopt), xdg("XDG_CONFIG_HOME", std::nullopt),
        home("HOME", std::nullopt);
    save_frame("k", {1, 2, 3, 4, false});
    EXPECT_EQ(remembered_frame("k"), std::nullopt);
}

}  // namespace
}  // namespace yat::core
