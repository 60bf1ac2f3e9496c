// The backend's view rows as the tree calls them, over real shim elements on the
// XAML stand-in: a scroll view learns its content's extent, a disabled subtree
// gives up the focus and its input, selectable labels, baselines in the laid-out
// height, popover sizes, menu providers, pieces' menus shown as the platform's,
// and a released element leaves nothing behind under its handle.
#include <gtest/gtest.h>

#include <memory>

#include "winui_test_support.hpp"
#include "winui_views_support.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/cell_and_scroll_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/lifecycle/lifecycle_phase.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/windows/window_record.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree/tree_host.hpp"
#include "yat/core/tree/piece_menu_hand_over.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/text_input.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/items/context_requests.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/viewops/view_operations.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using testing::on_ui_thread;

// A tree over the backend whose main root is a container in the driver's island.
struct TreeOnStandIn {
    // Declared first, so the driver is built before the root element and the tree, and outlives
    // them both when the fixture ends.
    platform::xaml::testing::Driver driver;
    void* root_element = yat_xaml_container_new();
    std::unique_ptr<core::TreeHost> tree;

    // The root element joins the driver's island first, then the tree is made over its handle at
    // 800 by 600. The tree gets the handle as a number; the fixture goes on owning the element.
    TreeOnStandIn() {
        driver.root().Children().Append(xaml::testing::element_of(root_element).as<mux::UIElement>());
        tree = core::tree_new(std::make_unique<WinuiBackend>(), testing::handle_of(root_element), 800, 600);
    }
    // Takes things down from the inside out: the nodes and their views while the tree can still
    // run a layout pass, then the tree, and last the root element, once nothing refers to it any
    // more.
    ~TreeOnStandIn() {
        // Dropped views go at the next layout pass; the tree's own end releases nothing.
        const core::Tree& nodes = *core::as_tree(*tree);
        for (const core::NodeId child : core::TreeInspector::children(nodes, tree->main_root())) tree->remove_node(child);
        tree->layout_if_needed();
        tree.reset();
        driver.root().Children().Clear();
        yat_xaml_destroy(root_element);
    }
    // Makes a node with default layout parameters and appends it to the parent. With native false
    // the node gets no element of its own and just takes part in the layout, so element() must not
    // be asked for it.
    core::NodeId add(core::NodeId parent, std::string_view kind, core::PropsRef props,
                     std::shared_ptr<core::Layout> layout, bool native = true) {
        const core::NodeId node =
            tree->create_node(kind, std::move(props), std::move(layout), core::LayoutParams{}, native, false, {});
        tree->append_child(parent, node);
        return node;
    }
    // Turns the node's view number back into a pointer, the reverse of handle_of. The node must
    // have a native view, since the optional is read without a check.
    mux::UIElement element(core::NodeId node) {
        const auto view = core::TreeInspector::native_view(*core::as_tree(*tree), node);
        return xaml::testing::element_of(reinterpret_cast<void*>(*view)).as<mux::UIElement>();
    }
    // The tree's pass comes first, so that the driver's frame lays the elements out at the sizes
    // the tree has given them.
    void settle() {
        tree->layout_if_needed();
        driver.frame();
    }
};

// The content is 1000 by 1000 in a view of 100 by 100. Along the scrolling axis 1000 - 100 = 900
// can be scrolled; across it the answer must be 0, although the content is too large that way too.
TEST(WinuiViewRows, AScrollViewScrollsAsFarAsTheTreeLaidItsContentOut) {
    struct Case {
        const char* name;
        core::ScrollAxis axis;
        double scrollable_width, scrollable_height;
    } cases[] = {{"down", core::ScrollAxis::vertical, 0, 900}, {"across", core::ScrollAxis::horizontal, 900, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets a thread of its own, so the records of the first cannot help the second.
        on_ui_thread([&] {
            TreeOnStandIn t;
            // A node without an element whose fixed frame holds the scroll view to 100 by 100,
            // whatever the size of the content.
            const core::NodeId box = t.add(t.tree->main_root(), "yat.box", core::PropsRef(),
                                           std::make_shared<core::FrameLayout>(100.0, 100.0), false);
            core::ScrollProps props;
            props.horizontal = k.axis == core::ScrollAxis::horizontal;
            const core::NodeId scroll = t.add(box, "yat.scroll", core::PropsRef::of(props),
                                              std::make_shared<core::ScrollLayout>(core::EdgeInsets{}, k.axis));
            t.add(scroll, "yat.container", core::PropsRef::of(core::ContainerProps{}),
                  std::make_shared<core::FrameLayout>(1000.0, 1000.0));
            t.settle();
            const auto viewer = t.element(scroll).as<muxc::ScrollViewer>();
            EXPECT_DOUBLE_EQ(viewer.ScrollableWidth(), k.scrollable_width);
            EXPECT_DOUBLE_EQ(viewer.ScrollableHeight(), k.scrollable_height);
        });
    }
}

// Checks both halves of disabling a container: controls inside it are disabled one by one, and the
// container itself stops taking the pointer. Enabling must undo both.
TEST(WinuiViewRows, ADisabledSubtreeGivesUpTheFocusAndItsInputUntilEnabledAgain) {
    on_ui_thread([] {
        TreeOnStandIn t;
        muxc::ContentControl parking;  // the main window's, which focus leaving every control goes to
        t.driver.root().Children().Append(parking);
        // The parking control has to be in the island and known to the shim before the subtree is
        // disabled, since the focus needs somewhere to go.
        xaml::testing::set_focus_parking(parking);
        const core::NodeId form = t.add(t.tree->main_root(), "yat.container", core::PropsRef::of(core::ContainerProps{}),
                                        std::make_shared<core::FrameLayout>(300.0, 100.0));
        core::ButtonProps props;
        props.title = "Save";
        props.enabled = true;
        const core::NodeId button = t.add(form, "yat.button", core::PropsRef::of(props), nullptr);
        t.settle();
        const auto control = t.element(button).as<muxc::Button>();
        control.Focus(mux::FocusState::Keyboard);
        // Stops the test if the button never had the focus; the check for Unfocused below would
        // otherwise pass without showing anything.
        ASSERT_EQ(control.FocusState(), mux::FocusState::Keyboard);

        // The second argument is the enabled state, despite the method's name: false disables the
        // subtree and true enables it again.
        t.tree->set_disabled(form, false);
        EXPECT_EQ(control.FocusState(), mux::FocusState::Unfocused) << "focus leaves the disabled subtree";
        EXPECT_FALSE(control.IsEnabled());
        EXPECT_FALSE(t.element(form).IsHitTestVisible());

        t.tree->set_disabled(form, true);
        EXPECT_TRUE(control.IsEnabled());
        EXPECT_TRUE(t.element(form).IsHitTestVisible());
        // Unset while the control still lives, so the shim does not keep one that is about to go.
        xaml::testing::set_focus_parking(nullptr);
    });
}

TEST(WinuiViewRows, SelectableLabelsBaselinesAndPhases) {
    on_ui_thread([] {
        TreeOnStandIn t;
        core::LabelProps props;
        props.text = "Groceries";
        const core::NodeId label = t.add(t.tree->main_root(), "yat.label", core::PropsRef::of(props), nullptr);
        t.settle();
        const auto block = t.element(label).as<muxc::TextBlock>();
        t.tree->set_selectable(label, true);
        EXPECT_TRUE(block.IsTextSelectionEnabled());
        t.tree->set_selectable(label, false);
        EXPECT_FALSE(block.IsTextSelectionEnabled());

        // A second backend, apart from the tree's own. It can be asked about the tree's views
        // because these rows take the view's handle.
        WinuiBackend backend;
        const auto label_view = *core::TreeInspector::native_view(*core::as_tree(*t.tree), label);
        // The sign carries the answer: a positive value is a baseline, a negative one means that
        // the kind has none. The same handle is asked under two kinds, so the difference comes
        // from the kind's name and not from the element.
        EXPECT_GT(backend.native_baseline(label_view, "yat.label", 200, 30), 0.0) << "a label aligns by its text";
        EXPECT_LT(backend.native_baseline(label_view, "yat.container", 200, 30), 0.0) << "a container does not";
        // A button centres its line in its height: a baseline taken in the width would sit elsewhere.
        core::ButtonProps button_props;
        button_props.title = "Save";
        const core::NodeId button = t.add(t.tree->main_root(), "yat.button", core::PropsRef::of(button_props), nullptr);
        t.settle();
        void* button_element = reinterpret_cast<void*>(*core::TreeInspector::native_view(*core::as_tree(*t.tree), button));
        // 32 is the height the backend is given below and 200 the width. The offset for the height
        // is the right answer; the one for the width is what mixing the two up would give.
        const double in_height = yat_xaml_baseline_offset(button_element, 32);
        // If both offsets were equal, the comparison below could not tell a correct answer from a
        // swapped one.
        ASSERT_NE(in_height, yat_xaml_baseline_offset(button_element, 200)) << "the kind must tell the sides apart";
        EXPECT_DOUBLE_EQ(backend.native_baseline(testing::handle_of(button_element), "yat.button", 200, 32), in_height);

        using P = core::LifecyclePhase;
        // Together the two loops name nine phases: six that the backend supports, and three, those
        // of going to and from the background and of memory warnings, that it does not.
        for (P phase : {P::WillLaunch, P::DidLaunch, P::DidBecomeActive, P::WillResignActive, P::WillTerminate,
                        P::DidExit})
            EXPECT_TRUE(backend.lifecycle_phase_supported(phase)) << int(phase);
        for (P phase : {P::WillEnterForeground, P::DidEnterBackground, P::DidReceiveMemoryWarning})
            EXPECT_FALSE(backend.lifecycle_phase_supported(phase)) << int(phase);
    });
}

// The shim answers for its own windows (its child tests show which popups count).
TEST(WinuiViewRows, APopoversContentIsResizedAndOpenPopupsAreTheShimsAnswer) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        WinuiBackend backend;
        void* content = yat_xaml_container_new();
        backend.set_root_size(testing::handle_of(content), 200, 150);
        const auto box = xaml::testing::element_of(content).as<mux::FrameworkElement>();
        EXPECT_DOUBLE_EQ(box.Width(), 200);
        EXPECT_DOUBLE_EQ(box.Height(), 150);
        yat_xaml_destroy(content);
        // The scripted function answers in place of the shim, so the test needs no popup and shows
        // just that the backend passes the answer on, 1 as true.
        xaml::testing::scripted::yat_xaml_any_popup_open = [] { return 1; };
        EXPECT_TRUE(backend.any_popup_open());
        // Taking the script out returns the question to the shim itself, which has no popup open
        // here.
        xaml::testing::scripted::yat_xaml_any_popup_open = nullptr;
        EXPECT_FALSE(backend.any_popup_open());
    });
}

// Each kind's records, probed after the element went: a handle the shim hands
// out again must not find them.
TEST(WinuiViewRows, AReleasedElementLeavesNoRecordUnderItsHandle) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        platform::xaml::testing::Driver d;
        WinuiBackend backend;
        // Each view is made for the same node, 41. Records kept by node, such as a field's pending
        // text or a label's text, can therefore be looked up by 41 after the release, and those
        // kept by view through the handle.
        auto make = [&](std::string_view kind, core::PropsRef props) { return backend.create_view(kind, props, 41); };

        core::CoverProps sheet;
        sheet.sheet = true;
        const auto cover = make("yat.cover", core::PropsRef::of(sheet));
        // Pushed twice on purpose: a release that removed one entry would leave the other on top
        // of the stack for top_cover_node to find.
        push_cover(cover, 41);
        push_cover(cover, 41);
        const auto canvas = make("yat.canvas", core::PropsRef());
        const auto field = make("yat.text_field", core::PropsRef::of(core::TextFieldProps{}));
        // Leaves a text waiting under the node's number, not under the handle, so the release has
        // to find its way from the view to the node to clear it.
        remember_programmatic_text(41, "typed by the program");
        core::LabelProps label_props;
        label_props.text = "Pick me";
        label_props.reports_selection = true;
        const auto label = make("yat.label", core::PropsRef::of(label_props));
        const auto page = make("yat.nav_page", core::PropsRef());
        const auto scroll = make("yat.scroll", core::PropsRef::of(core::ScrollProps{}));
        const auto inspector = make("yat.inspector", core::PropsRef::of(core::InspectorProps{}));
        const auto pane = make("yat.inspector_pane", core::PropsRef::of(core::InspectorPaneProps{}));
        core::NavMenuProps menu;
        menu.rows.titles = {"Inbox", "Trash"};
        const auto list = make("yat.nav_menu", core::PropsRef::of(menu));
        const auto hosted = make("yat.container", core::PropsRef::of(core::ContainerProps{}));
        winui_attach_object(hosted, core::NativeViewRecord{3, "web"});
        // The first of the two drag region calls counted at the end; the second has to come from
        // the release.
        backend.set_drag_region(hosted, 1);

        // Shows that each of these records exists before the release. Without this, the checks
        // below would also pass for records that were never made.
        ASSERT_TRUE(is_canvas(canvas) && text_field_node(field) && cover_node(cover) && nav_page_node(page) &&
                    scroll_content(scroll) && inspector_hosts_of(inspector) && inspector_pane_of(pane) &&
                    nav_list_counts(list) && label_alignment_of(label) && winui_native_record(hosted));
        for (const auto view : {cover, canvas, field, label, page, scroll, inspector, pane, list, hosted})
            backend.release_view(view);

        // From here on nothing uses the views themselves, just their numbers as keys, so looking
        // them up after the release is fine.
        EXPECT_FALSE(is_canvas(canvas)) << "a container reusing the handle would take a pan for a canvas's";
        EXPECT_FALSE(text_field_node(field));
        EXPECT_FALSE(take_pending_text(41, "typed by the program")) << "the field's node text went with it";
        EXPECT_FALSE(cover_node(cover));
        EXPECT_FALSE(top_cover_node()) << "both entries of the cover went";
        EXPECT_FALSE(label_alignment_of(label));
        // The label's text is kept under the node, unlike its alignment, which is kept under the
        // view, so both are looked up.
        EXPECT_FALSE(label_text_of(41));
        EXPECT_FALSE(nav_page_node(page));
        EXPECT_FALSE(scroll_content(scroll));
        EXPECT_FALSE(inspector_hosts_of(inspector));
        EXPECT_FALSE(inspector_pane_of(pane));
        EXPECT_FALSE(nav_list_counts(list));
        EXPECT_FALSE(winui_native_record(hosted));
    });
    const auto regions = testing::with_prefix(trace, "yat_xaml_set_drag_region(");
    // One call turned the region on, and one came from the release. Its last argument, 0, is what
    // turns it off.
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_TRUE(regions[1].ends_with(", 0)")) << "the shim lets go of a released caption element: " << regions[1];
}

// Follows a right click from the element through the tree's provider and back to the shim: the
// provider must be asked, and the entries it returns must be in the one menu call that the trace
// shows.
TEST(WinuiViewRows, AMenuProviderAnswersTheEntriesAtThePointer) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        TreeOnStandIn t;
        const core::NodeId row = t.add(t.tree->main_root(), "yat.container", core::PropsRef::of(core::ContainerProps{}),
                                       std::make_shared<core::FrameLayout>(200.0, 40.0));
        t.settle();
        // Shared with the provider, which the tree keeps in its own right, so the count stays
        // valid for as long as either side holds it.
        auto asked = std::make_shared<int>(0);
        t.tree->set_context_menu_provider(
            row, std::make_shared<const std::function<std::vector<core::MenuEntry>(double, double)>>(
                     [asked](double, double) {
                         ++*asked;
                         spec::MenuItem complete;
                         complete.title = "Complete";
                         complete.action = 7;
                         return std::vector<core::MenuEntry>{core::MenuEntry{complete}};
                     }));
        t.driver.right_click(t.element(row));
        // Exactly one question for each click; a provider asked twice could run the application's
        // code twice for one menu.
        EXPECT_EQ(*asked, 1);
    });
    const auto shown = testing::with_prefix(trace, "yat_xaml_show_context_menu(");
    ASSERT_EQ(shown.size(), 1u);
    // Searches for the title inside the call and leaves the rest of its arguments open.
    EXPECT_NE(shown[0].find("Complete"), std::string::npos) << shown[0];
}

// A piece's menu, whose function the tree keeps and whose element it handed
// over, is the platform's: a right click shows its entries in a menu at the
// pointer, and no request goes on to the piece's in-window menu.
TEST(WinuiViewRows, APiecesMenuShowsAsAPlatformMenuAtThePointer) {
    on_ui_thread([] {
        // The thread's installed tree, as a launch leaves it: the shim asks it for the menu.
        struct InstalledTree {
            // Unlike TreeOnStandIn, this keeps no pointer to the tree: the tree is installed for
            // the thread and reached through with_tree, by the shim as well as by the test.
            platform::xaml::testing::Driver driver;
            void* root_element = yat_xaml_container_new();
            InstalledTree() {
                // Set before the tree is made, so that it is in place when a piece's menu function
                // is registered further down.
                core::set_piece_menu_hand_over(&hand_over_piece_menu);  // as the backend does when it takes its events
                driver.root().Children().Append(xaml::testing::element_of(root_element).as<mux::UIElement>());
                core::install_tree(core::tree_new(std::make_unique<WinuiBackend>(), testing::handle_of(root_element), 800, 600));
            }
            ~InstalledTree() {
                // The nodes are removed and laid out once more while the tree is still installed,
                // as with_tree has no tree to work on after uninstall_tree.
                core::with_tree([](core::TreeHost& tree) {
                    for (const core::NodeId child : core::TreeInspector::children(*core::as_tree(tree), tree.main_root()))
                        tree.remove_node(child);
                    tree.layout_if_needed();
                });
                core::uninstall_tree();
                install_event_sink({});
                core::set_piece_menu_hand_over(nullptr);
                driver.root().Children().Clear();
                yat_xaml_destroy(root_element);
            }
        } t;
        testing::EventLog log;
        log.install();
        // with_tree passes on what its function returns, so the node's number comes out while the
        // tree itself stays inside the call.
        const core::NodeId row = core::with_tree([](core::TreeHost& tree) {
            const core::NodeId node = tree.create_node("yat.container", core::PropsRef::of(core::ContainerProps{}),
                                                       std::make_shared<core::FrameLayout>(200.0, 40.0),
                                                       core::LayoutParams{}, true, false, {});
            tree.append_child(tree.main_root(), node);
            tree.layout_if_needed();
            return node;
        });
        auto asked = std::make_shared<std::vector<std::string>>();
        const auto view = core::with_tree([&](core::TreeHost& tree) {
            // Registers the function the way a piece does, through context_menu_fn, and not
            // through set_context_menu_provider as in the test before.
            tree.context_menu_fn(row, std::make_shared<const std::function<std::vector<core::MenuEntry>(double, double)>>(
                                          [asked](double x, double y) {
                                              // Records the position of each question, so one list
                                              // shows both how often the function was asked and
                                              // where.
                                              asked->push_back(std::to_string(x) + "," + std::to_string(y));
                                              spec::MenuItem complete;
                                              complete.title = "Complete";
                                              complete.action = 7;
                                              return std::vector<core::MenuEntry>{core::MenuEntry{complete}};
                                          }));
            return core::TreeInspector::native_view(*core::as_tree(tree), row);
        });
        t.driver.frame();
        ASSERT_TRUE(view);
        t.driver.right_click(xaml::testing::element_of(reinterpret_cast<void*>(*view)).as<mux::UIElement>());
        t.driver.frame();
        // The click lands in the middle of the 200 by 40 row, at (100, 20), and std::to_string
        // writes six decimals. A single entry means that the function was asked once.
        EXPECT_EQ(*asked, std::vector<std::string>{"100.000000,20.000000"});
        EXPECT_TRUE(log.events.empty()) << "a request went on to the piece";
        const auto popups = mux::Media::VisualTreeHelper::GetOpenPopupsForXamlRoot(t.driver.root().XamlRoot());
        ASSERT_EQ(popups.size(), 1u);
        // The row sits at the root's origin, so the menu's offsets in the window equal the
        // position the function was asked with.
        EXPECT_EQ(popups[0].HorizontalOffset(), 100);
        EXPECT_EQ(popups[0].VerticalOffset(), 20);
        // Closes the menu, so that no popup is open while the tree and its elements are taken
        // down.
        t.driver.press(VK_ESCAPE);
    });
}

// Attaching does not add up: a view holds one record at most, and a later one takes the place of
// the earlier.
TEST(WinuiViewRows, AnAttachedObjectIsReadBackAsACopyAndReplaced) {
    on_ui_thread([] {
        WinuiBackend backend;
        void* element = yat_xaml_container_new();
        const auto view = testing::handle_of(element);
        // A view that was never given a record answers with an empty optional instead of a default
        // record.
        EXPECT_FALSE(backend.native_record(view, 0));
        winui_attach_object(view, core::NativeViewRecord{1, "first"});
        winui_attach_object(view, core::NativeViewRecord{2, "second"});
        // Compared by value with a record built on the spot, so both the number and the text must
        // come from the second call.
        EXPECT_EQ(backend.native_record(view, 0), (core::NativeViewRecord{2, "second"}));
        // The view is given up through the backend, which also drops the attached record, so the
        // test makes no destroy call of its own.
        backend.release_view(view);
    });
}

}  // namespace
}  // namespace yat::winui
