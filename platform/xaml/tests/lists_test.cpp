/*
 * Puts repeaters, list views, item containers and scroll viewers under a driver's root, feeds them
 * pointer, wheel and key input, and compares the outcome with worked numbers. Repeater tests go
 * through List, whose repeater asks Rows for elements and gives them back, so Rows' logs show
 * which items were realised and recycled, while List logs the view changes. Column is the
 * counterpart for keys and focus, with plain controls in a panel. Scrolling and realisation take
 * effect on a frame, so those tests act, run a frame and then read; loops that reuse one driver
 * clear the root before the next case.
 */
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "xaml_fixture.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/win32/input.hpp"

namespace xaml_tests {
namespace {

using ::xaml::Windows::Foundation::Collections::IVector;

// Rows of a fixed height made of Borders, pooled as a list's factory pools its cells.
struct Rows : ::xaml::implements<Rows, muxc::IElementFactory> {
    // Read at each GetElement, so a new value must be set before the items are realised; rows
    // already handed out keep the height they got.
    double height = 44;
    std::function<double(std::int32_t)> height_of;  // by item, in place of `height`
    // Counts only newly constructed Borders, so the length of got less made is the number of
    // requests served from the pool.
    int made = 0;
    // Item values in call order, not indices. The two agree only while the source is an untouched
    // numbers() vector.
    std::vector<std::int32_t> got, recycled;
    std::vector<mux::UIElement> pool;
    std::function<void()> inside_get;  // runs inside GetElement, to call back into the repeater
    // Takes the row last returned to the pool, or builds one if the pool is empty. The item data
    // must be a boxed int32, since it is unboxed first thing.
    mux::UIElement GetElement(const muxc::ElementFactoryGetArgs& args) override {
        got.push_back(unbox_value<std::int32_t>(args.Data()));
        // An empty handle, so that no Border is built, and none goes uncounted, when the pool can
        // supply the row.
        muxc::Border row(nullptr);
        if (!pool.empty()) {
            row = pool.back().as<muxc::Border>();
            pool.pop_back();
        } else {
            row = muxc::Border();
            ++made;
        }
        const std::int32_t item = unbox_value<std::int32_t>(args.Data());
        row.Height(height_of ? height_of(item) : height);
        // The tag is how a row is traced back to its item later: RecycleElement and the clearing
        // handler of the events test both read it. A pooled row keeps its old tag until it is
        // handed out again.
        row.Tag(args.Data());
        // Runs last, when the request is logged and the row has left the pool, so a nested request
        // for an element cannot be given this same row.
        if (inside_get) inside_get();
        return row;
    }
    void RecycleElement(const muxc::ElementFactoryRecycleArgs& args) override {
        recycled.push_back(unbox_value<std::int32_t>(args.Element().as<mux::FrameworkElement>().Tag()));
        pool.push_back(args.Element());
    }
};

// Values run from 0 to count - 1, so each item equals its index at first; a count of 0 gives an
// empty source.
IVector<IInspectable> numbers(std::int32_t count) {
    std::vector<IInspectable> items;
    for (std::int32_t i = 0; i < count; ++i) items.push_back(box_value(i));
    return ::xaml::single_threaded_vector(std::move(items));
}

// A list as the shim builds it: a ScrollViewer 440 high around a vertical repeater.
struct List {
    muxc::ScrollViewer viewer;
    muxc::ItemsRepeater repeater;
    muxc::StackLayout layout;
    // Shared with the repeater's template, which lets a test change heights or read the logs while
    // the repeater uses the same factory.
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::vector<std::pair<double, bool>> changes;  // (offset, intermediate) of each ViewChanged

    // A count of 0 lets a test set up the factory or the event handlers before any row is asked
    // for. The cache is in viewports, split over both sides: 1.0 of 440 gives 220 on each, which
    // is five rows of 44.
    List(driver::Driver& d, std::int32_t count, double cache = 1.0) {
        repeater.Layout(layout);
        repeater.ItemTemplate(muxc::IElementFactory::from_implementation(rows));
        repeater.VerticalCacheLength(cache);
        viewer.HorizontalScrollBarVisibility(muxc::ScrollBarVisibility::Disabled);
        viewer.VerticalScrollBarVisibility(muxc::ScrollBarVisibility::Auto);
        viewer.Content(repeater);
        viewer.Width(200);
        viewer.Height(440);
        // The handler holds a plain pointer to this List, so the List must not be copied or moved,
        // and its viewer must leave the root before the List dies if the driver goes on running
        // frames.
        viewer.ViewChanged([this](const IInspectable&, const muxc::ScrollViewerViewChangedEventArgs& e) {
            changes.emplace_back(viewer.VerticalOffset(), e.IsIntermediate());
        });
        repeater.ItemsSource(numbers(count));
        d.root().Children().Append(viewer);
        d.frame();
        d.frame();  // the rows out of sight come a frame after those in sight
    }
    // Asks for every index in turn with TryGetElement, which gives null for an unrealised item and
    // creates nothing, so looking does not disturb what is counted.
    std::set<std::int32_t> realised() const {
        std::set<std::int32_t> out;
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(repeater.ItemsSource().Size()); ++i)
            if (repeater.TryGetElement(i)) out.insert(i);
        return out;
    }
};

// Both ends are included: range(0, 9) has ten members. A last below first gives the empty set.
std::set<std::int32_t> range(std::int32_t first, std::int32_t last) {
    std::set<std::int32_t> out;
    for (std::int32_t i = first; i <= last; ++i) out.insert(i);
    return out;
}

TEST(XamlLists, ARepeaterRealisesTheViewportAndHalfACacheOnEachSideAndRecyclesOnScroll) {
    run([] {
        driver::Driver d(400, 600);
        // Starts empty, because the List constructor runs two frames and would hide the first one
        // of a filled list.
        List list(d, 0);
        list.repeater.ItemsSource(numbers(1000));
        // The tick count proves that advancing by 1 ms ran exactly one frame, without which the
        // step from visible rows to cached rows could not be told apart.
        const std::uint64_t ticks = d.frame_ticks();
        d.advance(1);
        ASSERT_EQ(d.frame_ticks(), ticks + 1);
        // 440 / 44 = 10 rows fill the viewport.
        EXPECT_EQ(list.realised(), range(0, 9)) << "the first frame of a new list builds no row out of sight";
        EXPECT_EQ(list.rows->made, 10);
        d.frame();
        // The cache adds 220 / 44 = 5 rows below; above offset 0 there is nothing to add.
        EXPECT_EQ(list.realised(), range(0, 14)) << "the frame after it builds the cache";
        EXPECT_EQ(list.viewer.ViewportHeight(), 440);
        EXPECT_EQ(list.viewer.ExtentHeight(), 44000);
        EXPECT_EQ(list.rows->made, 15);
        // Rows stack at their exact places.
        auto at = list.repeater.TryGetElement(3).TransformToVisual(list.viewer).TransformPoint({0, 0});
        EXPECT_EQ(at.Y, 132);

        // Only got is cleared. Nothing has been recycled up to here, so the recycled log needs no
        // reset for the check below.
        list.rows->got.clear();
        EXPECT_TRUE(list.viewer.ChangeView(nullptr, 440.0, nullptr, true));
        EXPECT_EQ(list.viewer.VerticalOffset(), 0) << "a view moves on the next frame, not in the call";
        d.frame();
        EXPECT_EQ(list.viewer.VerticalOffset(), 440);
        // The view from 440 to 880 shows items 10 to 19, and five more on each side make 5 to 24.
        EXPECT_EQ(list.realised(), range(5, 24));
        EXPECT_EQ(list.rows->recycled, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(list.rows->got, (std::vector<std::int32_t>{15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
        // Ten new items less five returned rows leaves five to build: 15 + 5 = 20. Rows that were
        // recycled too late to be reused would push this up to 25.
        EXPECT_EQ(list.rows->made, 20) << "the five recycled rows were handed out again";
        EXPECT_EQ(list.changes, (std::vector<std::pair<double, bool>>{{440, false}}));
        at = list.repeater.TryGetElement(10).TransformToVisual(list.viewer).TransformPoint({0, 0});
        EXPECT_EQ(at.Y, 0);
        d.advance(100);
        EXPECT_EQ(list.changes.size(), 1u) << "one final ViewChanged, nothing after it";
    });
}

TEST(XamlLists, AnAnimatedChangeViewMovesOver200MsWithOneFinalViewChanged) {
    run([] {
        driver::Driver d(400, 600);
        List list(d, 1000);
        // Without the fourth argument the change is animated; the tests that need the view in
        // place after one frame pass true.
        list.viewer.ChangeView(nullptr, 880.0, nullptr);
        // Twice the length of the animation, so a stray change after the final one would be logged
        // too.
        d.advance(400);
        // Stops the test here if few changes came, since back() below needs a vector that is not
        // empty.
        ASSERT_GE(list.changes.size(), 3u);
        EXPECT_EQ(list.changes.back(), (std::pair<double, bool>{880, false}));
        double last = 0;
        // Leaves out the last entry, the final change checked above. The others must rise strictly
        // from 0 and stay short of 880.
        for (std::size_t i = 0; i + 1 < list.changes.size(); ++i) {
            EXPECT_TRUE(list.changes[i].second) << "change " << i << " is intermediate";
            EXPECT_GT(list.changes[i].first, last) << "change " << i;
            EXPECT_LT(list.changes[i].first, 880) << "change " << i;
            last = list.changes[i].first;
        }
        // Twelve frames of 16 ms lie inside 200 ms; the thirteenth ends it.
        EXPECT_EQ(list.changes.size(), 13u);
        // Offset 880 is the top of item 20, so 20 to 29 are in view, with five cached on each
        // side.
        EXPECT_EQ(list.realised(), range(15, 34));
    });
}

TEST(XamlLists, ChangeViewKeepsTheViewWithinTheExtent) {
    run([] {
        driver::Driver d(400, 600);
        List list(d, 100);  // 4400 high, 3960 to scroll
        struct Row {
            const char* name;
            double asked;
            double expected;
        } rows[] = {
            {"beyond the end", 1e6, 3960},
            {"before the start", -50, 0},
            {"inside", 1000.5, 1000.5},
        };
        // One list serves all the cases, each starting where the one before ended. The order
        // matters: the negative request starts from 3960, so reaching 0 takes a real move.
        for (const Row& r : rows) {
            list.viewer.ChangeView(nullptr, r.asked, nullptr, true);
            d.frame();
            EXPECT_EQ(list.viewer.VerticalOffset(), r.expected) << r.name;
        }
        EXPECT_EQ(list.viewer.ScrollableHeight(), 3960);
        // The third argument is the zoom factor. With both offsets null there is nothing else to
        // change, so the call reports false.
        EXPECT_FALSE(list.viewer.ChangeView(nullptr, nullptr, 2.0f)) << "no zoom while ZoomMode is Disabled";
        // Content that shrinks takes the view back within it.
        list.repeater.ItemsSource(numbers(12));
        d.frame();
        // Twelve rows are 528 high, which leaves 528 - 440 = 88 to scroll; the view stood at
        // 1000.5 from the last case.
        EXPECT_EQ(list.viewer.VerticalOffset(), 88);
    });
}

TEST(XamlLists, StartBringIntoViewAlignsOrMovesTheViewAsLittleAsShowsTheElement) {
    run([] {
        driver::Driver d(400, 600);
        List list(d, 1000);
        // As an alignment ratio, not a number means no alignment is asked for, and the view moves
        // only as far as it must.
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        struct Row {
            const char* name;
            std::int32_t index;
            // Where the target sits in the viewport: 0 at the top, 1 at the bottom. For row 30 at
            // 0.5 the spare height 440 - 44 is halved to 198, so the offset is 1320 - 198 = 1122.
            double ratio;
            // In the row's own coordinates, in place of its whole area. A rectangle starting at
            // -44 on row 30 begins at 1320 - 44 = 1276, the top of row 29.
            std::optional<::xaml::Windows::Foundation::Rect> target;
            double expected;
        } rows[] = {
            {"below, least movement: its bottom at the viewport's", 30, kNaN, std::nullopt, 30 * 44 + 44 - 440},
            {"already shown: no movement", 3, kNaN, std::nullopt, 0},
            {"to the top", 30, 0.0, std::nullopt, 30 * 44},
            {"to the centre", 30, 0.5, std::nullopt, 30 * 44 - 198},
            {"to the bottom", 30, 1.0, std::nullopt, 30 * 44 + 44 - 440},
            {"a target rectangle reaching above the row", 30, 0.0, ::xaml::Windows::Foundation::Rect{0, -44, 200, 88},
             29 * 44},
            {"the last row to the top stops at the end", 999, 0.0, std::nullopt, 44000 - 440},
        };
        for (const Row& r : rows) {
            // Goes back to the top before each case, because the least movement depends on where
            // the view starts.
            list.viewer.ChangeView(nullptr, 0.0, nullptr, true);
            d.frame();
            // Must follow the frame above: the return to the top raises a ViewChanged of its own
            // whenever the last case had moved the view.
            list.changes.clear();
            mux::BringIntoViewOptions options;
            options.AnimationDesired(false);
            options.VerticalAlignmentRatio(r.ratio);
            if (r.target) options.TargetRect(*r.target);
            // Rows 30 and 999 are not realised while the view is at the top, so TryGetElement
            // would give null here; this call makes the element first.
            list.repeater.GetOrCreateElement(r.index).StartBringIntoView(options);
            d.frame();
            EXPECT_EQ(list.viewer.VerticalOffset(), r.expected) << r.name;
            // No movement means no event, and a jump without animation raises exactly one.
            EXPECT_EQ(list.changes.size(), r.expected == 0 ? 0u : 1u) << r.name;
            auto row = list.repeater.TryGetElement(r.index);
            ASSERT_TRUE(row) << r.name << ": realised where the view went";
            auto bounds = row.TransformToVisual(list.viewer).TransformBounds({0, 0, 200, 44});
            // The row's place within the viewer. For row 30 with least movement that is 1320 - 924
            // = 396, which puts its bottom at 440.
            EXPECT_EQ(bounds.Y, r.index * 44 - r.expected) << r.name;
        }
    });
}

TEST(XamlLists, TheWheelScrolls48PixelsANotchWhereTheViewerCanMove) {
    run([] {
        driver::Driver d(400, 600);
        struct Row {
            const char* name;
            // Raw wheel deltas, 120 to a notch and negative towards the user. Each gives 48 / 120
            // of a pixel per unit: -60 moves 24, and -120 with -240 moves 144.
            std::vector<int> notches;
            muxc::ScrollMode mode;
            double expected;
            // Several notches before one frame give a single ViewChanged, as the view moves once
            // for their sum.
            std::size_t view_changes;
        } rows[] = {
            {"one notch towards the user", {-120}, muxc::ScrollMode::Enabled, 48, 1},
            {"notches in one frame add up", {-120, -240}, muxc::ScrollMode::Enabled, 144, 1},
            {"a half notch", {-60}, muxc::ScrollMode::Enabled, 24, 1},
            {"away from the user at the top", {120}, muxc::ScrollMode::Enabled, 0, 0},
            {"scrolling disabled", {-120}, muxc::ScrollMode::Disabled, 0, 0},
        };
        for (const Row& r : rows) {
            // A new list for each case, so that every one starts at offset 0.
            List list(d, 100);
            list.viewer.VerticalScrollMode(r.mode);
            int wheel_events = 0;
            list.viewer.PointerWheelChanged([&](const IInspectable&, const mux::Input::PointerRoutedEventArgs& e) {
                ++wheel_events;
                EXPECT_FALSE(e.Handled()) << "the viewer's own handlers see the notch first";
            });
            for (int delta : r.notches) d.wheel(list.viewer, delta);
            d.frame();
            EXPECT_EQ(list.viewer.VerticalOffset(), r.expected) << r.name;
            EXPECT_EQ(list.changes.size(), r.view_changes) << r.name;
            // The event is raised once for each notch, also when scrolling is disabled or the view
            // is already at its end.
            EXPECT_EQ(wheel_events, static_cast<int>(r.notches.size())) << r.name;
            // Takes the viewer out of the tree before the List and the counter that its handlers
            // refer to go out of scope.
            d.root().Children().Clear();
        }
    });
}

// A viewer 200 high around a column of twenty buttons 40 high: 600 to scroll.
struct Column {
    muxc::ScrollViewer viewer;
    muxc::StackPanel panel;
    std::vector<muxc::Button> buttons;
    muxc::TextBox field;

    // The text field comes first and nineteen buttons follow, twenty children of 40 in all: 800
    // high, less the 200 in view, leaves 600. Button i starts at 40 * (i + 1), so button 3 spans
    // 160 to 200.
    explicit Column(driver::Driver& d) {
        panel.Children().Append(field);
        for (int i = 0; i < 19; ++i) {
            muxc::Button b;
            b.Height(40);
            buttons.push_back(b);
            panel.Children().Append(b);
        }
        field.Height(40);
        viewer.Content(panel);
        viewer.Width(200);
        viewer.Height(200);
        d.root().Children().Append(viewer);
        d.frame();
    }
};

TEST(XamlLists, KeysTheFocusedControlLeavesOverScrollItsViewer) {
    run([] {
        driver::Driver d(400, 600);
        struct Row {
            const char* name;
            bool in_field;
            // The offset set before the key, so that Page Up and Home have room to move: Page Up
            // from 300 goes back one viewport of 200, to 100.
            double from;
            WORD key;
            double expected;
        } rows[] = {
            {"Down", false, 0, VK_DOWN, 16},
            {"Up at the top", false, 0, VK_UP, 0},
            {"Page Down", false, 0, VK_NEXT, 200},
            {"Page Up", false, 300, VK_PRIOR, 100},
            {"End", false, 0, VK_END, 600},
            {"Home", false, 300, VK_HOME, 0},
            {"Page Down from a text field", true, 0, VK_NEXT, 200},
            {"End stays in a text field", true, 0, VK_END, 0},
            {"Down stays in a text field", true, 0, VK_DOWN, 0},
        };
        for (const Row& r : rows) {
            Column column(d);
            // The view is set before the focus. Pointer focus does not scroll, so the first button
            // can hold the focus from 40 to 80 although the view begins at 300; keyboard focus
            // would bring it back into view and spoil the start.
            column.viewer.ChangeView(nullptr, r.from, nullptr, true);
            d.frame();
            if (r.in_field)
                column.field.Focus(mux::FocusState::Pointer);
            else
                column.buttons[0].Focus(mux::FocusState::Pointer);
            d.press(r.key);
            d.frame();
            // A text field uses End and Down itself and the view stays at 0, but it passes Page
            // Down on to the viewer.
            EXPECT_EQ(column.viewer.VerticalOffset(), r.expected) << r.name;
            d.root().Children().Clear();
        }
    });
}

TEST(XamlLists, KeyboardFocusBringsItsControlIntoView) {
    run([] {
        driver::Driver d(400, 600);
        Column column(d);
        column.buttons[3].Focus(mux::FocusState::Pointer);  // from 160 to 200, the last in view
        // Tab goes to button 4, from 200 to 240, just below the view. Showing all of it takes 240
        // - 200 = 40.
        d.press(VK_TAB);
        d.frame();
        EXPECT_EQ(column.viewer.VerticalOffset(), 40) << "moved as little as shows the next one";
        // Button 18 spans 760 to 800, far below the view from 40 to 240, so any scrolling caused
        // by this focus would show in the offset.
        column.buttons[18].Focus(mux::FocusState::Pointer);
        d.frame();
        EXPECT_EQ(column.viewer.VerticalOffset(), 40) << "focus by the pointer leaves the view";
    });
}

TEST(XamlLists, HandlersAddedForHandledEventsSeeTheNotchTheViewerTook) {
    run([] {
        driver::Driver d(400, 600);
        List list(d, 100);
        std::vector<std::string> seen;
        // Makes a handler that logs its label and the handled state at the moment it runs. The
        // label is captured by value, because note has returned by then; the log is captured by
        // reference and must outlive the handlers.
        auto note = [&](const char* who) {
            return [&seen, who](const IInspectable&, const mux::Input::PointerRoutedEventArgs& e) {
                seen.push_back(std::string(who) + (e.Handled() ? " handled" : " unhandled"));
            };
        };
        // The last argument asks for events already handled as well. With false, or through the
        // plain event, a handler is skipped once something on the route has handled the event.
        list.viewer.AddHandler(mux::UIElement::PointerWheelChangedEvent(), note("viewer, too"), true);
        d.root().AddHandler(mux::UIElement::PointerWheelChangedEvent(), note("root, too"), true);
        d.root().AddHandler(mux::UIElement::PointerWheelChangedEvent(), note("root"), false);
        d.root().PointerWheelChanged(note("root, plain"));
        d.wheel(list.viewer, -120);
        // The viewer's own handler runs before the viewer takes the notch and so sees it
        // unhandled. At the root it is handled, and only the handler that asked for such events
        // runs.
        EXPECT_EQ(seen, (std::vector<std::string>{"viewer, too unhandled", "root, too handled"}));
        seen.clear();
        list.viewer.VerticalScrollMode(muxc::ScrollMode::Disabled);
        d.wheel(list.viewer, -120);
        // A viewer that may not scroll leaves the notch unhandled, so all three root handlers run,
        // in the order they were added.
        EXPECT_EQ(seen, (std::vector<std::string>{"viewer, too unhandled", "root, too unhandled", "root unhandled",
                                                  "root, plain unhandled"}));
    });
}

TEST(XamlLists, TheScrollBarPagesOnItsTrackAndTracksItsThumb) {
    run([] {
        driver::Driver d(400, 600);
        List list(d, 20);  // 880 high in 440: the thumb is half the bar
        // Starts as an empty handle, which is what keeps the search loop going until a bar is
        // found.
        prim::ScrollBar bar(nullptr);
        std::vector<std::pair<prim::ScrollEventType, double>> scrolls;
        std::vector<mux::DependencyObject> stack{list.viewer};
        // Builds the template's elements first; the walk below finds the bar only among children
        // that exist.
        list.viewer.ApplyTemplate();
        // Found as the shim finds it: the first vertical bar in the template.
        while (!stack.empty() && !bar) {
            auto e = stack.back();
            stack.pop_back();
            // The cast gives null for anything but a ScrollBar, and the orientation test passes
            // over the horizontal one.
            if (auto b = e.try_as<prim::ScrollBar>(); b && b.Orientation() == muxc::Orientation::Vertical) bar = b;
            for (std::int32_t i = 0; i < media::VisualTreeHelper::GetChildrenCount(e); ++i)
                stack.push_back(media::VisualTreeHelper::GetChild(e, i));
        }
        ASSERT_TRUE(bar);
        bar.Scroll([&](const IInspectable&, const prim::ScrollEventArgs& e) {
            scrolls.emplace_back(e.ScrollEventType(), e.NewValue());
        });
        EXPECT_EQ(bar.Visibility(), mux::Visibility::Visible);
        // The range of the bar is the scrollable height, 880 - 440, so its value can be compared
        // directly with the viewer's offset.
        EXPECT_EQ(bar.Maximum(), 440);
        // At offset 0 the thumb covers 0 to 220, so 400 is on the track. One page is 440, which
        // goes straight to the end.
        d.click_at(194, 400);  // below the thumb
        d.frame();
        EXPECT_EQ(list.viewer.VerticalOffset(), 440);
        EXPECT_EQ(bar.Value(), 440);
        // After the page the thumb covers 220 to 440, so 300 is on it. Half of its travel is half
        // of the 440 to scroll, which leaves 220.
        d.drag(194, 300, 194, 190);  // the thumb, 110 of its 220 of travel up
        d.frame();
        EXPECT_EQ(list.viewer.VerticalOffset(), 220);
        using T = prim::ScrollEventType;
        // Each gesture closes with an EndScroll that repeats the value it ended on.
        EXPECT_EQ(scrolls, (std::vector<std::pair<T, double>>{{T::LargeIncrement, 440},
                                                               {T::EndScroll, 440},
                                                               {T::ThumbTrack, 220},
                                                               {T::EndScroll, 220}}));
        // With nothing to scroll an Auto bar goes.
        list.repeater.ItemsSource(numbers(5));
        d.frame();
        // Five rows are 220 high and fit within the 440 of the viewer.
        EXPECT_EQ(bar.Visibility(), mux::Visibility::Collapsed);
    });
}

// Items of many heights, as a planner's rows with and without a second line:
// the mean of those realised changes with every notch.
TEST(XamlLists, ItemsOfManySizesStayWhereTheyAreWhileTheListScrollsAndItSettles) {
    run([] {
        driver::Driver d(400, 600);
        for (double cache : {1.0, 2.0}) {
            List list(d, 0, cache);
            // Heights from 30 to 70 that jump about from item to item: 7919 % 41 is 6, so items 0,
            // 1 and 2 are 30, 36 and 42 high. Set while the list is still empty, as each row takes
            // its height when it is handed out.
            list.rows->height_of = [](std::int32_t i) { return 30.0 + (i * 7919) % 41; };
            list.repeater.ItemsSource(numbers(1000));
            d.frame();
            // The item's top relative to the viewer. Only for realised items, since TryGetElement
            // gives null for the others.
            auto top_of = [&](std::int32_t i) {
                return list.repeater.TryGetElement(i).TransformToVisual(list.viewer).TransformPoint({0, 0}).Y;
            };
            for (int notch = 0; notch < 60; ++notch) {
                const double offset = list.viewer.VerticalOffset();
                // Tops before the notch, by item, to tell a clean shift from a jump caused by a
                // changed estimate of the rows above.
                std::map<std::int32_t, double> before;
                for (std::int32_t i : list.realised()) before[i] = top_of(i);
                // Fifty notches down reach 2400 and ten up return to 1920. Neither end of the
                // content is met, so every notch must move the full 48.
                d.wheel(list.viewer, notch < 50 ? -120 : 120);
                d.frame();
                // Signed, positive when scrolling down, so the same check of the tops serves both
                // directions.
                const double moved = list.viewer.VerticalOffset() - offset;
                EXPECT_EQ(std::abs(moved), 48) << "notch " << notch;
                for (std::int32_t i : list.realised()) {
                    // An item realised only by this notch has no earlier place to compare with.
                    if (!before.contains(i)) continue;
                    EXPECT_EQ(top_of(i), before[i] - moved) << "item " << i << ", notch " << notch;
                }
                // Settled: another layout realises and clears nothing.
                const std::size_t got = list.rows->got.size(), recycled = list.rows->recycled.size();
                // Both are marked so that UpdateLayout has to measure them again. The factory's
                // logs would grow if the list still swapped rows at an unchanged offset.
                list.viewer.InvalidateMeasure();
                list.repeater.InvalidateMeasure();
                list.viewer.UpdateLayout();
                EXPECT_EQ(list.rows->got.size(), got) << "notch " << notch;
                EXPECT_EQ(list.rows->recycled.size(), recycled) << "notch " << notch;
            }
            // Back at the top after a jump far down, the first item starts the content.
            list.viewer.ChangeView(nullptr, 30000.0, nullptr, true);
            d.frame();
            list.viewer.ChangeView(nullptr, 0.0, nullptr, true);
            d.frame();
            d.frame();
            EXPECT_EQ(top_of(0), 0);
            // Items 0 and 1 are 30 and 36 high, so item 2 starts at 66. The jump left the rows
            // near the top to be placed anew, and a leftover estimate would show up here.
            EXPECT_EQ(top_of(2), 30 + 30 + 7919 % 41) << "each at the end of the one before";
            d.root().Children().Clear();
        }
    });
}

TEST(XamlLists, UnrealisedItemsCountAtTheRealisedMeanAndLayoutsSpaceAndTurn) {
    run([] {
        driver::Driver d(400, 600);
        {
            // With no cache only the rows in view are realised, and the empty start lets the
            // height be changed before the first of them is made.
            List list(d, 0, 0.0);
            list.rows->height = 22;
            list.repeater.ItemsSource(numbers(100));
            d.frame();
            // The first estimate of 44 gives way to the mean of what was measured.
            EXPECT_EQ(list.realised(), range(0, 19));
            // The twenty realised rows, 440 / 22, have a mean of 22, which stands for the other
            // eighty as well: 100 * 22.
            EXPECT_EQ(list.viewer.ExtentHeight(), 2200);
            d.root().Children().Clear();
        }
        {
            List list(d, 10);
            list.layout.Spacing(6);
            d.frame();
            // Spacing lies between items only, so ten rows have nine gaps: 440 + 54 = 494.
            EXPECT_EQ(list.viewer.ExtentHeight(), 10 * 44 + 9 * 6);
            auto at = list.repeater.TryGetElement(2).TransformToVisual(list.viewer).TransformPoint({0, 0});
            // Two rows and two gaps come before item 2: 2 * (44 + 6).
            EXPECT_EQ(at.Y, 100);
            list.layout.Orientation(muxc::Orientation::Horizontal);
            // The rows are empty Borders with only a height set, so they need a width to take up
            // space along the new direction. All ten are realised, which the unchecked
            // TryGetElement relies on.
            for (std::int32_t i = 0; i < 10; ++i) list.repeater.TryGetElement(i).as<mux::FrameworkElement>().Width(30);
            d.frame();
            at = list.repeater.TryGetElement(2).TransformToVisual(list.viewer).TransformPoint({0, 0});
            // Item 2 now follows two widths and two gaps: 2 * (30 + 6). Across the layout the
            // spare 440 - 44 is halved to 198.
            EXPECT_EQ(at.X, 72);
            EXPECT_EQ(at.Y, 198) << "a row of fixed height is centred across the layout";
            d.root().Children().Clear();
        }
    });
}

TEST(XamlLists, AFactoryMayCallBackIntoTheRepeaterWhileItRealises) {
    run([] {
        driver::Driver d(400, 600);
        List list(d, 0);
        int calls = 0;
        // Forces a layout and reads state from within the layout that is asking for the row, the
        // nested case the repeater has to withstand.
        list.rows->inside_get = [&] {
            ++calls;
            list.repeater.UpdateLayout();
            (void)list.repeater.TryGetElement(0);
            (void)list.viewer.ExtentHeight();
        };
        list.repeater.ItemsSource(numbers(50));
        d.frame();
        d.frame();
        // Ten rows in view and five in the cache, each asked for once; a nested layout that
        // realised items again would raise the count.
        EXPECT_EQ(calls, 15);
        EXPECT_EQ(list.realised(), range(0, 14));
        EXPECT_EQ(list.viewer.ExtentHeight(), 50 * 44);
        // Asked for an element far away, the repeater makes it at its estimated place.
        list.rows->inside_get = nullptr;
        // Item 40 is well outside the realised 0 to 14, so the call has to create it. The rows
        // before it count at the mean of 44, which puts it at 1760.
        auto far = list.repeater.GetOrCreateElement(40);
        ASSERT_TRUE(far);
        EXPECT_EQ(list.repeater.GetElementIndex(far), 40);
        EXPECT_EQ(far.TransformToVisual(list.repeater).TransformPoint({0, 0}).Y, 40 * 44);
        // Valid indices end at 49; the first one past the end throws instead of giving null.
        EXPECT_THROW((void)list.repeater.GetOrCreateElement(50), hresult_error);
        // The projection's way to hand out an application's factory.
        muxc::IElementFactory made = ::xaml::make<Rows>();
        muxc::ElementFactoryGetArgs args;
        // GetElement unboxes the data as an int32, so it has to be set before the call.
        args.Data(box_value(3));
        EXPECT_TRUE(made.GetElement(args));
    });
}

TEST(XamlLists, RepeaterEventsFollowPreparationClearingAndMovedItems) {
    run([] {
        driver::Driver d(400, 600);
        List list(d, 0);
        std::vector<std::string> seen;
        list.repeater.ElementPrepared([&](const muxc::ItemsRepeater&,
                                          const muxc::ItemsRepeaterElementPreparedEventArgs& e) {
            seen.push_back("prepared " + std::to_string(e.Index()));
        });
        // Reads the row's tag, which still names the item it showed, so this entry logs an item
        // value while the prepared and moved entries log indices.
        list.repeater.ElementClearing([&](const muxc::ItemsRepeater&,
                                          const muxc::ItemsRepeaterElementClearingEventArgs& e) {
            seen.push_back("clearing item " +
                           std::to_string(unbox_value<std::int32_t>(e.Element().as<mux::FrameworkElement>().Tag())));
        });
        list.repeater.ElementIndexChanged([&](const muxc::ItemsRepeater&,
                                              const muxc::ItemsRepeaterElementIndexChangedEventArgs& e) {
            seen.push_back("moved " + std::to_string(e.OldIndex()) + ">" + std::to_string(e.NewIndex()));
        });
        // The handle is kept so that the edits below go to the very vector the repeater is
        // showing.
        auto items = numbers(2);
        list.repeater.ItemsSource(items);
        d.frame();
        EXPECT_EQ(seen, (std::vector<std::string>{"prepared 0", "prepared 1"}));
        seen.clear();
        // The items go from 0, 1 to 7, 0, 1 and then, with the removal, to 7, 0. Item 0 keeps its
        // row and moves to index 1, item 1 loses its row, and the new item 7 is prepared at index
        // 0.
        items.InsertAt(0, box_value(7));
        items.RemoveAt(2);
        d.frame();
        EXPECT_EQ(seen, (std::vector<std::string>{"moved 0>1", "clearing item 1", "prepared 0"}));
        EXPECT_EQ(list.rows->recycled, (std::vector<std::int32_t>{1}));
    });
}

TEST(XamlLists, AListViewSelectsByModeAndReportsEveryChange) {
    run([] {
        driver::Driver d(400, 600);
        struct Row {
            const char* name;
            muxc::ListViewSelectionMode mode;
            // Indices into the list with the header at 0, so 1 is Inbox and 2 is Today.
            std::vector<std::int32_t> clicks;
            std::int32_t selected;
            // Expected SelectionChanged events. In multiple mode the clicks 2, 1, 2 select Today,
            // select Inbox and deselect Today: three reports, with index 1 left. A second click on
            // the selected item in single mode reports nothing.
            int reports;
        } rows[] = {
            {"single", muxc::ListViewSelectionMode::Single, {1, 2}, 2, 2},
            {"single, the same item twice", muxc::ListViewSelectionMode::Single, {1, 1}, 1, 1},
            {"none", muxc::ListViewSelectionMode::None, {1}, -1, 0},
            {"multiple toggles", muxc::ListViewSelectionMode::Multiple, {2, 1, 2}, 1, 3},
            {"the disabled header", muxc::ListViewSelectionMode::Single, {0}, -1, 0},
        };
        for (const Row& r : rows) {
            muxc::ListView list;
            list.SelectionMode(r.mode);
            // An item that is itself a ListViewItem, added so that it can be disabled; clicking it
            // must neither select nor report.
            muxc::ListViewItem header;
            header.Content(box_value(u"Section"));
            header.IsEnabled(false);
            list.Items().Append(header);
            list.Items().Append(box_value(u"Inbox"));
            list.Items().Append(box_value(u"Today"));
            int reports = 0;
            list.SelectionChanged([&](const IInspectable&, const muxc::SelectionChangedEventArgs&) { ++reports; });
            d.root().Children().Append(list);
            // Lays the list out first, so that the containers have a place to be clicked.
            d.frame();
            for (std::int32_t i : r.clicks) d.click(list.ContainerFromIndex(i).as<mux::UIElement>());
            EXPECT_EQ(list.SelectedIndex(), r.selected) << r.name;
            EXPECT_EQ(reports, r.reports) << r.name;
            d.root().Children().Clear();
        }
    });
}

TEST(XamlLists, AListViewsSelectionFollowsItsItemsAndCode) {
    run([] {
        driver::Driver d(400, 600);
        muxc::ListView list;
        for (auto t : {u"a", u"b", u"c"}) list.Items().Append(box_value(t));
        std::vector<std::string> reports;
        // Writes each report as added items and then removed ones, so moving the selection from b
        // to c reads "+c-b".
        list.SelectionChanged([&](const IInspectable&, const muxc::SelectionChangedEventArgs& e) {
            std::string r;
            for (auto i : e.AddedItems()) r += "+" + ::xaml::to_string(unbox_value<hstring>(i).str());
            for (auto i : e.RemovedItems()) r += "-" + ::xaml::to_string(unbox_value<hstring>(i).str());
            reports.push_back(r);
        });
        list.SelectedIndex(1);
        // Selecting the same index again is no change, so "+b" appears only once in the reports.
        list.SelectedIndex(1);
        EXPECT_EQ(unbox_value<hstring>(list.SelectedItem()), hstring(u"b"));
        EXPECT_TRUE(list.ContainerFromIndex(1).as<muxc::ListViewItem>().IsSelected());
        // The items are now z, a, b, c, so b has gone from index 1 to 2 and c is at 3.
        list.Items().InsertAt(0, box_value(u"z"));
        EXPECT_EQ(list.SelectedIndex(), 2) << "the selection moves with its item, silently";
        list.SelectedItem(list.Items().GetAt(3));
        // Removing the selected item clears the selection rather than passing it to a neighbour,
        // and that is reported as "-c".
        list.Items().RemoveAt(3);
        EXPECT_EQ(list.SelectedIndex(), -1);
        EXPECT_EQ(reports, (std::vector<std::string>{"+b", "+c-b", "-c"}));
        try {
            // Three items are left, so 3 is the first index out of range. The line after it is
            // reached only if nothing was thrown.
            list.SelectedIndex(3);
            ADD_FAILURE() << "an index outside the items is refused";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), E_INVALIDARG);
        }
        // Nothing is selected by now, so setting -1 is accepted and adds no report.
        list.SelectedIndex(-1);
        EXPECT_EQ(reports.size(), 3u);
    });
}

TEST(XamlLists, ItemClickComesBeforeTheSelectionWhenEnabled) {
    run([] {
        driver::Driver d(400, 600);
        muxc::ListView list;
        list.IsItemClickEnabled(true);
        for (auto t : {u"a", u"b"}) list.Items().Append(box_value(t));
        std::vector<std::string> seen;
        // Reads the selected index inside the handler, which is what shows the order of the two:
        // it is still -1 during the click and becomes 1 afterwards.
        list.ItemClick([&](const IInspectable&, const muxc::ItemClickEventArgs& e) {
            seen.push_back("click " + ::xaml::to_string(unbox_value<hstring>(e.ClickedItem()).str()) + " selected " +
                           std::to_string(list.SelectedIndex()));
        });
        d.root().Children().Append(list);
        d.frame();
        EXPECT_EQ(list.ContainerFromIndex(0).as<mux::FrameworkElement>().ActualHeight(), 40);
        d.click(list.ContainerFromIndex(1).as<mux::UIElement>());
        EXPECT_EQ(seen, (std::vector<std::string>{"click b selected -1"}));
        EXPECT_EQ(list.SelectedIndex(), 1);
    });
}

TEST(XamlLists, AnItemContainerIsSelectedByATapAndReportsTheChange) {
    run([] {
        driver::Driver d(400, 600);
        muxc::ItemContainer container;
        muxc::Canvas host;
        container.Child(host);
        container.Width(100);
        container.Height(44);
        std::vector<bool> changes;
        // Runs when the value changes, not each time it is set. The second tap on a selected
        // container therefore adds nothing.
        container.RegisterPropertyChangedCallback(
            muxc::ItemContainer::IsSelectedProperty(),
            [&](const mux::DependencyObject& o, const mux::DependencyProperty&) {
                changes.push_back(o.as<muxc::ItemContainer>().IsSelected());
            });
        d.root().Children().Append(container);
        d.frame();
        // The click lands on the child, and the tap has to reach the container from there.
        d.click(host);
        d.advance(1000);  // no double tap
        d.click(host);
        EXPECT_EQ(changes, (std::vector<bool>{true}));
        // Deselecting from code goes through the same callback as a tap.
        container.IsSelected(false);
        EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    });
}

// A click a button inside the container took is the button's: it selects
// nothing, also when it is the second click of a double click.
TEST(XamlLists, AClickOnAButtonInAnItemContainerLeavesItUnselected) {
    run([] {
        driver::Driver d(400, 600);
        muxc::ItemContainer container;
        muxc::StackPanel row;
        muxc::Button button;
        int clicks = 0;
        button.Click([&](const IInspectable&, const mux::RoutedEventArgs&) { ++clicks; });
        button.Width(100);
        button.Height(30);
        row.Children().Append(button);
        container.Child(row);
        container.Width(200);
        container.Height(44);
        d.root().Children().Append(container);
        d.frame();
        d.click(button);
        // Follows with no time in between, so that the two clicks can pair into a double click;
        // the button must still count both.
        d.click(button);
        EXPECT_EQ(clicks, 2);
        EXPECT_FALSE(container.IsSelected());
    });
}

TEST(XamlLists, RowsScrolledOutOfTheViewportAreNotHit) {
    run([] {
        driver::Driver d(400, 600);
        List list(d, 100);
        int taps = 0;
        // Item 12 starts at 12 * 44 = 528, below the viewport's 440 but within the cache that
        // reaches to 660. It is also realised after the scroll, so the same element and its
        // handler serve both clicks.
        auto row = list.repeater.TryGetElement(12).as<muxc::Border>();  // realised below the viewport
        // A Border without a background is not hit by the pointer, so the first check would pass
        // for the wrong reason.
        row.Background(media::SolidColorBrush(argb(0xFFFF0000)));
        row.Tapped([&](const IInspectable&, const mux::Input::TappedRoutedEventArgs&) { ++taps; });
        // Aims at the row's place at 528, which is outside the viewer but still inside the
        // driver's 600 of height.
        d.click(row);
        EXPECT_EQ(taps, 0);
        // Brings the row's top to the top of the viewport, where the same click has to reach it.
        list.viewer.ChangeView(nullptr, 44.0 * 12, nullptr, true);
        d.frame();
        d.click(row);
        EXPECT_EQ(taps, 1);
    });
}

}  // namespace
}  // namespace xaml_tests
