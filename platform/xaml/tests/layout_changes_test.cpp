// What a change lays out again: the changed element where its size holds, its
// ancestors only as far as what they need changes, and a window that shows
// what one built with the change from the start shows.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "xaml_fixture.hpp"
#include "yat/platform/xaml/lists.hpp"

namespace xaml_tests {
namespace {

muxc::TextBlock text(const char16_t* words) {
    muxc::TextBlock block;
    block.Text(words);
    return block;
}

// A size of 0 or less leaves that property unset, so box(120, 0) is 120 wide and as high as its
// child makes it, and box(0, 0) has no size of its own.
muxc::Border box(double w, double h) {
    muxc::Border b;
    if (w > 0) b.Width(w);
    if (h > 0) b.Height(h);
    return b;
}

// Each row has a fixed size of 300 by 24, so longer words inside it cannot change what the row
// asks of the list. That is what lets the second layout stop at the row, and the run counters
// prove that it does.
TEST(XamlLayoutChanges, ADeepChangeWhoseSizeHoldsLaysOutOnlyItsRow) {
    run([] {
        driver::Driver d(400, 600);
        muxc::StackPanel list;
        std::vector<muxc::TextBlock> words;
        int resized = 0;
        for (int i = 0; i < 20; ++i) {
            muxc::Border row = box(300, 24);
            muxc::Grid cell;
            words.push_back(text(u"row"));
            cell.Children().Append(words.back());
            row.Child(cell);
            // Only the rows are watched. The first layout raises this event as well, which is why
            // the counter goes back to zero before the change.
            row.SizeChanged([&](auto&&, auto&&) { ++resized; });
            list.Children().Append(row);
        }
        d.root().Children().Append(list);
        d.frame();
        resized = 0;
        // The counters keep running from the first layout on, so only the difference between two
        // readings tells what the change cost.
        const driver::LayoutRuns before = driver::layout_runs();
        words[7].Text(u"a row of longer words");
        d.frame();
        const driver::LayoutRuns after = driver::layout_runs();
        EXPECT_EQ(after.measures - before.measures, 3u) << "the text, its cell and its row, not the list or the root";
        EXPECT_EQ(after.arranges - before.arranges, 3u) << "the row in its slot, its cell and its text";
        EXPECT_EQ(resized, 0);
        // The wider desired size shows that the changed text really was measured again. Without
        // this check, a layout that ignored the new words could still pass the slot and resize
        // checks.
        EXPECT_GT(words[7].DesiredSize().Width, words[6].DesiredSize().Width);
        // Rows stand 24 apart with no spacing, so the row at index 7 starts at 7 * 24 = 168. The
        // text fills its cell, and so its slot stays 300 by 24 however long its words are.
        EXPECT_EQ(slot_of(words[7], d.root()), Slot(0, 7 * 24, 300, 24));
    });
}

// Each case builds its tree as it is before the change, or as the change
// leaves it; the tree changed in place must lie and look as the one built so.
TEST(XamlLayoutChanges, AChangedTreeLiesAsOneBuiltChanged) {
    struct Case {
        const char* name;
        // The tree (changed from the start, or not) and what changes it.
        std::function<std::pair<mux::UIElement, std::function<void()>>(bool changed)> build;
    };
    // In each case the value set when changed is true must equal the one its closure sets later.
    // If the two drift apart, the comparison fails though the layout is right.
    const Case cases[] = {
        {"a word grows in a row and moves the words after it",
         [](bool changed) {
             muxc::StackPanel row;
             row.Orientation(muxc::Orientation::Horizontal);
             auto first = text(changed ? u"a longer first word" : u"a");
             row.Children().Append(first);
             row.Children().Append(text(u"second"));
             row.Children().Append(text(u"third"));
             // The closure copies the element handle, not the element, so it still reaches the
             // text inside the tree after the builder has returned.
             return std::pair<mux::UIElement, std::function<void()>>{row, [=] { first.Text(u"a longer first word"); }};
         }},
        {"an Auto column grows and the star column beside it wraps into more lines",
         [](bool changed) {
             muxc::Grid grid;
             grid.Width(300);
             muxc::ColumnDefinition fit, rest;
             fit.Width({0, mux::GridUnitType::Auto});
             grid.ColumnDefinitions().Append(fit);
             // The second column keeps its default width and takes what the Auto column leaves of
             // 300. A longer label therefore narrows the body text, which has to be measured again
             // though nothing on it was set.
             grid.ColumnDefinitions().Append(rest);
             auto label = text(changed ? u"a label that takes room" : u"label");
             auto body = text(u"words that wrap within what the label leaves of the grid's width");
             body.TextWrapping(mux::TextWrapping::Wrap);
             muxc::Grid::SetColumn(body, 1);
             grid.Children().Append(label);
             grid.Children().Append(body);
             return std::pair<mux::UIElement, std::function<void()>>{grid,
                                                                      [=] { label.Text(u"a label that takes room"); }};
         }},
        {"a child moves to another column",
         [](bool changed) {
             muxc::Grid grid;
             for (int i = 0; i < 3; ++i) {
                 muxc::ColumnDefinition c;
                 c.Width({50, mux::GridUnitType::Pixel});
                 grid.ColumnDefinitions().Append(c);
             }
             // The three columns start at 0, 50 and 100, so the box moves by 100 while its own
             // size stays the same.
             auto moved = box(20, 20);
             // The fill makes the move show in the rendered picture too, since a border without a
             // brush would leave only the tree dump to compare.
             moved.Background(media::SolidColorBrush(argb(0xff204080)));
             muxc::Grid::SetColumn(moved, changed ? 2 : 0);
             grid.Children().Append(moved);
             return std::pair<mux::UIElement, std::function<void()>>{grid, [=] { muxc::Grid::SetColumn(moved, 2); }};
         }},
        {"a child of no size collapses and takes its spacing with it",
         [](bool changed) {
             muxc::StackPanel stack;
             stack.Spacing(10);
             // This box adds nothing to the height but still counts for spacing. The last box lies
             // at 20 + 10 + 0 + 10 = 40 before the change and at 20 + 10 = 30 once this one is
             // collapsed.
             auto empty = box(0, 0);
             if (changed) empty.Visibility(mux::Visibility::Collapsed);
             stack.Children().Append(box(40, 20));
             stack.Children().Append(empty);
             auto last = box(40, 20);
             last.Background(media::SolidColorBrush(argb(0xff802040)));
             stack.Children().Append(last);
             return std::pair<mux::UIElement, std::function<void()>>{
                 stack, [=] { empty.Visibility(mux::Visibility::Collapsed); }};
         }},
        {"an element takes another place on a canvas",
         [](bool changed) {
             muxc::Canvas canvas;
             canvas.Width(200);
             canvas.Height(100);
             // The left position here has to match the 120 that the closure sets, and the size is
             // the same in both trees, so only the place differs.
             auto r = rectangle(0xff208040, changed ? 120 : 10, 10, 30, 30);
             canvas.Children().Append(r);
             return std::pair<mux::UIElement, std::function<void()>>{canvas, [=] { muxc::Canvas::SetLeft(r, 120); }};
         }},
        {"a wrapped text takes more lines and moves what is below it",
         [](bool changed) {
             muxc::StackPanel stack;
             // The height is left open so that the border grows with its wrapped text and pushes
             // down the text below.
             muxc::Border frame = box(120, 0);
             const char16_t* more = u"enough words to take three or four lines at this width";
             auto words = text(changed ? more : u"two words");
             words.TextWrapping(mux::TextWrapping::Wrap);
             frame.Child(words);
             stack.Children().Append(frame);
             stack.Children().Append(text(u"below"));
             return std::pair<mux::UIElement, std::function<void()>>{stack, [=] { words.Text(more); }};
         }},
        {"a scroll viewer's content grows past its view and shows its bar",
         [](bool changed) {
             muxc::ScrollViewer viewer;
             viewer.Width(200);
             viewer.Height(100);
             muxc::StackPanel rows;
             // At 40 the content fits the view of 100, and at 400 it does not, so the change
             // crosses the point where scrolling starts.
             auto tall = box(150, changed ? 400 : 40);
             rows.Children().Append(tall);
             viewer.Content(rows);
             return std::pair<mux::UIElement, std::function<void()>>{viewer, [=] { tall.Height(400); }};
         }},
    };
    run([&] {
        driver::Driver d(400, 300);
        // Lays out the tree once before applying the change, so the change meets sizes and slots
        // that already exist. Both trees go through the same root and the same steps, which leaves
        // the way they were built as the only difference.
        auto shown = [&](const mux::UIElement& tree, const std::function<void()>& change) {
            d.root().Children().Clear();
            d.root().Children().Append(tree);
            d.frame();
            // The tree built changed comes with a null function, which is empty and must not be
            // called.
            if (change) change();
            d.advance(100);
            return std::pair{d.dump_tree(), d.render_png()};
        };
        for (const Case& c : cases) {
            auto [before, change] = c.build(false);
            auto changed_in_place = shown(before, change);
            // Only the tree is taken from this build, and its change is dropped because the tree
            // already has it.
            auto built_changed = shown(c.build(true).first, nullptr);
            EXPECT_EQ(changed_in_place.first, built_changed.first) << c.name;
            // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of both images.
            EXPECT_TRUE(changed_in_place.second == built_changed.second) << c.name << ": the pixels differ";
        }
    });
}

TEST(XamlLayoutChanges, SizeChangedComesWhereSizesChangedInTreeOrderThenLoaded) {
    run([] {
        driver::Driver d(400, 300);
        std::vector<std::string> events;
        // The name is copied into both handlers because the parameter is gone when they run. The
        // event list is held by reference and has to outlive the elements' events.
        auto watch = [&](const mux::FrameworkElement& e, std::string name) {
            e.SizeChanged([&events, name](auto&&, auto&&) { events.push_back("size " + name); });
            e.Loaded([&events, name](auto&&, auto&&) { events.push_back("loaded " + name); });
        };
        muxc::StackPanel outer;
        muxc::Border framed;
        muxc::StackPanel line;
        line.Orientation(muxc::Orientation::Horizontal);
        auto first = text(u"a");
        auto second = text(u"b");
        auto fixed = box(50, 20);
        line.Children().Append(first);
        line.Children().Append(second);
        framed.Child(line);
        outer.Children().Append(framed);
        outer.Children().Append(fixed);
        watch(outer, "outer");
        watch(framed, "framed");
        watch(line, "line");
        watch(first, "first");
        watch(second, "second");
        watch(fixed, "fixed");
        d.root().Children().Append(outer);
        // The first layout raises size and loaded events for all the watched elements, so they are
        // cleared to leave only what the change causes.
        d.frame();
        events.clear();
        // The first word grows (the second only moves), and a third comes.
        first.Text(u"a longer word");
        auto third = text(u"c");
        // Watching starts before the text joins the tree, so that its first size and its loading
        // are both recorded.
        watch(third, "third");
        line.Children().Append(third);
        d.frame();
        // The wider line widens its parents, and parents report before their children. The second
        // text only moves and the fixed box keeps its size, so neither appears. The new text goes
        // from no size to its first one, and its loading follows after all the size events.
        EXPECT_EQ(events, (std::vector<std::string>{"size outer", "size framed", "size line", "size first", "size third",
                                                    "loaded third"}));
    });
}

}  // namespace
}  // namespace xaml_tests
