// The native list adapter over the real shim and the XAML stand-in: rows bound
// into realised cells on coalesced posted passes, gestures and selection,
// actions, reordering, reveals, the idle test and forgetting a list.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "winui_test_support.hpp"
#include "yat/core/list/list_adapter.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/spec/transfer.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/list/list_callbacks.hpp"
#include "yat/winui/list/native_lists.hpp"
#include "yat/winui/renderers/transfer_registries.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using platform::xaml::testing::Driver;
using testing::EventLog;
using testing::HeldPosts;

// Keyed rows with headers and fixed rows; scripted answers; a record of calls.
struct Rows {
    // Row index to item key. Tests change this and the fields below directly and then send a
    // command, since the adapter reads them afresh on each call.
    std::vector<std::uint64_t> keys;
    std::set<std::uint64_t> headers;
    std::set<std::uint64_t> fixed;
    std::map<core::NativeCell, std::uint64_t> bound;  // cell -> row shown
    std::vector<std::string> calls;
    // Also counts binding a cell that already shows a row, so binds can rise while releases and
    // the size of bound stay put.
    int binds = 0;
    int releases = 0;
    double height = 30;
    // Looked up through the key, so a height follows its item when rows are inserted before it.
    std::map<std::uint64_t, double> heights;  // by key, for rows of another height
    // Empty stands for no target, which the list callback answers with -1.
    std::optional<std::uint64_t> reorder_answer;
    std::set<std::uint64_t> deletable;
    std::vector<core::SwipeAction> trailing;

    void log(std::string line) { calls.push_back(std::move(line)); }
};

// Wraps the scripted rows in the adapter interface the list calls. Each lambda that uses the rows
// holds its own shared pointer, so they live for as long as the adapter is kept.
std::shared_ptr<core::ListAdapter> adapter_over(const std::shared_ptr<Rows>& rows) {
    auto a = std::make_shared<core::ListAdapter>();
    a->item_count = [rows] { return rows->keys.size(); };
    a->item_id = [rows](std::uint64_t v) { return rows->keys.at(v); };
    a->realize_cell = [rows](std::uint64_t v, core::NativeCell c) {
        // Overwrites the entry of a cell that is bound again, so bound holds one row per cell and
        // no release is needed in between.
        ++rows->binds;
        rows->bound[c] = v;
    };
    a->cell_unbound = [rows](core::NativeCell c) {
        ++rows->releases;
        rows->bound.erase(c);
    };
    a->set_cell_value = [](core::NativeCell, double) {};
    // Goes from cell to row to key to height. A cell that shows nothing, or a key without an entry
    // in heights, gets the common height, 30 unless a test changes it.
    a->cell_value = [rows](core::NativeCell c) {
        const auto shown = rows->bound.find(c);
        if (shown == rows->bound.end()) return rows->height;
        const auto other = rows->heights.find(rows->keys.at(shown->second));
        return other == rows->heights.end() ? rows->height : other->second;
    };
    a->on_visible_range = [rows](std::uint64_t first, std::uint64_t last, double) {
        rows->log("visible " + std::to_string(first) + "-" + std::to_string(last));
    };
    a->on_reset = [rows] { rows->log("reset"); };
    a->is_section_header = [rows](std::uint64_t v) { return rows->headers.contains(v); };
    a->is_fixed_item = [rows](std::uint64_t v) { return rows->fixed.contains(v); };
    a->reorder_target = [rows](std::uint64_t, std::uint64_t) { return rows->reorder_answer; };
    a->reorder_apply = [rows](std::uint64_t f, std::uint64_t t) {
        rows->log("move " + std::to_string(f) + " " + std::to_string(t));
    };
    a->can_delete = [rows](std::uint64_t v) { return rows->deletable.contains(v); };
    a->delete_row = [rows](std::uint64_t v) { rows->log("delete " + std::to_string(v)); };
    // Edge 1 is the trailing side here; another edge has no actions.
    a->swipe_actions = [rows](std::uint64_t, std::uint8_t edge) {
        return edge == 1 ? rows->trailing : std::vector<core::SwipeAction>{};
    };
    a->swipe_apply = [rows](std::uint64_t v, std::uint8_t edge, std::uint64_t i) {
        rows->log("swipe " + std::to_string(v) + " " + std::to_string(edge) + " " + std::to_string(i));
    };
    return a;
}

// Keys start at 1000, so row 1 has key 1001 and 999 is free for an item put in front.
std::vector<std::uint64_t> keys(std::uint64_t count) {
    std::vector<std::uint64_t> k(count);
    for (std::uint64_t i = 0; i < count; ++i) k[i] = 1000 + i;
    return k;
}

constexpr std::uint64_t list_node = 77;

// A configured list shown 300 x 220 in a driver's window, with its posts held.
struct ListBench {
    // Declared first so that it is built before the other members and destroyed after them; the
    // list's element lives in its window.
    Driver driver;
    HeldPosts posts;
    EventLog events;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    NativeHandle list = 0;

    // Events are recorded from before creation, and the size is given before the adapter, so the
    // one settle at the end leaves a bound, measured list for the test to start from.
    explicit ListBench(core::ListNodeProps props = {}, std::uint64_t count = 20) {
        events.install();
        rows->keys = keys(count);
        list = create_native_list(core::PropsRef::of(props), list_node);
        driver.root().Children().Append(xaml::testing::element_of(shim_element(list)));
        list_viewport_changed(list, 300, 220);
        configure_native_list(list, adapter_over(rows));
        settle();
    }
    // The list is forgotten while its element still exists, then the element is destroyed; the
    // other way round, the forgetting would be given a dead handle.
    ~ListBench() {
        forget_native_list(list);
        yat_xaml_destroy(shim_element(list));
    }
    // Frames and posted passes until nothing more is asked for and the island rests.
    void settle() {
        // Each round draws a frame and then runs the posts that are waiting. Rest means a frame
        // with no posts and no new tick; the limit of 20 keeps a list that posts forever from
        // hanging the test.
        for (int i = 0; i < 20; ++i) {
            const std::uint64_t ticks = driver.frame_ticks();
            driver.frame();
            if (!posts.posts.empty())
                posts.run_all();
            else if (driver.frame_ticks() == ticks)
                return;
        }
    }
    muxc::ItemsRepeater repeater() const {
        return xaml::testing::element_of(shim_element(list)).as<muxc::ScrollViewer>().Content().as<muxc::ItemsRepeater>();
    }
    mux::FrameworkElement row(std::int32_t r) const { return repeater().TryGetElement(r).try_as<mux::FrameworkElement>(); }
    // The cell handle showing a row.
    NativeHandle cell(std::int32_t r) const {
        for (const auto& [c, v] : rows->bound)
            if (v == static_cast<std::uint64_t>(r)) return c;
        return 0;
    }
};

core::ListNodeProps selectable(bool multiple = false) {
    core::ListNodeProps p;
    p.selectable = true;
    // The option set to 1 is what lets more than one row be selected; 0 leaves a single selection.
    p.first_option = multiple ? 1 : 0;
    return p;
}

TEST(WinuiListAdapter, APassBindsRowsIntoRealisedCellsMeasuresThemAndReportsTheRange) {
    testing::on_ui_thread([] {
        ListBench b(selectable(), 100000);
        EXPECT_GT(b.rows->binds, 0);
        EXPECT_LT(b.rows->bound.size(), 30u) << "only the window of a 100 000-row list is bound";
        EXPECT_EQ(b.row(0).ActualHeight(), 30) << "automatic rows take the measured height";
        // A view 220 high over rows of 30 reaches into the eighth row (7 * 30 = 210), so the range
        // is 0-7.
        EXPECT_NE(std::find(b.rows->calls.begin(), b.rows->calls.end(), "visible 0-7"), b.rows->calls.end());

        const int binds = b.rows->binds;
        // Twenty wheel notches of 120 down, far enough to bring in rows that had no cell.
        b.driver.wheel(b.row(2), -120 * 20);
        b.settle();
        EXPECT_GT(b.rows->binds, binds) << "scrolling binds the rows that came in";
        EXPECT_GT(b.rows->releases, 0) << "and releases the cells that left";
        EXPECT_EQ(b.rows->calls.back().substr(0, 7), "visible");
        EXPECT_NE(std::find(b.rows->calls.begin(), b.rows->calls.end(), "reset"), b.rows->calls.end())
            << "a user scroll resets the core's following";
    });
}

TEST(WinuiListAdapter, RefreshRequestsCoalesceAndAReloadBetweenUpgradesThePass) {
    std::vector<std::string> trace;
    testing::on_ui_thread(trace, [&] {
        ListBench b;
        callbacks::on_list_refresh(shim_element(b.list));
        callbacks::on_list_refresh(shim_element(b.list));
        EXPECT_EQ(b.posts.posts.size(), 1u) << "two requests, one pass";
        // Cleared after the requests, so the count below covers just what the pass itself calls.
        trace.clear();
        b.posts.run_all();
        // A plain refresh must not set the row count; the same check gives 1 after a reload, which
        // is how the two kinds of pass are told apart.
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [](const std::string& l) { return l.starts_with("yat_winui_list_set_row_count"); }),
                  0);

        // The reload sits between two refreshes to show that the later refresh neither adds a pass
        // nor turns the waiting reload back into a refresh.
        callbacks::on_list_refresh(shim_element(b.list));
        apply_list_command(b.list, core::list_command::Reload{});
        callbacks::on_list_refresh(shim_element(b.list));
        EXPECT_EQ(b.posts.posts.size(), 1u);
        trace.clear();
        const int binds = b.rows->binds;
        b.posts.run_all();
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [](const std::string& l) { return l.starts_with("yat_winui_list_set_row_count"); }),
                  1)
            << "the reload made it a reload";
        EXPECT_GT(b.rows->binds, binds) << "a reload binds every realised row again";
    });
}

// A row added to a list longer than its view, as a task created among many, here a
// shorter one at the top: the one posted pass lays out and binds until the list has
// settled (the rows moved up and one more came into view), so nothing waits after
// it and a check for idleness finds the list idle; the cells shown before stay
// realised, each bound again to the item its row now shows.
TEST(WinuiListAdapter, ARowAddedToALongListSettlesInOnePass) {
    testing::on_ui_thread([] {
        ListBench b({}, 100);
        const int releases = b.rows->releases;
        // Kept to compare after the insert: the cell of row 0 must then be found at row 1, and
        // that of row 1 at row 2.
        const NativeHandle first = b.cell(0), second = b.cell(1);
        // The rows change before the pass runs, because it reads counts and keys from the adapter.
        b.rows->keys.insert(b.rows->keys.begin(), 999);
        b.rows->heights[999] = 15;
        apply_list_command(b.list, core::list_command::ApplyChanges{});
        ASSERT_EQ(b.posts.posts.size(), 1u);
        // run_next takes a single post, so a follow-up pass would stay in the queue and be seen by
        // the next check; settle would hide it.
        b.posts.run_next();
        EXPECT_TRUE(b.posts.posts.empty()) << "the pass left another waiting";
        EXPECT_TRUE(lists_settled());
        EXPECT_EQ(b.cell(1), first) << "the cells move along with their items";
        EXPECT_EQ(b.cell(2), second);
        // An unchanged count passes too, since the new row is just 15 high and need not push a
        // cell out.
        EXPECT_LE(b.rows->releases, releases + 1) << "only a cell the new row pushed out of the window goes";
        ASSERT_NE(b.cell(0), 0u);
        EXPECT_EQ(b.row(0).ActualHeight(), 15) << "the new first row is measured";
        b.driver.frame();
        EXPECT_TRUE(b.posts.posts.empty()) << "the next frame finds nothing to bind";
        // Taken out again, the rows after it move back with their cells.
        b.rows->keys.erase(b.rows->keys.begin());
        apply_list_command(b.list, core::list_command::ApplyChanges{});
        b.settle();
        EXPECT_EQ(b.cell(0), first);
        EXPECT_EQ(b.cell(1), second);
    });
}

// Rows the core added where they do not show, as a task created among many that
// sorts below the view: the row count follows and no cell is bound again, for
// every cell still shows its item (the core bound the live cells' content
// itself); a reload binds them all.
TEST(WinuiListAdapter, ARowAddedOutOfSightBindsNoCellAgain) {
    testing::on_ui_thread([] {
        ListBench b({}, 100);
        const int binds = b.rows->binds, releases = b.rows->releases;
        // Both new rows lie past the realised window: one at the end, one at index 60, while the
        // view shows about eight rows.
        b.rows->keys.push_back(5000);
        b.rows->keys.insert(b.rows->keys.begin() + 60, 5001);
        apply_list_command(b.list, core::list_command::ApplyChanges{});
        b.settle();
        EXPECT_EQ(b.rows->binds, binds);
        EXPECT_EQ(b.rows->releases, releases);
        // The source grows from 100 by the two rows although nothing was bound, so the count was
        // passed on by itself.
        EXPECT_EQ(b.repeater().ItemsSource().Size(), 102u) << "the rows counted again";
        apply_list_command(b.list, core::list_command::Reload{});
        b.settle();
        // The realised cells stay the same ones, so a reload adds exactly one bind for each entry
        // in bound.
        EXPECT_EQ(b.rows->binds, binds + static_cast<int>(b.rows->bound.size()));
    });
}

struct GestureCase {
    const char* name;
    bool multiple;
    std::vector<std::uint64_t> selected;  // set first with a SetSelection command (anchor: its last)
    std::int32_t row;
    // Passed as given to on_list_row_event; the case names say which gesture each code makes.
    std::int32_t code;
    std::optional<core::NativeEvent> event;
    std::set<std::uint64_t> after;
};

TEST(WinuiListAdapter, GesturesChangeTheSelectionAndEmitTheirEvents) {
    using core::ev::ListSelection;
    using core::ev::Selected;
    // Rows 0 and 2 are headers and row 9 is fixed. Extending from 5 to 1 covers 1 to 5 less the
    // header 2, giving 1, 3, 4, 5; selecting all of 0 to 9 leaves 1 and 3 to 8. With a single
    // selection, the Ctrl and Shift codes act as a plain click, and clearing the last selected row
    // reports -1.
    const GestureCase cases[] = {
        {"click", false, {1}, 3, 0, Selected{3}, {3}},
        {"Ctrl+click on a single list", false, {1}, 3, 1, Selected{3}, {3}},
        {"Shift+click on a single list", false, {1}, 3, 2, Selected{3}, {3}},
        {"Ctrl+A on a single list", false, {}, 3, 16, Selected{3}, {3}},
        {"deselect the last row", false, {3}, 3, 64, Selected{-1}, {}},
        {"container selected on a single list", false, {1}, 4, 32, Selected{4}, {4}},
        {"toggle on", true, {1}, 3, 1, ListSelection{{1, 3}}, {1, 3}},
        {"toggle off", true, {1, 3}, 3, 1, ListSelection{{1}}, {1}},
        {"extend from the anchor, skipping the header", true, {5}, 1, 2, ListSelection{{1, 3, 4, 5}}, {1, 3, 4, 5}},
        {"extend without an anchor", true, {}, 5, 3, ListSelection{{5}}, {5}},
        {"select all skips headers and fixed rows", true, {}, 1, 16,
         ListSelection{{1, 3, 4, 5, 6, 7, 8}}, {1, 3, 4, 5, 6, 7, 8}},
        {"a header changes nothing", true, {1}, 2, 0, std::nullopt, {1}},
        {"out of range", false, {1}, 40, 0, std::nullopt, {1}},
        {"activate without activation", false, {1}, 3, 4, std::nullopt, {1}},
    };
    for (const GestureCase& c : cases) {
        testing::on_ui_thread([&] {
            // A new bench for each case, so no selection or anchor carries over.
            ListBench b(selectable(c.multiple), 10);
            b.rows->headers = {0, 2};
            b.rows->fixed = {9};
            apply_list_command(b.list, core::list_command::SetSelection{c.selected});
            // Drops whatever the setup emitted, so the check counts the gesture's events alone.
            b.events.events.clear();
            callbacks::on_list_row_event(shim_element(b.list), c.row, c.code);
            if (c.event) {
                // A failed ASSERT returns from this lambda only, so the remaining cases still run;
                // it also guards the [0] below.
                ASSERT_EQ(b.events.events.size(), 1u) << c.name;
                EXPECT_EQ(b.events.events[0].first, list_node) << c.name;
                EXPECT_EQ(b.events.events[0].second, *c.event) << c.name;
            } else {
                EXPECT_TRUE(b.events.events.empty()) << c.name;
            }
            b.settle();
            for (std::int32_t r = 0; r < 9; ++r) {
                // Rows that are not realised, or whose element is not an ItemContainer, are passed
                // over without a check.
                if (auto container = b.row(r).try_as<muxc::ItemContainer>()) {
                    EXPECT_EQ(container.IsSelected(), c.after.contains(static_cast<std::uint64_t>(r)))
                        << c.name << " row " << r;
                }
            }
        });
    }
}

TEST(WinuiListAdapter, ActivationNeedsItsOptionAndSelectionSurvivesReloads) {
    testing::on_ui_thread([] {
        core::ListNodeProps props = selectable();
        props.activatable = true;
        ListBench b(props);
        // The code that emits nothing in the gesture table above emits Activated once the list is
        // activatable.
        callbacks::on_list_row_event(shim_element(b.list), 4, 4);
        ASSERT_EQ(b.events.events.size(), 1u);
        EXPECT_EQ(b.events.events[0].second, core::NativeEvent(core::ev::Activated{4}));

        apply_list_command(b.list, core::list_command::SetSelection{{2}});
        apply_list_command(b.list, core::list_command::ApplyChanges{{{0, 5, 0}}});
        // Added after the command but before settle runs the held pass, so the pass finds 21 rows.
        b.rows->keys.push_back(5000);
        b.settle();
        EXPECT_TRUE(b.row(2).as<muxc::ItemContainer>().IsSelected()) << "the selection is pushed again after a reload";
        EXPECT_FALSE(b.row(3).as<muxc::ItemContainer>().IsSelected());
    });
}

TEST(WinuiListAdapter, RowActionsAreBuiltAndTheDeleteActionDeletes) {
    testing::on_ui_thread([] {
        core::ListNodeProps props;
        props.delete_label = "Remove";
        ListBench b(props, 6);
        b.rows->deletable = {1};
        // Components outside 0 to 1 are clamped: -1 gives 0, 2 gives 255, and 0.5 * 255 = 127.5 is
        // cut to 127. The colour is compared alpha first, hence 255, 0, 255, 127.
        b.rows->trailing = {core::SwipeAction{"Archive", spec::Rgba{-1, 2, 0.5, 1}, 0, std::nullopt}};
        callbacks::on_list_request_actions(shim_element(b.list), shim_element(b.cell(1)), 1);
        const auto swipe = b.row(1).as<muxc::ItemContainer>().Child().as<muxc::SwipeControl>();
        ASSERT_TRUE(swipe.RightItems());
        ASSERT_EQ(swipe.RightItems().Size(), 2u);
        EXPECT_EQ(swipe.RightItems().GetAt(0).Background().as<mux::Media::SolidColorBrush>().Color(),
                  (::xaml::Windows::UI::Color{255, 0, 255, 127}));
        EXPECT_EQ(swipe.RightItems().GetAt(1).Text(), ::xaml::hstring(u"Remove"));
        EXPECT_EQ(swipe.RightItems().GetAt(1).Background().as<mux::Media::SolidColorBrush>().Color(),
                  (::xaml::Windows::UI::Color{255, 0xC4, 0x2B, 0x1C}));
        callbacks::on_list_request_actions(shim_element(b.list), shim_element(b.cell(2)), 2);
        EXPECT_EQ(b.row(2).as<muxc::ItemContainer>().Child().as<muxc::SwipeControl>().RightItems().Size(), 1u)
            << "no delete action where deleting is refused";

        // The arguments after the list are row, key, edge and action index. Key 1001 matches row
        // 1, and index -1 is the delete action while 0 is the first trailing one.
        callbacks::on_list_action(shim_element(b.list), 1, 1001, 1, -1);
        callbacks::on_list_action(shim_element(b.list), 1, 1001, 1, 0);
        EXPECT_EQ(b.rows->calls.end()[-2], "delete 1");
        EXPECT_EQ(b.rows->calls.back(), "swipe 1 1 0");
        EXPECT_EQ(b.posts.posts.size(), 1u) << "each invocation reloads the list, as one pass";
        b.settle();
        const std::size_t calls = b.rows->calls.size();
        callbacks::on_list_action(shim_element(b.list), 1, 999, 1, -1);
        EXPECT_EQ(b.rows->calls.size(), calls) << "a stale key does nothing";
        EXPECT_TRUE(b.posts.posts.empty()) << "not even a refresh";
    });
}

// Rows moved by a row added before them show their items still: they keep the
// actions made for them, and an action invoked from one's menu applies to its
// item where it now is.
TEST(WinuiListAdapter, RowsMovedByARowAddedBeforeThemKeepTheirActions) {
    testing::on_ui_thread([] {
        ListBench b({}, 20);
        b.rows->trailing = {core::SwipeAction{"Archive", std::nullopt, 0, std::nullopt}};
        // The first binding found no actions, so a reload binds the rows again and builds them.
        apply_list_command(b.list, core::list_command::Reload{});
        b.settle();
        const auto actions_of = [&](std::int32_t r) {
            return b.row(r).as<muxc::ItemContainer>().Child().as<muxc::SwipeControl>().RightItems();
        };
        // Held as an object so that identity can be compared later; a rebuilt collection with
        // equal contents would not pass.
        const auto made = actions_of(1);
        ASSERT_TRUE(made);
        // Taken while the item is at row 1; the insert moves it to row 2 and the old menu must
        // still act on it.
        const auto menu = b.row(1).ContextFlyout().as<muxc::MenuFlyout>();
        b.rows->keys.insert(b.rows->keys.begin(), 999);
        apply_list_command(b.list, core::list_command::ApplyChanges{});
        b.settle();
        EXPECT_TRUE(actions_of(2) == made) << "not made again";
        menu.ShowAt(b.row(2));
        b.driver.frame();
        // Cleared so that the click alone fills the log. Its entry reads row 2, edge 1, action 0.
        b.rows->calls.clear();
        b.driver.click(menu.Items().GetAt(0).as<mux::UIElement>());
        EXPECT_EQ(b.rows->calls, std::vector<std::string>{"swipe 2 1 0"}) << "the item's row now";
    });
}

TEST(WinuiListAdapter, ReorderingAnswersClampedTargetsAndMoves) {
    testing::on_ui_thread([] {
        ListBench b({}, 5);
        void* list = shim_element(b.list);
        b.rows->reorder_answer = 99;
        EXPECT_EQ(callbacks::on_list_reorder_target(list, 1, 3), 4) << "clamped to the last row";
        b.rows->reorder_answer = std::nullopt;
        EXPECT_EQ(callbacks::on_list_reorder_target(list, 1, 3), -1);
        EXPECT_EQ(callbacks::on_list_reorder_target(list, 1, 5), -1) << "out of range";
        callbacks::on_list_move_row(list, 1, 3);
        EXPECT_EQ(b.rows->calls.back(), "move 1 3");
        // Row 9 does not exist, so nothing new is logged and the last entry is still the earlier
        // move.
        callbacks::on_list_move_row(list, 1, 9);
        EXPECT_EQ(b.rows->calls.back(), "move 1 3");
    });
}

TEST(WinuiListAdapter, RevealsArePostedAndDropForAForgottenList) {
    std::vector<std::string> trace;
    testing::on_ui_thread(trace, [&] {
        ListBench b({}, 100);
        // 5000000000 does not fit the shim's 32-bit row, so the trace must show 2147483647, the
        // largest value, followed by the 2 and by 0 for false.
        request_list_reveal(b.list, {std::uint64_t{5000000000}, 2, false});
        EXPECT_FALSE(lists_settled()) << "a reveal is pending";
        trace.clear();
        b.posts.run_next();
        ASSERT_FALSE(trace.empty());
        EXPECT_TRUE(trace[0].starts_with("yat_winui_list_reveal_row(") && trace[0].ends_with(", 2147483647, 2, 0)"))
            << trace[0] << ": rows clamp to 32 bits";

        // The command is given before the list is forgotten and the posts run after it, so a
        // reveal still waiting would have its chance to reach the shim here.
        apply_list_command(b.list, core::list_command::RevealNone{});
        forget_native_list(b.list);
        trace.clear();
        b.posts.run_all();
        EXPECT_TRUE(std::none_of(trace.begin(), trace.end(),
                                 [](const std::string& l) { return l.starts_with("yat_winui_list_reveal_row"); }));
        // Late callbacks find no list under the handle: no pass is posted and no event goes out.
        callbacks::on_list_refresh(shim_element(b.list));
        callbacks::on_list_row_event(shim_element(b.list), 1, 0);
        EXPECT_TRUE(b.posts.posts.empty()) << "a forgotten list is silent";
        EXPECT_TRUE(b.events.events.empty());
    });
}

// The driver's manual clock is the monotonic clock of the test thread.
TEST(WinuiListAdapter, ListsSettleASecondAfterAWaitingRefreshAndWhenUnconfigured) {
    testing::on_ui_thread([] {
        ListBench b;
        EXPECT_TRUE(lists_settled());
        callbacks::on_list_refresh(shim_element(b.list));
        // 999 ms is just inside the limit; the one more below makes it a full second.
        b.driver.advance(999);
        EXPECT_FALSE(lists_settled());
        b.driver.advance(1);
        EXPECT_TRUE(lists_settled()) << "a refresh waiting a second no longer holds idle up";
        // The waiting refresh is run off first, so the next checks depend on the bare list alone.
        b.posts.run_all();

        // Registered but never configured: its pass clears the wait.
        const NativeHandle bare = create_native_list(core::PropsRef::of(core::ListNodeProps{}), 78);
        list_viewport_changed(bare, 100, 100);
        EXPECT_FALSE(lists_settled());
        b.posts.run_all();
        EXPECT_TRUE(lists_settled());
        forget_native_list(bare);
        yat_xaml_destroy(shim_element(bare));
    });
}

TEST(WinuiListAdapter, DropsUpToSixtyFourMebibytesAreDecoded) {
    testing::on_ui_thread([] {
        // Shared with the handler, which the registry may keep after this function's locals are
        // gone.
        auto dropped = std::make_shared<std::size_t>(0);
        spec::DropTarget target;
        target.accepted_types = {"application/octet-stream"};
        target.on_drop = [dropped](const std::vector<spec::TransferItem>& items, double, double, std::uint8_t,
                                   spec::DropOperation) { *dropped = items.at(0).entries.at(0).data->size(); };
        // Filed under handle 70, the same number on_drop is given as its element below.
        drop_targets().insert(70, std::move(target));
        auto package = [](std::size_t payload) {
            spec::TransferEntry entry{"application/octet-stream",
                                      std::make_shared<const std::vector<std::uint8_t>>(payload, std::uint8_t{7})};
            return *spec::encode_transfer_package(std::vector<spec::TransferItem>{{{entry}}});
        };
        // Encoding one byte and taking it off leaves the bytes the package adds around a payload.
        // The next line relies on that being the same for a large payload, and the ASSERT confirms
        // it.
        const std::size_t overhead = package(1).size() - 1;
        std::vector<std::uint8_t> bytes = package(spec::transfer_package_max_bytes - overhead);
        ASSERT_EQ(bytes.size(), 64u * 1024 * 1024);
        EXPECT_EQ(callbacks::on_drop(reinterpret_cast<void*>(70), 0, 0, bytes.data(), bytes.size(), 1), 1);
        EXPECT_EQ(*dropped, bytes.size() - overhead);
        // One byte over the limit: the drop is refused with 0 and the handler is not called, so
        // the count stays at 0.
        bytes.push_back(0);
        *dropped = 0;
        EXPECT_EQ(callbacks::on_drop(reinterpret_cast<void*>(70), 0, 0, bytes.data(), bytes.size(), 1), 0);
        EXPECT_EQ(*dropped, 0u);
    });
}

TEST(WinuiListAdapter, TheBackendRoutesCreationCommandsFramesAndRelease) {
    std::vector<std::string> trace;
    testing::on_ui_thread(trace, [&] {
        Driver driver;
        HeldPosts posts;
        backend::WinuiBackend backend;
        core::ListNodeProps props;
        props.row_height_tag = 0;
        // Below the least height, so 0.25 must reach the shim as 1, the first argument in the
        // trace.
        props.row_height = 0.25;
        trace.clear();
        NativeHandle list = backend.create_view("yat.list", core::PropsRef::of(props), 5);
        ASSERT_FALSE(trace.empty());
        EXPECT_TRUE(trace[0].starts_with("yat_winui_list_new(1, 0, 0, 0, ")) << "a fixed height of at least 1";
        auto rows = std::make_shared<Rows>();
        rows->keys = keys(3);
        backend.configure_list(list, adapter_over(rows));
        backend.set_frame(list, core::Rect{0, 0, 200, 100}, std::nullopt);
        EXPECT_EQ(posts.posts.size(), 1u);
        driver.root().Children().Append(xaml::testing::element_of(shim_element(list)));
        // Layout has to realise cells before the held pass can bind rows into them.
        driver.frame();
        posts.run_all();
        EXPECT_GT(rows->binds, 0);
        trace.clear();
        backend.update_native(list, "yat.list", core::BoxedProps::make(core::ListCommand{core::list_command::SetSelection{{1}}}),
                              std::nullopt);
        // One selection command must make one shim call and no other.
        ASSERT_EQ(trace.size(), 1u);
        EXPECT_TRUE(trace[0].starts_with("yat_winui_list_set_selection(") && trace[0].ends_with(", 1)")) << trace[0];
        // Asked for before the release and run after it, so a posted reveal must notice that its
        // list is gone.
        backend.reveal_list_row(list, {std::nullopt, 3, true});
        backend.release_view(list);
        EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                                [](const std::string& l) { return l.starts_with("yat_winui_list_release("); }));
        posts.run_all();
        EXPECT_TRUE(std::none_of(trace.begin(), trace.end(),
                                 [](const std::string& l) { return l.starts_with("yat_winui_list_reveal_row"); }));
    });
}

}  // namespace
}  // namespace yat::winui
