// The planner's menus as a window's menu bar on the XAML stand-in: the lines
// the backend writes for them, built by the shim, reached by their access keys
// and shortcuts.
#include <gtest/gtest.h>

#include "menus/menu_bar.hpp"
#include "tavrin/app.hpp"
#include "tavrin/catalog.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/pieces/menus/menu_item.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/winui/items/item_lines.hpp"
#include "yat/xaml/yat_xaml.h"

namespace tavrin {
namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using yat::testing::EnvGuard;

class AppMenuBarTest : public yat::core::testing::CoreTest {
public:
    AppMenuBarTest() { install_host = false; }
    void install_catalog() { yat::localization::install_app_catalog(app_base_locale, app_catalog_locales()); }
};

// The handler given to the shim captures nothing, so the actions it receives are collected here
// rather than in a local of the test.
thread_local std::vector<std::uint64_t> commands;

YAT_CORE_TEST(AppMenuBarTest, FileAndEditTakeAccessKeysAndCtrlShiftNReachesNewNote) {
    EnvGuard walkthrough("TAVRIN_WALKTHROUGH", "1");
    self.install_catalog();
    auto scene = open_app_state();
    ASSERT_TRUE(scene);
    std::string lines;
    yat::winui::write_menu_lines(yat::pieces::menu_items_into_entries(app_menus(*scene)), lines);
    {
        // The driver, the bar and the button live in this block, so they are gone before
        // release_thread_objects runs.
        yat::platform::xaml::testing::Driver d{600, 400};
        auto bar = yat::xaml::set_menu_bar(d.root(), lines, false);
        ASSERT_TRUE(bar);
        std::vector<std::string> menus;
        for (std::uint32_t i = 0; i < bar.Items().Size(); ++i) {
            auto menu = bar.Items().GetAt(i);
            // Title and access key are joined, so one comparison checks the number of menus, their
            // order and their keys.
            menus.push_back(::xaml::to_string(menu.Title().str()) + "/" + ::xaml::to_string(menu.AccessKey().str()));
        }
        EXPECT_EQ(menus, (std::vector<std::string>{"File/F", "Edit/E"}));

        commands.clear();
        yat_xaml_set_command_handler([](uint64_t action) { commands.push_back(action); });
        // The button is only there to hold the focus while the keys are pressed.
        muxc::Button focus;
        d.root().Children().Append(focus);
        d.frame();
        focus.Focus(mux::FocusState::Programmatic);
        // Both modifiers go down before N and come up after it. Without Shift the same letter is
        // the shortcut of New task.
        d.key_down(VK_CONTROL);
        d.key_down(VK_SHIFT);
        d.press('N');
        d.key_up(VK_SHIFT);
        d.key_up(VK_CONTROL);
        d.frame();
        yat_xaml_set_command_handler(nullptr);
    }
    yat::platform::xaml::testing::release_thread_objects();
    ASSERT_EQ(commands.size(), 1u) << "one shortcut, one command";
    scene->view.set("notes");
    // The shim only reported an action number; the action itself runs here. The count shows that
    // one command fired, and the kind of the selected document shows that it was New note and not
    // New task.
    yat::core::perform_menu_action(commands[0]);
    ASSERT_TRUE(scene->selected.get_untracked());
    EXPECT_EQ(scene->documents.get_untracked().at(*scene->selected.get_untracked()).kind, Kind::Note);
}

}  // namespace
}  // namespace tavrin
