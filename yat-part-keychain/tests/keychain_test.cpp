/*
 * Exercises the store through its public calls against real files in a temporary folder, with the
 * consent dialog and the window query replaced by scripted ones. The fixture points the data,
 * configuration and home variables into that folder, so each test starts without entries and
 * without a key. Many tests write an entry, change its bytes, its key or the consent script from
 * outside, and then compare the exact error of the next read or write. Reads that must be complete
 * at once go through read_now, while those that wait for a prompt go through read or finish, which
 * run the manual loop until the waker's post arrives. One test starts a child process to show that
 * an entry outlives the process that wrote it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "yat/base/secret_text.hpp"
#include "yat/biometrics/consent.hpp"
#include "yat/core/task/future.hpp"
#include "yat/keychain/keychain.hpp"
#include "yat/platform/consent.hpp"
#include "yat/platform/dpapi.hpp"
#include "yat/platform/testing/scripted_consent.hpp"
#include "yat/platform/window_query.hpp"
#include "yat/reactive/testing/manual_loop.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace fs = std::filesystem;
namespace pf = yat::platform;
using namespace yat::keychain;
using yat::platform::testing::ScriptedConsent;
using yat::testing::EnvGuard;

namespace {

// The scripted dialog and the test posters are process-wide, so they are put in place once, before
// the first test runs, and not per fixture.
class ScriptedConsentEnvironment : public ::testing::Environment {
    void SetUp() override {
        pf::testing::use_scripted_consent();
        yat::reactive::testing::install_test_posters();
    }
};
// Registered while the statics are initialised, which is before the tests are run; GoogleTest
// takes ownership of the object and deletes it.
const auto* const scripted_environment = ::testing::AddGlobalTestEnvironment(new ScriptedConsentEnvironment);

// The slashes, colon and space are deliberate test matter: the name is legal for an entry but
// could not be used directly as a file name. It is 30 bytes long, which the byte offsets in the
// tests below build on.
constexpr std::string_view kServer = "https://dav.example.org/ alice";
constexpr std::string_view kReason = "Tavrin needs the password of your sync server";

Secret secret(std::string_view text) { return Secret(text); }

// Turns both outcomes into text, so that a failed comparison prints the error's kind where the
// secret was expected.
std::string text_of(const KeychainResult& result) {
    return result ? std::string(result->view()) : "<error " + std::to_string(result.error().kind) + ">";
}

// Takes the place of the function that starts the prompt thread and reports EAGAIN, the error
// pthread_create gives when no thread can be made.
int refuse_to_start(void* (*)(void*), void*) { return EAGAIN; }

// Owns the environment of one test. Settings that are global to the process, such as the window
// query, the file fault and the thread starter, are put back in TearDown, because they would
// otherwise carry over to the next test.
class Keychain : public ::testing::Test {
protected:
    void SetUp() override {
        scripted.reset();
        // Consent needs an owner window, so the query reports one; the tests rely on a handle
        // being present, not on its value 7.
        pf::set_window_query({.active_window = [] { return std::optional<pf::WindowHandle>(7); }, .foreground_window = {}});
    }
    void TearDown() override {
        // A prompt that is still held blocks its thread, so it is let go first, also when a test
        // ended early on a failed assertion.
        scripted.release_prompt();
        pf::set_window_query({});
        set_file_fault(std::nullopt);
        yat::biometrics::set_prompt_thread_starter(nullptr);
    }

    fs::path folder() const { return dir.path() / "data" / "yat-keychain"; }
    fs::path file_of(std::string_view name) const { return folder() / entry_file_name(name); }

    // The outcome of a read: polls, and when it is pending waits for the waker's
    // post, which the completion sends after it stored the result.
    std::optional<KeychainResult> finish(SecretFuture& future) {
        // Polling with this waker is what leaves it with the slot; a read that is still pending
        // then posts to the loop when it completes.
        const yat::core::Waker waker(1);
        yat::core::Context cx(waker);
        for (;;) {
            if (auto ready = future.poll(cx)) return std::move(*ready);
            while (loop.queued() == 0) std::this_thread::yield();
            // Running the post only clears the queue; the result is fetched by the next poll at
            // the top of the loop. An inner empty optional means the read was abandoned without a
            // result.
            loop.run_pending();
        }
    }
    std::optional<KeychainResult> read(std::string_view name, std::string_view reason = kReason) {
        SecretFuture future = read_secret(name, reason);
        return finish(future);
    }
    // A read that must be complete when read_secret returns.
    KeychainResult read_now(std::string_view name, std::string_view reason = kReason) {
        // Polls a single time and does not run the loop, so a read that went to the prompt thread
        // and is still waiting fails here instead of being waited for.
        SecretFuture future = read_secret(name, reason);
        const yat::core::Waker waker(1);
        yat::core::Context cx(waker);
        auto ready = future.poll(cx);
        EXPECT_TRUE(ready && *ready) << "the read was not complete at once";
        // The expectation above has already marked the test as failed; this error merely keeps the
        // caller from dereferencing an empty result.
        if (!ready || !*ready) return std::unexpected(KeychainError(KeychainError::Failed, "pending"));
        return std::move(**ready);
    }

    // Must stay the first member: the guards below build their paths from it, and since members
    // are destroyed in reverse order, the variables are restored before the folder is deleted.
    yat::testing::TempDir dir{"yat-keychain"};
    EnvGuard data{"YAT_DATA_DIR", (dir.path() / "data").string()};
    EnvGuard config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    // HOME is redirected as well, so that a fallback from the more specific variables cannot reach
    // the real home of whoever runs the tests.
    EnvGuard home{"HOME", (dir.path() / "home").string()};
    EnvGuard xdg_data{"XDG_DATA_HOME", (dir.path() / "xdg-data").string()};
    yat::reactive::testing::ManualLoop loop;
    ScriptedConsent& scripted = ScriptedConsent::instance();
};

KeychainError err(KeychainError::Kind kind, std::string message = {}) { return KeychainError(kind, std::move(message)); }

// Uses lstat, so a symbolic link is reported by its own mode and not by its target's. The mask
// 07777 drops the file type bits and keeps the permissions with the setuid, setgid and sticky
// bits.
mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Counts entries of every kind, subfolders included, without descending into them. The folder has
// to exist, since this form of the iterator throws when it cannot open it.
std::size_t files_in(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

TEST_F(Keychain, AnEntryIsAPrivateFileNamedByTheDigestOfItsName) {
    // A well-known SHA-256 test value, so the file naming is pinned to the standard digest and not
    // just to itself. A change in naming would make existing entries impossible to find.
    EXPECT_EQ(entry_file_name("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.yatk");

    ASSERT_TRUE(write_secret(kServer, secret("hunter2"), AccessPolicy::Default));
    EXPECT_EQ(mode_of(folder()), 0700u);
    EXPECT_EQ(mode_of(file_of(kServer)), 0600u);
    EXPECT_EQ(files_in(folder()), 1u) << "no temporary file stays";

    const std::string bytes = dir.read("data/yat-keychain/" + entry_file_name(kServer));
    // The explicit length 10 is needed because the text contains a zero byte, at which a plain
    // literal would end. With the 30-byte name the head is the magic, 02, 00, 1E, 00: version 2,
    // policy 0 and the length in little-endian order.
    const std::string head = std::string("YATKEYCH\x02\x00", 10) + static_cast<char>(kServer.size()) + '\0';
    EXPECT_EQ(bytes.substr(0, 12), head);
    EXPECT_EQ(bytes.substr(12, kServer.size()), kServer);
    // The name stands readable in the file, but the secret must not appear anywhere in it.
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    EXPECT_EQ(text_of(read_now(kServer)), "hunter2");

    // The key lives in the configuration base, never in the data folder.
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "config" / "yat-data-protection" / "user.key"));
    // The one thing in the data folder is the keychain folder itself, so a key file written next
    // to it would be noticed here.
    EXPECT_EQ(files_in(dir.path() / "data"), 1u);
}

TEST_F(Keychain, NamesAreCheckedBeforeAnythingElse) {
    // Literals are split after a hex escape because the escape takes in every hex digit that
    // follows: without the split, \x7f and b would be read as the single escape \x7fb. The cases
    // sit on both sides of each limit: 128 and 129 bytes, U+009F and U+00A0.
    const struct {
        const char* label;
        std::string name;
        bool valid;
    } cases[] = {
        {"128 bytes", std::string(128, 'n'), true},
        {"129 bytes", std::string(129, 'n'), false},
        {"empty", "", false},
        {"tab", "a\tb", false},
        {"delete", "a\x7f" "b", false},
        {"U+0085", "a\xc2\x85" "b", false},
        {"U+009F", "a\xc2\x9f" "b", false},
        {"U+00A0", "a\xc2\xa0" "b", true},
        {"space and emoji", "Sync server \xf0\x9f\x94\x91", true},
        {"not UTF-8", "a\xff", false},
    };
    for (const auto& c : cases) {
        if (c.valid) {
            EXPECT_TRUE(write_secret(c.name, secret("pw"), AccessPolicy::Default)) << c.label;
            EXPECT_EQ(text_of(read_now(c.name)), "pw") << c.label;
            // 64 hex digits and the 5 characters of the suffix, for a name of 128 bytes as for a
            // short one.
            EXPECT_EQ(entry_file_name(c.name).size(), 69u) << c.label;
            // Removing the entry proves that the same name is accepted by all three calls and
            // leaves the folder empty for the next case.
            EXPECT_TRUE(remove_secret(c.name)) << c.label;
        } else {
            EXPECT_EQ(write_secret(c.name, secret("pw"), AccessPolicy::Default), std::unexpected(err(KeychainError::InvalidName))) << c.label;
            // An invalid name beats a blank reason.
            EXPECT_EQ(read_now(c.name, "   "), std::unexpected(err(KeychainError::InvalidName))) << c.label;
            EXPECT_EQ(remove_secret(c.name), std::unexpected(err(KeychainError::InvalidName))) << c.label;
        }
    }
}

TEST_F(Keychain, SecretsUpTo64KiBAreKeptAndLargerOnesTouchNothing) {
    // Exactly the limit of 64 * 1024 bytes; the byte A5 is not valid UTF-8 on its own, so this
    // also shows that secrets are kept as plain bytes. Adding the "x" makes 65537, the smallest
    // size that is refused.
    const std::string largest(65536, '\xa5');
    EXPECT_EQ(write_secret(kServer, secret(largest + "x"), AccessPolicy::Default),
              std::unexpected(err(KeychainError::SecretTooLarge)));
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << "no folder is made for a refused write";
    // Neither folder exists because the size is checked before sealing, and sealing is the step
    // that would have made the key.
    EXPECT_FALSE(fs::exists(dir.path() / "config"));

    // The empty secret is written over the largest one, so the second round would also show
    // leftovers of a longer old entry. An empty secret is a valid value and must not be read as a
    // missing entry.
    for (const std::string& value : {largest, std::string()}) {
        ASSERT_TRUE(write_secret(kServer, secret(value), AccessPolicy::Alternate));
        auto back = read_now(kServer);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->view(), value);
    }
}

TEST_F(Keychain, ReadsNeedAReasonAndMissingEntriesAreNotFound) {
    // The last case puts U+3000, the ideographic space E3 80 80, between a tab and a line feed, so
    // the check has to know white space beyond ASCII.
    for (std::string_view blank : {"", "   ", "\t\xe3\x80\x80\n"}) {
        EXPECT_EQ(read_now(kServer, blank), std::unexpected(err(KeychainError::EmptyReason)));
    }
    // With a proper reason the same call gets past the reason check and reaches the file lookup,
    // where nothing has been written yet.
    EXPECT_EQ(read_now(kServer), std::unexpected(err(KeychainError::NotFound)));
    EXPECT_EQ(remove_secret(kServer), std::unexpected(err(KeychainError::NotFound)));
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << "reads and removes make no folder";

    ASSERT_TRUE(write_secret(kServer, secret("pw"), AccessPolicy::Default));
    EXPECT_EQ(read_now(kServer, "   "), std::unexpected(err(KeychainError::EmptyReason)))
        << "the reason is checked whatever the entry's policy";
    EXPECT_TRUE(remove_secret(kServer));
    // Removing is not silent the second time: the caller can tell that there was nothing left to
    // remove.
    EXPECT_EQ(remove_secret(kServer), std::unexpected(err(KeychainError::NotFound)));
    EXPECT_EQ(read_now(kServer), std::unexpected(err(KeychainError::NotFound)));
    EXPECT_TRUE(fs::is_directory(folder())) << "the folder stays";
}

TEST_F(Keychain, RewritingReplacesSecretAndPolicy) {
    ASSERT_TRUE(write_secret(kServer, secret("first"), AccessPolicy::UserPresence));
    // Offset 9 is the policy byte in the file's head: 2 for UserPresence here, and 1 for Alternate
    // after the second write.
    EXPECT_EQ(dir.read("data/yat-keychain/" + entry_file_name(kServer))[9], '\x02');
    ASSERT_TRUE(write_secret(kServer, secret("second"), AccessPolicy::Alternate));
    EXPECT_EQ(dir.read("data/yat-keychain/" + entry_file_name(kServer))[9], '\x01');
    EXPECT_EQ(text_of(read_now(kServer)), "second");
    // Replacing an entry that demands consent asks for none, and the read afterwards follows the
    // new policy, which does not demand it either.
    EXPECT_EQ(scripted.prompts_shown(), 0);
    EXPECT_EQ(files_in(folder()), 1u);
}

TEST_F(Keychain, TamperedOrForeignFilesReadAsCorrupt) {
    constexpr std::string_view kOther = "https://other.example.org/ bob";
    ASSERT_TRUE(write_secret(kServer, secret("pw"), AccessPolicy::Default));
    ASSERT_TRUE(write_secret(kOther, secret("other"), AccessPolicy::Default));
    const std::string good = dir.read("data/yat-keychain/" + entry_file_name(kServer));
    const std::string other = dir.read("data/yat-keychain/" + entry_file_name(kOther));
    // Works on a fresh copy each time, so each case differs from the good file in a single byte.
    auto patched = [&](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // The cases fail at different depths. Those up to the length are stopped by the head checks: a
    // length byte of FF asks for 12 + 255 = 267 bytes, more than the file has. The other entry's
    // file is well formed but carries the wrong name. The flipped and cut ones pass the head and
    // fail when the seal is opened. The last exceeds the largest entry size and is refused before
    // its content is read.
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"version 3", patched(8, '\x03')},
        {"policy 3", patched(9, '\x03')},
        {"magic", patched(0, 'X')},
        {"11 bytes", good.substr(0, 11)},
        {"empty", ""},
        {"name longer than the file", patched(10, '\xff')},
        {"another entry's file", other},
        {"flipped blob byte", patched(good.size() - 1, static_cast<char>(good.back() ^ 0x40))},
        {"blob cut", good.substr(0, good.size() - 20)},
        {"too large to be an entry", good + std::string(70000, 'x')},
    };
    for (const auto& c : cases) {
        dir.write("data/yat-keychain/" + entry_file_name(kServer), c.bytes);
        EXPECT_EQ(read_now(kServer), std::unexpected(err(KeychainError::Corrupt))) << c.label;
    }

    // A keychain copied to another user's configuration does not open there.
    dir.write("data/yat-keychain/" + entry_file_name(kServer), good);
    yat::testing::TempDir elsewhere("yat-keychain-other");
    EnvGuard other_config("XDG_CONFIG_HOME", elsewhere.str());
    // Sealing anything makes a key in the new configuration folder. Without it the read would find
    // no key and report Unavailable, which is a different outcome from opening with the wrong key.
    ASSERT_TRUE(pf::crypt_protect_data("makes this user's key"));
    EXPECT_EQ(read_now(kServer), std::unexpected(err(KeychainError::Corrupt)));
}

TEST_F(Keychain, ALinkPlantedAsAnEntryIsNotFollowed) {
    ASSERT_TRUE(write_secret(kServer, secret("pw"), AccessPolicy::Default));
    const fs::path target = dir.path() / "planted";
    // The link points at the genuine entry, moved aside, so following it would deliver "pw"; a
    // failed read therefore shows that the link itself was refused.
    fs::rename(file_of(kServer), target);
    fs::create_symlink(target, file_of(kServer));
    auto result = read_now(kServer);
    ASSERT_FALSE(result);
    // Failed and not Corrupt: the file could not be opened, and nothing is known about its
    // content.
    EXPECT_EQ(result.error().kind, KeychainError::Failed);
    // A write replaces the link itself, never the file it points at.
    const std::string planted = dir.read("planted");
    ASSERT_TRUE(write_secret(kServer, secret("new"), AccessPolicy::Default));
    EXPECT_FALSE(fs::is_symlink(file_of(kServer)));
    // The old bytes at the link's target are unchanged, so the write went to the entry's own path
    // and not through the link.
    EXPECT_EQ(dir.read("planted"), planted);
    EXPECT_EQ(text_of(read_now(kServer)), "new");
}

TEST_F(Keychain, AFailedWriteLeavesTheOldEntryByteForByte) {
    ASSERT_TRUE(write_secret(kServer, secret("old"), AccessPolicy::Default));
    const std::string before = dir.read("data/yat-keychain/" + entry_file_name(kServer));
    // One fault for each step of the replacement: while the new content is being written, and when
    // it is about to take the old file's place. The texts are the system's own messages for the
    // two errno values.
    const struct {
        FileStep step;
        int error;
        const char* text;
    } cases[] = {
        {FileStep::Write, ENOSPC, "No space left on device"},
        {FileStep::Rename, EXDEV, "Invalid cross-device link"},
    };
    for (const auto& c : cases) {
        set_file_fault(FileFault{c.step, c.error});
        // The failing write differs from the old entry in both secret and policy, so any part of
        // it that reached the file would show in the byte comparison.
        EXPECT_EQ(write_secret(kServer, secret("new"), AccessPolicy::Alternate),
                  std::unexpected(err(KeychainError::Failed, c.text)));
        // Cleared before the checks, so that what follows runs without a fault.
        set_file_fault(std::nullopt);
        EXPECT_EQ(dir.read("data/yat-keychain/" + entry_file_name(kServer)), before) << c.text;
        EXPECT_EQ(files_in(folder()), 1u) << "no temporary file stays: " << c.text;
        EXPECT_EQ(text_of(read_now(kServer)), "old");
    }
}

TEST_F(Keychain, WithoutADataFolderOrAKeyTheStoreIsUnavailable) {
    {
        // All three variables are taken away because the data folder can be derived from any of
        // them. The block ends the guards, which brings the fixture's values back for the next
        // part.
        EnvGuard no_data("YAT_DATA_DIR", std::nullopt);
        EnvGuard no_xdg("XDG_DATA_HOME", std::nullopt);
        EnvGuard no_home("HOME", std::nullopt);
        EXPECT_EQ(write_secret(kServer, secret("pw"), AccessPolicy::Default),
                  std::unexpected(err(KeychainError::Unavailable)));
        EXPECT_EQ(read_now(kServer), std::unexpected(err(KeychainError::Unavailable)));
        EXPECT_EQ(remove_secret(kServer), std::unexpected(err(KeychainError::Unavailable)));
    }
    {
        // The data folder is still known here, so the failure comes from sealing, which finds no
        // place for a key.
        EnvGuard no_config("XDG_CONFIG_HOME", std::nullopt);
        EnvGuard no_home("HOME", std::nullopt);
        EXPECT_EQ(write_secret(kServer, secret("pw"), AccessPolicy::Default),
                  std::unexpected(err(KeychainError::Unavailable, "no configuration folder for the user's key")));
        // No data folder exists because sealing failed before the write came to making one.
        EXPECT_FALSE(fs::exists(dir.path() / "data"));
    }
    // A key file others may read is refused, and never replaced.
    ASSERT_TRUE(write_secret(kServer, secret("pw"), AccessPolicy::Default));
    const fs::path key = dir.path() / "config" / "yat-data-protection" / "user.key";
    ::chmod(key.c_str(), 0640);
    // The message names the file, the mode found and the mode required, so the user can mend it;
    // the text is compared in full.
    const std::string problem =
        "the data protection key " + key.string() + " is open to other users (mode 0640; it must be 0600)";
    EXPECT_EQ(write_secret(kServer, secret("pw2"), AccessPolicy::Default),
              std::unexpected(err(KeychainError::Unavailable, problem)));
    EXPECT_EQ(read_now(kServer), std::unexpected(err(KeychainError::Unavailable, problem)));
    // The store reports the loose mode but does not tighten it by itself, so the key file is just
    // as it was left.
    EXPECT_EQ(mode_of(key), 0640u);
    ::chmod(key.c_str(), 0600);
    EXPECT_EQ(text_of(read_now(kServer)), "pw") << "the mended key opens the entry again";
}

TEST_F(Keychain, AMissingKeyIsNeverMadeAgainOverItsEntries) {
    ASSERT_TRUE(write_secret(kServer, secret("pw"), AccessPolicy::Default));
    const std::string entry = dir.read("data/yat-keychain/" + entry_file_name(kServer));
    const fs::path key = dir.path() / "config" / "yat-data-protection" / "user.key";
    const fs::path kept = dir.path() / "user.key.kept";
    // The key is moved aside and not deleted, because the second part of the test puts the same
    // key back.
    fs::rename(key, kept);

    const std::string missing = "the data protection key " + key.string() + " is missing";
    EXPECT_EQ(read_now(kServer), std::unexpected(err(KeychainError::Unavailable, missing)));
    // A different name is written on purpose: the refusal depends on any entry being in the
    // folder, not on the one being replaced. A new key would make the first entry unreadable even
    // if the old file stayed in place.
    EXPECT_EQ(write_secret("another", secret("pw2"), AccessPolicy::Default),
              std::unexpected(err(KeychainError::Unavailable,
                                  missing + "; no new key is made while data sealed under it remains")));
    EXPECT_FALSE(fs::exists(key));
    EXPECT_EQ(dir.read("data/yat-keychain/" + entry_file_name(kServer)), entry);
    // The refused write stopped at sealing, before any file for the new name was begun.
    EXPECT_FALSE(fs::exists(file_of("another")));

    // The key put back opens what it sealed.
    fs::rename(kept, key);
    EXPECT_EQ(text_of(read_now(kServer)), "pw");

    // With no entry left, the first write makes a new key.
    fs::remove(key);
    // Removing works although the key is already gone, as it does not open the entry. It also
    // empties the folder of .yatk files, which is what allows the next write to make a key.
    ASSERT_TRUE(remove_secret(kServer));
    ASSERT_TRUE(write_secret(kServer, secret("new"), AccessPolicy::Default));
    EXPECT_TRUE(fs::is_regular_file(key));
    EXPECT_EQ(text_of(read_now(kServer)), "new");
}

// The seal binds the secret to its entry's name and policy: bytes moved to another
// entry, or a policy byte edited to skip consent, open under the key but read as
// Corrupt; an entry of the older form is refused with what to do; a missing key is
// not damage at all.
TEST_F(Keychain, EachDamageReadsAsItsOwnOutcome) {
    constexpr std::string_view kOther = "https://other.example.org/ bob";
    ASSERT_TRUE(write_secret(kServer, secret("pw"), AccessPolicy::Default));
    ASSERT_TRUE(write_secret(kOther, secret("other's password"), AccessPolicy::Default));
    ASSERT_TRUE(write_secret("guarded", secret("s3cret"), AccessPolicy::UserPresence));
    const std::string mine = dir.read("data/yat-keychain/" + entry_file_name(kServer));
    const std::string other = dir.read("data/yat-keychain/" + entry_file_name(kOther));
    const std::string guarded = dir.read("data/yat-keychain/" + entry_file_name("guarded"));
    // The sealed part starts at 12 + 30 = 42 in this entry's file.
    const std::size_t my_head = 12 + kServer.size();
    // A complete version 1 file: the right magic, name and length, followed by a real seal of the
    // secret alone. It would open under the current key, so the refusal has to come from the
    // version byte.
    const std::string old_form = std::string("YATKEYCH\x01\x00", 10) + static_cast<char>(kServer.size()) + '\0' +
                                 std::string(kServer) + *pf::crypt_protect_data("pw");
    const std::string old_text =
        "the entry was written in an older form that does not bind the secret to its name; it must be entered again";
    std::string policy_edited = guarded;
    // Changes the consent policy to the default one in the head, which takes the read past the
    // prompt; the sealed copy still says 2 and does not match.
    policy_edited[9] = '\x00';
    std::string alternate = mine;
    alternate[9] = '\x01';

    // Both server names are 30 bytes long, so in the spliced case the lengths agree and just the
    // comparison of the name's bytes can tell the entries apart. All three seals involved in the
    // Corrupt cases without a text are intact and open under the key.
    const struct {
        const char* label;
        std::string name;
        std::string bytes;
        KeychainError expected;
    } cases[] = {
        {"another entry's sealed bytes under this head", std::string(kServer),
         mine.substr(0, my_head) + other.substr(12 + kOther.size()), err(KeychainError::Corrupt)},
        {"consent policy edited to none", "guarded", policy_edited, err(KeychainError::Corrupt)},
        {"default policy edited to alternate", std::string(kServer), alternate, err(KeychainError::Corrupt)},
        {"the older form", std::string(kServer), old_form, err(KeychainError::Corrupt, old_text)},
    };
    // The bytes are put directly into the entry's file, past the store, which is how outside
    // damage would arrive. read_now also requires that no case waits for consent.
    for (const auto& c : cases) {
        dir.write("data/yat-keychain/" + entry_file_name(c.name), c.bytes);
        EXPECT_EQ(read_now(c.name), std::unexpected(c.expected)) << c.label;
    }
    EXPECT_EQ(scripted.prompts_shown(), 0) << "an edited policy byte shows no prompt and opens nothing";

    // An entry of the older form entered again reads in the new form.
    ASSERT_TRUE(write_secret(kServer, secret("pw"), AccessPolicy::Default));
    EXPECT_EQ(dir.read("data/yat-keychain/" + entry_file_name(kServer))[8], '\x02');
    EXPECT_EQ(text_of(read_now(kServer)), "pw");

    // Done last, since nothing written before could be opened afterwards. The entry itself is
    // intact, so the outcome must be Unavailable; Corrupt would suggest that the secret is lost.
    fs::remove(dir.path() / "config" / "yat-data-protection" / "user.key");
    auto without_key = read_now(kServer);
    ASSERT_FALSE(without_key);
    EXPECT_EQ(without_key.error().kind, KeychainError::Unavailable) << without_key.error().message;
}

TEST_F(Keychain, UserPresenceWritesNeedAvailableConsentButNeverPrompt) {
    // The number is what the platform reports as availability; an empty refusal means that the
    // write must succeed. The value 9 has no case of its own and the last row is a failed call,
    // and both must be refused like a missing device, not let through.
    const struct {
        pf::ConsentCallResult<std::int32_t> availability;
        std::optional<KeychainError::Kind> refused;
    } cases[] = {
        {0, std::nullopt},
        {1, KeychainError::ConsentUnavailable},
        {2, KeychainError::NotEnrolled},
        {3, KeychainError::ConsentUnavailable},
        {4, KeychainError::Busy},
        {9, KeychainError::ConsentUnavailable},
        {std::unexpected(pf::ConsentCallFailure{pf::kEFail, "no verifier"}), KeychainError::ConsentUnavailable},
    };
    for (const auto& c : cases) {
        scripted.set_availability(c.availability);
        auto written = write_secret(kServer, secret("pw"), AccessPolicy::UserPresence);
        // A failed platform call has no number, so its label shows -1.
        const std::string label = "availability " + std::to_string(c.availability.value_or(-1));
        if (c.refused) {
            EXPECT_EQ(written, std::unexpected(err(*c.refused))) << label;
            // The accepted first case removed its entry again, so a file found here could only
            // come from the refused write.
            EXPECT_FALSE(fs::exists(file_of(kServer))) << label;
            // Entries that need no consent do not ask for it.
            EXPECT_TRUE(write_secret("plain", secret("pw"), AccessPolicy::Default)) << label;
        } else {
            EXPECT_TRUE(written) << label;
            EXPECT_TRUE(remove_secret(kServer));
        }
    }
    EXPECT_EQ(scripted.prompts_shown(), 0);
}

TEST_F(Keychain, UserPresenceReadsFollowTheConsentOutcome) {
    ASSERT_TRUE(write_secret(kServer, secret("s3cret"), AccessPolicy::UserPresence));
    using Failure = pf::ConsentCallFailure;
    // Each row pairs what the platform says before the prompt with what the prompt returns. In "no
    // device" the prompt would succeed, so the refusal shows that availability is asked first on a
    // read too. The last two rows check that an unknown result and a failed call keep their number
    // in the text.
    const struct {
        const char* label;
        pf::ConsentCallResult<std::int32_t> availability;
        pf::ConsentCallResult<std::int32_t> verification;
        KeychainResult expected;
    } cases[] = {
        {"verified", 0, 0, secret("s3cret")},
        {"retries exhausted", 0, 5, std::unexpected(err(KeychainError::Lockout))},
        {"canceled", 0, 6, std::unexpected(err(KeychainError::Cancelled))},
        {"aborted", 0, std::unexpected(Failure{pf::kEAbort, "aborted"}), std::unexpected(err(KeychainError::Cancelled))},
        {"not configured", 0, 2, std::unexpected(err(KeychainError::NotEnrolled))},
        {"device busy", 0, 4, std::unexpected(err(KeychainError::Busy))},
        {"policy", 0, 3, std::unexpected(err(KeychainError::ConsentUnavailable))},
        {"no device", 1, 0, std::unexpected(err(KeychainError::ConsentUnavailable))},
        {"unexpected result", 0, 7,
         std::unexpected(err(KeychainError::Failed, "Windows Hello: unexpected consent verification result (7)"))},
        {"platform failure", 0, std::unexpected(Failure{-2147024891, "Access is denied."}),
         std::unexpected(err(KeychainError::Failed, "Windows Hello: Access is denied. (-2147024891)"))},
    };
    for (const auto& c : cases) {
        // The entry was written before the loop, under the default script: with some of these
        // availabilities the write itself would be refused.
        scripted.reset();
        scripted.set_availability(c.availability);
        scripted.set_verification(c.verification);
        // Uses read and not read_now, because the answer may come from the prompt's thread after
        // read_secret has returned.
        auto result = read(kServer);
        ASSERT_TRUE(result) << c.label << ": abandoned";
        EXPECT_EQ(*result, c.expected) << c.label;
    }
    // The caller's reason has to arrive unchanged in the dialog, since it is what the user decides
    // on.
    EXPECT_EQ(scripted.last_message(), kReason);

    pf::set_window_query({});
    // Without an owner window the refusal comes before any prompt is started, which is why
    // read_now can be used here.
    EXPECT_EQ(read_now(kServer), std::unexpected(err(KeychainError::ConsentUnavailable))) << "no owner window";
}

TEST_F(Keychain, ASecondConsentReadIsBusyWhileTheFirstPromptIsShown) {
    ASSERT_TRUE(write_secret(kServer, secret("s3cret"), AccessPolicy::UserPresence));
    ASSERT_TRUE(write_secret("plain", secret("open"), AccessPolicy::Default));
    scripted.hold_prompts();
    SecretFuture first = read_secret(kServer, kReason);
    // Waits until the first prompt is really up; without this the second read could overtake it
    // and the outcome would depend on timing.
    scripted.wait_for_held_prompt();
    // The second read is refused at once and does not queue behind the first, so its caller is not
    // left waiting on a dialog shown for something else.
    EXPECT_EQ(read_now(kServer), std::unexpected(err(KeychainError::Busy)));
    EXPECT_EQ(text_of(read_now("plain")), "open") << "entries without consent are not held up";
    scripted.release_prompt();
    // Being turned away as Busy must not have disturbed the first read, which still delivers its
    // secret.
    auto result = finish(first);
    ASSERT_TRUE(result);
    EXPECT_EQ(text_of(*result), "s3cret");
}

TEST_F(Keychain, AFutureDroppedMidPromptLeavesItsSecretWiped) {
    ASSERT_TRUE(write_secret(kServer, secret("s3cret"), AccessPolicy::UserPresence));
    scripted.hold_prompts();
    // Taken after the write, whose own secret buffers have been wiped by then, so that the count
    // moves for the read alone.
    const std::uint64_t wipes_before = yat::secret_text_wipe_count();
    {
        SecretFuture dropped = read_secret(kServer, kReason);
        // Ensures the future is dropped while the prompt is open, with the read under way and not
        // yet answered.
        scripted.wait_for_held_prompt();
    }
    scripted.release_prompt();
    // The read finishes on the prompt thread and stores the secret in a slot no
    // one will take; releasing the slot wipes it.
    while (yat::secret_text_wipe_count() == wipes_before) std::this_thread::yield();
    // Exactly one wipe means the secret was moved from the opened text to the slot; a copy along
    // the way would have been wiped separately and raised the count further.
    EXPECT_EQ(yat::secret_text_wipe_count(), wipes_before + 1);
    // The future was dropped without being polled, so no waker was handed over that a late
    // completion could call.
    EXPECT_EQ(loop.queued(), 0u) << "nothing wakes a task that is gone";
}

TEST_F(Keychain, AReadWhosePromptCannotStartIsAbandoned) {
    ASSERT_TRUE(write_secret(kServer, secret("s3cret"), AccessPolicy::UserPresence));
    yat::biometrics::set_prompt_thread_starter(&refuse_to_start);
    // The refused start drops the callback with the sink inside it, and a sink that goes away
    // without a result ends the future as ready but empty. The loop in finish would not return if
    // the future stayed pending.
    auto result = read(kServer);
    EXPECT_FALSE(result) << "abandoned reads complete with nothing";
    yat::biometrics::set_prompt_thread_starter(nullptr);
    // A failed start must also give up the claim on the prompt, or this read would end as Busy.
    auto next = read(kServer);
    ASSERT_TRUE(next);
    EXPECT_EQ(text_of(*next), "s3cret");
}

TEST_F(Keychain, AnotherProcessOfTheSameUserReadsTheEntryAndAnotherUserCannot) {
    ASSERT_TRUE(write_secret(kServer, secret("survives a restart"), AccessPolicy::Default));
    const std::string child = yat::testing::test_binary_dir() + "/yat_keychain_child";
    const std::string data_dir = "YAT_DATA_DIR=" + (dir.path() / "data").string();
    // The child gets the same data and configuration folders but shares no memory with this
    // process, so the entry and its key must both come from disk.
    auto same_user = yat::testing::run_child(child, {std::string(kServer)},
                                             {data_dir, "XDG_CONFIG_HOME=" + (dir.path() / "config").string()});
    EXPECT_EQ(same_user.exit_code, 0) << same_user.stderr_text;
    EXPECT_EQ(same_user.stdout_text, "secret survives a restart\n");

    // The data folder copied to another user, who has no key: unavailable there,
    // not damaged (a user with a key of their own reads it as Corrupt, above).
    yat::testing::TempDir other_home("yat-keychain-home");
    // This child is given a HOME and no XDG_CONFIG_HOME, so its key is looked for under the new
    // home's .config, where there is none.
    auto other_user = yat::testing::run_child(child, {std::string(kServer)}, {data_dir, "HOME=" + other_home.str()});
    EXPECT_EQ(other_user.stdout_text, "error " + std::to_string(KeychainError::Unavailable) + "\n");
    EXPECT_FALSE(fs::exists(other_home.path() / ".config")) << "reading never makes a key";
}

}  // namespace
