// The text area: line feeds only, unchanged texts unwritten, and forbidden selection.
#include <algorithm>

#include "controls_fixture.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace controls_tests {
namespace {

using ::xaml::hstring;
using Strings = std::vector<std::string>;

// The box keeps its own break characters, a carriage return or a vertical tab, while the C side
// sees line feeds alone. The test follows a text out through typing and assignment, then back in
// through the setter, which has to compare in the converted form.
TEST(ControlsTextArea, LineBreaksAreReportedAsLineFeedsAndPushedBackUnwritten) {
    with_driver([](Driver& d) {
        void* area = yat_textarea_xaml_new("Notes", "", 3, &report_text);
        auto box = element_as<muxc::TextBox>(area);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box.AcceptsReturn());
        EXPECT_EQ(box.TextWrapping(), mux::TextWrapping::Wrap);
        EXPECT_EQ(box.PlaceholderText(), hstring(u"Notes"));
        // Text() would read as empty whether or not the creator wrote it, so the local value is
        // what tells the two apart.
        EXPECT_EQ(box.ReadLocalValue(muxc::TextBox::TextProperty()), mux::DependencyProperty::UnsetValue())
            << "an empty text is not written";
        show(d, area);
        d.click(box);
        d.type(u"a\rb");
        Strings got = take_reports();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), "text(3, a\nb)");
        // A carriage return followed by a vertical tab is two breaks, not one pair: both are
        // converted singly, giving two line feeds.
        box.Text(u"c\r\vd");
        EXPECT_EQ(take_reports(), Strings{"text(3, c\n\nd)"});
        // The box's text converts to exactly this string, so the setter leaves it alone. A write
        // would replace the vertical tab, and the check on the raw text below would fail.
        yat_textarea_xaml_set_text(area, "c\n\nd");
        EXPECT_EQ(box.Text(), hstring(u"c\r\vd")) << "the same text with line feeds writes nothing";
        EXPECT_EQ(take_reports(), Strings{});
        yat_textarea_xaml_set_text(area, nullptr);
        EXPECT_EQ(box.Text(), hstring());
        yat_textarea_xaml_set_editable(area, 0);
        EXPECT_TRUE(box.IsReadOnly());
        yat_textarea_xaml_set_spell_check(area, 0);
        EXPECT_FALSE(box.IsSpellCheckEnabled());
        yat_xaml_destroy(area);
    });
}

// Each report is made from the one before it, converting only what changed:
// every text of a run of edits reads as the whole text converted afresh.
TEST(ControlsTextArea, EachReportIsTheWholeTextWhateverTheEditBeforeIt) {
    with_driver([](Driver&) {
        void* area = yat_textarea_xaml_new("", "", 3, &report_text);
        auto box = element_as<muxc::TextBox>(area);
        // The line has 35 units, so 40 of them make 1400 and the split at 700 falls just after the
        // 20th carriage return. Edits in the middle therefore have a line break on their left.
        const std::u16string line = u"line of a long note, in ASCII only\r";
        std::u16string long_text;
        for (int i = 0; i < 40; ++i) long_text += line;
        const std::u16string half = long_text.substr(0, long_text.size() / 2);
        const std::u16string rest = long_text.substr(long_text.size() / 2);
        // Two halves of one surrogate pair, U+1F600 when joined. Alone they let an edit split a
        // pair or complete it, where converting just the changed units could go wrong.
        const std::u16string lone_high(1, char16_t(0xD83D)), lone_low(1, char16_t(0xDE00));
        const struct {
            const char* edit;
            std::u16string text;
        } cases[] = {
            {"the first text", long_text},
            {"a key at the start", u"x" + long_text},
            {"a key in the middle", u"x" + half + u"y" + rest},
            {"a key at the end", u"x" + half + u"y" + rest + u"z"},
            {"a line break in the middle", u"x" + half + u"y\r" + rest + u"z"},
            {"the line break taken out with a letter", u"x" + half + rest + u"z"},
            {"a vertical tab for a line break", u"x" + half + u"\v" + rest + u"z"},
            {"a letter beyond ASCII", u"x" + half + u"\u00e9" + rest + u"z"},
            {"another one beside it", u"x" + half + u"\u00e9\u4e2d" + rest + u"z"},
            {"an astral character", u"x" + half + u"\u00e9\U0001F600\u4e2d" + rest + u"z"},
            {"its low half taken out", u"x" + half + u"\u00e9" + lone_high + u"\u4e2d" + rest + u"z"},
            {"a low half beside a lone high one", u"x" + half + u"\u00e9" + lone_high + lone_low + rest + u"z"},
            {"a lone low half alone", u"x" + half + lone_low + rest + u"z"},
            {"the start cut", half.substr(7) + rest},
            {"the end cut", half.substr(7) + rest.substr(0, 20)},
            {"a text of one letter", u"q"},
            {"the whole text again", long_text},
        };
        take_reports();
        // Order matters: a row is an edit of the row above it, and neighbouring rows differ so
        // that the assignment is a real change. Insert new rows with both neighbours in mind.
        for (const auto& c : cases) {
            box.Text(hstring(c.text));
            // The expected text is converted from scratch, with no memory of earlier rows, so a
            // wrong piece carried over from a previous report shows up here.
            std::string whole = yat::platform::from_wide(c.text);
            std::ranges::replace(whole, '\r', '\n');
            std::ranges::replace(whole, '\v', '\n');
            EXPECT_EQ(take_reports(), Strings{"text(3, " + whole + ")"}) << c.edit;
        }
        yat_xaml_destroy(area);
    });
}

TEST(ControlsTextArea, ForbiddenSelectionCollapsesAndKeepsTheEditMenuShut) {
    with_driver([](Driver& d) {
        void* area = yat_textarea_xaml_new("", "some text", 3, &report_text);
        auto box = element_as<muxc::TextBox>(area);
        muxc::MenuFlyout menu;
        menu.Items().Append(muxc::MenuFlyoutItem());
        box.ContextFlyout(menu);
        box.Width(200);
        show(d, area);
        box.Select(0, 4);
        yat_textarea_xaml_set_selectable(area, 0);
        EXPECT_EQ(box.SelectionLength(), 0) << "the present selection goes";
        box.Select(1, 3);
        EXPECT_EQ(box.SelectionLength(), 0) << "a new one collapses at once";
        d.right_click(box);
        EXPECT_FALSE(menu.IsOpen());

        // Same menu, same click, allowed again: the menu opening now shows that the flag kept it
        // shut before, not a missing flyout.
        yat_textarea_xaml_set_selectable(area, 1);
        box.Select(1, 3);
        EXPECT_EQ(box.SelectionLength(), 3);
        d.right_click(box);
        EXPECT_TRUE(menu.IsOpen());
        menu.Hide();
        yat_xaml_destroy(area);
    });
}

TEST(ControlsTextArea, FailuresStayInside) {
    with_driver([](Driver&) {
        // The fault hits one use of the member, so the second creation goes through without
        // clearing it. The failed one returns null, and the fixture's count of live objects
        // catches anything it left behind.
        driver::fail_next("TextBox.ContextMenuOpening");
        EXPECT_EQ(yat_textarea_xaml_new("", "x", 1, &report_text), nullptr);
        void* area = yat_textarea_xaml_new("", "x", 1, &report_text);
        driver::fail_next("TextBox.Text");
        yat_textarea_xaml_set_text(area, "y");
        EXPECT_EQ(element_as<muxc::TextBox>(area).Text(), hstring(u"x"));
        EXPECT_EQ(take_reports(), Strings{});
        yat_xaml_destroy(area);
    });
}

}  // namespace
}  // namespace controls_tests
