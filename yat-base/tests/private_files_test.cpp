// Private folders and replaced files on a real file system, in a private
// temporary folder.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/base/private_files.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

fs::perms mode_of(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

// Nothing but the named entries: a failed or refused write leaves no temporary.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PrivateFolder, CreatedPrivateAndRefusedWhenOthersMayEnter) {
    const yat::testing::TempDir dir;
    const fs::path made = dir.path() / "made";
    EXPECT_TRUE(yat::make_private_folder(made));
    EXPECT_EQ(mode_of(made), fs::perms::owner_all);
    EXPECT_TRUE(yat::make_private_folder(made)) << "an existing private folder is kept";

    const fs::path open = dir.path() / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    EXPECT_FALSE(yat::make_private_folder(open));
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_exec);
    EXPECT_FALSE(yat::make_private_folder(open)) << "a right for the group is one too many";

    fs::create_directory_symlink(made, dir.path() / "link");
    EXPECT_FALSE(yat::make_private_folder(dir.path() / "link")) << "a link may point anywhere";
    dir.write("file");
    EXPECT_FALSE(yat::make_private_folder(dir.path() / "file"));
    EXPECT_FALSE(yat::make_private_folder(dir.path() / "missing" / "child"));
}

TEST(ReplaceFile, WritesAPrivateFileOrReplacesAPlainOne) {
    const yat::testing::TempDir dir;
    const fs::path target = dir.path() / "out.png";
    ASSERT_TRUE(yat::replace_file(target, "first"));
    EXPECT_EQ(dir.read("out.png"), "first");
    EXPECT_EQ(mode_of(target), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(yat::replace_file(target, ""));
    EXPECT_EQ(dir.read("out.png"), "");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.png"});

    const auto missing = yat::replace_file(dir.path() / "missing" / "out.png", "x");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(yat::is_refused_target(missing.error()));
}

TEST(ReplaceFile, RefusesTargetsThatAreNoPlainFile) {
    const yat::testing::TempDir dir;
    const fs::path victim = dir.write("victim", "untouched");
    fs::create_symlink(victim, dir.path() / "link");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
    fs::create_directory(dir.path() / "folder");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::errc error;
    } cases[] = {
        {"link", std::errc::too_many_symbolic_link_levels},
        {"dangling", std::errc::too_many_symbolic_link_levels},
        {"folder", std::errc::is_a_directory},
        {"fifo", std::errc::invalid_argument},
    };
    for (const auto& c : cases) {
        const auto written = yat::replace_file(dir.path() / c.name, "planted");
        ASSERT_FALSE(written) << c.name;
        EXPECT_EQ(written.error(), c.error) << c.name;
        EXPECT_TRUE(yat::is_refused_target(written.error())) << c.name;
    }
    EXPECT_EQ(dir.read("victim"), "untouched");
    EXPECT_EQ(fs::read_symlink(dir.path() / "link"), victim);
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"dangling", "fifo", "folder", "link", "victim"}));
}

// A hook that fails one step, the way a full disk or a moved folder would.
yat::ReplaceStep failing_step = yat::ReplaceStep::Write;
int fail_at_step(yat::ReplaceStep step) noexcept { return step == failing_step ? EIO : 0; }

TEST(ReplaceFile, AFaultAtAnyStepKeepsTheOldBytesAndNoTemporary) {
    const yat::testing::TempDir dir;
    const fs::path target = dir.write("out.txt", "old");
    for (const auto step : {yat::ReplaceStep::Write, yat::ReplaceStep::Rename}) {
        failing_step = step;
        yat::set_replace_fault_hook(&fail_at_step);
        const auto written = yat::replace_file(target, "new");
        yat::set_replace_fault_hook(nullptr);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), std::errc::io_error);
        EXPECT_EQ(dir.read("out.txt"), "old");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.txt"});
    }
    ASSERT_TRUE(yat::replace_file(target, "new")) << "without the hook the replace goes through";
    EXPECT_EQ(dir.read("out.txt"), "new");
}

}  // namespace
