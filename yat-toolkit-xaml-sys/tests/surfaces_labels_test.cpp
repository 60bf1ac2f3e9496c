// Labels: text, styled runs, highlights, links, lines, selection reports,
// style and text measure.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "surfaces_support.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/brushes.hpp"
#include "yat/platform/xaml/documents.hpp"

namespace surfaces_tests {
namespace {

namespace docs = mux::Documents;
using Decorations = ::xaml::Windows::UI::Text::TextDecorations;

// Drives the label calls and inspects the TextBlock behind each handle. A label's content is
// either plain text or a list of runs begun by a clear and extended by adds; the clear also
// supplies the context that later link clicks report. Highlights live apart from the runs as
// character ranges, so their offsets depend on the text added before them. The link handler is
// shared by the labels and the recorders write to globals, so tests clear the lists first and take
// the handler out again.
docs::Run run_at(void* label, std::uint32_t index) {
    return element<muxc::TextBlock>(label).Inlines().GetAt(index).as<docs::Run>();
}

TEST(SurfacesLabels, RunFlagsSizesAndHighlights) {
    run([] {
        void* label = yat_xaml_label_new("old", 1);
        auto text = element<muxc::TextBlock>(label);
        // Run sizes are relative to the label's font size, so it is fixed before the runs are
        // added.
        text.FontSize(14);
        yat_xaml_label_runs_clear(label, 0);
        // The size argument is in thousandths: 1000 means the label's own size and leaves the
        // run's FontSize unset.
        yat_xaml_label_runs_add(label, "a", 0x001, 0, 0, 1000, nullptr);
        // Flag 0x020 turns on the highlight colour, the other bit the text colour. The empty link
        // string counts as no link, so this stays an ordinary run.
        yat_xaml_label_runs_add(label, "b", 0x030, 0xFFFF0000u, 0x40FFFF00u, 0, "");
        yat_xaml_label_runs_add(label, "cd", 0x048, 0, 0, 1500, nullptr);
        yat_xaml_label_runs_add(label, "e", 0x180, 0, 0, -5, nullptr);
        EXPECT_EQ(text.Text(), ::xaml::hstring());
        ASSERT_EQ(text.Inlines().Size(), 4u);
        EXPECT_EQ(run_at(label, 0).FontWeight().Weight, 700);
        EXPECT_EQ(solid_colour(run_at(label, 1).Foreground()), (Colour{0xFF, 0xFF, 0, 0}));
        // Value 3 is underline (1) and strikethrough (2) combined, one from each of the two flag
        // bits.
        EXPECT_EQ(run_at(label, 2).TextDecorations(), static_cast<Decorations>(3));
        // 14 * 1500 / 1000 = 21.
        EXPECT_EQ(run_at(label, 2).FontSize(), 21);
        EXPECT_EQ(docs::Typography::GetCapitals(run_at(label, 3)), mux::FontCapitals::SmallCaps);
        EXPECT_EQ(docs::Typography::GetNumeralStyle(run_at(label, 3)), mux::FontNumeralStyle::OldStyle);
        // Sizes of 1000, 0 and -5 must leave the property unset, not merely equal to 14, so that
        // these runs keep inheriting a later change of the label's font.
        for (std::uint32_t plain_size : {0u, 1u, 3u})
            EXPECT_EQ(run_at(label, plain_size).ReadLocalValue(docs::TextElement::FontSizeProperty()),
                      mux::DependencyProperty::UnsetValue())
                << "run " << plain_size;
        ASSERT_EQ(text.TextHighlighters().Size(), 1u);
        auto highlighter = text.TextHighlighters().GetAt(0);
        EXPECT_EQ(solid_colour(highlighter.Background()), (Colour{0x40, 0xFF, 0xFF, 0}));
        // "a" takes position 0, so the highlight for "b" starts at 1 and is 1 long.
        EXPECT_EQ(highlighter.Ranges().GetAt(0), (docs::TextRange{1, 1}));

        yat_xaml_label_set_text(label, "plain");
        EXPECT_EQ(text.Inlines().Size(), 0u);
        EXPECT_EQ(text.TextHighlighters().Size(), 0u) << "new text drops the old runs' highlights";
        char* copy = yat_xaml_label_text(label);
        EXPECT_STREQ(copy, "plain");
        // The returned text is a heap copy owned by the caller, released with free.
        std::free(copy);
        // The accessible name is set apart from the visible text, so a screen reader can be given
        // "Total" while the label shows "named".
        yat_xaml_label_set_text_and_name(label, "named", "Total");
        EXPECT_EQ(text.Text(), ::xaml::hstring(u"named"));
        EXPECT_EQ(mux::Automation::AutomationProperties::GetName(text), ::xaml::hstring(u"Total"));
        yat_xaml_destroy(label);
    });
}

TEST(SurfacesLabels, AHighlightAfterALinkStartsAfterTheLinkText) {
    run([] {
        void* label = yat_xaml_label_new("", 1);
        yat_xaml_label_runs_clear(label, 1);
        yat_xaml_label_runs_add(label, "a", 0, 0, 0, 1000, nullptr);
        // The highlight flag is set here too, but a link run ignores it. Its two characters must
        // still count towards the offsets of the runs that follow.
        yat_xaml_label_runs_add(label, "bc", 0x020, 0, 0xFF00FF00u, 1000, "https://example.org");
        yat_xaml_label_runs_add(label, "d", 0x020, 0, 0xFF00FF00u, 1000, nullptr);
        auto text = element<muxc::TextBlock>(label);
        ASSERT_EQ(text.TextHighlighters().Size(), 1u) << "a link run takes no highlight";
        // "a" is 1 and "bc" is 2 characters, so "d" starts at 3. Leaving out the link text would
        // put the highlight at 1.
        EXPECT_EQ(text.TextHighlighters().GetAt(0).Ranges().GetAt(0), (docs::TextRange{3, 1}));
        yat_xaml_label_runs_clear(label, 2);
        EXPECT_EQ(text.TextHighlighters().Size(), 0u);
        yat_xaml_destroy(label);
    });
}

std::vector<std::pair<std::uint64_t, std::string>> clicked_links;
// Copies the link into a std::string, so the list does not depend on how long the callback's
// pointer stays valid.
void record_link(std::uint64_t context, const char* link) { clicked_links.emplace_back(context, link); }

TEST(SurfacesLabels, ALinkReportsTheContextOfItsRunsClear) {
    run([] {
        clicked_links.clear();
        driver::Driver d(400, 200);
        void* label = yat_xaml_label_new("", 0);
        void* other = yat_xaml_label_new("", 0);
        auto text = element<muxc::TextBlock>(label);
        // A label that is neither selectable nor holds a link lets the pointer through.
        EXPECT_FALSE(text.IsHitTestVisible());
        yat_xaml_label_runs_clear(label, 7);
        yat_xaml_label_runs_add(label, "open", 0, 0, 0, 1000, "target");
        // Clearing another label with context 9 must not change the 7 that belongs to the first
        // label's link.
        yat_xaml_label_runs_clear(other, 9);
        EXPECT_TRUE(text.IsHitTestVisible()) << "a link needs the pointer";
        d.root().Children().Append(text);
        d.frame();
        d.click(text);
        EXPECT_TRUE(clicked_links.empty()) << "no handler yet";
        // The handler is installed after the link was built and still gets the click, so it is
        // looked up at click time and not captured with the link.
        yat_xaml_label_link_handler(record_link);
        d.click(text);
        // Removed at once because it is not tied to a label and would otherwise stay set after
        // this test.
        yat_xaml_label_link_handler(nullptr);
        EXPECT_EQ(clicked_links, (std::vector<std::pair<std::uint64_t, std::string>>{{7, "target"}}));
        yat_xaml_destroy(label);
        yat_xaml_destroy(other);
    });
}

TEST(SurfacesLabels, LinesSpacingAndLineHeight) {
    run([] {
        void* label = yat_xaml_label_new("x", 0);
        auto text = element<muxc::TextBlock>(label);
        EXPECT_EQ(yat_xaml_label_wraps(label), 0);
        // A null handle reports wrapping, the opposite of the fresh label above.
        EXPECT_EQ(yat_xaml_label_wraps(nullptr), 1);
        EXPECT_EQ(text.MaxLines(), 1);
        EXPECT_EQ(text.TextTrimming(), mux::TextTrimming::CharacterEllipsis);

        yat_xaml_label_set_lines(label, 1, 0, 0, 0);
        EXPECT_EQ(text.TextWrapping(), mux::TextWrapping::Wrap);
        // For a TextBlock, MaxLines 0 means no limit, so a wrapping label without a limit also has
        // no trimming.
        EXPECT_EQ(text.MaxLines(), 0);
        EXPECT_EQ(text.TextTrimming(), mux::TextTrimming::None);
        yat_xaml_label_set_lines(label, 0, 3, 0, 0);
        EXPECT_EQ(text.MaxLines(), 1) << "no wrap is one line whatever the limit";

        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Spacing comes in as a fraction of the font size and is stored in thousandths: 0.05 gives
        // 50. Half a thousandth rounds away from zero to 1 or -1, NaN and infinity become 0, and
        // 1e10 is held at the largest 32-bit integer.
        const std::pair<double, std::int32_t> spacings[] = {
            {0.05, 50}, {0.0005, 1}, {-0.0005, -1}, {nan, 0}, {INFINITY, 0}, {1e10, 2147483647}};
        for (auto [spacing, expected] : spacings) {
            yat_xaml_label_set_lines(label, 1, 0, spacing, 0);
            EXPECT_EQ(text.CharacterSpacing(), expected) << spacing;
        }

        // Weight 0 selects the regular weight, 400, and the last argument turns on tabular
        // figures.
        yat_xaml_label_set_font(label, 16, 0, 0, 1);
        yat_xaml_label_set_lines(label, 1, 2, 0, 1.5);
        // 1.5 * 16 = 24. The strategy must be BlockLineHeight for that height to be exact and not
        // just a minimum.
        EXPECT_EQ(text.LineHeight(), 24);
        EXPECT_EQ(text.LineStackingStrategy(), mux::LineStackingStrategy::BlockLineHeight);
        EXPECT_EQ(text.FontWeight().Weight, 400);
        EXPECT_EQ(docs::Typography::GetNumeralAlignment(text), mux::FontNumeralAlignment::Tabular);
        // No line height is passed here: the factor 1.5 is remembered from the earlier call and
        // applied to the new size, 20 * 1.5 = 30.
        yat_xaml_label_set_font(label, 20, 600, 1, 0);
        EXPECT_EQ(text.LineHeight(), 30) << "the factor follows the font size";
        // A factor that is not a number clears the line height and restores the default stacking,
        // instead of writing NaN to the property.
        yat_xaml_label_set_lines(label, 1, 2, 0, nan);
        EXPECT_EQ(text.ReadLocalValue(muxc::TextBlock::LineHeightProperty()), mux::DependencyProperty::UnsetValue());
        EXPECT_EQ(text.LineStackingStrategy(), mux::LineStackingStrategy::MaxHeight);
        yat_xaml_destroy(label);
    });
}

TEST(SurfacesLabels, ColourAlignmentDirectionAndTypography) {
    run([] {
        void* label = yat_xaml_label_new("x", 1);
        auto text = element<muxc::TextBlock>(label);
        yat_xaml_label_set_color(label, 0xFFFF0000u);
        EXPECT_EQ(solid_colour(text.Foreground()), (Colour{0xFF, 0xFF, 0, 0}));
        // A colour with zero alpha means no colour of its own: the local value is cleared so the
        // inherited or styled one applies again, whatever the other channels hold.
        yat_xaml_label_set_color(label, 0x00FF0000u);
        EXPECT_EQ(text.ReadLocalValue(muxc::TextBlock::ForegroundProperty()), mux::DependencyProperty::UnsetValue());
        const std::pair<int, mux::TextAlignment> alignments[] = {{0, mux::TextAlignment::Left},
                                                                 {1, mux::TextAlignment::Center},
                                                                 {2, mux::TextAlignment::Right},
                                                                 {3, mux::TextAlignment::Justify},
                                                                 {9, mux::TextAlignment::Left}};
        // Codes outside 0 to 3 fall back to Left, as the 9 shows.
        for (auto [code, alignment] : alignments) {
            yat_xaml_label_set_alignment(label, code);
            EXPECT_EQ(text.TextAlignment(), alignment) << code;
        }
        // Direction and alignment are set together; 1 is right to left and 2 is the same Right as
        // in the table above.
        yat_xaml_label_set_direction(label, 1, 2);
        EXPECT_EQ(text.FlowDirection(), mux::FlowDirection::RightToLeft);
        EXPECT_EQ(text.TextAlignment(), mux::TextAlignment::Right);
        yat_xaml_label_set_typography(label, 1, 0);
        EXPECT_EQ(docs::Typography::GetCapitals(text), mux::FontCapitals::SmallCaps);
        EXPECT_EQ(docs::Typography::GetNumeralStyle(text), mux::FontNumeralStyle::Normal);
        yat_xaml_label_set_font_family(label, "ms-appx:///fonts/Brand.ttf#Brand Sans");
        // The path and the family name after the # must survive unchanged, as both are needed to
        // find the font in the file.
        EXPECT_EQ(::xaml::to_string(text.FontFamily().Source().str()), "ms-appx:///fonts/Brand.ttf#Brand Sans");
        yat_xaml_destroy(label);
    });
}

std::vector<std::pair<int, int>> selections;
void record_selection(std::uint64_t context, std::int32_t start, std::int32_t end) {
    // Checked in the callback because the list keeps just the two offsets.
    EXPECT_EQ(context, 5u);
    selections.emplace_back(start, end);
}

TEST(SurfacesLabels, SelectionChangesAreReportedOnce) {
    run([] {
        selections.clear();
        void* label = yat_xaml_label_new("abcdefg", 1);
        auto text = element<muxc::TextBlock>(label);
        yat_xaml_label_set_selectable(label, 1);
        EXPECT_TRUE(text.IsTextSelectionEnabled());
        EXPECT_TRUE(text.IsHitTestVisible());
        yat_xaml_label_report_selection(label, 5, record_selection);
        // Turns a character offset into the text pointer that Select expects, counted from the
        // start of the content.
        auto at = [&](int offset) { return text.ContentStart().GetPositionAtOffset(offset, docs::LogicalDirection::Forward); };
        // Selecting backwards from 5 to 2 is reported in order, as 2 to 5.
        text.Select(at(5), at(2));
        // The same range selected forwards is no change, so it adds no second entry.
        text.Select(at(2), at(5));
        // A collapsed selection is a change too and is reported with equal ends.
        text.Select(at(3), at(3));
        EXPECT_EQ(selections, (std::vector<std::pair<int, int>>{{2, 5}, {3, 3}}));
        yat_xaml_destroy(label);
    });
}

TEST(SurfacesLabels, StyleIsLoadedOnceAndRetriedAfterAFailure) {
    run([] {
        // The style's colour is a theme resource of the controls' resources.
        mux::Application application;
        application.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
        void* first = yat_xaml_label_new("a", 1);
        void* second = yat_xaml_label_new("b", 1);
        // Makes the first load fail. The label must then stay without a style, and the failure
        // must not be remembered, or the second attempt could not succeed.
        driver::fail_next("XamlReader.Load");
        yat_xaml_label_set_style(first);
        EXPECT_FALSE(element<muxc::TextBlock>(first).Style());
        yat_xaml_label_set_style(first);
        yat_xaml_label_set_style(second);
        auto style = element<muxc::TextBlock>(first).Style();
        ASSERT_TRUE(style);
        // Both labels hold the very same style object, which shows that it was parsed once and
        // then reused.
        EXPECT_EQ(element<muxc::TextBlock>(second).Style(), style);
        EXPECT_EQ(style.Setters().Size(), 1u);
        yat_xaml_destroy(first);
        yat_xaml_destroy(second);
    });
}

TEST(SurfacesLabels, MeasureUsesTheLabelsFontNotItsRuns) {
    run([] {
        void* label = yat_xaml_label_new("", 1);
        yat_xaml_label_runs_clear(label, 0);
        // This run is bold, but the measure takes a separate string and the label's own font, so
        // the run's weight must not affect it.
        yat_xaml_label_runs_add(label, "abc", 0x001, 0, 0, 1000, nullptr);
        EXPECT_EQ(yat_xaml_label_measure_text(label, ""), 0);
        const double plain = yat_xaml_label_measure_text(label, "abc");
        EXPECT_GT(plain, 0);
        yat_xaml_label_set_font(label, 28, 0, 0, 0);
        // The first width was taken at the default size of 14, so 28 must give twice the width.
        // Weight 0 keeps the regular weight, leaving size as the single difference.
        EXPECT_DOUBLE_EQ(yat_xaml_label_measure_text(label, "abc"), 2 * plain);
        void* container = yat_xaml_container_new();
        EXPECT_EQ(yat_xaml_label_measure_text(container, "abc"), 0);
        // A handle that is not a label still gets an allocated empty string, not null, so the
        // caller can free the result in either case.
        char* none = yat_xaml_label_text(container);
        EXPECT_STREQ(none, "");
        std::free(none);
        yat_xaml_destroy(container);
        yat_xaml_destroy(label);
    });
}

TEST(SurfacesLabels, AFailedCreationLeavesNothingBehind) {
    run([] {
        // The failure strikes after the text block has been created. The caller gets null instead
        // of a handle to a half prepared label.
        driver::fail_next("TextBlock.IsHitTestVisible");
        EXPECT_EQ(yat_xaml_label_new("x", 0), nullptr);
    });
}

}  // namespace
}  // namespace surfaces_tests
