/*
 * Tests sealing and opening of data under a per-user key file, with real files and permissions.
 * Most tests point the configuration base at a fresh temporary folder, seal once so that the key
 * comes into being, then alter the blob, the key or its folder and check which error comes back. A
 * damaged blob and an unusable key must give different codes, and a refused key must stop sealing
 * as well as opening. The last test lets several processes create the key at the same moment.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "yat/platform/dpapi.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace fs = std::filesystem;
using yat::platform::crypt_protect_data;
using yat::platform::crypt_unprotect_data;
using yat::testing::EnvGuard;
using yat::testing::TempDir;

namespace {

// Uses lstat, so a symbolic link would be reported by its own mode and not its target's. The mask
// keeps the permission, set-id and sticky bits and drops the file type.
mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The user's configuration base in a temporary folder, whatever HOME says.
struct KeyHome {
    // Must be declared before `config`, whose initialiser reads it. Members are destroyed in
    // reverse, so the variable's guard ends before the folder does.
    TempDir dir{"yat-dpapi"};
    EnvGuard config{"XDG_CONFIG_HOME", dir.str()};
    fs::path folder() const { return dir.path() / "yat-data-protection"; }
    fs::path key() const { return folder() / "user.key"; }
};

// Takes two digits at a time, so "0aff" becomes the bytes 10 and 255. A last unpaired digit is
// dropped, and a pair that does not start as hex makes std::stoi throw.
std::string unhex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

}  // namespace

TEST(DataProtection, SealsUnderAPrivateKeyFileAndOpensAgain) {
    KeyHome home;
    EnvGuard data("YAT_DATA_DIR", (home.dir.path() / "data").string());
    // The third text has an explicit length because it starts with a NUL, which would otherwise
    // end it at once.
    for (std::string_view plain : {std::string_view(""), std::string_view("pässwörd"), std::string_view("\0x\xff", 3)}) {
        auto blob = crypt_protect_data(plain);
        ASSERT_TRUE(blob) << blob.error().message;
        EXPECT_TRUE(blob->starts_with("YATDP001"));
        // A blob is 48 bytes longer than its text: "pässwörd" is 10 bytes in UTF-8, so its blob is
        // 58.
        EXPECT_EQ(blob->size(), 8u + 24 + 16 + plain.size());
        // The empty text is found in every string and a very short one may turn up by chance, so
        // only the longer text can prove that nothing is left in the clear.
        if (plain.size() > 4) {
            EXPECT_EQ(blob->find(plain), std::string::npos);
        }
        auto opened = crypt_unprotect_data(*blob);
        ASSERT_TRUE(opened) << opened.error().message;
        EXPECT_EQ(opened->view(), plain);
    }
    EXPECT_EQ(mode_of(home.folder()), 0700u);
    EXPECT_EQ(mode_of(home.key()), 0600u);
    EXPECT_EQ(fs::file_size(home.key()), 32u);
    // The key is the sole entry: making it leaves no temporary or lock file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.folder()), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(home.dir.path() / "data"));  // never beside the data it opens
    EXPECT_NE(*crypt_protect_data("same"), *crypt_protect_data("same"));  // a fresh nonce each time
}

TEST(DataProtection, RefusesBlobsThatAreNotThisKeysUntouched) {
    KeyHome home;
    const std::string blob = *crypt_protect_data("secret");
    std::string flipped = blob;
    // One bit changes and the length stays 54, so a check of size and tag alone would let this
    // blob through.
    flipped[flipped.size() - 3] ^= 0x01;
    std::string magic = blob;
    magic[7] = '2';
    const struct {
        // The cuts test the length checks: 47 is one byte below the smallest possible blob, 20
        // ends inside the nonce, and 0 has not even a tag.
        const char* name;
        std::string bytes;
    } cases[] = {{"flipped byte", flipped},    {"other magic", magic},         {"truncated", blob.substr(0, 47)},
                 {"empty", ""},                {"nonce cut", blob.substr(0, 20)}};
    for (const auto& c : cases) {
        auto opened = crypt_unprotect_data(c.bytes);
        ASSERT_FALSE(opened) << c.name;
        EXPECT_EQ(opened.error().code, yat::platform::kInvalidData) << c.name;
    }

    // This guard replaces the configuration base set by `home` until the test ends, so the lookup
    // now goes to an empty folder.
    KeyHome other;  // another user's key: the same blob does not open
    EXPECT_FALSE(crypt_unprotect_data(blob));
    EXPECT_FALSE(fs::exists(other.folder())) << "opening never makes a key";
}

// Each case starts from a working key, made by the first seal, and spoils one thing. A fresh home
// per case keeps the spoils from adding up. Sealing must fail too: if it quietly replaced a bad
// key, blobs sealed under the old one could no longer be opened.
TEST(DataProtection, RefusesKeysAnotherUserCouldReadOrPlant) {
    const struct {
        const char* name;
        void (*spoil)(const fs::path& folder, const fs::path& key);
        const char* problem;  // what the failure's text says of the key
    } cases[] = {
        {"group-readable key", [](const fs::path&, const fs::path& key) { ::chmod(key.c_str(), 0640); },
         "is open to other users (mode 0640; it must be 0600)"},
        {"open folder", [](const fs::path& folder, const fs::path&) { ::chmod(folder.c_str(), 0755); },
         "is open to other users"},
        {"short key",
         [](const fs::path&, const fs::path& key) { fs::resize_file(key, 31); }, "holds 31 bytes, not 32"},
        {"key is a link",
         [](const fs::path& folder, const fs::path& key) {
             // The link leads to the real key with its content and mode unchanged, so being a link
             // is the only ground for refusal.
             fs::rename(key, folder / "elsewhere");
             fs::create_symlink(folder / "elsewhere", key);
         },
         "is a symbolic link"},
        {"key is a folder",
         [](const fs::path&, const fs::path& key) {
             fs::remove(key);
             fs::create_directory(key, key.parent_path());
             ::chmod(key.c_str(), 0700);
         },
         "is not a regular file"},
    };
    for (const auto& c : cases) {
        KeyHome home;
        const std::string blob = *crypt_protect_data("secret");
        c.spoil(home.folder(), home.key());
        auto opened = crypt_unprotect_data(blob);
        ASSERT_FALSE(opened) << c.name;
        EXPECT_EQ(opened.error().code, yat::platform::kNoSuchLogonSession) << c.name;
        EXPECT_NE(opened.error().message.find(c.problem), std::string::npos)
            << c.name << ": " << opened.error().message;
        auto sealed = crypt_protect_data("more");
        ASSERT_FALSE(sealed) << c.name;
        EXPECT_EQ(sealed.error().code, yat::platform::kNoSuchLogonSession) << c.name;
        EXPECT_NE(sealed.error().message.find(c.problem), std::string::npos)
            << c.name << ": " << sealed.error().message;
    }
}

TEST(DataProtection, AMissingKeyIsMadeOnlyWhenTheCallerAllows) {
    KeyHome home;
    const std::string blob = *crypt_protect_data("secret");
    // With the key gone, opening and a sealing call that passes Refuse both report an error and
    // create nothing. Only Make writes a new key, and that one cannot open `blob`.
    fs::remove(home.key());
    auto opened = crypt_unprotect_data(blob);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message, "the data protection key " + home.key().string() + " is missing");
    auto refused = crypt_protect_data("more", yat::platform::MissingKey::Refuse);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, yat::platform::kNoSuchLogonSession);
    EXPECT_FALSE(fs::exists(home.key()));
    ASSERT_TRUE(crypt_protect_data("more", yat::platform::MissingKey::Make));
    EXPECT_TRUE(fs::is_regular_file(home.key()));
}

TEST(DataProtection, RefusesAKeyOwnedByAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
    KeyHome home;
    const std::string blob = *crypt_protect_data("secret");
    // The mode stays 0600 and root can still read the file, so the refusals below can come only
    // from the check of the owner.
    ASSERT_EQ(::chown(home.key().c_str(), 65534, 65534), 0);
    EXPECT_FALSE(crypt_unprotect_data(blob));
    EXPECT_FALSE(crypt_protect_data("more"));
}

TEST(DataProtection, WithoutAConfigurationBaseThereIsNoLogonSession) {
    TempDir home("yat-dpapi");
    {
        EnvGuard config("XDG_CONFIG_HOME", std::nullopt);
        EnvGuard user_home("HOME", std::nullopt);
        auto sealed = crypt_protect_data("secret");
        ASSERT_FALSE(sealed);
        EXPECT_EQ(sealed.error().code, yat::platform::kNoSuchLogonSession);
    }
    {
        // A relative configuration base does not count: HOME's is used.
        EnvGuard config("XDG_CONFIG_HOME", "relative/config");
        EnvGuard user_home("HOME", home.str());
        ASSERT_TRUE(crypt_protect_data("secret"));
        EXPECT_TRUE(fs::is_regular_file(home.path() / ".config" / "yat-data-protection" / "user.key"));
        // Had the relative path been used, it would have appeared under the working directory.
        EXPECT_FALSE(fs::exists("relative"));
    }
}

TEST(DataProtection, RacingProcessesMakeOneKey) {
    KeyHome home;
    // The child gets the same configuration base as this process, so the blobs it prints can be
    // opened here with the key the racers left.
    auto result = yat::testing::run_child(yat::testing::test_binary_dir() + "/yat_platform_key_child", {"race", "6"},
                                          {"XDG_CONFIG_HOME=" + home.dir.str()});
    ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
    std::istringstream lines(result.stdout_text);
    std::string line;
    int opened = 0;
    while (std::getline(lines, line)) {
        auto plain = crypt_unprotect_data(unhex(line));
        ASSERT_TRUE(plain) << "a racer sealed under a key that lost the race";
        ++opened;
    }
    // The loop checks only the lines that arrived; the count catches a racer that printed none.
    EXPECT_EQ(opened, 6);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(home.folder())) names.insert(entry.path().filename().string());
    // The losers of the race must clear away whatever they wrote while trying.
    EXPECT_EQ(names, std::set<std::string>{"user.key"});
}
