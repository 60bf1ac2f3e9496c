/*
 * Exercises process-wide and per-thread registries of a UI layer, then the rules for automation
 * paths and accessibility patches. Placeholder kinds and idle probes outlive a test, so those
 * tests use fresh names or static state and still hold when repeated in one process. View
 * listeners and the automation base directory belong to a thread, so their tests run inside
 * on_fresh_thread, where nothing from another test is registered. Within a test the order of calls
 * matters, because each step builds on what the previous ones registered, overrode or changed on
 * disk.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "yat/spec/native_registries.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

using namespace yat::spec;

TEST(Placeholders, WarnOncePerKindAndListSorted) {
    // The record lives as long as the process: fresh kind names for every run.
    static int run = 0;
    const std::string suffix = ".test" + std::to_string(run++);
    const std::string zz = "zz" + suffix, aa = "aa" + suffix, mm = "mm" + suffix;
    yat::testing::LogCapture log;
    warn_placeholder(zz, "winui");
    warn_placeholder(zz, "winui");
    warn_placeholder(aa, "winui");
    EXPECT_EQ(log.count(zz), 1u);
    EXPECT_EQ(log.count(aa), 1u);
    EXPECT_EQ(log.count("WARN  yat_spec::placeholder: no renderer for piece kind \"" + zz +
                        "\" on winui \u2014 is the piece's winui+ feature enabled? (rendering a placeholder)"),
              1u);

    // The kind must be recorded even while logging is off. That uses up its one warning, so the
    // second call stays silent at full level, yet mm is still listed below.
    yat::set_max_log_level(yat::LogLevel::off);
    warn_placeholder(mm, "winui");
    yat::set_max_log_level(yat::LogLevel::trace);
    warn_placeholder(mm, "winui");  // recorded already: no late warning
    EXPECT_EQ(log.count(mm), 0u);

    const auto kinds = placeholder_kinds();
    // The kinds were reported as zz, aa, mm, so a list in order of arrival would fail here.
    EXPECT_TRUE(std::ranges::is_sorted(kinds));
    for (const std::string& kind : {aa, mm, zz}) EXPECT_EQ(std::ranges::count(kinds, kind), 1) << kind;
}

TEST(ViewDestroyedListeners, SnapshotInRegistrationOrder) {
    yat::testing::on_fresh_thread([] {
        std::vector<std::string> calls;
        // Kept in a named pointer because the same object is both added from inside a callback and
        // removed again further down.
        auto late = std::make_shared<const std::function<void(std::uint64_t)>>(
            [&calls](std::uint64_t h) { calls.push_back("late " + std::to_string(h)); });
        add_view_destroyed_listener(std::make_shared<const std::function<void(std::uint64_t)>>([&](std::uint64_t h) {
            calls.push_back("first " + std::to_string(h));
            add_view_destroyed_listener(late);  // joins after this round
        }));
        add_view_destroyed_listener(std::make_shared<const std::function<void(std::uint64_t)>>(
            [&calls](std::uint64_t h) { calls.push_back("second " + std::to_string(h)); }));
        notify_native_view_destroyed(7);
        EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "second 7"}));
        calls.clear();
        // Round 7 left the late listener registered. Removing it gives round 8 the same start: the
        // first listener adds it again, and again it is not called in the round that added it.
        remove_view_destroyed_listener(late);
        notify_native_view_destroyed(8);
        EXPECT_EQ(calls, (std::vector<std::string>{"first 8", "second 8"}));
        yat::testing::on_fresh_thread([] { notify_native_view_destroyed(9); });  // other threads have none
    });
}

TEST(IdleProbes, AllMustSettle) {
    // Probes stay registered for the life of the process, so their state does too.
    static int asked = 0;
    // The probes capture nothing and read this flag directly, so flipping it changes the answer of
    // a probe that is already registered.
    static bool second = true;
    EXPECT_TRUE(all_idle_probes_settled());
    add_idle_probe([] { return ++asked, true; });
    add_idle_probe([] { return ++asked, second; });
    add_idle_probe([] { return ++asked, true; });
    asked = 0;
    EXPECT_TRUE(all_idle_probes_settled());
    const int all = asked;
    // At least three, not exactly three: a repeated run in the same process finds the earlier
    // probes still there, six on the second run.
    EXPECT_GE(all, 3);
    second = false;
    asked = 0;
    EXPECT_FALSE(all_idle_probes_settled());
    EXPECT_LT(asked, all);  // stopped at the first false, before the last probe
    // Probes cannot be left answering false, or the first check of a repeated run would fail.
    second = true;
}

TEST(AutomationBaseDir, RelativeNamesStayInsideIt) {
    yat::testing::on_fresh_thread([] {
        set_automation_base_dir("/srv/scripts");
        const struct {
            const char* name;
            std::optional<std::filesystem::path> resolved;
        } cases[] = {
            {"a.txt", "/srv/scripts/a.txt"},
            {"shots/a b.png", "/srv/scripts/shots/a b.png"},
            {"./a.txt", "/srv/scripts/./a.txt"},
            {"..a/b..", "/srv/scripts/..a/b.."},
            {"", std::nullopt},
            {"/etc/hosts", std::nullopt},
            {"//etc/hosts", std::nullopt},
            {"..", std::nullopt},
            {"../a.txt", std::nullopt},
            {"shots/../../a.txt", std::nullopt},
            {"shots/..", std::nullopt},
            {"a//b", std::nullopt},
            {"a/", std::nullopt},
        };
        // Paths compare element by element without being normalised, so "./a.txt" has to keep its
        // dot. A name is judged by its components: "..a" and "b.." are ordinary names, while a
        // ".." component is refused even where "shots/.." would still end inside the base. Empty
        // components, as in "a//b" and "a/", are refused too.
        for (const auto& c : cases) EXPECT_EQ(resolve_automation_path(c.name), c.resolved) << c.name;
    });
}

TEST(AutomationBaseDir, TheDefaultIsAPrivateFolderOfThisUser) {
    namespace fs = std::filesystem;
    const yat::testing::TempDir dir;
    yat::testing::EnvGuard cache("YAT_CACHE_DIR", (dir.path() / "cache").string());
    yat::testing::on_fresh_thread([&] {
        const fs::path folder = dir.path() / "cache" / "automation";
        // The test never creates this folder, so the permission check on the next line relies on
        // this call having made it, open to its owner alone.
        EXPECT_EQ(automation_base_dir(), folder);
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(resolve_automation_path("a.txt"), folder / "a.txt");
        set_automation_base_dir("/srv/scripts");
        yat::testing::on_fresh_thread([&] { EXPECT_EQ(automation_base_dir(), folder) << "the base is per thread"; });
        // Dropping the override brings back the default folder, which the checks below then spoil
        // on disk. Refusals show that the folder is examined again on later calls, not just when
        // it is first made.
        set_automation_base_dir(std::nullopt);

        fs::permissions(folder, fs::perms::all);
        EXPECT_EQ(automation_base_dir(), std::nullopt) << "a folder others may write into is refused";
        EXPECT_EQ(resolve_automation_path("a.txt"), std::nullopt);
        fs::remove(folder);
        fs::create_directory(dir.path() / "elsewhere");
        // The link's target gets owner-only permissions, so a check of permissions alone would
        // accept it. The refusal has to come from the folder being a link.
        fs::permissions(dir.path() / "elsewhere", fs::perms::owner_all);
        fs::create_directory_symlink(dir.path() / "elsewhere", folder);
        EXPECT_EQ(automation_base_dir(), std::nullopt) << "a link may point anywhere";
    });
    // With a relative cache directory and the other variables unset there is no base at all, so
    // even a harmless relative name resolves to nothing.
    yat::testing::EnvGuard no_cache("YAT_CACHE_DIR", "relative");
    yat::testing::EnvGuard no_data("YAT_DATA_DIR", std::nullopt);
    yat::testing::EnvGuard no_xdg("XDG_CACHE_HOME", std::nullopt);
    yat::testing::EnvGuard no_home("HOME", std::nullopt);
    yat::testing::on_fresh_thread([] { EXPECT_EQ(resolve_automation_path("a.txt"), std::nullopt); });
}

TEST(AccessibilityPatch, MergeRules) {
    AccessibilityPatch target{.label = "Name", .hint = "old hint", .role = 5, .heading_level = 2, .hidden = true};
    // Only the hint is named in this patch; the fields it leaves out must not reset those of the
    // target.
    AccessibilityPatch{.hint = "new hint"}.merge_into(target);
    EXPECT_EQ(target.label, "Name");
    EXPECT_EQ(target.hint, "new hint");
    EXPECT_EQ(target.role, 5);
    EXPECT_EQ(target.heading_level, 2);
    EXPECT_TRUE(target.hidden);

    // Naming a role without a heading level resets the level from 2 to 0, whereas the patch above,
    // which named no role, left it alone. The hidden flag stays set although this patch does not
    // mention it.
    AccessibilityPatch{.element_id = "row", .role = 1, .hidden_with_children = true, .extra = false}.merge_into(target);
    EXPECT_EQ(target.element_id, "row");
    EXPECT_EQ(target.role, 1);
    EXPECT_EQ(target.heading_level, 0);
    EXPECT_TRUE(target.hidden && target.hidden_with_children);
    EXPECT_EQ(target.extra, false);

    // Levels are clamped to 1 through 9: 12 becomes 9, 0 becomes 1, and 8 passes unchanged.
    EXPECT_EQ(announced_heading_level(12), 9);
    EXPECT_EQ(announced_heading_level(0), 1);
    EXPECT_EQ(announced_heading_level(8), 8);
    EXPECT_EQ(accessibility_control_type(2), "toggle switch");
    EXPECT_EQ(accessibility_control_type(5), "");
    EXPECT_EQ(accessibility_control_type(13), "");
}

}  // namespace
