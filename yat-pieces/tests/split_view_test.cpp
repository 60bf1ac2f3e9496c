// The navigation split view: the display mode, the updates a selection sends in
// each mode, mode changes and the rows effect.
#include "split_view_fixture.hpp"
#include "yat/core/piece/descriptor.hpp"

namespace yat::pieces {
namespace {

using namespace split_testing;

// ---- Display mode ---------------------------------------------------------------------------

TEST(NavDisplayMode, FollowsTheCapabilitiesTheOptionsAndTheSizeClass) {
    // The rows' names and results give the order of the fields: split, tabs, adaptive tabs,
    // re-presenting. The fifth is none in every row, so no result here depends on it. The second
    // and third sets differ only in the fourth field: with full the decision follows the window's
    // size class, with part the style and the mode may come apart.
    const NavCapabilities winui{full, full, none, none, none};
    const NavCapabilities follows{full, full, full, full, none};
    const NavCapabilities represents{full, full, full, part, none};
    using SC = std::optional<core::SizeClass>;
    // An empty optional means that no size class is known at all, while 255 marks a single
    // dimension as unknown. Both keep a following view split: "following, narrow, unknown height"
    // gives mode 0 although its width class is the compact 0.
    const SC unknown;
    const SC compact = core::SizeClass{0, 1};
    const SC medium = core::SizeClass{1, 1};
    const SC wide = core::SizeClass{2, 2};
    // Policy 0 is adaptive, 1 tabs and 2 split; an override of 255 means none. The modes are 0
    // split, 1 stacked, 2 tabs and 3 medium tabs. Style and mode are separate columns because they
    // can differ: "re-presenting, split policy" on a compact window keeps style 0 while its mode
    // is 1.
    struct Row {
        const char* name;
        NavCapabilities caps;
        std::uint8_t policy, override_mode;
        SC size;
        std::uint8_t style, mode;
        bool forced;
    };
    // An override is a request, not a guarantee. Asking for 2 without tabs falls back to 0 when
    // split is fully supported and to 1 when it is only partial, and forced stays true in both
    // cases. Partial split support is never enough for mode 0: "split partial" gives 1 with no
    // override, and "override 0 without split" gives 1 as well.
    const Row rows[] = {
        {"winui unknown", winui, 2, 255, unknown, 0, 0, false},
        {"winui compact", winui, 2, 255, compact, 0, 0, false},
        {"winui wide", winui, 2, 255, wide, 0, 0, false},
        {"override 1", winui, 2, 1, wide, 1, 1, true},
        {"override 2", winui, 2, 2, wide, 2, 2, true},
        {"override 2 without tabs", {full, none, none, none, none}, 2, 2, wide, 0, 0, true},
        {"override 2 without tabs or split", {part, none, none, none, none}, 2, 2, wide, 1, 1, true},
        {"split partial", {part, full, none, none, none}, 2, 255, wide, 1, 1, false},
        {"split unsupported", {none, full, none, none, none}, 2, 255, wide, 1, 1, false},
        {"following, compact", follows, 2, 255, compact, 1, 1, false},
        {"following, unknown", follows, 2, 255, unknown, 0, 0, false},
        {"following, medium", follows, 2, 255, medium, 0, 0, false},
        {"adaptive, compact", follows, 0, 255, compact, 2, 2, false},
        {"adaptive, medium", follows, 0, 255, medium, 3, 3, false},
        {"adaptive, wide", follows, 0, 255, wide, 0, 0, false},
        {"adaptive, unknown height", follows, 0, 255, core::SizeClass{0, 255}, 0, 0, false},
        {"adaptive without adaptive tabs", {full, full, none, full, none}, 0, 255, compact, 1, 1, false},
        {"adaptive without tabs counts as split", {full, none, full, full, none}, 0, 255, compact, 1, 1, false},
        {"tabs policy", winui, 1, 255, wide, 1 + 1, 2, false},
        {"re-presenting, adaptive", represents, 0, 255, compact, 2, 2, false},
        {"re-presenting, split policy", represents, 2, 255, compact, 0, 1, false},
        {"re-presenting, tabs policy", {full, full, none, part, none}, 1, 255, wide, 2, 2, false},
        {"re-presenting, forced", represents, 0, 3, wide, 3, 3, true},
        {"override 0 without split", {part, full, none, none, none}, 2, 0, wide, 1, 1, true},
        {"adaptive, not re-presenting", winui, 0, 255, compact, 0, 0, false},
        // The width class decides and the height class only has to be known:
        // a narrow tall window and a wide short one are not the other way round.
        {"following, narrow and tall", follows, 2, 255, core::SizeClass{0, 2}, 1, 1, false},
        {"following, wide and short", follows, 2, 255, core::SizeClass{2, 0}, 0, 0, false},
        {"following, narrow, unknown height", follows, 2, 255, core::SizeClass{0, 255}, 0, 0, false},
        {"adaptive, narrow and tall", follows, 0, 255, core::SizeClass{0, 2}, 2, 2, false},
        {"adaptive, medium and short", follows, 0, 255, core::SizeClass{1, 0}, 3, 3, false},
        {"adaptive, wide and medium height", follows, 0, 255, core::SizeClass{2, 1}, 0, 0, false},
    };
    // The checks are EXPECT and carry the row's name, so one failing row neither hides the rows
    // after it nor leaves doubt about which one failed.
    for (const Row& row : rows) {
        const NavModeDecision got = nav_decide_mode(row.caps, row.policy, row.override_mode, row.size);
        // The cast makes a failure print a number, since a std::uint8_t would be printed as a
        // character.
        EXPECT_EQ(int(got.style), int(row.style)) << row.name;
        EXPECT_EQ(int(got.mode), int(row.mode)) << row.name;
        EXPECT_EQ(got.forced, row.forced) << row.name;
    }
}

// ---- Building ------------------------------------------------------------------------------

TEST_F(SplitViewTest, TheDefaultsShowTheMenuInModeZeroWithNoModeEffectOrHandler) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("");
        const NavSplitHandle handle = build_split(three_rows(selection));
        loop.run_pending();
        ASSERT_EQ(nav_props.size(), 1u);
        EXPECT_EQ(nav_props[0].style, 0);
        EXPECT_TRUE(nav_props[0].automatic);
        EXPECT_TRUE(nav_props[0].sidebar_toggle);
        EXPECT_EQ(nav_props[0].content_column, 0u);
        ASSERT_EQ(menu_props.size(), 1u);
        EXPECT_EQ(menu_props[0].move_action, 2);
        EXPECT_EQ(menu_props[0].rows.titles, (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_TRUE(menu_props[0].rows.ids.empty()) << "no header image";
        EXPECT_EQ(reactive::binding_value_untracked(selection), "a") << "the first row is selected";
        // The order matters: the page is built and pushed before the menu is told its selection.
        // Push carries the page's title and Selected the index of the row, here 0 for "A". Only
        // "a" is built, because outside the tabs a page is made when its row is selected.
        EXPECT_EQ(log, (std::vector<std::string>{"page:A", "Push(A,0)", "menu:Selected(0)"}));
        EXPECT_EQ(built, (std::vector<std::string>{"a"}));
        EXPECT_EQ(back_actions(handle), 1u);

        log.clear();
        // The same report stacks the view in
        // AWindowThatNarrowsStacksTheViewAndWideningSplitsItAgain, which first sets NavRepresent
        // to full. Here the capability is left as the fixture has it, so neither the size class
        // nor the two events that follow may change anything.
        core::report_size_class(core::current_window(), core::SizeClass{0, 1});
        fake->emit(handle.node, core::ev::PaneVisible{false});
        fake->emit(handle.node, core::ev::Mode{2});
        loop.run_pending();
        EXPECT_TRUE(log.empty()) << "no mode effect and no presentation handler";
        // An empty log alone would not show that the view kept its own state. The event carried
        // mode 2, so reading 0 proves that it was not taken over.
        EXPECT_EQ(*handle.selection->mode->read(), 0);
    });
}

// Rows "a" (gated), "b" (gated), "s" (not gated); the update sequence of selecting "b"
// and then "s" after the view was built with "a" selected.
TEST_F(SplitViewTest, SelectingSendsTheUpdatesOfItsMode) {
    // Each row lists the whole log of two selections in turn, so a missing, extra or misplaced
    // update fails. Split and stacked views replace their one page and keep one back action; the
    // tabs have built every page beforehand, so they only show another one and have no back
    // action.
    struct Row {
        const char* name;
        std::uint8_t mode;
        bool column;  // a content column the backend supports in part
        std::optional<bool> unlock;
        std::vector<std::string> to_b;
        std::vector<std::string> to_s;
        std::size_t back_actions_after;
    };
    // With a column, leaving the gated rows for "s" adds Column(0), while going from "a" to "b"
    // does not, as both are gated. The lock counts only in mode 1. There, a locked view has no
    // page for "a" or "b": selecting "b" repeats Gate(1), and selecting "s" has nothing to pop, so
    // its log starts with Column(0) and Gate(0).
    const Row rows[] = {
        {"split", 0, false, std::nullopt,
         {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"},
         {"Pop", "remove", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
        {"stacked", 1, false, std::nullopt,
         {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"},
         {"Pop", "remove", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
        {"tabs", 2, false, std::nullopt, {"ShowPage(1)", "menu:Selected(1)"}, {"ShowPage(2)", "menu:Selected(2)"}, 0},
        {"medium tabs", 3, false, std::nullopt, {"ShowPage(1)", "menu:Selected(1)"}, {"ShowPage(2)", "menu:Selected(2)"}, 0},
        {"split, gate never active", 0, true, false,
         {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"},
         {"Pop", "remove", "Column(0)", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
        {"stacked, locked", 1, true, false,
         {"Gate(1)", "menu:Selected(1)"},
         {"Column(0)", "Gate(0)", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
        {"stacked, unlocked", 1, true, true,
         {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"},
         {"Pop", "remove", "Column(0)", "Gate(0)", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
        {"stacked, column without unlock", 1, true, std::nullopt,
         {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"},
         {"Pop", "remove", "Column(0)", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            // Partial support is enough for the backend to take the column itself, which is why
            // Column updates appear in the log. Without it the view lays the column out beside the
            // page, as WithoutAContentColumnAGatedRowShowsTheColumnBesideItsOwnPage checks.
            if (row.column) caps[Cap::NavContentList] = part;
            const auto selection = selection_cell("a");
            NavSplitView view{.selection = selection};
            view.mode_override = row.mode;
            view = std::move(view).item(item("a", "A")).item(item("b", "B")).item(item("s", "S"));
            if (row.column) {
                view.gate_content = std::make_shared<const std::function<core::BoxedPiece()>>([] { return empty_piece(); });
                view.gate = std::make_shared<const std::function<bool(const std::string&)>>(
                    [](const std::string& key) { return key != "s"; });
            }
            // No unlock binding is a different case from a binding that reads false. Without one,
            // a stacked view with a column never sends Gate and behaves as if unlocked; with false
            // it holds back the page of a gated row.
            if (row.unlock) view.unlock = reactive::make_binding_cell(reactive::create_signal(*row.unlock));
            const NavSplitHandle handle = build_split(std::move(view));
            loop.run_pending();
            // Drops what building logged, so that the comparison below sees the selection's
            // updates only. The log is cleared again before each further step for the same reason.
            log.clear();
            reactive::binding_write(selection, std::string("b"));
            loop.run_pending();
            EXPECT_EQ(log, row.to_b) << row.name;
            log.clear();
            reactive::binding_write(selection, std::string("s"));
            loop.run_pending();
            EXPECT_EQ(log, row.to_s) << row.name;
            EXPECT_EQ(back_actions(handle), row.back_actions_after) << row.name;
            log.clear();
            // Writing the key that is already selected must not replace the page, which would lose
            // whatever state the page holds.
            reactive::binding_write(selection, std::string("s"));
            loop.run_pending();
            EXPECT_TRUE(log.empty()) << row.name << ": selecting the selected row again";
        });
    }
}

// Calls select_row directly instead of writing the binding, so the updates are checked without
// running the loop in between. The first call has a page to drop and logs Pop and remove; the
// second finds none, and only the menu is told again that nothing is selected.
TEST_F(SplitViewTest, AnUnknownOrEmptyKeyClearsTheSidebarSelection) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("b");
        const NavSplitHandle handle = build_split(three_rows(selection));
        loop.run_pending();
        log.clear();
        select_row(*handle.selection, "zzz");
        EXPECT_EQ(log, (std::vector<std::string>{"Pop", "remove", "menu:Selected(-)"}));
        EXPECT_EQ(*handle.selection->selected->read(), std::nullopt);
        // The back action belongs to the page on show. With the page gone it has to go too, or it
        // would act on a view that has nothing to go back from.
        EXPECT_EQ(back_actions(handle), 0u);
        log.clear();
        select_row(*handle.selection, "");
        EXPECT_EQ(log, (std::vector<std::string>{"menu:Selected(-)"}));
    });
}

TEST_F(SplitViewTest, WithoutAContentColumnAGatedRowShowsTheColumnBesideItsOwnPage) {
    run([&](auto& loop) {
        start_split(1000.0, 600.0);
        const auto title = reactive::create_signal(std::string("Tags"));
        const auto selection = selection_cell("a");
        std::vector<NodeId> columns, pages_built;
        // Gives an empty piece that notes its node each time it is built. The vectors therefore
        // count the builds, and their last entries are the nodes now in the tree. The capture
        // refers to the caller's vector, not to the parameter, so it stays valid after this lambda
        // returns.
        const auto marked = [](std::vector<NodeId>& into) -> core::BoxedPiece {
            return core::box_piece(core::PieceDescriptor(empty_piece()).push_on_built([&into](NodeId n) { into.push_back(n); }));
        };
        NavSplitView view;
        view.selection = selection;
        view = std::move(view).item(NavItem("a", "A").with_content([&] { return marked(pages_built); }));
        // The title is computed from a signal so that it can change while the page is on show,
        // which the end of the test relies on.
        view = std::move(view).item(NavItem("t", computed([=] { return title.get(); })).with_content([this] {
            built.push_back("t");
            return empty_piece();
        }));
        view.gate = std::make_shared<const std::function<bool(const std::string&)>>(
            [](const std::string& key) { return key == "a"; });
        view.gate_content = std::make_shared<const std::function<core::BoxedPiece()>>([&] { return marked(columns); });
        view.gate_width = 300.0;
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        EXPECT_EQ(handle.column_page, NodeId::none()) << "no column of the backend's";
        ASSERT_EQ(columns.size(), 1u);
        ASSERT_EQ(pages_built.size(), 1u);
        // The nearest container of both is one row of two: the column, then the row's own page.
        std::vector<NodeId> above_column;
        for (auto n = tree->parent(columns[0]); n; n = tree->parent(*n)) above_column.push_back(*n);
        // Climbs from the page until it meets an ancestor of the column, which is the nearest
        // container they share. Looking for it this way leaves the test independent of how many
        // wrappers lie between that container and either piece.
        std::optional<NodeId> region = tree->parent(pages_built[0]);
        while (region && std::ranges::find(above_column, *region) == above_column.end()) region = tree->parent(*region);
        ASSERT_TRUE(region);
        EXPECT_EQ(tree->kind(*region), "yat.container");
        EXPECT_EQ(tree->child_count(*region), 2u);
        // Frames exist only after a layout pass, so each change of the arrangement is followed by
        // one before any frame is read.
        core::relayout();
        const auto column = tree->frame(columns[0]);
        const auto own = tree->frame(pages_built[0]);
        ASSERT_TRUE(column && own);
        EXPECT_EQ(column->width, 300.0);
        // The column is 300 wide and the gap is 8, so the page starts 308 to the right of the
        // column's left edge.
        EXPECT_EQ(own->x - column->x, 308.0) << "spacing 8";
        EXPECT_GT(own->width, 0.0) << "the page takes what the column leaves";

        // A compact window has no room for both side by side: the column stands above the page.
        core::report_size_class(core::current_window(), core::SizeClass{0, 1});
        loop.run_pending();
        // Changing the arrangement builds both pieces anew instead of moving them, so the nodes at
        // index 0 are stale from here on and index 1 has to be read.
        ASSERT_EQ(columns.size(), 2u) << "built again";
        ASSERT_EQ(pages_built.size(), 2u);
        core::relayout();
        const auto above = tree->frame(columns[1]);
        const auto below = tree->frame(pages_built[1]);
        ASSERT_TRUE(above && below);
        EXPECT_EQ(above->x, below->x);
        EXPECT_EQ(above->width, below->width) << "both as wide as the page";
        // The page starts no higher than the column's bottom edge plus the gap of 8. This is a
        // lower bound, so extra room between the two is accepted.
        EXPECT_GE(below->y, above->y + above->height + 8.0);
        core::report_size_class(core::current_window(), core::SizeClass{2, 1});
        loop.run_pending();
        EXPECT_EQ(columns.size(), 3u) << "side by side again";

        reactive::binding_write(selection, std::string("t"));
        loop.run_pending();
        EXPECT_EQ(built, (std::vector<std::string>{"t"})) << "a row that is not gated builds its own page";
        EXPECT_EQ(columns.size(), 3u) << "and no column";
        log.clear();
        title.set("Labels");
        loop.run_pending();
        // Row "t" is index 1 and is selected, so a new title has two receivers: the page on show
        // and the menu. The number in Rows is the selected row; the rows that changed are listed
        // in the recorded update, checked below.
        EXPECT_EQ(log, (std::vector<std::string>{"SetTitle(Labels)", "menu:Rows(1)"}));
        ASSERT_FALSE(menu_rows.empty());
        EXPECT_EQ(menu_rows.back().changed, (std::vector<std::uint64_t>{1}));
    });
}

// Rows "a", "b" and "c" with no builder of their own (the fallback's; "a" and
// "b" gated), and "t" with one: a selection from "a" to the next row keeps the
// page only when the fallback is shared and the rows' gates agree.
TEST_F(SplitViewTest, ASharedFallbackKeepsItsPageBetweenTheRowsItServesAlike) {
    // Starting from "a", each row changes one condition for keeping the page: whether the fallback
    // is shared, whether the gates agree, and whether the target has a builder of its own. Only
    // the first row meets them all, and there the page is just given a new title.
    struct Row {
        const char* name;
        bool shared;
        std::string to;
        std::vector<std::string> log;
        std::vector<std::string> built;  // fallback pages, by key, after the one of "a"
        std::size_t columns;             // the gated rows' columns built, the one of "a" with them
    };
    const Row rows[] = {
        {"shared, gated alike", true, "b", {"SetTitle(B)", "menu:Selected(1)"}, {}, 1},
        {"not shared", false, "b", {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"}, {"b"}, 2},
        {"shared, gated otherwise", true, "c", {"Pop", "remove", "page:C", "Push(C,0)", "menu:Selected(2)"}, {"c"}, 1},
        {"shared, a row of its own", true, "t", {"Pop", "remove", "page:T", "Push(T,0)", "menu:Selected(3)"}, {}, 1},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split(1000.0, 600.0);
            const auto selection = selection_cell("a");
            std::vector<std::string> fallback_built;
            std::size_t columns = 0;
            NavSplitView view{.selection = selection};
            view = std::move(view).item(NavItem("a", "A")).item(NavItem("b", "B")).item(NavItem("c", "C")).item(item("t", "T"));
            view.content_fallback = std::make_shared<const std::function<core::BoxedPiece(const std::string&)>>(
                [&](const std::string& key) {
                    // Noting the key tells a page that was built again from one that was kept,
                    // which the view's log alone would show only indirectly.
                    fallback_built.push_back(key);
                    return empty_piece();
                });
            view.fallback_shared = row.shared;
            view.gate = std::make_shared<const std::function<bool(const std::string&)>>(
                [](const std::string& key) { return key == "a" || key == "b"; });
            view.gate_content = std::make_shared<const std::function<core::BoxedPiece()>>([&] {
                ++columns;
                return empty_piece();
            });
            const NavSplitHandle handle = build_split(std::move(view));
            loop.run_pending();
            ASSERT_EQ(fallback_built, (std::vector<std::string>{"a"})) << row.name;
            log.clear();
            // Forgets the page of "a", so that only the fallback pages built by the selection
            // count. The column counter is not reset, which is why the expected numbers include
            // the first column.
            fallback_built.clear();
            reactive::binding_write(selection, row.to);
            loop.run_pending();
            EXPECT_EQ(log, row.log) << row.name;
            EXPECT_EQ(fallback_built, row.built) << row.name;
            EXPECT_EQ(columns, row.columns) << row.name;
            const auto pages = handle.selection->pages->read();
            ASSERT_EQ(pages->size(), 1u) << row.name;
            // The record must name the new row even when the page was kept. In the first case
            // nothing is built, yet the one record has to change from "a" to "b", or later lookups
            // by row would find the wrong key.
            EXPECT_EQ(pages->back().row_id, row.to) << row.name;
            EXPECT_EQ(back_actions(handle), 1u) << row.name;
        });
    }
}

// ---- Mode changes ---------------------------------------------------------------------------

TEST_F(SplitViewTest, LeavingTheTabsKeepsTheSelectedPageAndOneBackAction) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("b");
        NavSplitView view = three_rows(selection);
        // Mode 3 is a form of the tabs, so all three pages are built at once, in row order,
        // although only "b" is selected.
        view.mode_override = 3;
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        ASSERT_EQ(pages(handle), 3u);
        EXPECT_EQ(built, (std::vector<std::string>{"a", "b", "c"}));

        log.clear();
        nav_apply_presentation(handle.presentation, 2);
        EXPECT_TRUE(log.empty()) << "3 to 2 touches no page";
        EXPECT_EQ(pages(handle), 3u);

        // Leaving the tabs removes the pages of "a" and "c", hence the two removals. The page of
        // "b" is neither popped nor pushed, so it survives the change with its state.
        nav_apply_presentation(handle.presentation, 0);
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"remove", "remove"}));
        ASSERT_EQ(pages(handle), 1u);
        EXPECT_EQ(handle.selection->pages->read()->front().row_id, "b");
        EXPECT_EQ(back_actions(handle), 1u);
        EXPECT_EQ(handle.presentation.mode_signal.get_untracked(), 0);
        EXPECT_TRUE(*handle.selection->context.flag->read());

        log.clear();
        nav_apply_presentation(handle.presentation, 2);
        loop.run_pending();
        // ShowPage counts positions among the pages, Selected counts rows. Only "b" is left, at
        // position 0, so the new page of "a" comes to position 1 while its row is 0. Each page is
        // shown as it is added, and then "b" is restored with ShowPage(0) and Selected(1). The
        // page of "c" follows at position 2 in the same way.
        EXPECT_EQ(log, (std::vector<std::string>{"page:A", "ShowPage(1)", "menu:Selected(0)", "ShowPage(0)",
                                                 "menu:Selected(1)", "page:C", "ShowPage(2)", "menu:Selected(2)",
                                                 "ShowPage(0)", "menu:Selected(1)"}));
        EXPECT_EQ(pages(handle), 3u);
    });
}

TEST_F(SplitViewTest, AWindowThatNarrowsStacksTheViewAndWideningSplitsItAgain) {
    run([&](auto& loop) {
        start_split();
        // Full support makes the view follow the size class itself and send DisplayMode. With
        // partial support the backend chooses and reports back, as in the next test.
        caps[Cap::NavRepresent] = full;
        const auto selection = selection_cell("");
        const NavSplitHandle handle = build_split(three_rows(selection));
        loop.run_pending();
        log.clear();
        const NodeId window = core::current_window();
        core::report_size_class(window, core::SizeClass{0, 1});
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"DisplayMode(1)"}));
        EXPECT_EQ(*handle.selection->mode->read(), 1);
        log.clear();
        // Only the height class differs from the report before, and the width class decides, so
        // the mode stays 1 and nothing may be sent.
        core::report_size_class(window, core::SizeClass{0, 2});
        loop.run_pending();
        EXPECT_TRUE(log.empty()) << "the same mode";
        core::report_size_class(window, core::SizeClass{1, 1});
        loop.run_pending();
        // Going between stacked and split sends the mode alone. The page is neither built again
        // nor removed, and its one back action stays.
        EXPECT_EQ(log, (std::vector<std::string>{"DisplayMode(0)"}));
        EXPECT_EQ(pages(handle), 1u);
        EXPECT_EQ(back_actions(handle), 1u);
    });
}

TEST_F(SplitViewTest, ABackendThatRepresentsReportsTheModeItChose) {
    run([&](auto& loop) {
        start_split();
        caps[Cap::NavRepresent] = part;
        const auto selection = selection_cell("a");
        const NavSplitHandle handle = build_split(three_rows(selection));
        loop.run_pending();
        // The backend's report is taken over as the mode, and the pages have to follow: mode 2 is
        // the tabs, so the rows not yet visited get their pages and one becomes three.
        fake->emit(handle.node, core::ev::Mode{2});
        loop.run_pending();
        EXPECT_EQ(*handle.selection->mode->read(), 2);
        EXPECT_EQ(pages(handle), 3u);
        // A visible pane means that the split is on show, so this event alone brings mode 0 back
        // and the pages shrink to the selected one.
        fake->emit(handle.node, core::ev::PaneVisible{true});
        loop.run_pending();
        EXPECT_EQ(*handle.selection->mode->read(), 0);
        EXPECT_EQ(pages(handle), 1u);
    });
}

// ---- The rows effect ----------------------------------------------------------------------

TEST_F(SplitViewTest, TheMenuHearsOnlyRowsThatShowDifferently) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("a");
        const auto same_title = reactive::create_signal(false);
        const auto section_id = reactive::create_signal(std::string("tools"));
        const auto section_title = reactive::create_signal(std::string("Tools"));
        const auto badge = reactive::create_signal(std::string());
        NavSplitView view;
        view.selection = selection;
        view = std::move(view).item(item("a", "A"));
        // Both branches give "B" on purpose: setting the signal makes the title compute again, but
        // to an equal value, which must not reach the menu.
        view = std::move(view).item(NavItem("b", computed([=] { return same_title.get() ? std::string("B") : std::string("B"); })));
        // The closure reads the section id directly, so a new id runs it again and makes new
        // items. Section title and badge are read in functions of their own. The effect therefore
        // has to compare what the rows show, not whether the items were made anew.
        view = std::move(view).item(NavItemsClosure([=] {
            std::vector<NavItem> out;
            out.push_back(NavItem("c", std::string("C")).with_section(section_id.get(), computed([=] { return section_title.get(); })));
            out.push_back(NavItem("d", std::string("D")).with_badge([=] { return badge.get(); }));
            return out;
        }));
        build_split(std::move(view));
        loop.run_pending();
        log.clear();

        same_title.set(true);
        section_id.set("elsewhere");
        loop.run_pending();
        EXPECT_TRUE(log.empty()) << "the same title again, a section id alone";

        badge.set("5");
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"menu:Rows(0)"}));
        ASSERT_EQ(menu_rows.size(), 1u);
        // Rows are counted across single items and closures alike: "a" is 0, "b" 1, "c" 2 and "d"
        // 3, so the badge of "d" is a change of row 3.
        EXPECT_EQ(menu_rows[0].changed, (std::vector<std::uint64_t>{3}));
        EXPECT_EQ(menu_rows[0].rows.badges[3], std::optional<std::string>("5"));

        section_title.set("Tools and more");
        loop.run_pending();
        ASSERT_EQ(menu_rows.size(), 2u);
        // An empty optional stands for no list of changed rows, unlike the badge change above,
        // which named its one row.
        EXPECT_EQ(menu_rows[1].changed, std::nullopt) << "a header title changed";
    });
}

TEST_F(SplitViewTest, ASelectedRowThatGoesAwayIsDroppedUnlessKeptAndThePageFollows) {
    struct Row {
        const char* name;
        std::uint8_t mode;
        bool keep;
        std::vector<std::string> expected;
        std::string selection;
        std::size_t pages;
    };
    // When "c" goes, a split view falls back to the first row, and Rows already carries that
    // selection, 0, before the page of "a" is built. A stacked view selects nothing and ends
    // without a page. A kept key stays selected with its page although it is no row any more, so
    // the menu gets Rows(-).
    const Row rows[] = {
        {"split", 0, false, {"remove", "menu:Rows(0)", "page:A", "Push(A,0)", "menu:Selected(0)"}, "a", 1},
        {"stacked", 1, false, {"remove", "menu:Rows(-)", "menu:Selected(-)", "menu:Selected(-)"}, "", 0},
        {"kept", 0, true, {"menu:Rows(-)"}, "c", 1},
        {"kept, stacked", 1, true, {"menu:Rows(-)"}, "c", 1},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            const auto selection = selection_cell("c");
            const auto ids = reactive::create_signal(std::vector<std::string>{"a", "b", "c"});
            NavSplitView view;
            view.selection = selection;
            view.mode_override = row.mode;
            view = std::move(view).item(rows_of(ids));
            if (row.keep)
                view.keep_page = std::make_shared<const std::function<bool(const std::string&)>>(
                    [](const std::string& key) { return key == "c"; });
            const NavSplitHandle handle = build_split(std::move(view));
            loop.run_pending();
            log.clear();
            ids.set({"a", "b"});
            loop.run_pending();
            EXPECT_EQ(log, row.expected) << row.name;
            EXPECT_EQ(reactive::binding_value_untracked(selection), row.selection) << row.name;
            EXPECT_EQ(pages(handle), row.pages) << row.name;
        });
    }
}

TEST_F(SplitViewTest, ARowThatGoesAndReturnsIsBuiltAFreshPageWhenSelectedAgain) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("c");
        const auto ids = reactive::create_signal(std::vector<std::string>{"a", "b", "c"});
        const NavSplitHandle handle = build_split(rows_view(selection, ids));
        loop.run_pending();
        ASSERT_EQ(pages(handle), 1u);
        const NodeId first = handle.selection->pages->read()->front().node;
        // Node and scope are copied now because the record disappears with the page, and both have
        // to be checked afterwards.
        const ScopeKey first_scope = handle.selection->pages->read()->front().scope;

        ids.set({"a", "b"});
        loop.run_pending();
        EXPECT_FALSE(tree->contains(first));
        // Removing the node is not enough: the scope of the page must end as well, or its effects
        // would go on running for a page that is gone.
        EXPECT_FALSE(reactive::scope_is_alive(first_scope));
        ids.set({"a", "b", "c"});
        loop.run_pending();
        // Cleared only after "c" has returned, so that the list holds just what the new selection
        // builds.
        built.clear();
        reactive::binding_write(selection, std::string("c"));
        loop.run_pending();
        EXPECT_EQ(built, std::vector<std::string>{"c"});
        ASSERT_EQ(pages(handle), 1u);
        EXPECT_NE(handle.selection->pages->read()->front().node, first);
    });
}

TEST_F(SplitViewTest, ASelectionThatIsNoRowIsCorrectedByTheNextChangeOfTheRowsOnly) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("b");
        const auto ids = reactive::create_signal(std::vector<std::string>{"a", "b", "c"});
        const NavSplitHandle handle = build_split(rows_view(selection, ids));
        loop.run_pending();
        // Selecting an unknown key drops the page but leaves the binding as it was written. The
        // correction waits for the rows to change: then "zzz" is found to be no row, and the first
        // row, "a", takes its place.
        reactive::binding_write(selection, std::string("zzz"));
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "zzz") << "a selection alone is not checked";
        EXPECT_EQ(pages(handle), 0u);
        ids.set({"a", "c"});
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "a") << "dropped, then the first row";
        EXPECT_EQ(pages(handle), 1u);
    });
}

TEST_F(SplitViewTest, InTheTabsMovedRowsReorderTheirPagesOnce) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("b");
        const auto ids = reactive::create_signal(std::vector<std::string>{"a", "b", "c"});
        NavSplitView view;
        view.selection = selection;
        view.mode_override = 2;
        view = std::move(view).item(rows_of(ids));
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        EXPECT_EQ(built, (std::vector<std::string>{"a", "b", "c"}));
        log.clear();
        ids.set({"b", "c", "a"});
        loop.run_pending();
        // ReorderPages lists, for each new position, the old one: "b" was at 1, "c" at 2 and "a"
        // at 0. All moves go out in one update. The selected "b" is now first, so both the page
        // shown and the menu's selection become 0.
        EXPECT_EQ(log, (std::vector<std::string>{"menu:Rows(0)", "ReorderPages(1,2,0)", "ShowPage(0)", "menu:Selected(0)"}));
        std::vector<std::string> order;
        for (const NavPageRecord& record : *handle.selection->pages->read()) order.push_back(record.row_id);
        EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
        EXPECT_EQ(built.size(), 3u) << "no page was built again";

        log.clear();
        ids.set({"b", "c", "a", "d"});
        loop.run_pending();
        // As when the tabs are entered, the new page is shown as it is added, here at position 3,
        // and then the selected "b" is restored at 0.
        EXPECT_EQ(log, (std::vector<std::string>{"menu:Rows(0)", "page:D", "ShowPage(3)", "menu:Selected(3)",
                                                 "ShowPage(0)", "menu:Selected(0)"}))
            << "a new row gets its page at the end, in row order";
    });
}

}  // namespace
}  // namespace yat::pieces
