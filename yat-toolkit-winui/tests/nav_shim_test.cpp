// The navigation view, the inspector and the cover's Escape made by the
// backend's creation over the shim's real controls on the stand-in, driven as
// a user drives them: what reaches the core.
#include <gtest/gtest.h>

#include "winui_test_support.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/windows/window_record.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

using testing::on_ui_thread;
namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// Turns the integer handle back into the shim's pointer and looks up the element behind it.
// `try_as` gives an empty reference when the element is of another type, so a caller has to test
// the result before using it.
template <class T>
T element_as(NativeHandle handle) {
    return xaml::testing::element_of(reinterpret_cast<void*>(handle)).try_as<T>();
}

// Looks for the exact pair of node and event anywhere in the log. Order and repeats are ignored,
// so a match says the event arrived, not that it arrived once or last.
bool has_event(const testing::EventLog& log, std::uint64_t node, const core::NativeEvent& event) {
    for (const auto& [target, got] : log.events)
        if (target == node && got == event) return true;
    return false;
}

TEST(WinuiNavShim, InspectorOpensAndItsHostsReportTheirSizes) {
    on_ui_thread([] {
        platform::xaml::testing::Driver d(800, 500);
        testing::EventLog log;
        log.install();
        WinuiBackend backend;
        core::InspectorProps props;
        props.width = 320;
        const NativeHandle inspector = winui_create_native(backend, "yat.inspector", core::PropsRef::of(props), 12);
        // Node 12 is the inspector itself; 21 and 22 are the nodes that size reports are addressed
        // to, 21 for the content and 22 for the pane.
        set_inspector_hosts(12, 21, 22);
        auto split = element_as<muxc::SplitView>(inspector);
        ASSERT_TRUE(split);
        EXPECT_EQ(split.PanePlacement(), muxc::SplitViewPanePlacement::Right);
        // The fixed size makes the reports predictable: closed, the content has all 800; open, the
        // 320 pane leaves it 800 - 320 = 480.
        split.Width(800);
        split.Height(500);
        d.root().Children().Append(split);
        d.frame();
        EXPECT_TRUE(has_event(log, 21, core::ev::Resized{{800, 500}}));
        // Emptied so that the sizes looked for next can only have been reported after the pane
        // opened.
        log.events.clear();
        backend.update_native(inspector, "yat.inspector",
                              core::BoxedProps::make(core::InspectorPatch{core::inspector_patch::Open{true}}),
                              std::nullopt);
        d.frame();
        EXPECT_TRUE(has_event(log, 22, core::ev::Resized{{320, 500}}));
        EXPECT_TRUE(has_event(log, 21, core::ev::Resized{{480, 500}}));
        // The empty sink goes in before the release and while `log` is still alive, so teardown
        // reports nothing into it.
        install_event_sink({});
        backend.release_view(inspector);
    });
}

TEST(WinuiNavShim, EscapeInAFullScreenCoverAsksToGoBack) {
    on_ui_thread([] {
        platform::xaml::testing::Driver d(400, 300);
        testing::EventLog log;
        log.install();
        WinuiBackend backend;
        core::CoverProps props;
        props.full_screen = true;
        const NativeHandle cover = winui_create_native(backend, "yat.cover", core::PropsRef::of(props), 30);
        core::CoverProps sheet;
        sheet.sheet = true;
        const NativeHandle plain = winui_create_native(backend, "yat.cover", core::PropsRef::of(sheet), 31);
        auto panel = element_as<muxc::Panel>(cover);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel.KeyboardAccelerators().Size(), 1u);
        EXPECT_EQ(element_as<mux::UIElement>(plain).KeyboardAccelerators().Size(), 0u) << "a sheet has no Escape";
        muxc::Button inside;
        panel.Children().Append(inside);
        // A collapsed element cannot hold focus, so the cover has to be visible before the button
        // inside it is focused.
        yat_xaml_set_visible(reinterpret_cast<void*>(cover), 1);
        d.root().Children().Append(panel);
        d.frame();
        // Focus sits on a child, not on the cover, so the key press has to find the accelerator on
        // an ancestor of the focused element.
        inside.Focus(mux::FocusState::Programmatic);
        d.press(27);
        // The exact count also shows that layout, focus and the sheet on node 31 reported nothing.
        // It is asserted because the next lines index the log.
        ASSERT_EQ(log.events.size(), 1u);
        EXPECT_EQ(log.events[0].first, 30u);
        EXPECT_EQ(log.events[0].second, core::NativeEvent(core::ev::Back{0}));
        install_event_sink({});
        backend.release_view(plain);
        backend.release_view(cover);
    });
}

TEST(WinuiNavShim, ASidebarShowsTheMenuAndReportsTheUsersChoice) {
    on_ui_thread([] {
        platform::xaml::testing::Driver d(700, 500);
        testing::EventLog log;
        log.install();
        WinuiBackend backend;
        core::NavNodeProps nav;
        const NativeHandle split = winui_create_native(backend, "yat.nav", core::PropsRef::of(nav), 40);
        core::NavMenuProps menu;
        menu.rows.titles = {"Inbox", "Today", "Later"};
        // Runs parallel to `titles`: a value puts a header before the row at that index. The menu
        // items become Inbox, Smart, Today, Later.
        menu.rows.header_titles = {std::nullopt, std::string("Smart"), std::nullopt};
        menu.selected = 0;
        const NativeHandle host = winui_create_native(backend, "yat.nav_menu", core::PropsRef::of(menu), 41);
        // Ties the view of node 40 to menu node 41, which is why the choice below is reported on
        // 41.
        set_nav_selection_target(40, 41);
        auto view = element_as<muxc::NavigationView>(split);
        ASSERT_TRUE(view);
        ASSERT_EQ(view.MenuItems().Size(), 4u) << "three places under one section header";
        EXPECT_EQ(view.SelectedItem(), view.MenuItems().GetAt(0));
        view.Width(700);
        view.Height(500);
        d.root().Children().Append(view);
        d.frame();
        EXPECT_TRUE(log.events.empty()) << "the backend's selection is not echoed";
        // Item 3 is Later, but its row index is 2 because the header takes an item and no row. The
        // event carries the row index.
        d.click(view.MenuItems().GetAt(3).as<mux::UIElement>());
        EXPECT_TRUE(has_event(log, 41, core::ev::Selected{2}));
        install_event_sink({});
        backend.release_view(host);
        backend.release_view(split);
    });
}

}  // namespace
}  // namespace yat::winui
