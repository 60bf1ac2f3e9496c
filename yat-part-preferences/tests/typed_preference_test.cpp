/*
 * Checks how a typed preference moves between its signal and the store. Each run starts a thread
 * whose signals do not exist yet; the first signal() reads the store or takes the default, and a
 * later write reaches the store through an effect, which is why the tests call run_pending()
 * before they look at the file. Where the number of calls or a refusal matters, a counting store
 * is installed first, since the starting value is read from whichever store is in place at the
 * first signal().
 */
#include "yat/preferences/typed_preference.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "typed/typed_signal_cache.hpp"
#include "yat/base/log.hpp"
#include "yat/preferences/preference_store.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::preferences {
namespace {

namespace fs = std::filesystem;
using reactive::testing::ManualLoop;
using yat::testing::EnvGuard;
using yat::testing::LogCapture;
using yat::testing::TempDir;

// Repeats the message of write_through word for word, so the two must change together.
std::string warning_for(std::string_view key) {
    return format_log_line(LogLevel::warn, "yat_part_preferences::typed",
                           fmt::format("yat-part-preferences: the store refused to write `{}`; the value will not "
                                       "survive a relaunch",
                                       key));
}

// The preferences file underneath, with every call counted; `refuse` makes every
// change fail as an unwritable file would.
struct CountingStore : PreferenceStore {
    FileStore file;
    int gets = 0, sets = 0, removes = 0;
    bool refuse = false;
    std::optional<std::string> get(std::string_view key) override {
        ++gets;
        return file.get(key);
    }
    bool set(std::string_view key, std::string_view value) override {
        ++sets;
        // The call is counted before the refusal, and a refused change never touches the file
        // underneath.
        return !refuse && file.set(key, value);
    }
    RemoveOutcome remove(std::string_view key) override {
        ++removes;
        return refuse ? RemoveOutcome::Refused : file.remove_entry(key);
    }
    int calls() const { return gets + sets + removes; }
};

class TypedPreferenceTest : public reactive::testing::LoopTest {
protected:
    TempDir dir{"typed-prefs"};
    EnvGuard prefs_dir{"YAT_PREFS_DIR", dir.str()};
    EnvGuard app_id{"YAT_APP_ID", "test.app"};
    EnvGuard data_dir{"YAT_DATA_DIR", std::nullopt};
    EnvGuard xdg_config{"XDG_CONFIG_HOME", std::nullopt};
    EnvGuard home{"HOME", std::nullopt};
    // A YAT_THEME or YAT_LOCALE set where the tests run would replace the stored value with the
    // default.
    EnvGuard theme{"YAT_THEME", std::nullopt};
    EnvGuard locale{"YAT_LOCALE", std::nullopt};

    void write_file(std::string_view bytes) const { dir.write("test.app.store", bytes); }
    std::string file_bytes() const { return dir.read("test.app.store"); }
};

TEST_F(TypedPreferenceTest, StartsFromOverrideStoredTextOrDefault) {
    struct Case {
        const char* name;
        std::string stored;
        std::optional<std::string> theme, locale;
        Appearance appearance;
        std::string locale_tag;
    };
    // With YAT_THEME=dark the start is System, not Dark: an override only stops the stored light
    // from being read and leaves the default. The byte 0xFF is no valid UTF-8, so that override
    // counts as unset and the stored dark is used. "Dark" and " dark" match none of the three
    // known texts and fall back to System.
    const std::vector<Case> cases = {
        {"nothing stored", "", {}, {}, Appearance::System, ""},
        {"stored values", "yat.appearance=dark\nyat.locale=fr\n", {}, {}, Appearance::Dark, "fr"},
        {"light", "yat.appearance=light\n", {}, {}, Appearance::Light, ""},
        {"case matters", "yat.appearance=Dark\n", {}, {}, Appearance::System, ""},
        {"no trimming", "yat.appearance= dark\n", {}, {}, Appearance::System, ""},
        {"overrides", "yat.appearance=light\nyat.locale=fr\n", "dark", "de", Appearance::System, ""},
        {"empty overrides count as unset", "yat.appearance=light\nyat.locale=fr\n", "", "", Appearance::Light, "fr"},
        {"invalid UTF-8 override counts as unset", "yat.appearance=dark\n", "\xff", {}, Appearance::Dark, ""},
    };
    for (const Case& c : cases) {
        write_file(c.stored);
        EnvGuard theme_value{"YAT_THEME", c.theme}, locale_value{"YAT_LOCALE", c.locale};
        run([&](ManualLoop& loop) {
            EXPECT_EQ(APPEARANCE.signal().get_untracked(), c.appearance) << c.name;
            EXPECT_EQ(LOCALE.signal().get_untracked(), c.locale_tag) << c.name;
            // Gives the write-through effect its first run, which must only subscribe; the file is
            // compared after this.
            loop.run_pending();
        });
        EXPECT_EQ(file_bytes(), c.stored) << c.name << ": starting never writes";
    }
}

TEST_F(TypedPreferenceTest, WritesAreStoredAndTheDefaultRemovesTheKey) {
    struct Case {
        const char* name;
        std::string stored;
        void (*write)();
        std::string after;
    };
    // The default is stored as no entry at all, so System and the empty tag take their line out.
    // In the last case "Dark" does not parse and the signal starts at System; setting Dark is then
    // a real change and replaces the text.
    const std::vector<Case> cases = {
        {"dark", "", [] { APPEARANCE.set(Appearance::Dark); }, "yat.appearance=dark\n"},
        {"light", "yat.locale=fr\n", [] { APPEARANCE.set(Appearance::Light); },
         "yat.appearance=light\nyat.locale=fr\n"},
        {"system removes", "yat.appearance=dark\nyat.locale=fr\n", [] { APPEARANCE.set(Appearance::System); },
         "yat.locale=fr\n"},
        {"a tag", "", [] { LOCALE.set("fr"); }, "yat.locale=fr\n"},
        {"the empty tag removes", "yat.locale=fr\n", [] { LOCALE.set(""); }, ""},
        {"an unparsable text is replaced", "yat.appearance=Dark\n", [] { APPEARANCE.set(Appearance::Dark); },
         "yat.appearance=dark\n"},
    };
    for (const Case& c : cases) {
        write_file(c.stored);
        run([&](ManualLoop& loop) {
            // Removing and writing must both count as persisted: any warning fails the case.
            LogCapture log(LogLevel::warn);
            c.write();
            loop.run_pending();
            EXPECT_EQ(file_bytes(), c.after) << c.name;
            EXPECT_EQ(log.lines(), std::vector<std::string>{}) << c.name;
        });
    }
}

TEST_F(TypedPreferenceTest, AnOverrideOnlyDecidesTheStart) {
    write_file("yat.appearance=light\n");
    EnvGuard forced{"YAT_THEME", "dark"};
    run([&](ManualLoop& loop) {
        auto store = std::make_shared<CountingStore>();
        // Must come before the first signal(): a store installed later would miss the initial
        // read.
        install_preference_store(store);
        EXPECT_EQ(APPEARANCE.signal().get_untracked(), Appearance::System);
        EXPECT_EQ(store->calls(), 0) << "the store is not read under an override";
        loop.run_pending();
        EXPECT_EQ(file_bytes(), "yat.appearance=light\n");

        // The override is not consulted again: the signal goes from System to Dark, and that
        // change is written over the stored light.
        APPEARANCE.set(Appearance::Dark);
        loop.run_pending();
        EXPECT_EQ(file_bytes(), "yat.appearance=dark\n") << "a later choice is stored as usual";
    });
}

TEST_F(TypedPreferenceTest, OneSignalPerThreadAndOnlyChangesReachTheStore) {
    write_file("yat.locale=fr\n");
    run([&](ManualLoop& loop) {
        auto store = std::make_shared<CountingStore>();
        install_preference_store(store);
        const auto first = LOCALE.signal();
        EXPECT_EQ(store->gets, 1);
        EXPECT_EQ(LOCALE.signal(), first);
        EXPECT_EQ(store->gets, 1) << "a second call reads nothing";

        // TypedPreference::set compares first, so "fr" over "fr" never reaches the signal; the one
        // call counted is the read at the start.
        LOCALE.set("fr");
        loop.run_pending();
        EXPECT_EQ(store->calls(), 1) << "an equal write calls no store";

        // A write through the handle is seen by every reader, and each accepted
        // write leads to exactly one store call, even one that sets the same value.
        first.set("de");
        loop.run_pending();
        EXPECT_EQ(LOCALE.signal().get_untracked(), "de");
        EXPECT_EQ(store->sets, 1);
        // The handle's own set does not compare, unlike TypedPreference::set, so the same value is
        // stored a second time.
        first.set("de");
        loop.run_pending();
        EXPECT_EQ(store->sets, 2);
        EXPECT_EQ(file_bytes(), "yat.locale=de\n");
    });
    run([&](ManualLoop&) {
        auto store = std::make_shared<CountingStore>();
        install_preference_store(store);
        EXPECT_EQ(LOCALE.signal().get_untracked(), "de");
        EXPECT_EQ(store->gets, 1) << "another thread has its own signal";
    });
}

TEST_F(TypedPreferenceTest, AnEntryOfAnotherTypeIsReplaced) {
    write_file("yat.locale=fr\n");
    run([&](ManualLoop&) {
        // An int signal under a key whose preference holds a string: the box is there, but the
        // cast to the other type fails, so the lookup is a miss.
        const auto stray = reactive::create_signal(7);
        detail::typed_signal_cache_insert("yat.locale", stray);
        EXPECT_EQ(detail::typed_signal_cache_get<std::string>("yat.locale"), std::nullopt);

        // After the miss, signal() reads the store as on a first call and puts its own signal in
        // the stray one's place.
        const auto locale_signal = LOCALE.signal();
        EXPECT_EQ(locale_signal.get_untracked(), "fr");
        EXPECT_NE(locale_signal.key(), stray.key());
        EXPECT_EQ(detail::typed_signal_cache_get<int>("yat.locale"), std::nullopt);
        EXPECT_EQ(detail::typed_signal_cache_get<std::string>("yat.locale"), locale_signal);
        EXPECT_EQ(stray.get_untracked(), 7) << "the replaced signal is not disposed";
    });
}

TEST_F(TypedPreferenceTest, ARefusedChangeWarnsAndTheSignalKeepsIt) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& dir);
        bool refusing_store;
        void (*write)();
        std::optional<std::string> warned_key;
    };
    // With no location, setting a value is refused but going back to the default is not: remove
    // reports Absent, which counts as persisted. Where a case sets two values, both come before
    // the loop runs, so the effect sees just the last one: de and then the empty tag give one
    // refused removal and one warning, not two.
    const std::vector<Case> cases = {
        {"no location, a value", [](const fs::path&) { ::unsetenv("YAT_PREFS_DIR"); }, false,
         [] { LOCALE.set("fr"); }, "yat.locale"},
        {"no location, the default", [](const fs::path&) { ::unsetenv("YAT_PREFS_DIR"); }, false,
         [] { APPEARANCE.set(Appearance::Dark); APPEARANCE.set(Appearance::System); }, std::nullopt},
        {"unreadable store, a value", [](const fs::path& d) { fs::create_directory(d / "test.app.store"); }, false,
         [] { APPEARANCE.set(Appearance::Dark); }, "yat.appearance"},
        {"unreadable store, the default",
         [](const fs::path& d) { fs::create_symlink("test.app.store", d / "test.app.store"); }, false,
         [] { LOCALE.set("de"); LOCALE.set(""); }, "yat.locale"},
        {"refused removal", [](const fs::path&) {}, true, [] { LOCALE.set("de"); LOCALE.set(""); }, "yat.locale"},
    };
    for (const Case& c : cases) {
        TempDir own{"typed-refused"};
        EnvGuard prefs{"YAT_PREFS_DIR", own.str()};
        c.prepare(own.path());
        run([&](ManualLoop& loop) {
            std::shared_ptr<CountingStore> store;
            if (c.refusing_store) {
                store = std::make_shared<CountingStore>();
                store->refuse = true;
                install_preference_store(store);
            }
            // Both signals are made before capturing begins, so the captured lines come from the
            // write alone.
            EXPECT_EQ(APPEARANCE.signal().get_untracked(), Appearance::System) << c.name;
            EXPECT_EQ(LOCALE.signal().get_untracked(), "") << c.name;
            LogCapture log(LogLevel::warn);
            c.write();
            loop.run_pending();
            std::vector<std::string> expected;
            if (c.warned_key) expected.push_back(warning_for(*c.warned_key));
            EXPECT_EQ(log.lines(), expected) << c.name;
            if (c.warned_key == "yat.appearance") {
                EXPECT_EQ(APPEARANCE.signal().get_untracked(), Appearance::Dark) << "the signal keeps the value";
            }
        });
        if (c.refusing_store) continue;
        // The cases leave nothing, a folder or a link under this name; a regular file would mean
        // that a write got through.
        const auto left = fs::symlink_status(own.path() / "test.app.store").type();
        EXPECT_NE(left, fs::file_type::regular) << c.name << ": an unreadable store stays as it was";
    }
}

}  // namespace
}  // namespace yat::preferences
