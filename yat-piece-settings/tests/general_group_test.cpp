// The general group's picker rows over real preference files: where they start,
// what a choice stores and applies, the overrides and the once-only install.
#include "yat/piece_settings/general_group.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings_test_support.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/piece_settings/preference_pickers.hpp"
#include "yat/preferences/file_store.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::piece_settings {
namespace {

using core::Cap;
using core::testing::TreeFixture;
using yat::testing::EnvGuard;
using yat::testing::TempDir;

// As picker options these become 1 and 2, because System takes index 0 in the language picker.
const std::vector<Language> two_languages = {{"en", "English"}, {"de", "Deutsch"}};

// The returned signal shares its state with the row, so setting it acts like a choice in the
// picker. std::get throws if the row is of another kind.
reactive::Signal<std::uint64_t> selection_of(const SettingsRow& row) { return std::get<kind::Picker>(row.kind).selection; }

// Member order matters: dir must exist before prefs_dir takes its path, and reverse destruction
// ends the guards before the directory goes. The theme and locale guards carry no value, so
// overrides set on the machine running the tests do not leak in.
class GeneralGroupTest : public TreeFixture {
public:
    TempDir dir{"settings-prefs"};
    EnvGuard prefs_dir{"YAT_PREFS_DIR", dir.str()};
    EnvGuard app_id{"YAT_APP_ID", "test.app"};
    EnvGuard theme{"YAT_THEME", std::nullopt};
    EnvGuard locale{"YAT_LOCALE", std::nullopt};
    // What the host was asked to show, in the backend's codes: 0 system, 1 light, 2 dark.
    std::vector<std::uint8_t> appearances_set;

    // Replaces the whole file, whose name follows YAT_APP_ID. Call it before the rows are built,
    // because the stored values are read and applied at that point.
    void store(std::string_view bytes) const { dir.write("test.app.store", bytes); }
    std::optional<std::string> stored(std::string_view key) const { return preferences::FileStore{}.get(key); }
    // last_write_time throws when the file is missing, so something must have been stored first.
    std::filesystem::file_time_type stamp() const {
        return std::filesystem::last_write_time(dir.path() / "test.app.store");
    }
    // make_tree comes first because the lines after it use fake. The appearance hook must be in
    // place before a group is built, or the call made at install would go unrecorded.
    void start(std::vector<Cap> unsupported = {}) {
        make_tree();
        testing::answer_unsupported(*fake, std::move(unsupported));
        fake->answers.set_appearance = [this](std::uint8_t mode) { appearances_set.push_back(mode); };
    }
};

std::string current_locale() { return localization::current_locale_signal().get_untracked(); }

YAT_LOOP_TEST(GeneralGroupTest, StartsFromTheStoredValuesAndAppliesThem) {
    self.store("yat.appearance=dark\nyat.locale=de\n");
    self.start();
    const auto group = general_group({{"en", "English"}});
    loop.run_pending();

    EXPECT_EQ(group.id, "general");
    ASSERT_EQ(group.sections.size(), 1u);
    const auto& rows = group.sections[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].element_id->text, "theme_picker");
    EXPECT_EQ(rows[1].element_id->text, "language_picker");
    EXPECT_TRUE(std::get<kind::Picker>(rows[0].kind).segmented);
    EXPECT_FALSE(std::get<kind::Picker>(rows[1].kind).segmented);
    EXPECT_TRUE(evaluate(rows[0].visible));
    // The picker's index is not the host's code. The options run Light 0, Dark 1, System 2, while
    // the host gets 1, 2 and 0 for them, so stored Dark is index 1 here and code 2 in
    // appearances_set.
    EXPECT_EQ(selection_of(rows[0]).get_untracked(), 1u) << "stored Dark";
    EXPECT_EQ(selection_of(rows[1]).get_untracked(), 0u) << "\"de\" is not offered: System";
    EXPECT_EQ(std::get<kind::Picker>(rows[1].kind).labels.size(), 2u);

    EXPECT_EQ(self.appearances_set, (std::vector<std::uint8_t>{2}));
    EXPECT_EQ(current_locale(), "de");
    EXPECT_EQ(self.stored("yat.locale"), "de") << "an unoffered stored locale stays";

    // A picker row before the general group names it carries the preference's key.
    const auto bare = picker_row(preferences::APPEARANCE, localization::LocalizedText("yat_settings_theme"), {});
    EXPECT_EQ(bare.element_id->text, "pref:yat.appearance");
}

YAT_LOOP_TEST(GeneralGroupTest, AChoiceIsStoredAppliedAndMovesTheOtherPicker) {
    self.start();
    const auto first = theme_picker_row();
    const auto second = theme_picker_row();
    EXPECT_EQ(selection_of(first).get_untracked(), 2u) << "nothing stored: System";
    loop.run_pending();
    EXPECT_EQ(self.appearances_set, (std::vector<std::uint8_t>{0})) << "applied at install; the effects' first runs call no host";

    selection_of(first).set(1);  // as the picker's change event does
    loop.run_pending();
    EXPECT_EQ(self.stored("yat.appearance"), "dark");
    EXPECT_EQ(self.appearances_set, (std::vector<std::uint8_t>{0, 2}));
    EXPECT_EQ(selection_of(second).get_untracked(), 1u);

    // The file exists by now, since the choice above wrote it. An unchanged time shows that
    // choosing Dark again did not write the same value a second time.
    const auto before = self.stamp();
    selection_of(first).set(1);
    loop.run_pending();
    EXPECT_EQ(self.stamp(), before) << "re-choosing writes nothing";
    EXPECT_EQ(self.appearances_set.size(), 2u);

    // The theme picker has indexes 0 to 2, so 7 names no option. It must neither reach the store
    // nor move the second picker.
    selection_of(first).set(7);  // past the options
    loop.run_pending();
    EXPECT_EQ(self.stored("yat.appearance"), "dark");
    EXPECT_EQ(selection_of(second).get_untracked(), 1u);
}

YAT_LOOP_TEST(GeneralGroupTest, SystemLanguageRemovesTheKeyAndRestoresTheInstallLocale) {
    self.start();
    // Taken before the row is built, since that is the locale which choosing System has to bring
    // back.
    const std::string at_install = current_locale();
    const auto row = language_picker_row(two_languages);
    const auto selection = selection_of(row);

    selection.set(2);
    loop.run_pending();
    EXPECT_EQ(current_locale(), "de");
    EXPECT_EQ(self.stored("yat.locale"), "de");

    selection.set(0);
    loop.run_pending();
    EXPECT_EQ(self.stored("yat.locale"), std::nullopt);
    EXPECT_EQ(current_locale(), at_install);

    // Changed elsewhere to a value no option has: the selection stays.
    selection.set(1);
    loop.run_pending();
    // Set on the preference itself, past the picker. The locale still follows, which shows that
    // applying depends on the preference and not on the list of offered languages.
    preferences::LOCALE.set("fr");
    loop.run_pending();
    EXPECT_EQ(selection.get_untracked(), 1u);
    EXPECT_EQ(current_locale(), "fr");
}

YAT_LOOP_TEST(GeneralGroupTest, OverridesSkipTheStartButNotLaterChoices) {
    // These guards give the overrides that the fixture leaves unset. The stored light and de must
    // then not be applied at the start, yet a later choice still goes to the store and takes
    // effect.
    EnvGuard theme{"YAT_THEME", "dark"};
    EnvGuard locale{"YAT_LOCALE", "fr"};
    self.store("yat.appearance=light\nyat.locale=de\n");
    self.start();
    const auto group = general_group(two_languages);
    loop.run_pending();
    EXPECT_TRUE(self.appearances_set.empty());
    EXPECT_EQ(current_locale(), "fr");
    const auto& rows = group.sections[0].rows;

    selection_of(rows[0]).set(1);
    selection_of(rows[1]).set(2);
    loop.run_pending();
    EXPECT_EQ(self.appearances_set, (std::vector<std::uint8_t>{2}));
    EXPECT_EQ(self.stored("yat.appearance"), "dark");
    EXPECT_EQ(current_locale(), "de");
    EXPECT_EQ(self.stored("yat.locale"), "de");
}

YAT_LOOP_TEST(GeneralGroupTest, WithoutAppearanceSupportTheThemeRowHidesAndNothingReachesTheHost) {
    self.store("yat.appearance=dark\n");
    self.start({Cap::Appearance});
    const auto group = general_group({{"en", "English"}});
    const auto& theme_row = group.sections[0].rows[0];
    EXPECT_FALSE(evaluate(theme_row.visible));
    // The hidden row's signal still works: index 0 stores light. The empty list afterwards covers
    // both the stored dark at install and this choice.
    selection_of(theme_row).set(0);
    loop.run_pending();
    EXPECT_EQ(self.stored("yat.appearance"), "light") << "still stored";
    EXPECT_TRUE(self.appearances_set.empty());
}

YAT_LOOP_TEST(GeneralGroupTest, TwoBuildsInstallOnce) {
    self.store("yat.appearance=dark\n");
    self.start();
    general_group({{"en", "English"}});
    const auto again = general_group({{"en", "English"}});
    // Checked before the loop runs, so the first call must have come during the build itself. The
    // single choice below may then add just one more entry; a second install would have left a
    // second apply effect and a repeated call.
    EXPECT_EQ(self.appearances_set.size(), 1u);
    selection_of(again.sections[0].rows[0]).set(0);
    loop.run_pending();
    EXPECT_EQ(self.appearances_set, (std::vector<std::uint8_t>{2, 1})) << "one apply effect";
}

YAT_LOOP_TEST(GeneralGroupTest, TheSelectionOutlivesThePageButItsEffectsDoNot) {
    self.start();
    const auto page = reactive::create_child_scope();
    // The page scope owns what the row creates unless it is placed elsewhere. Disposing it
    // therefore separates the two lifetimes: the selection can still be read and set, but nothing
    // carries it to the store any more.
    const auto row = reactive::with_owner(page, [] { return theme_picker_row(); });
    reactive::dispose_scope(page);
    const auto selection = selection_of(row);
    EXPECT_EQ(selection.get_untracked(), 2u) << "owned by the root scope";
    selection.set(0);
    loop.run_pending();
    EXPECT_EQ(self.stored("yat.appearance"), std::nullopt) << "the page's effects ended with it";
    // Set directly, because the picker no longer writes to the preference. The host call that
    // follows can only come from effects that outlived the page.
    preferences::APPEARANCE.set(Appearance::Dark);
    loop.run_pending();
    EXPECT_EQ(self.appearances_set.back(), 2) << "the apply effects belong to the root scope";
}

}  // namespace
}  // namespace yat::piece_settings
