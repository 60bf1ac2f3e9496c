// Label fitting, styled runs and the label text query.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "winui_test_support.hpp"
#include "yat/base/utf8.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/labels.hpp"
#include "yat/winui/styles/theme_observers.hpp"

namespace yat::winui {
namespace {

using testing::on_ui_thread;

// A real label of the stand-in: widths are what the stand-in measures, and what
// the label was last given to show is read from the trace.
struct MeasuredLabel {
    // The label starts out with empty text, and the trace is held by reference, so the vector must
    // outlive the object. Creating the label writes a trace line of its own, which is why several
    // tests clear the trace right after this.
    explicit MeasuredLabel(const std::vector<std::string>& trace)
        : trace(trace), label(reinterpret_cast<NativeHandle>(yat_xaml_label_new("", 0))) {}
    // Styles and fitting are recorded per handle outside the element, so they are forgotten while
    // the handle still names this label; destroying comes last.
    ~MeasuredLabel() {
        forget_element_styles(label);
        yat_xaml_destroy(shim_element(label));
    }
    double width_of(const char* text) const { return yat_xaml_label_measure_text(shim_element(label), text); }
    // The quoted arguments of the last text-and-name write; empty when none.
    std::pair<std::string, std::string> last_written() const {
        // Walking from the back finds the newest write first, so earlier fits of the same label do
        // not count.
        for (auto line = trace.rbegin(); line != trace.rend(); ++line) {
            if (!line->starts_with("yat_xaml_label_set_text_and_name(")) continue;
            std::vector<std::string> quoted;
            // The scan takes quotes in pairs: `at` is an opening quote and `end` its partner.
            // Setting `at` to `end` makes the loop's step look past the closing quote for the next
            // opening one. With ("ab", "abcd") it collects ab, then abcd. The pairing relies on
            // texts that hold no quote character themselves.
            for (std::size_t at = line->find('"'); at != std::string::npos; at = line->find('"', at + 1)) {
                const std::size_t end = line->find('"', at + 1);
                quoted.push_back(line->substr(at + 1, end - at - 1));
                at = end;
            }
            // The first quoted argument is the text on screen, the second the accessible name;
            // at() throws if the line holds fewer than two.
            return {quoted.at(0), quoted.at(1)};
        }
        // An empty pair stands for "no write since the trace was cleared", and the tests use it to
        // show that fitting did nothing.
        return {};
    }
    std::string shown() const { return last_written().first; }
    std::string accessible() const { return last_written().second; }
    const std::vector<std::string>& trace;
    NativeHandle label;
};

// The ellipsis replaces the end in mode 0, the start in mode 1 and the middle in mode 2. The
// accessible name stays the full ten characters whatever is shown.
TEST(WinuiLabels, ATruncatedLabelShowsTheLongestTextThatFitsAndKeepsItsName) {
    // Each width is just enough for the expected text (nothing fits: the ellipsis alone).
    struct Case {
        std::uint8_t mode;
        const char* shown;
        // Added to the measured width of the expected text. 0.01 keeps the comparison off the
        // exact edge without making room for another character; -0.5 makes even the lone ellipsis
        // too wide, and it is shown all the same.
        double slack;
    };
    const Case cases[] = {
        {0, "abcd\u2026", 0.01},
        {1, "\u2026ghij", 0.01},
        {2, "abc\u2026ij", 0.01},  // the extra kept character goes to the front
        {2, "ab\u2026ij", 0.01},
        {0, "\u2026", -0.5},
        {0, "abcdefghij", 0.01},
    };
    for (const Case& c : cases) {
        std::vector<std::string> trace;
        on_ui_thread(trace, [&] {
            MeasuredLabel m(trace);
            // Setting one line with a mode records the text for fitting but writes nothing,
            // because no width is known until fit_label_text is called.
            apply_label_lines(m.label, false, {0, 0, 1, c.mode}, "abcdefghij", true);
            EXPECT_EQ(m.shown(), "") << "no width yet: nothing fitted";
            const double width = m.width_of(c.shown) + c.slack;
            fit_label_text(m.label, width);
            EXPECT_EQ(m.shown(), c.shown) << int(c.mode) << " at " << width;
            EXPECT_EQ(m.accessible(), "abcdefghij");
            // The query returns the full text, not the shortened one on screen; true marks the
            // label as plain.
            EXPECT_EQ(label_text(m.label), (std::pair<std::string, bool>{"abcdefghij", true}));
        });
    }
}

TEST(WinuiLabels, ATextChangeRefitsAndDroppingTheLimitRestoresTheFullText) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        MeasuredLabel m(trace);
        apply_label_lines(m.label, false, {0, 0, 1, 0}, "abcdefghij", true);
        // This call leaves the width behind: label_text_changed below takes none, yet the new text
        // is cut to the same five characters, so the width must have been kept from here.
        fit_label_text(m.label, m.width_of("0123\u2026") + 0.01);
        label_text_changed(m.label, "0123456789xyz");
        EXPECT_EQ(m.shown(), "0123\u2026");
        apply_label_lines(m.label, true, {0, 0, 3, 0}, "0123456789xyz", true);  // wraps over three lines
        EXPECT_EQ(m.shown(), "0123456789xyz");
        EXPECT_FALSE(has_label_fit(m.label));
        // Earlier writes are removed, so an empty shown() below can only mean that the fit wrote
        // nothing.
        trace.clear();
        fit_label_text(m.label, 10);
        EXPECT_EQ(m.shown(), "") << "a label without an entry is not fitted";
    });
}

TEST(WinuiLabels, RunsOffCharacterBoundariesAreSkippedAndCoveredByPlainText) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        MeasuredLabel m(trace);
        trace.clear();
        // Run ends are byte offsets, with the end exclusive. The text below is six bytes: h at 0,
        // the two bytes of é at 1 and 2, then llo from 3 to 5.
        spec::TextRun bold;
        bold.style.weight = spec::FontWeight::Bold;
        bold.style.scale = 1.25;
        bold.start = 0;
        bold.end = 1;
        // The range 1 to 2 would split the two bytes of é. The whole run is skipped, and é is
        // emitted unstyled as the gap between byte 1 and the start of the next good run at 3.
        spec::TextRun cut;  // ends inside "é"
        cut.start = 1;
        cut.end = 2;
        spec::TextRun tail;
        // Opaque red reaches the shim as one packed number: 4294901760 is 0xFFFF0000, with alpha
        // in the top byte and red below it.
        tail.foreground = spec::Color::rgba(1, 0, 0);
        tail.start = 3;
        tail.end = 6;
        const std::string text = "h\xc3\xa9llo";
        set_styled_text(m.label, text, {bold, cut, tail});
        EXPECT_FALSE(has_theme_observer(m.label, ThemeSlot::styled_text)) << "literal colours only";
        EXPECT_FALSE(label_text(m.label).second) << "a label with runs is not plain";
    });
    // Keep the run calls alone, so that the comparison covers their exact order and ignores other
    // calls on the label.
    trace.erase(std::remove_if(trace.begin(), trace.end(),
                               [](const std::string& line) { return !line.starts_with("yat_xaml_label_runs"); }),
                trace.end());
    // Old runs are cleared first, then each piece is added in text order. The scale of 1.25
    // appears as 1250 and unstyled pieces carry 1000. The last, empty piece is the plain remainder
    // after the final run, which is added even when nothing is left.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "yat_xaml_label_runs_clear(#1, 18446744073709551615)",
                         "yat_xaml_label_runs_add(#1, \"h\", 1, 0, 0, 1250, \"\")",
                         "yat_xaml_label_runs_add(#1, \"\xc3\xa9\", 0, 0, 0, 1000, \"\")",
                         "yat_xaml_label_runs_add(#1, \"llo\", 16, 4294901760, 0, 1000, \"\")",
                         "yat_xaml_label_runs_add(#1, \"\", 0, 0, 0, 1000, \"\")",
                     }));
}

// The shown text is the label's text once, whatever order the runs come in.
TEST(WinuiLabels, RunsOutOfOrderOrOverlappingAreSkipped) {
    // A run that starts before the end of the text already covered is skipped. For "backwards", 2
    // to 6 yields the gap "ab" and the run "cdef"; 0 to 1 then starts before 6 and is dropped,
    // leaving an empty remainder. For "overlapping", 2 to 6 is dropped and "ef" comes out as the
    // remainder after 4.
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        std::vector<std::string> pieces;
    } cases[] = {
        {"backwards", {{2, 6}, {0, 1}}, {"ab", "cdef", ""}},
        {"overlapping", {{0, 4}, {2, 6}}, {"abcd", "ef"}},
        {"nested", {{0, 6}, {1, 2}}, {"abcdef", ""}},
        {"in order", {{0, 1}, {3, 4}}, {"a", "bc", "d", "ef"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> trace;
        on_ui_thread(trace, [&] {
            MeasuredLabel m(trace);
            trace.clear();
            std::vector<spec::TextRun> runs;
            for (auto [start, end] : c.runs) {
                spec::TextRun run;
                run.start = start;
                run.end = end;
                runs.push_back(run);
            }
            set_styled_text(m.label, "abcdef", runs);
        });
        std::vector<std::string> pieces;
        for (const std::string& line : trace) {
            if (!line.starts_with("yat_xaml_label_runs_add(")) continue;
            const std::size_t open = line.find('"');
            // The first quoted argument of an add call is its piece of text; joined, the pieces
            // must give "abcdef" exactly once.
            pieces.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
        }
        EXPECT_EQ(pieces, c.pieces) << c.name;
    }
}

TEST(WinuiLabels, RelativeSizesBecomeRoundedSaturatedPerMille) {
    // 0.0004 gives 0.4 and rounds to 0, while 0.0005 gives 0.5 and rounds up to 1. NaN becomes 0,
    // and values beyond 32 bits stop at the limits. The lowest limit is written as a subtraction
    // because 2147483648 does not fit an int.
    const std::pair<double, std::int32_t> cases[] = {
        {1.25, 1250}, {0.0004, 0}, {0.0005, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}, {1e12, 2147483647},
        {-1e12, -2147483647 - 1},
    };
    for (const auto& [scale, per_mille] : cases) EXPECT_EQ(size_per_mille(scale), per_mille) << scale;
}

}  // namespace
}  // namespace yat::winui
