// The native state a real stand-in element reports through the shim.
#include <gtest/gtest.h>

#include "winui_test_support.hpp"
#include "yat/winui/accessibility/native_state.hpp"
#include "yat/winui/styles/colors.hpp"

namespace yat::winui {
namespace {

using testing::on_ui_thread;

TEST(WinuiAccessibility, NativeStateCarriesWhatTheElementReports) {
    on_ui_thread([] {
        EXPECT_FALSE(winui_native_state(0));
        void* slider = yat_xaml_slider_new(3, 0, 10, 1, 0, nullptr);
        yat_xaml_set_accessibility(slider, "Volume", nullptr, "loud", 11, 0, 0);
        yat_xaml_set_automation_id(slider, "volume");
        auto state = winui_native_state(testing::handle_of(slider));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->label, "Volume");
        EXPECT_EQ(state->value_text, "loud");
        EXPECT_EQ(state->identifier, "volume");
        EXPECT_FALSE(state->text) << "a slider shows no text";
        EXPECT_EQ(state->role, 11) << "a tab it wrote reads back as a tab";
        EXPECT_TRUE(state->role_known);
        EXPECT_EQ(state->number, 3);
        EXPECT_FALSE(state->checked);
        EXPECT_EQ(state->enabled, true);
        EXPECT_FALSE(state->visible) << "not in a window: unknown";
        EXPECT_FALSE(state->frame_known);

        void* label = yat_xaml_label_new("Title", 0);
        yat_xaml_set_accessibility(label, nullptr, nullptr, nullptr, 5, 2, 0);
        auto heading = winui_native_state(testing::handle_of(label));
        EXPECT_EQ(heading->text, "Title");
        EXPECT_EQ(heading->role, 5);
        EXPECT_EQ(heading->heading_level, 2);
        EXPECT_FALSE(heading->enabled) << "a text block is no control";
        yat_xaml_destroy(label);
        yat_xaml_destroy(slider);
    });
}

}  // namespace
}  // namespace yat::winui
