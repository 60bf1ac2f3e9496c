/*
 * Checks the file-backed store from outside: what a call returns and which bytes, names and
 * permissions it leaves in a real folder. The fixture points the environment at a fresh temporary
 * folder, and tests put bytes there directly, call the store and read the folder back. Later tests
 * cover faults and rivalry: stores that cannot be read, threads, a removal queued on the lock file
 * and two child processes. They rest on one model: a change takes the lock beside the store, reads
 * the whole file, changes it and replaces it by a rename.
 */
#include "yat/preferences/file_store.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "file/store_file.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::preferences {
namespace {

namespace fs = std::filesystem;
using yat::testing::EnvGuard;
using yat::testing::TempDir;

// Every test owns its folder and the variables that could point elsewhere.
class FileStoreTest : public ::testing::Test {
protected:
    // dir comes first because prefs_dir takes its path; members are built in declaration order and
    // torn down in reverse. The unset variables are the other places a location can come from.
    TempDir dir{"prefs"};
    EnvGuard prefs_dir{"YAT_PREFS_DIR", dir.str()};
    EnvGuard app_id{"YAT_APP_ID", "test.app"};
    EnvGuard data_dir{"YAT_DATA_DIR", std::nullopt};
    EnvGuard xdg_config{"XDG_CONFIG_HOME", std::nullopt};
    EnvGuard home{"HOME", std::nullopt};
    // Tests change the variables after this object is built and expect the next call to follow
    // them, so the location must be worked out at the call, not at construction.
    FileStore store;

    fs::path file() const { return dir.path() / "test.app.store"; }
    void write_file(std::string_view bytes) const { dir.write("test.app.store", bytes); }
    std::string file_bytes() const { return dir.read("test.app.store"); }
    // Names in the folder other than the store itself and its lock file, which
    // stays once made.
    std::vector<std::string> others() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path() != file() && entry.path().filename() != "test.app.store.lock")
                names.push_back(entry.path().filename().string());
        return names;
    }
};

const std::string kSpecial = "a=b\\c\nd\re";
// The bytes a\eb\\c\nd\re: \e stands for the "=", so the b after it is the plain letter from the
// original.
const std::string kSpecialEscaped = "a\\eb\\\\c\\nd\\re";

TEST_F(FileStoreTest, SpecialCharactersAreEscapedAndComeBack) {
    ASSERT_TRUE(store.set(kSpecial, kSpecial));
    EXPECT_EQ(file_bytes(), kSpecialEscaped + "=" + kSpecialEscaped + "\n");
    EXPECT_EQ(store.get(kSpecial), kSpecial);
    EXPECT_EQ(store.get("a=b"), std::nullopt);
}

TEST_F(FileStoreTest, ReadsLinesAsTheFormatSays) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string key;
        std::optional<std::string> expected;
    };
    // In k\=v the line is split before escapes are undone: the first "=" leaves the key k\, whose
    // lone backslash then drops. A carriage return goes only when a line feed follows it. In the
    // last case the line feed cuts a two-byte character in half, so b's line is invalid UTF-8 and
    // the next one has no "=": both are skipped, yet k=3 is still read.
    const std::vector<Case> cases = {
        {"unknown escape drops the backslash", "k=a\\qb\n", "k", "aqb"},
        {"trailing backslash is dropped", "k=ab\\\n", "k", "ab"},
        {"trailing backslash of a key", "k\\=v\n", "k", "v"},
        {"nothing after =", "k=\n", "k", ""},
        {"nothing before =", "=v\n", "", "v"},
        {"line without =", "novalue\nk=v\n", "novalue", std::nullopt},
        {"line without = leaves the rest", "novalue\nk=v\n", "k", "v"},
        {"first = splits", "k=a=b", "k", "a=b"},
        {"CRLF", "a=1\r\nk=2\r\n", "k", "2"},
        {"lone CR stays", "k=a\rb\n", "k", "a\rb"},
        {"CR before end of text stays", "k=a\r", "k", "a\r"},
        {"last line wins", "k=1\nk=2\n", "k", "2"},
        {"empty lines", "\n\nk=v\n\n", "k", "v"},
        {"case matters", "K=v\n", "k", std::nullopt},
        {"control characters as they are", "k=\t\x01\n", "k", "\t\x01"},
        {"invalid UTF-8 costs its line", "a=1\nk=\xff\n", "k", std::nullopt},
        {"the other lines survive", "a=1\nb=\xc3\n\xa9\nk=3\n", "k", "3"},
    };
    for (const Case& c : cases) {
        write_file(c.bytes);
        EXPECT_EQ(store.get(c.key), c.expected) << c.name;
    }
}

TEST_F(FileStoreTest, AWriteNormalisesTheFile) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;  // after set("x", "y")
    };
    // A set reads the entries and writes all of them back, so whatever the reader skipped or
    // merged is gone afterwards. For k=\q the reader yields q, and q is what gets written, with no
    // backslash.
    const std::vector<Case> cases = {
        {"CRLF becomes LF", "a=1\r\nb=2\r\n", "a=1\nb=2\nx=y\n"},
        {"duplicates become one line", "k=1\nk=2\n", "k=2\nx=y\n"},
        {"skipped lines go", "junk\n\nk=\\q\n", "k=q\nx=y\n"},
        {"one invalid line costs one entry", "a=1\nb=\xff\nc=3\n", "a=1\nc=3\nx=y\n"},
        {"replaces the value", "x=old\n", "x=y\n"},
        {"no final LF", "a=1", "a=1\nx=y\n"},
    };
    for (const Case& c : cases) {
        write_file(c.before);
        ASSERT_TRUE(store.set("x", "y")) << c.name;
        EXPECT_EQ(file_bytes(), c.after) << c.name;
    }
}

TEST_F(FileStoreTest, EntriesStandInByteOrderOfTheirKeys) {
    // Byte values decide, not letters: Z (0x5A) sorts before a (0x61), a.b before ab because "."
    // is 0x2E and b is 0x62, and bytes from 0x80 up come last, so they must compare as unsigned.
    for (const char* key : {"yat.locale", "ab", "\xc3\xa9", "a.b", "yat.appearance", "a", "Z"})
        ASSERT_TRUE(store.set(key, "1"));
    EXPECT_EQ(file_bytes(), "Z=1\na=1\na.b=1\nab=1\nyat.appearance=1\nyat.locale=1\n\xc3\xa9=1\n");
}

TEST_F(FileStoreTest, RemovingWritesOnlyWhenTheKeyIsThere) {
    write_file("a=1\n");
    // Both times are set far in the past, so even a rewrite with identical bytes would show as a
    // new modification time.
    struct timespec old_times[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file().c_str(), old_times, 0), 0);

    EXPECT_EQ(store.remove_entry("b"), RemoveOutcome::Absent);
    EXPECT_FALSE(store.remove("b"));
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000) << "an absent key must not rewrite the file";

    EXPECT_TRUE(store.remove("a"));
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_EQ(file_bytes(), "") << "the last key gone leaves an empty file";
    EXPECT_EQ(store.get("a"), std::nullopt);
}

TEST_F(FileStoreTest, TheFirstSetMakesPrivateFoldersAndAOneLineFile) {
    const fs::path nested = dir.path() / "one" / "two";
    EnvGuard prefs{"YAT_PREFS_DIR", nested.string()};
    EXPECT_EQ(store.get("k"), std::nullopt);
    EXPECT_FALSE(fs::exists(dir.path() / "one")) << "reading creates nothing";

    ASSERT_TRUE(store.set("k", "v"));
    EXPECT_EQ(dir.read("one/two/test.app.store"), "k=v\n");
    EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir.path() / "one").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(nested / "test.app.store").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileStoreTest, TheLocationFollowsTheEnvironment) {
    struct Case {
        const char* name;
        std::optional<std::string> prefs_dir, app_id, data_dir, xdg_config, home;
        std::optional<std::string> expected;
    };
    const std::string d = dir.str();
    // With a prefs folder the app id names the file, under XDG or HOME it names a folder, and
    // under the data folder it is not used. Since the id becomes part of a path, "../up" has its
    // slash turned into an underscore, and the ids "." and ".." give way to a fixed name.
    const std::vector<Case> cases = {
        {"prefs folder and id", d, "my.app", {}, {}, {}, d + "/my.app.store"},
        {"an id with a space stays", d, "my app", {}, {}, {}, d + "/my app.store"},
        {"built-in id", d, {}, {}, {}, {}, d + "/com.orbelapps.tavrin.main.store"},
        {"empty id is the built-in one", d, "", {}, {}, {}, d + "/com.orbelapps.tavrin.main.store"},
        {"relative folder", "rel/dir", "my.app", {}, {}, {}, "rel/dir/my.app.store"},
        {"a slash cannot leave the folder", d, "../up", {}, {}, {}, d + "/.._up.store"},
        {"dot", d, ".", {}, {}, {}, d + "/yat-app.store"},
        {"dot dot", d, "..", {}, {}, {}, d + "/yat-app.store"},
        {"empty prefs folder: the data folder", "", "my.app", d, {}, {}, d + "/config/preferences.store"},
        {"unset prefs folder: XDG", {}, "my.app", {}, d, {}, d + "/my.app/preferences.store"},
        {"HOME", {}, "my.app", {}, {}, d, d + "/.config/my.app/preferences.store"},
        {"nowhere", {}, "my.app", {}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // All five are set or cleared for each case, which hides the fixture's values; the guards
        // end with the loop body, before the next case.
        EnvGuard a{"YAT_PREFS_DIR", c.prefs_dir}, b{"YAT_APP_ID", c.app_id}, e{"YAT_DATA_DIR", c.data_dir},
            f{"XDG_CONFIG_HOME", c.xdg_config}, g{"HOME", c.home};
        const auto found = preferences_file();
        EXPECT_EQ(found ? std::optional(found->string()) : std::nullopt, c.expected) << c.name;
    }
}

TEST_F(FileStoreTest, AnEmptyPrefsFolderVariableUsesTheConfigurationFolder) {
    EnvGuard prefs{"YAT_PREFS_DIR", ""};
    EnvGuard data{"YAT_DATA_DIR", dir.str()};
    ASSERT_TRUE(store.set("k", "v"));
    EXPECT_EQ(dir.read("config/preferences.store"), "k=v\n");
}

TEST_F(FileStoreTest, WithoutALocationNothingIsStored) {
    EnvGuard prefs{"YAT_PREFS_DIR", std::nullopt};
    EXPECT_EQ(store.get("k"), std::nullopt);
    EXPECT_FALSE(store.set("k", "v"));
    // Absent, not Refused: with no file there is no entry to lose. write_through counts Absent as
    // persisted, so going back to a default logs no warning here.
    EXPECT_EQ(store.remove_entry("k"), RemoveOutcome::Absent);
}

TEST_F(FileStoreTest, TextThatIsNotUtf8IsRefused) {
    write_file("a=1\n");
    // 0xFF occurs nowhere in UTF-8, and 0xC3 is a lead byte with nothing after it. The reader
    // would skip such a line, so writing it would report success for an entry that can never be
    // read back.
    EXPECT_FALSE(store.set("\xff", "v"));
    EXPECT_FALSE(store.set("k", "\xc3"));
    EXPECT_EQ(file_bytes(), "a=1\n");
}

// A store that is there but unreadable is never replaced: its entries may all
// come back once the fault is gone.
TEST_F(FileStoreTest, AnUnreadableStoreStaysUntouched) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        bool only_when_not_root;
    };
    // The loop is a link named after itself: its relative target resolves in its own folder back
    // to the link. The link to a missing file matters because a plain existence check follows it
    // and says there is no store, which must not lead to a fresh one being written.
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, false},
        {"a symlink loop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, false},
        {"a link to a missing file", [](const fs::path& f) { fs::create_symlink("missing.store", f); }, false},
        {"a file without permission",
         [](const fs::path& f) {
             std::ofstream(f) << "a=1\n";
             fs::permissions(f, fs::perms::none);
         },
         true},
    };
    for (const Case& c : cases) {
        // Root reads files whatever their mode, so this case would not fail there.
        if (c.only_when_not_root && ::geteuid() == 0) continue;
        c.make(file());
        const auto status_before = fs::symlink_status(file());
        EXPECT_EQ(store.get("a"), std::nullopt) << c.name;
        EXPECT_FALSE(store.set("a", "2")) << c.name;
        EXPECT_EQ(store.remove_entry("a"), RemoveOutcome::Refused) << c.name;
        EXPECT_FALSE(store.remove("a")) << c.name;
        const auto status_after = fs::symlink_status(file());
        EXPECT_EQ(status_after.type(), status_before.type()) << c.name;
        EXPECT_EQ(status_after.permissions(), status_before.permissions()) << c.name;
        EXPECT_EQ(others(), std::vector<std::string>{}) << c.name;
        // Changing permissions follows links, which have no usable target here. The regular file
        // needs its read permission back before its bytes can be compared.
        if (status_before.type() != fs::file_type::symlink) fs::permissions(file(), fs::perms::owner_all);
        if (status_before.type() == fs::file_type::regular) {
            EXPECT_EQ(file_bytes(), "a=1\n") << c.name;
        }
        fs::remove(file());
    }
}

TEST_F(FileStoreTest, NoTemporaryFileRemainsAndLeftoversDoNotBlock) {
    // Stands for a temporary from an interrupted run: it must neither block the writes nor be
    // joined by a second one.
    dir.write("test.app.store.tmp", "left over");
    ASSERT_TRUE(store.set("k", "v"));
    ASSERT_TRUE(store.set("k", "w"));
    EXPECT_TRUE(store.remove("k"));
    EXPECT_EQ(others(), std::vector<std::string>{"test.app.store.tmp"});

    // A rename that fails (a folder stands where the file goes) leaves nothing.
    const fs::path blocked = dir.path() / "blocked";
    fs::create_directories(blocked / "inside");
    EXPECT_FALSE(replace_store_file(blocked, "k=v\n"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"blocked", "test.app.store", "test.app.store.lock", "test.app.store.tmp"}));
}

TEST_F(FileStoreTest, ConcurrentWritersLoseNoEntry) {
    constexpr int kThreads = 8;
    constexpr int kKeys = 12;
    std::vector<std::thread> writers;
    std::vector<int> refused(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t, &refused] {
            // Separate objects, so nothing held inside one FileStore can order the writers; 8
            // threads times 12 keys must leave all 96 entries.
            FileStore own;
            for (int k = 0; k < kKeys; ++k)
                if (!own.set("t" + std::to_string(t) + ".k" + std::to_string(k), std::to_string(k))) ++refused[t];
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(refused, std::vector<int>(kThreads, 0));
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(store.get("t" + std::to_string(t) + ".k" + std::to_string(k)), std::to_string(k));
    EXPECT_EQ(others(), std::vector<std::string>{});
}

// True once /proc/locks lists a waiter of this process for an flock on `file`'s inode
// ("N: -> FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF").
bool flock_waiter_queued(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    // The space or colon before each number and the space after it keep pid 12 from matching 412
    // or 120, and the inode likewise.
    const std::string pid = " " + std::to_string(::getpid()) + " ";
    const std::string inode = ":" + std::to_string(status.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find("-> FLOCK") != std::string::npos && line.find(pid) != std::string::npos &&
            line.find(inode) != std::string::npos)
            return true;
    return false;
}

// A removal waiting on the lock while another process rewrites the store reads
// the store again once it holds the lock: it removes its key and keeps the key
// the other process added meanwhile.
TEST_F(FileStoreTest, ARemovalQueuedOnTheLockKeepsWhatTheHolderWrote) {
    if (!fs::exists("/proc/locks")) GTEST_SKIP() << "no /proc/locks";
    // This first write also makes the lock file, which the open below expects: it has no O_CREAT.
    ASSERT_TRUE(store.set("gone", "1"));
    const fs::path lock_file = dir.path() / "test.app.store.lock";
    // Held as another process holds it: an open file of its own, so this process's
    // own removal waits on it too.
    UniqueFd holder(::open(lock_file.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(holder);
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    std::optional<RemoveOutcome> outcome;
    std::jthread removal([&] { outcome = FileStore().remove_entry("gone"); });
    while (!flock_waiter_queued(lock_file)) std::this_thread::yield();
    // Written directly, as the lock is already held here. The removal is known to be queued, so
    // anything it read before waiting was gone=1 alone; added=2 survives only if it reads again
    // afterwards.
    ASSERT_TRUE(replace_store_file(file(), "gone=1\nadded=2\n"));
    holder = UniqueFd();
    removal.join();
    EXPECT_EQ(outcome, RemoveOutcome::Removed);
    EXPECT_EQ(store.get("gone"), std::nullopt);
    EXPECT_EQ(store.get("added"), "2");
}

// Two processes changing one store: each change reads, changes and rewrites the
// whole file under the lock beside it, so neither loses the other's entries.
TEST_F(FileStoreTest, TwoProcessesWritingDistinctKeysLoseNone) {
    // The children write p0.0 to p0.149 and p1.0 to p1.149, so 300 entries must be there at the
    // end.
    constexpr int kKeys = 150;
    const std::string child = yat::testing::test_binary_dir() + "/yat_preferences_child";
    const std::vector<std::string> environment = {"YAT_PREFS_DIR=" + dir.str(), "YAT_APP_ID=test.app"};
    yat::testing::ChildResult results[2];
    {
        // The jthreads join when this block ends, so both results are complete before they are
        // read. Each runner has its own p by value and fills its own element.
        std::vector<std::jthread> runners;
        for (int p = 0; p < 2; ++p)
            runners.emplace_back([&, p] {
                results[p] = yat::testing::run_child(child, {"set", "p" + std::to_string(p), std::to_string(kKeys)},
                                                     environment);
            });
    }
    for (const auto& result : results) EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    int kept = 0;
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < kKeys; ++k)
            if (store.get("p" + std::to_string(p) + "." + std::to_string(k)) == std::to_string(k)) ++kept;
    EXPECT_EQ(kept, 2 * kKeys);
    EXPECT_EQ(others(), std::vector<std::string>{});
}

// A store kept among linked configuration files is read and changed where the link
// points; the link stays a link.
TEST_F(FileStoreTest, AStoreThatIsALinkIsWrittenWhereTheLinkPoints) {
    const fs::path real = dir.write("dotfiles/test.app.store", "a=1\n");
    fs::create_symlink("dotfiles/test.app.store", file());
    EXPECT_EQ(store.get("a"), "1");
    ASSERT_TRUE(store.set("b", "2"));
    EXPECT_TRUE(store.remove("a"));
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(dir.read("dotfiles/test.app.store"), "b=2\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(others(), std::vector<std::string>{"dotfiles"});
    std::vector<std::string> beside_the_file;
    for (const auto& entry : fs::directory_iterator(real.parent_path()))
        beside_the_file.push_back(entry.path().filename().string());
    // Exactly one name, so no lock file may be made beside the target either.
    EXPECT_EQ(beside_the_file, std::vector<std::string>{"test.app.store"}) << "no temporary stays there";
}

}  // namespace
}  // namespace yat::preferences
