// Label fitting, styled runs and the label text query.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "winui_test_support.hpp"
#include "yat/base/utf8.hpp"
#include "yat/winui/styles/labels.hpp"
#include "yat/winui/styles/theme_observers.hpp"

namespace yat::winui {
namespace {

using testing::on_ui_thread;
namespace scripted = xaml::testing::scripted;

// Every character measures 10 wide; what the label was last given to show.
struct MeasuredLabel {
    MeasuredLabel() {
        scripted::yat_xaml_label_measure_text = [](void*, const char* text) {
            return 10.0 * static_cast<double>(utf8_char_count(text));
        };
        scripted::yat_xaml_label_set_text_and_name = [this](void*, const char* text, const char* name) {
            shown = text;
            accessible = name;
        };
    }
    ~MeasuredLabel() {
        scripted::yat_xaml_label_measure_text = nullptr;
        scripted::yat_xaml_label_set_text_and_name = nullptr;
    }
    NativeHandle label = 77;
    std::string shown;
    std::string accessible;
};

TEST(WinuiLabels, ATruncatedLabelShowsTheLongestTextThatFitsAndKeepsItsName) {
    struct Case {
        std::uint8_t mode;
        double width;
        const char* shown;
    };
    const Case cases[] = {
        {0, 55, "abcd\u2026"},
        {1, 55, "\u2026ghij"},
        {2, 65, "abc\u2026ij"},  // the extra kept character goes to the front
        {2, 55, "ab\u2026ij"},
        {0, 5, "\u2026"},
        {0, 100, "abcdefghij"},
    };
    for (const Case& c : cases) {
        on_ui_thread([&] {
            MeasuredLabel m;
            apply_label_lines(m.label, false, {0, 0, 1, c.mode}, "abcdefghij", true);
            EXPECT_EQ(m.shown, "") << "no width yet: nothing fitted";
            fit_label_text(m.label, c.width);
            EXPECT_EQ(m.shown, c.shown) << int(c.mode) << " at " << c.width;
            EXPECT_EQ(m.accessible, "abcdefghij");
            EXPECT_EQ(label_text(m.label), (std::pair<std::string, bool>{"abcdefghij", true}));
            forget_element_styles(m.label);
        });
    }
}

TEST(WinuiLabels, ATextChangeRefitsAndDroppingTheLimitRestoresTheFullText) {
    on_ui_thread([] {
        MeasuredLabel m;
        apply_label_lines(m.label, false, {0, 0, 1, 0}, "abcdefghij", true);
        fit_label_text(m.label, 55);
        label_text_changed(m.label, "0123456789xyz");
        EXPECT_EQ(m.shown, "0123\u2026");
        apply_label_lines(m.label, true, {0, 0, 3, 0}, "0123456789xyz", true);  // wraps over three lines
        EXPECT_EQ(m.shown, "0123456789xyz");
        EXPECT_FALSE(has_label_fit(m.label));
        m.shown.clear();
        fit_label_text(m.label, 10);
        EXPECT_EQ(m.shown, "") << "a label without an entry is not fitted";
    });
}

struct AddedRun {
    std::string text;
    std::int32_t flags;
    std::uint32_t foreground;
    std::int32_t size;
    friend bool operator==(const AddedRun&, const AddedRun&) = default;
};
void PrintTo(const AddedRun& run, std::ostream* out) { *out << '"' << run.text << "\" " << run.flags << ' ' << run.size; }

TEST(WinuiLabels, RunsOffCharacterBoundariesAreSkippedAndCoveredByPlainText) {
    std::vector<AddedRun> runs;
    std::uint64_t cleared_with = 0;
    on_ui_thread([&] {
        scripted::yat_xaml_label_runs_clear = [&](void*, std::uint64_t context) { cleared_with = context; };
        scripted::yat_xaml_label_runs_add = [&](void*, const char* text, std::int32_t flags, std::uint32_t fg,
                                                std::uint32_t, std::int32_t size, const char*) {
            runs.push_back({text, flags, fg, size});
        };
        spec::TextRun bold;
        bold.style.weight = spec::FontWeight::Bold;
        bold.style.scale = 1.25;
        bold.start = 0;
        bold.end = 1;
        spec::TextRun cut;  // ends inside "é"
        cut.start = 1;
        cut.end = 2;
        spec::TextRun tail;
        tail.foreground = spec::Color::rgba(1, 0, 0);
        tail.start = 3;
        tail.end = 6;
        const std::string text = "h\xc3\xa9llo";
        set_styled_text(90, text, {bold, cut, tail});
        EXPECT_FALSE(has_theme_observer(90, ThemeSlot::styled_text)) << "literal colours only";
        EXPECT_FALSE(label_text(90).second) << "a label with runs is not plain";
        scripted::yat_xaml_label_runs_clear = nullptr;
        scripted::yat_xaml_label_runs_add = nullptr;
        forget_element_styles(90);
    });
    EXPECT_EQ(cleared_with, ~std::uint64_t{0});
    EXPECT_EQ(runs, (std::vector<AddedRun>{{"h", 1, 0, 1250},
                                      {"\xc3\xa9", 0, 0, 1000},
                                      {"llo", 1 << 4, 0xFFFF0000u, 1000},
                                      {"", 0, 0, 1000}}));
}

TEST(WinuiLabels, RelativeSizesBecomeRoundedSaturatedPerMille) {
    const std::pair<double, std::int32_t> cases[] = {
        {1.25, 1250}, {0.0004, 0}, {0.0005, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}, {1e12, 2147483647},
        {-1e12, -2147483647 - 1},
    };
    for (const auto& [scale, per_mille] : cases) EXPECT_EQ(size_per_mille(scale), per_mille) << scale;
}

}  // namespace
}  // namespace yat::winui
