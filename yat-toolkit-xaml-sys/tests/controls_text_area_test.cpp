// The text area: line feeds only, unchanged texts unwritten, and forbidden selection.
#include "controls_fixture.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace controls_tests {
namespace {

using ::xaml::hstring;
using Strings = std::vector<std::string>;

TEST(ControlsTextArea, LineBreaksAreReportedAsLineFeedsAndPushedBackUnwritten) {
    with_driver([](Driver& d) {
        void* area = yat_textarea_xaml_new("Notes", "", 3, &report_text);
        auto box = element_as<muxc::TextBox>(area);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box.AcceptsReturn());
        EXPECT_EQ(box.TextWrapping(), mux::TextWrapping::Wrap);
        EXPECT_EQ(box.PlaceholderText(), hstring(u"Notes"));
        EXPECT_EQ(box.ReadLocalValue(muxc::TextBox::TextProperty()), mux::DependencyProperty::UnsetValue())
            << "an empty text is not written";
        show(d, area);
        d.click(box);
        d.type(u"a\rb");
        Strings got = take_reports();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), "text(3, a\nb)");
        box.Text(u"c\r\vd");
        EXPECT_EQ(take_reports(), Strings{"text(3, c\n\nd)"});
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
