// Popovers shown in a Flyout at an anchor, dismissed by the user or closed
// by the backend, and tooltips.
#include "surfaces_support.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace surfaces_tests {
namespace {

// Shows content in a flyout at an anchor button and checks how it goes away: a dismissal by the
// user calls back once, a close from code does not. Scene holds the driver, anchor and content for
// a test, and a frame follows a show or a dismissal before the open popups are counted. In each
// ending the flyout must release the content, which is tested by giving it a new parent.
int dismissals = 0;
void count_dismissal(std::uint64_t context) { dismissals += static_cast<int>(context); }

struct Scene {
    // Declared first so that it exists before the elements are made and outlives them.
    driver::Driver d{400, 300};
    void* anchor = yat::xaml::box_element(muxc::Button());
    void* content = yat_xaml_container_new();
    Scene() {
        auto button = element<muxc::Button>(anchor);
        button.Content(::xaml::box_value(u"Open"));
        d.root().Children().Append(button);
        // The anchor has to be in a live, laid out tree before a flyout can be shown at it.
        d.frame();
    }
    ~Scene() {
        // Closing comes first so the flyout no longer holds the content when its handle is
        // destroyed. It does no harm if nothing is open.
        yat_xaml_close_popover(content);
        yat_xaml_destroy(anchor);
        yat_xaml_destroy(content);
    }
    // Asks XAML for the popups of this root instead of trusting the shim's own bookkeeping.
    bool open() const { return !media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot()).empty(); }
};

TEST(SurfacesPopover, ALightDismissReportsOnceACloseNever) {
    run([] {
        dismissals = 0;
        Scene scene;
        EXPECT_EQ(yat_xaml_popover(scene.anchor, scene.content, 120, 80, 1, count_dismissal), 1);
        scene.d.frame();
        EXPECT_TRUE(scene.open());
        // The requested 120 by 80 is applied to the content element itself.
        EXPECT_EQ(element<muxc::Canvas>(scene.content).Width(), 120);
        scene.d.press(VK_ESCAPE);
        scene.d.frame();
        EXPECT_FALSE(scene.open());
        EXPECT_EQ(dismissals, 1);

        // Shown again after the user's dismissal: the earlier flyout lets go first.
        EXPECT_EQ(yat_xaml_popover(scene.anchor, scene.content, 120, 80, 1, count_dismissal), 1);
        scene.d.frame();
        EXPECT_TRUE(scene.open());
        yat_xaml_close_popover(scene.content);
        // The second close finds nothing open and must do nothing.
        yat_xaml_close_popover(scene.content);
        scene.d.frame();
        EXPECT_FALSE(scene.open());
        EXPECT_EQ(dismissals, 1) << "a close from code reports nothing";
        auto panel = muxc::Canvas();
        // An element can have only one parent, so this append would fail if the flyout still held
        // the content.
        panel.Children().Append(yat::xaml::testing::element_of(scene.content));
        EXPECT_EQ(panel.Children().Size(), 1u) << "the flyout let go of the content";
        // Detaches the content again before the scene destroys it.
        panel.Children().Clear();
    });
}

TEST(SurfacesPopover, ANullDismissCallbackAndBadArgumentsAreHarmless) {
    run([] {
        Scene scene;
        EXPECT_EQ(yat_xaml_popover(scene.anchor, nullptr, 10, 10, 1, count_dismissal), 0);
        // Without a callback the popover still opens, and the later Escape must close it without
        // calling through null.
        EXPECT_EQ(yat_xaml_popover(scene.anchor, scene.content, 10, 10, 1, nullptr), 1);
        scene.d.frame();
        scene.d.press(VK_ESCAPE);
        scene.d.frame();
        EXPECT_FALSE(scene.open());
        yat_xaml_close_popover(nullptr);
        yat_xaml_close_popover(scene.content);
        // The content has already been placed in the flyout when ShowAt fails, so the failure path
        // has to take it out again besides returning 0.
        driver::fail_next("Flyout.ShowAt");
        EXPECT_EQ(yat_xaml_popover(scene.anchor, scene.content, 10, 10, 1, nullptr), 0);
        muxc::Canvas panel;
        panel.Children().Append(yat::xaml::testing::element_of(scene.content));
        EXPECT_EQ(panel.Children().Size(), 1u) << "a failed show lets go of the content";
        panel.Children().Clear();
    });
}

TEST(SurfacesPopover, AnEmptyTooltipRemovesTheTooltip) {
    run([] {
        void* label = yat_xaml_label_new("x", 0);
        auto text = element<muxc::TextBlock>(label);
        yat_xaml_set_tooltip(label, "Hint");
        EXPECT_EQ(::xaml::unbox_value<::xaml::hstring>(muxc::ToolTipService::GetToolTip(text)), ::xaml::hstring(u"Hint"));
        yat_xaml_set_tooltip(label, "");
        // The tooltip must be gone altogether: an empty string left in place could still pop up as
        // an empty box.
        EXPECT_FALSE(muxc::ToolTipService::GetToolTip(text));
        // A tooltip is set again so that the null call has something to remove.
        yat_xaml_set_tooltip(label, "Again");
        yat_xaml_set_tooltip(label, nullptr);
        EXPECT_FALSE(muxc::ToolTipService::GetToolTip(text)) << "null text counts as empty";
        yat_xaml_destroy(label);
    });
}

}  // namespace
}  // namespace surfaces_tests
