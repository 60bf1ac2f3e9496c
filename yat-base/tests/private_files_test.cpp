// Private folders and replaced files on a real file system, in a private
// temporary folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/base/private_files.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Reads the mode of the entry itself, not of a link's target. The mask keeps the nine permission
// bits, so a set-group-ID or sticky bit does not disturb a comparison.
fs::perms mode_of(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

// Nothing but the named entries: a failed or refused write leaves no temporary.
std::vector<std::string> entries(const fs::path& folder) {
    // Directory iteration has no specified order, hence the sort before names are compared with a
    // fixed list.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder is accepted only if it is a real directory with no rights for group or others; an
// existing one that fails this is refused, not repaired.
TEST(PrivateFolder, CreatedPrivateAndRefusedWhenOthersMayEnter) {
    const yat::testing::TempDir dir;
    const fs::path made = dir.path() / "made";
    EXPECT_TRUE(yat::make_private_folder(made));
    EXPECT_EQ(mode_of(made), fs::perms::owner_all);
    EXPECT_TRUE(yat::make_private_folder(made)) << "an existing private folder is kept";

    const fs::path open = dir.path() / "open";
    fs::create_directory(open);
    // Set explicitly because the umask would trim the rights that create_directory asks for.
    fs::permissions(open, fs::perms::all);
    EXPECT_FALSE(yat::make_private_folder(open));
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_exec);
    EXPECT_FALSE(yat::make_private_folder(open)) << "a right for the group is one too many";

    // The link leads to a folder that was accepted above, so the refusal can only come from the
    // link itself.
    fs::create_directory_symlink(made, dir.path() / "link");
    EXPECT_FALSE(yat::make_private_folder(dir.path() / "link")) << "a link may point anywhere";
    dir.write("file");
    EXPECT_FALSE(yat::make_private_folder(dir.path() / "file"));
    // Only the last path component is created; a missing parent makes the call fail.
    EXPECT_FALSE(yat::make_private_folder(dir.path() / "missing" / "child"));
}

// The runtime folder first; one that cannot take a folder falls to the next.
TEST(PrivateFolder, TempFolderIsFreshAndPrivateUnderTheFirstUsableBase) {
    yat::testing::TempDir runtime;
    yat::testing::TempDir temporary;
    struct Case {
        const char* name;
        std::optional<std::string> runtime_dir;
        fs::path expected_parent;
    } cases[] = {
        {"runtime folder", runtime.path().string(), runtime.path()},
        {"no runtime folder", std::nullopt, temporary.path()},
        {"runtime folder missing", (runtime.path() / "gone").string(), temporary.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both guards live for one iteration, so each case sets up its own pair of variables.
        // TMPDIR is set in all three cases, which shows that a usable runtime folder wins over it.
        yat::testing::EnvGuard xdg("XDG_RUNTIME_DIR", c.runtime_dir);
        yat::testing::EnvGuard tmp("TMPDIR", temporary.path().string());
        auto first = yat::make_private_temp_folder();
        auto second = yat::make_private_temp_folder();
        ASSERT_TRUE(first && second);
        EXPECT_NE(*first, *second);
        EXPECT_EQ(first->parent_path(), c.expected_parent);
        // lstat does not follow links, so a symbolic link to a directory would fail the S_ISDIR
        // check.
        struct stat info{};
        ASSERT_EQ(::lstat(first->c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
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

    // A missing parent folder is an ordinary failure. is_refused_target must tell it apart from a
    // target that exists but is no plain file.
    const auto missing = yat::replace_file(dir.path() / "missing" / "out.png", "x");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(yat::is_refused_target(missing.error()));
}

// Each kind of target gives its own error, and is_refused_target accepts all of them. A link is
// refused whether or not it resolves, so both links give the same error.
TEST(ReplaceFile, RefusesTargetsThatAreNoPlainFile) {
    const yat::testing::TempDir dir;
    const fs::path victim = dir.write("victim", "untouched");
    fs::create_symlink(victim, dir.path() / "link");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
    fs::create_directory(dir.path() / "folder");
    // Opening a FIFO for writing normally blocks until a reader appears, so a replace that simply
    // opened its target could hang here.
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
    // The refusals must also leave no trace: the link still points to the victim, whose bytes are
    // unchanged, the dangling link's target was not created, and no temporary remains among the
    // five entries.
    EXPECT_EQ(dir.read("victim"), "untouched");
    EXPECT_EQ(fs::read_symlink(dir.path() / "link"), victim);
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"dangling", "fifo", "folder", "link", "victim"}));
}

// A hook that fails one step, the way a full disk or a moved folder would.
yat::ReplaceStep failing_step = yat::ReplaceStep::Write;
// The result is an errno value, with 0 letting the step go ahead. The hook is a plain function
// that gets only the step, so the test selects the one to fail through failing_step.
int fail_at_step(yat::ReplaceStep step) noexcept { return step == failing_step ? EIO : 0; }

TEST(ReplaceFile, AFaultAtAnyStepKeepsTheOldBytesAndNoTemporary) {
    const yat::testing::TempDir dir;
    const fs::path target = dir.write("out.txt", "old");
    for (const auto step : {yat::ReplaceStep::Write, yat::ReplaceStep::Rename}) {
        failing_step = step;
        yat::set_replace_fault_hook(&fail_at_step);
        const auto written = yat::replace_file(target, "new");
        // The hook is cleared before the assertions because a failing ASSERT returns from the test
        // at once and would leave the fault active for later tests.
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

// A crash between making the temporary and renaming it leaves the temporary
// behind; the next replace in the folder removes it, but never one that a write
// of another process running now may still be filling.
TEST(ReplaceFile, RemovesTemporariesThatACrashLeftBeforeThisProcessStarted) {
    const yat::testing::TempDir dir;
    const auto made_long_ago = [&](const std::string& name) {
        // Both times, access and modification, become 1000000 seconds after the epoch, about
        // eleven and a half days, which is well before this process started. AT_SYMLINK_NOFOLLOW
        // is needed for the link below: its target does not exist, so following it would fail.
        const timespec long_ago[2] = {{1000000, 0}, {1000000, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, (dir.path() / name).c_str(), long_ago, AT_SYMLINK_NOFOLLOW), 0) << name;
    };
    // Only the first two names have the temporary's form, the prefix at the start followed by six
    // characters. The others have five characters after it, text before it, or seven characters
    // after it, and must survive despite their age.
    for (const std::string name : {".yat-replace.AbC123", ".yat-replace.zz9zz9", ".yat-replace.short",
                                   "x.yat-replace.AbC123", ".yat-replace.AbC1234"}) {
        // Writing sets a current modification time, so the ageing has to come afterwards.
        dir.write(name, "left over");
        made_long_ago(name);
    }
    dir.write(".yat-replace.NoW123", "still being written");  // by a process running now
    // This directory and the link after it have a matching name and an old time, so only their
    // type keeps them from being removed.
    fs::create_directory(dir.path() / ".yat-replace.Dir123");
    made_long_ago(".yat-replace.Dir123");
    fs::create_symlink("elsewhere", dir.path() / ".yat-replace.Lnk123");
    made_long_ago(".yat-replace.Lnk123");

    // The sweep is a side effect of an ordinary replace, here of a target unrelated to the
    // leftovers.
    ASSERT_TRUE(yat::replace_file(dir.path() / "out.png", "new"));
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{".yat-replace.AbC1234", ".yat-replace.Dir123", ".yat-replace.Lnk123",
                                        ".yat-replace.NoW123", ".yat-replace.short", "out.png",
                                        "x.yat-replace.AbC123"}));
}
