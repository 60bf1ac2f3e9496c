/*
 * Checks the per-window ambient state: size classes, their override, and safe-area insets. The
 * tests report a class or set an override, then compare the visible class, the natural class kept
 * beside it and the number of layouts the recording host counted. Reads go through the public
 * functions, with the core's internal groups used where those do not show enough. The order of
 * reports matters, since a repeated value must not trigger another layout.
 */
#include "yat/core/ambient/ambient.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core_state.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/testing/env_guard.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;

class Ambient : public CoreTest {};
class AmbientWithoutTree : public CoreTest {
public:
    AmbientWithoutTree() { install_host = false; }
};

// Differs from the recording host's main root {1, 1} in the second number alone, so it stands for
// another window.
constexpr NodeId window{1, 7};

TEST(AmbientClasses, ThresholdsAreInclusiveAndNaNIsCompact) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double width, height;
        SizeClass expected;
    };
    // The rows sit on both sides of each limit: widths step up at 600, 840, 1200 and 1600, heights
    // at 480 and 900. A NaN or negative size lands in class 0.
    const Case cases[] = {
        {599.99, 479, {0, 0}}, {600, 480, {1, 1}},  {839, 899, {1, 1}},  {840, 900, {2, 2}}, {1199, 0, {2, 0}},
        {1200, 0, {3, 0}},     {1599, 0, {3, 0}},   {1600, 5000, {4, 2}}, {nan, nan, {0, 0}}, {-1, 480, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classify_window_size(window, c.width, c.height), c.expected) << c.width << " x " << c.height;
}

YAT_CORE_TEST(Ambient, ReportsWriteTheVisibleClassOnlyWhenItChanges) {
    int natural_runs = 0, visible_runs = 0;
    const WindowAmbient ambient = ambient_entry(window);
    reactive::create_effect([&] { ambient.natural_size_class.get(), ++natural_runs; });
    reactive::create_effect([&] { (void)size_class(window), ++visible_runs; });
    report_size_class(window, {2, 1});
    loop.run_pending();
    // The same class again: the natural signal is written a second time, the visible one is left
    // alone.
    report_size_class(window, {2, 1});
    loop.run_pending();
    // One run at creation plus one for each report; the visible reader below gets its first run
    // and a single change.
    EXPECT_EQ(natural_runs, 3);
    EXPECT_EQ(visible_runs, 2);
    EXPECT_EQ(size_class_untracked(window), (SizeClass{2, 1}));
    EXPECT_EQ(self.host->count(TreeOp::layout_if_needed), 1u);
}

YAT_CORE_TEST(Ambient, AnOverridePinsTheMainWindowUntilCleared) {
    const NodeId main = self.host->main_root_id;
    override_size_class({0, 0});
    EXPECT_EQ(self.host->count(TreeOp::layout_if_needed), 1u);
    report_size_class(main, {4, 2});
    EXPECT_EQ(size_class_untracked(main), (SizeClass{0, 0}));
    // A report under an override is still stored as the natural class, which is what clearing
    // falls back to.
    EXPECT_EQ(ambient_entry(main).natural_size_class.get_untracked(), (SizeClass{4, 2}));
    EXPECT_EQ(self.host->count(TreeOp::layout_if_needed), 1u);
    clear_size_class_override();
    EXPECT_EQ(size_class_untracked(main), (SizeClass{4, 2}));
    // Clearing moves the visible class from {0, 0} to {4, 2}, hence a second layout.
    EXPECT_EQ(self.host->count(TreeOp::layout_if_needed), 2u);
}

YAT_CORE_TEST(Ambient, ClearingWithoutANaturalClassKeepsTheOverride) {
    override_size_class({1, 1});
    clear_size_class_override();
    // No class was ever reported here, so there is nothing to return to. The flag drops, the value
    // stays, and no layout follows the override's own.
    EXPECT_EQ(size_class_untracked(self.host->main_root_id), (SizeClass{1, 1}));
    EXPECT_FALSE(ambient_entry(self.host->main_root_id).size_class_overridden.get_untracked());
    EXPECT_EQ(self.host->count(TreeOp::layout_if_needed), 1u);
}

YAT_CORE_TEST(Ambient, SafeAreaComesFromTheReportedInsetsOnceThenTheEnvironment) {
    struct Case {
        std::optional<std::string> value;
        double top;
    };
    // A sign, a fraction and an exponent are accepted. Surrounding spaces, non-finite words,
    // invalid bytes and an unset variable all give 0.
    const Case cases[] = {{"24", 24}, {"+24.5", 24.5}, {"-3e1", -30}, {" 24", 0}, {"24 ", 0},
                          {"inf", 0}, {"nan", 0},      {"", 0},       {"\xFF", 0}, {std::nullopt, 0}};
    std::uint32_t next = 100;
    for (const Case& c : cases) {
        yat::testing::EnvGuard top("YAT_SAFE_AREA_TOP", c.value);
        // A new id for each case, so no answer can come from a window already seen.
        EXPECT_EQ(safe_area(NodeId{1, next++}), (EdgeInsets{c.top, 0, 0, 0})) << c.value.value_or("unset");
    }
    yat::testing::EnvGuard top("YAT_SAFE_AREA_TOP", "24");
    set_initial_safe_area({10, 1, 2, 3});
    // The reported insets win over the environment for the first window that asks and are then
    // used up; the next window reads 24 from the variable again.
    EXPECT_EQ(safe_area(NodeId{1, next++}), (EdgeInsets{10, 1, 2, 3}));
    EXPECT_EQ(safe_area(NodeId{1, next++}), (EdgeInsets{24, 0, 0, 0}));
}

YAT_CORE_TEST(Ambient, EntriesAreMadeOnceAndForgottenWithTheWindow) {
    const WindowAmbient first = ambient_entry(window);
    EXPECT_EQ(ambient_entry(window).size_class, first.size_class);
    report_size_class(window, {1, 1});
    remove_window_ambient(window);
    // A new entry has its own signals, so the handle taken before the removal no longer matches,
    // and the reported class is gone with it.
    EXPECT_FALSE(ambient_entry(window).size_class == first.size_class);
    EXPECT_EQ(size_class_untracked(window), std::nullopt);
}

YAT_CORE_TEST(Ambient, SizeClassEntriesAddHeightForOneExactSize) {
    constexpr NodeId other{2, 7};
    register_size_class_entry({800, 470, window, 20});
    register_size_class_entry({800, 470, other, 0});
    register_size_class_entry({800, 470, std::nullopt, 500});
    struct Case {
        NodeId root;
        double width, height;
        SizeClass expected;
    };
    // Width 800 is class 1 in each row, so the height class shows which entry was used: 470 alone
    // gives 0, 490 reaches 480 and gives 1, 970 reaches 900 and gives 2.
    const Case cases[] = {
        {window, 800, 470, {1, 1}},       // the first matching entry: 490
        {NodeId{3, 7}, 800, 470, {1, 2}}, // the entry for every window: 970
        {other, 800, 470, {1, 0}},        // its own entry, of no extra height
        {window, 800, 470.5, {1, 0}},     // only that exact size
    };
    for (const Case& c : cases)
        EXPECT_EQ(classify_window_size(c.root, c.width, c.height), c.expected) << c.root.index << " " << c.height;

    forget_size_class_entries(NodeId{9, 9});  // none of its own: nothing changes
    EXPECT_EQ(ambient_group().size_class_entries.read()->size(), 3u);
    (void)ambient_entry(window);
    // Takes the window's own size entry along, but leaves the other window's and the one without a
    // window.
    remove_window_ambient(window);
    EXPECT_EQ(*ambient_group().size_class_entries.read(),
              (std::vector<SizeClassEntry>{{800, 470, other, 0}, {800, 470, std::nullopt, 500}}));
}

YAT_CORE_TEST(Ambient, TheCurrentClassIsTheBuildingWindowsElseTheMainWindows) {
    report_size_class(self.host->main_root_id, {3, 2});
    report_size_class(window, {0, 1});
    EXPECT_EQ(current_size_class(), (SizeClass{3, 2}));
    // Set directly in the group, as if this window's content were being built; it now outranks the
    // main window's {3, 2}.
    window_group().building_window = window;
    EXPECT_EQ(current_size_class(), (SizeClass{0, 1}));
}

YAT_CORE_TEST(AmbientWithoutTree, TheCurrentClassIsAbsentWithoutATree) { EXPECT_EQ(current_size_class(), std::nullopt); }

}  // namespace
}  // namespace yat::core
