// A shown flyout lives while it is open, as the platform keeps it: the code
// that showed it may drop its reference at once.
#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml_tests {
namespace {

TEST(XamlMenusLifetime, AShownMenuWithoutAReferenceStaysOpenUntilItCloses) {
    run([] {
        driver::Driver d(300, 200);
        muxc::Button anchor;
        anchor.Content(::xaml::box_value(u"Anchor"));
        d.root().Children().Append(anchor);
        d.frame();
        int clicks = 0;
        muxc::MenuFlyoutItem item;  // an item does not hold its menu
        item.Text(u"Go");
        {
            muxc::MenuFlyout menu;
            item.Click([&clicks](auto&&, auto&&) { ++clicks; });
            menu.Items().Append(item);
            menu.ShowAt(anchor);
        }
        d.frame();
        auto open = media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot());
        ASSERT_EQ(open.size(), 1u);
        d.click(item);
        d.frame();
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot()).empty());
    });
}

}  // namespace
}  // namespace xaml_tests
