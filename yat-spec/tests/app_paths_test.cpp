/*
 * Checks how an app id becomes a folder name and how the data, cache and config folders are chosen
 * from environment variables. The directory tests build a PathEnvironment first, so that the
 * settings of the machine running them do not affect the result. Tables hold the cases, with a
 * name or the input printed on failure.
 */
#include "yat/spec/app_paths.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "yat/testing/env_guard.hpp"

namespace {

using yat::spec::DirKind;
using yat::testing::EnvGuard;

using Vars = std::vector<std::pair<const char*, std::string>>;

// Clears every variable the directories read, then sets the given ones.
class PathEnvironment {
public:
    explicit PathEnvironment(const Vars& set) {
        for (const char* name : {"YAT_APP_ID", "YAT_DATA_DIR", "YAT_CACHE_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_CONFIG_HOME", "HOME"}) {
            std::optional<std::string> value;
            for (const auto& [wanted, text] : set)
                if (std::string_view(wanted) == name) value = text;
            guards_.emplace_back(std::make_unique<EnvGuard>(name, value));
        }
    }

private:
    // Held by pointer so that the vector can grow without moving a guard.
    std::vector<std::unique_ptr<EnvGuard>> guards_;
};

// Gives a missing path a text, so that the tables can hold plain strings for both outcomes.
std::string show(const std::optional<std::filesystem::path>& path) { return path ? path->string() : "none"; }

TEST(AppPaths, DirNameReplacesUnsafeCharactersAndTrims) {
    // Replacement goes by character, not by byte: U+0085 takes two bytes in UTF-8 but leaves one
    // underscore. Seven forbidden characters in a row leave seven underscores, so runs are not
    // merged. A name that trims to nothing falls back to "yat-app".
    const std::pair<std::string, std::string> cases[] = {
        {"My:App?", "My_App_"},
        {" .. ", "yat-app"},
        {".", "yat-app"},
        {"", "yat-app"},
        {"a\"*/<>\\|b", "a_______b"},
        {"tab\there", "tab_here"},
        {"next\xC2\x85line", "next_line"},          // U+0085 is a control character
        {"\xC2\xA0" "caf\xC3\xA9 ", "caf\xC3\xA9"},  // U+00A0 is trimmed, é stays
        {"del\x7F", "del_"},
        {"\t", "_"},  // a control character is replaced before trimming
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(yat::spec::sanitize_dir_name(text), expected) << text;
}

TEST(AppPaths, AppIdFromTheEnvironmentOrBuiltIn) {
    {
        PathEnvironment env(Vars{{"YAT_APP_ID", "My:App?"}});
        // The id itself stays as given; only the folder name is cleaned.
        EXPECT_EQ(yat::spec::app_id(), "My:App?");
        EXPECT_EQ(yat::spec::app_dir_name(), "My_App_");
    }
    // Empty, not valid UTF-8, and unset: each has to lead to the built-in id.
    for (std::optional<std::string> unusable : {std::optional<std::string>(""), std::optional<std::string>("\xFF"),
                                                std::optional<std::string>()}) {
        EnvGuard id("YAT_APP_ID", unusable);
        EXPECT_EQ(yat::spec::app_id(), yat::spec::kBuiltInAppId);
        // The built-in id must already be a valid folder name, as cleaning may not change it.
        EXPECT_EQ(yat::spec::app_dir_name(), yat::spec::kBuiltInAppId);
    }
    EXPECT_EQ(yat::spec::kBuiltInAppId.size(), 25u);
}

TEST(AppPaths, DirectoriesFollowTheirChains) {
    struct Case {
        const char* name;
        Vars env;
        const char* data;
        const char* cache;
        const char* config;
    };
    // YAT_DATA_DIR is used as it is, with "cache" and "config" below it, whereas the XDG and HOME
    // folders get the app name "A" appended. A relative or empty value is skipped and the next
    // source is tried; if HOME is relative too, the result is none. The "raw bytes" case requires
    // a path that is not valid UTF-8 to pass through unchanged.
    const Case cases[] = {
        {"nothing set", {}, "none", "none", "none"},
        {"data dir", {{"YAT_DATA_DIR", "/d"}}, "/d", "/d/cache", "/d/config"},
        {"cache dir wins", {{"YAT_DATA_DIR", "/d"}, {"YAT_CACHE_DIR", "/c"}}, "/d", "/c", "/d/config"},
        {"relative ignored", {{"YAT_DATA_DIR", "rel/d"}, {"YAT_CACHE_DIR", "c"}, {"HOME", "/h"}},
         "/h/.local/share/A", "/h/.cache/A", "/h/.config/A"},
        {"xdg", {{"XDG_DATA_HOME", "/xd"}, {"XDG_CACHE_HOME", "/xc"}, {"XDG_CONFIG_HOME", "/xf"}, {"HOME", "/h"}},
         "/xd/A", "/xc/A", "/xf/A"},
        {"relative xdg", {{"XDG_DATA_HOME", "xd"}, {"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}},
         "/h/.local/share/A", "/h/.cache/A", "/h/.config/A"},
        {"home only", {{"HOME", "/h"}}, "/h/.local/share/A", "/h/.cache/A", "/h/.config/A"},
        {"raw bytes", {{"YAT_DATA_DIR", "/d\xFF"}}, "/d\xFF", "/d\xFF/cache", "/d\xFF/config"},
        {"relative home", {{"HOME", "h"}}, "none", "none", "none"},
    };
    for (const Case& c : cases) {
        PathEnvironment env(c.env);
        EXPECT_EQ(show(yat::spec::user_dir(DirKind::Data, "A")), c.data) << c.name;
        EXPECT_EQ(show(yat::spec::user_dir(DirKind::Cache, "A")), c.cache) << c.name;
        EXPECT_EQ(show(yat::spec::user_dir(DirKind::Config, "A")), c.config) << c.name;
    }
}

TEST(AppPaths, DirectoriesUseTheAppFolderName) {
    // The spaces around the id are trimmed from the folder name. Only the cache has an XDG
    // variable here, so the other two must fall back to HOME on their own.
    PathEnvironment env(Vars{{"YAT_APP_ID", " My:App? "}, {"HOME", "/h"}, {"XDG_CACHE_HOME", "/xc"}});
    EXPECT_EQ(show(yat::spec::data_dir()), "/h/.local/share/My_App_");
    EXPECT_EQ(show(yat::spec::cache_dir()), "/xc/My_App_");
    EXPECT_EQ(show(yat::spec::config_dir()), "/h/.config/My_App_");
}

}  // namespace
