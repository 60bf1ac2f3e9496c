// The settings records: rows collecting into sections, materialising a group and
// the about record's version line.
#include "yat/piece_settings/settings_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/windows/windows.hpp"

namespace yat::piece_settings {
namespace {

using core::testing::TreeFixture;

SettingsRow note(const char* text) { return SettingsRow::note(std::string(text)); }

// Reduces a group to its row counts per section, so one comparison checks both the number of
// sections and how the rows were split among them.
std::vector<std::size_t> section_sizes(const SettingsGroup& group) {
    std::vector<std::size_t> sizes;
    for (const auto& section : group.sections) sizes.push_back(section.rows.size());
    return sizes;
}

TEST(SettingsGroupTest, RowsCollectIntoOneHeaderlessSectionAndNeverExtendAHeadedOne) {
    // The last section has neither header nor footer, so each further row joins it: {3}, not {1,
    // 1, 1}.
    auto rows_only = SettingsGroup{}.row(note("a")).row(note("b")).row(note("c"));
    EXPECT_EQ(section_sizes(rows_only), (std::vector<std::size_t>{3}));
    EXPECT_FALSE(rows_only.sections[0].header);
    EXPECT_FALSE(rows_only.sections[0].footer);

    // The headed section keeps its single row; "a" opens a new section and "b" joins that one,
    // which gives {1, 2}.
    SettingsSection headed;
    headed.header = TextSource(std::string("Head"));
    headed.rows.push_back(note("h"));
    auto after_header = SettingsGroup{}.section(std::move(headed)).row(note("a")).row(note("b"));
    EXPECT_EQ(section_sizes(after_header), (std::vector<std::size_t>{1, 2}));

    // A footer alone also closes a section to later rows, even when it holds none.
    SettingsSection footed;
    footed.footer = TextSource(std::string("Foot"));
    auto after_footer = SettingsGroup{}.section(std::move(footed)).row(note("a"));
    EXPECT_EQ(section_sizes(after_footer), (std::vector<std::size_t>{0, 1}));
}

TEST(SettingsGroupTest, MaterializeAppendsTheDynamicSectionsOnceAndDropsTheClosure) {
    int calls = 0;
    std::size_t dynamic_count = 2;
    SettingsGroup group = SettingsGroup{}.row(note("static"));
    // The captures are by reference, so changing dynamic_count below alters what the next call
    // returns without touching the group.
    group.dynamic_sections = std::make_shared<const std::function<std::vector<SettingsSection>()>>([&] {
        ++calls;
        return std::vector<SettingsSection>(dynamic_count, SettingsSection{}.row(note("d")));
    });

    const SettingsGroup shown = group.materialize();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(section_sizes(shown), (std::vector<std::size_t>{1, 1, 1}));
    EXPECT_FALSE(shown.dynamic_sections);
    EXPECT_TRUE(group.dynamic_sections) << "the group it was made from is left unchanged";
    EXPECT_EQ(group.sections.size(), 1u);

    // An empty result appends nothing and leaves the static section alone. The second call shows
    // that the closure runs afresh for each materialize on the original group.
    dynamic_count = 0;
    EXPECT_EQ(section_sizes(group.materialize()), (std::vector<std::size_t>{1}));
    EXPECT_EQ(calls, 2);
}

class AboutVersionTest : public TreeFixture {};

YAT_LOOP_TEST(AboutVersionTest, VersionLineFromTheRecordOrTheAppSpec) {
    struct Case {
        const char* name;
        std::optional<std::string> version, build, spec_version;
        std::optional<std::string> expected;
    };
    // The escapes are Unicode directional isolates. They wrap the version only; the build stays
    // outside them in parentheses, which vanish with it when it is empty or absent.
    const std::vector<Case> cases = {
        {"version and build", "1.0.2", "63", std::nullopt, "Version \u20681.0.2\u2069 (63)"},
        {"empty build", "1.0.2", "", std::nullopt, "Version \u20681.0.2\u2069"},
        {"absent build", "1.0.2", std::nullopt, std::nullopt, "Version \u20681.0.2\u2069"},
        {"version from the app spec", std::nullopt, "7", "2.0", "Version \u20682.0\u2069 (7)"},
        {"no version anywhere", std::nullopt, "63", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        spec::AppSpec spec;
        spec.version = c.spec_version;
        // Set in each case, with or without a version, so that "2.0" from the fourth case cannot
        // reach the fifth.
        core::set_app_spec(spec);
        SettingsAbout about;
        about.version = c.version;
        about.build = c.build;
        EXPECT_EQ(about_version_text(about), c.expected) << c.name;
    }
    const auto app = SettingsAbout::create("1.0.2", "63");
    EXPECT_EQ(app.version, "1.0.2");
    EXPECT_EQ(app.build, "63");
    EXPECT_TRUE(app.links.empty());
    EXPECT_FALSE(app.name);
}

}  // namespace
}  // namespace yat::piece_settings
