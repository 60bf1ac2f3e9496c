// The navigation split view: routes, back, restoring and saving, the menu,
// progress and the widths the layout gives.
#include "split_view_fixture.hpp"

namespace yat::pieces {
namespace {

using namespace split_testing;

// ---- Routes, back, restoring and saving ------------------------------------------------------

TEST_F(SplitViewTest, TheRouteHostsOneSegmentIsTheSelectedRow) {
    // Starts on "b", the middle row, so that a refused call which wrongly fell back to the first
    // row or to none would show in the selection.
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("b");
        const NavSplitHandle handle = build_split(three_rows(selection));
        // Lets the effects queued by the build run before the host is questioned.
        loop.run_pending();
        const core::NavHost& host = handle.route_host;
        ASSERT_TRUE(handle.host_id);
        EXPECT_EQ(host.current_segment(), "b");
        EXPECT_EQ(host.current_path(), (std::vector<std::string>{"b"}));
        EXPECT_FALSE(host.navigate_to("zzz"));
        EXPECT_FALSE(host.push_segment("zzz"));
        EXPECT_FALSE(host.push_segment("")) << "no row has the empty key";
        EXPECT_EQ(reactive::binding_value_untracked(selection), "b") << "a refused segment changes nothing";
        EXPECT_TRUE(host.push_segment("c"));
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c");
        // The empty path is accepted although the empty segment was refused above: navigating to
        // it clears the selection, and current_path() is then an empty list, not a list holding
        // one empty string.
        EXPECT_TRUE(host.navigate_to(""));
        EXPECT_EQ(reactive::binding_value_untracked(selection), "");
        EXPECT_TRUE(host.current_path().empty());
        EXPECT_FALSE(host.go_back()) << "nothing selected: an enclosing host may take the step";
        // Selects a row again so that the same go_back() can be seen succeeding. It returns true
        // when it had a selection to clear and false when it had none.
        EXPECT_TRUE(host.navigate_to("a"));
        EXPECT_TRUE(host.go_back());
        EXPECT_EQ(reactive::binding_value_untracked(selection), "");
        // Built with no priority in context and no gate around it, the host has priority 0, order
        // 0 and is enabled. The next test changes each of these.
        EXPECT_EQ(host.priority(), 0u);
        EXPECT_TRUE(host.is_enabled());
        EXPECT_EQ(host.order, 0u);
    });
}

TEST_F(SplitViewTest, TheRouteHostTakesItsPriorityGatesAndOrderFromWhereItWasBuilt) {
    run([&](auto& loop) {
        start_split();
        // Has to be in the context before the view is built below, since the host takes its
        // priority from where it is built.
        reactive::provide_context(reactive::current_owner(), std::make_shared<NavPriority>(NavPriority{7}));
        bool open = true;
        // Captures the flag by reference, so turning `open` off later changes the gate's answer
        // without a rebuild.
        const NavGate gate = std::make_shared<const std::function<bool()>>([&open] { return open; });
        // The gate surrounds just the build, and with_nav_gate has returned before the checks run.
        // The host must therefore have kept the gate, which the last is_enabled() check confirms.
        NavSplitHandle handle = with_nav_gate(gate, std::nullopt, [&] { return build_split(three_rows(selection_cell(""))); });
        loop.run_pending();
        EXPECT_EQ(handle.route_host.priority(), 7u);
        // Order is 1 inside one gate, against 0 for the ungated host of the test before.
        EXPECT_EQ(handle.route_host.order, 1u);
        EXPECT_TRUE(handle.route_host.is_enabled());
        open = false;
        EXPECT_FALSE(handle.route_host.is_enabled());

        NavSplitView unregistered = three_rows(selection_cell(""));
        // A view that opts out of routes is still built, but its handle carries no host id.
        unregistered.route_host = false;
        EXPECT_FALSE(build_split(std::move(unregistered)).host_id);
    });
}

TEST_F(SplitViewTest, AViewThatAnswersRoutesRegistersTheSidebarIdWhileItsOwnerLives) {
    run([&](auto&) {
        start_split();
        const NodeId window = core::current_window();
        // Counts the registrations of the id in this window afresh at each call, so the same
        // lambda serves before and after the disposal.
        auto live = [&] { return element_id_registrations(window, "sidebar"); };
        struct Row {
            const char* name;
            bool route_host;
            std::uint64_t while_built;
        };
        const Row rows[] = {{"the planner's", true, 1}, {"the settings window's", false, 0}};
        for (const Row& row : rows) {
            // Each view gets a scope of its own, so that disposing it releases what that view
            // registered while the tree stays up. Without it the first row's registration would
            // still be counted in the second.
            const ScopeKey owner = reactive::create_child_scope();
            reactive::with_owner(owner, [&] {
                NavSplitView view = three_rows(selection_cell(""));
                view.route_host = row.route_host;
                build_split(std::move(view));
            });
            EXPECT_EQ(live(), row.while_built) << row.name;
            reactive::dispose_scope(owner);
            EXPECT_EQ(live(), 0u) << row.name << ": released with the owner";
        }
    });
}

TEST_F(SplitViewTest, BackOnAnUnlockedGatedPageLocksItAndKeepsTheSelection) {
    run([&](auto& loop) {
        start_split();
        // Partial content list support and the mode below give the stacked layout, where the page
        // is pushed over the list. The fixture's default answers that the capability is absent.
        caps[Cap::NavContentList] = part;
        const auto selection = selection_cell("a");
        const auto unlock = reactive::create_signal(true);
        NavSplitView view = three_rows(selection);
        view.mode_override = 1;
        view.unlock = reactive::make_binding_cell(unlock);
        view.gate_content = std::make_shared<const std::function<core::BoxedPiece()>>([] { return empty_piece(); });
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        ASSERT_TRUE(*handle.selection->gate_shown->read());
        EXPECT_EQ(back_actions(handle), 2u) << "the gate's and the page's";
        // The route host's back takes the gate's action before the page's: it writes false to the
        // unlock cell and leaves the selection alone. The page then closes through the unlock
        // effect, which is why the loop runs before the checks.
        EXPECT_TRUE(handle.route_host.go_back());
        loop.run_pending();
        EXPECT_FALSE(unlock.get_untracked());
        EXPECT_EQ(reactive::binding_value_untracked(selection), "a");
        EXPECT_EQ(pages(handle), 0u) << "the unlock effect closed the page";
        EXPECT_EQ(back_actions(handle), 1u);

        log.clear();
        // The selection is still "a", so unlocking is enough to bring its page back. The page is
        // created first, then pushed, and the menu is last told to mark row 0.
        unlock.set(true);
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"page:A", "Push(A,0)", "menu:Selected(0)"}));
        log.clear();
        // The same step as go_back() above, but arriving as the toolkit's own event on the split
        // view's node. The page is popped before its node is removed.
        fake->emit(handle.node, core::ev::Back{0});
        loop.run_pending();
        EXPECT_FALSE(unlock.get_untracked()) << "the native back runs the last back action";
        EXPECT_EQ(log, (std::vector<std::string>{"Pop", "remove"}));
    });
}

// Same gate as above but with no mode override at the default 800 width, so the page sits beside
// the list. Two native backs in a row then do different things: the first locks, the second clears
// the selection.
TEST_F(SplitViewTest, NativeBackRunsTheLastActionOrLocksAGatedPageBesideTheList) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("a");
        const auto unlock = reactive::create_signal(true);
        NavSplitView view = three_rows(selection);
        view.unlock = reactive::make_binding_cell(unlock);
        view.gate_content = std::make_shared<const std::function<core::BoxedPiece()>>([] { return empty_piece(); });
        // Answers true for "a" and "b" and false for "c", so the selected row "a" is a gated one
        // and the lock applies to it.
        view.gate = std::make_shared<const std::function<bool(const std::string&)>>(
            [](const std::string& key) { return key != "c"; });
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        EXPECT_EQ(log.back(), "BackAvailable(1)") << "a gated row's page beside the list counts";

        // With the gated page unlocked, back writes false to the unlock cell and the selection
        // stays. Back is then reported as unavailable, because a locked page no longer counts.
        fake->emit(handle.node, core::ev::Back{0});
        loop.run_pending();
        EXPECT_FALSE(unlock.get_untracked());
        EXPECT_EQ(reactive::binding_value_untracked(selection), "a");
        EXPECT_EQ(log.back(), "BackAvailable(0)");

        // Sent although back was last reported as unavailable: the event is still handled, and now
        // that there is nothing to lock it reaches the page's own action.
        fake->emit(handle.node, core::ev::Back{0});
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "") << "no longer counting: the page's action runs";
    });
}

TEST_F(SplitViewTest, TheSearchReportsReachTheCallbacksHeldNowAndPicksAndScopesStayApart) {
    run([&](auto& loop) {
        start_split();
        const auto query = reactive::create_signal(std::string());
        const auto scope = reactive::create_signal(std::uint64_t{0});
        std::vector<std::string> heard;
        // Makes a callback that adds its own name to `heard`. The name is held by value, as the
        // lambda outlives the call, and the list by reference, so two callbacks can be told apart
        // in one shared record.
        auto hear = [&](std::string who) {
            return std::make_shared<const std::function<void(std::uint64_t)>>(
                [&heard, who](std::uint64_t index) { heard.push_back(fmt::format("{} {}", who, index)); });
        };
        // The callback sits in a signal so that it can be exchanged after the view is built, with
        // no rebuild.
        const auto chosen = reactive::create_signal<SuggestionChosen>(hear("first"));
        SidebarSearch search{.text = reactive::make_binding_cell(query), .placement = SearchPlacement::Inline};
        search.scope = reactive::make_binding_cell(scope);
        search.on_submit = std::make_shared<const std::function<void(const std::string&)>>(
            [&](const std::string& text) { heard.push_back("submit " + text); });
        search.on_suggestion = chosen;
        NavSplitView view = three_rows(selection_cell("a"));
        view.search = search;
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();

        // The loop is not run between these reports, so the result shows which callback was held
        // as each one arrived: 2 goes to "first", 0 to "second" after the exchange, and 1 to
        // nobody once the signal holds null. Had the callback been looked up at run_pending(),
        // nothing but the submit would be heard.
        fake->emit(handle.node, core::ev::SearchChanged{"mi"});
        fake->emit(handle.node, core::ev::SearchValue{2});
        chosen.set(hear("second"));
        fake->emit(handle.node, core::ev::SearchValue{0});
        fake->emit(handle.node, core::ev::SearchSubmitted{"milk"});
        chosen.set(nullptr);
        fake->emit(handle.node, core::ev::SearchValue{1});
        loop.run_pending();
        EXPECT_EQ(query.get_untracked(), "mi");
        EXPECT_EQ(heard, (std::vector<std::string>{"first 2", "second 0", "submit milk"}))
            << "each pick goes to the callback the signal holds when it arrives; none held: nothing";
        EXPECT_EQ(scope.get_untracked(), 0u) << "a pick is never the scope";
        // On a view with a search scope, Selected is the scope's index and not a menu row, so 3 is
        // accepted although the menu has just three rows.
        fake->emit(handle.node, core::ev::Selected{3});
        loop.run_pending();
        EXPECT_EQ(scope.get_untracked(), 3u) << "the scope comes on its own report, picks heard or not";
        fake->emit(handle.node, core::ev::Selected{-1});
        loop.run_pending();
        EXPECT_EQ(scope.get_untracked(), 3u) << "no scope selected: the last one stays";

        const auto plain_selection = selection_cell("a");
        NavSplitView plain = three_rows(plain_selection);
        // The second view shares the query and scope cells with the first but has no pick callback
        // at all, which differs from a signal holding null.
        search.on_suggestion.reset();
        plain.search = search;
        const NavSplitHandle other = build_split(std::move(plain));
        loop.run_pending();
        // If the pick were taken for a scope, it would write 5. The Selected report after it
        // writes 1, so the final value alone shows that the scope follows the second event;
        // `heard` stays at the three entries from before.
        fake->emit(other.node, core::ev::SearchValue{5});
        fake->emit(other.node, core::ev::Selected{1});
        loop.run_pending();
        EXPECT_EQ(scope.get_untracked(), 1u) << "without a pick callback a pick is still no scope";
        EXPECT_EQ(reactive::binding_value_untracked(plain_selection), "a") << "with a search scope a selection is the scope's";
        EXPECT_EQ(heard.size(), 3u);
    });
}

TEST_F(SplitViewTest, TheSelectionIsRestoredFromTheStoreAndSavedWhenItChanges) {
    struct Row {
        const char* name;
        std::optional<std::string> saved;
        std::uint8_t mode;
        bool deep_link;
        std::string expected;
    };
    // The cell starts at "b", so an expected "b" means that nothing was restored. An unknown key,
    // a missing entry and a pending deep link all end there, while a saved empty selection is
    // taken over in the stacked mode and replaces "b".
    const Row rows[] = {
        {"a saved row", "c", 255, false, "c"},
        {"a row that is gone", "zzz", 255, false, "b"},
        {"nothing saved", std::nullopt, 255, false, "b"},
        {"an empty selection, stacked", "", 1, false, ""},
        {"a deep link pending", "c", 255, true, "b"},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            // Held in a local for the whole run, so the variable is in place when the view is
            // built. Rows without a deep link pass nullopt, not an empty string.
            const yat::testing::EnvGuard link("YAT_DEEPLINK", row.deep_link ? std::optional<std::string>("planner://x")
                                                                             : std::nullopt);
            auto store = std::make_shared<SplitNavStore>();
            if (row.saved) store->saved["sidebar"] = *row.saved;
            // The store has to be installed and filled before the build, because restoring happens
            // as the view is built.
            core::install_nav_store(store);
            const auto selection = selection_cell("b");
            NavSplitView view = three_rows(selection);
            view.state_key = "sidebar";
            view.mode_override = row.mode;
            build_split(std::move(view));
            loop.run_pending();
            EXPECT_EQ(reactive::binding_value_untracked(selection), row.expected) << row.name;
            // One save is expected even where the value came from the store or did not change:
            // building writes the selection it settled on.
            EXPECT_EQ(store->saves, (std::vector<std::pair<std::string, std::string>>{{"sidebar", row.expected}}))
                << row.name << ": saved once at build";
            // The first write changes the selection and is saved; the second repeats the value and
            // is not. With the save at build that makes two.
            reactive::binding_write(selection, std::string("a"));
            loop.run_pending();
            reactive::binding_write(selection, std::string("a"));
            loop.run_pending();
            EXPECT_EQ(store->saves.size(), 2u) << row.name;
            EXPECT_EQ(store->saved["sidebar"], "a") << row.name;
            // Takes the store out again, so that the next run does not begin with this one
            // installed.
            core::install_nav_store(nullptr);
        });
    }
}

// ---- The menu -----------------------------------------------------------------------------

// Automation names the split view, not its menu: a selection there is the menu's row choice.
TEST_F(SplitViewTest, ChoosingARowOnTheMenuOrTheSplitViewSelectsItAndReportsItsRoute) {
    for (const bool on_menu : {true, false}) {
        run([&](auto& loop) {
            start_split();
            const auto selection = selection_cell("a");
            std::vector<std::string> routes;
            // The observer captures the local `routes` by reference, so it has to be taken off
            // before the lambda ends, as the last line does.
            core::set_route_observer([&](const std::string& route, const std::optional<std::string>&) { routes.push_back(route); });
            const NavSplitHandle handle = build_split(three_rows(selection));
            loop.run_pending();
            const NodeId menu = *handle.selection->list_node->read();
            ASSERT_FALSE(menu.is_none());
            const NodeId target = on_menu ? menu : handle.node;
            // Drops the routes reported while the view was built; what remains comes from the
            // events below.
            routes.clear();
            // Index 2 is "c". Index 3 is one past the last row and -1 means no row, and both leave
            // the selection and the reported route as they were.
            fake->emit(target, core::ev::Selected{2});
            fake->emit(target, core::ev::Selected{3});
            fake->emit(target, core::ev::Selected{-1});
            loop.run_pending();
            EXPECT_EQ(reactive::binding_value_untracked(selection), "c") << on_menu;
            ASSERT_FALSE(routes.empty());
            EXPECT_EQ(routes.back(), "c");
            EXPECT_EQ(std::count(routes.begin(), routes.end(), "c"), 1) << on_menu << ": no row at the index does nothing";
            core::set_route_observer(nullptr);
        });
    }
}

// Rows "a", "b" (fixed), "c" (opens a section), "d", "e"; the guard lets every other row move.
TEST_F(SplitViewTest, ANativeMoveIsCheckedAsADragOfDisplayRows) {
    struct Row {
        std::uint64_t from, to;
        std::vector<std::string> moved;
    };
    // Indices count the rows and not the section header: "a" is 0, "b" 1, "c" 2, "d" 3 and "e" 4.
    // Moving 3 to 4 therefore reports "d" and "e". Moving 0 to 2 is refused even though "a" and
    // "c" are both movable, because it would pass the fixed "b".
    const Row rows[] = {
        {3, 4, {"d", "e"}},
        {0, 2, {}},  // across the fixed row
        {0, 1, {}},  // onto the fixed row
        {3, 1, {}},  // across the section header
        {4, 5, {}},  // past the end
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            // The fixture answers partial support for reordering by default; this test needs the
            // full native kind.
            caps[Cap::NavReorder] = full;
            std::vector<std::string> moved;
            NavSplitView view;
            view.selection = selection_cell("a");
            view = std::move(view).item(item("a", "A")).item(item("b", "B"));
            view = std::move(view).item(item("c", "C").with_section("tools", std::string("Tools")));
            view = std::move(view).item(item("d", "D")).item(item("e", "E"));
            view.row_move = NavRowMove::reorder(
                std::make_shared<const std::function<std::uint8_t(const std::string&)>>(
                    [](const std::string& key) { return key == "b" ? row_fixed : row_movable; }),
                std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
                    [&](const std::string& from, const std::string& to) {
                        // Both keys go into one flat list, so a refused move leaves it empty and
                        // an accepted one gives exactly two entries.
                        moved.push_back(from);
                        moved.push_back(to);
                    }));
            const NavSplitHandle handle = build_split(std::move(view));
            loop.run_pending();
            ASSERT_EQ(menu_props.size(), 1u);
            EXPECT_EQ(menu_props[0].move_action, 0);
            // One entry for each row in order, with the fixed "b" as the false at index 1.
            EXPECT_EQ(menu_props[0].rows.movable, (std::vector<bool>{true, false, true, true, true}));
            EXPECT_TRUE(menu_props[0].rows.kept_sorted.empty());
            fake->emit(*handle.selection->list_node->read(), core::ev::RowsMoved{row.from, row.to});
            loop.run_pending();
            EXPECT_EQ(moved, row.moved) << row.from << " to " << row.to;
        });
    }
}

TEST_F(SplitViewTest, TheMenuFlagFollowsItsSourceAndIsAskedForWhileOff) {
    run([&](auto& loop) {
        start_split();
        const auto on = reactive::create_signal(false);
        int requests = 0;
        NavSplitView view = three_rows(selection_cell("a"));
        // The flag is read through a computed value over `on`, so the menu learns of a change made
        // anywhere, not just of one made by its own request.
        view.menu_flag = NavMenuFlag{computed([=] { return on.get(); }),
                                     std::make_shared<const std::function<void()>>([&] {
                                         // Counts the requests and grants them at once, which is
                                         // what makes the flag read as on for the second action.
                                         ++requests;
                                         on.set(true);
                                     })};
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        ASSERT_EQ(menu_props.size(), 1u);
        EXPECT_FALSE(menu_props[0].flag);
        log.clear();
        // The flag is off, so the action calls the request, which turns it on. The log shows two
        // equal updates because two paths report the same change.
        fake->emit(*handle.selection->list_node->read(), core::ev::NavAction{});
        loop.run_pending();
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(log, (std::vector<std::string>{"menu:Flag(1)", "menu:Flag(1)"}))
            << "the handler pushes what it reads, the effect the change";
        fake->emit(*handle.selection->list_node->read(), core::ev::NavAction{});
        loop.run_pending();
        EXPECT_EQ(requests, 1) << "not asked while on";
    });
}

TEST_F(SplitViewTest, ProgressIsClampedAndANumberThatIsNotOneHasNoValue) {
    run([&](auto& loop) {
        start_split();
        const auto value = reactive::create_signal(1.7);
        std::vector<core::NavRowProgress> sent;
        // Wraps the hook that start_split installed, which in turn wraps the earlier one, so the
        // log keeps working. `sent` holds the latest batch, and it is read before `props` is moved
        // on.
        recording->answers.update_props = [&, next = recording->answers.update_props](NodeId node, core::BoxedProps props,
                                                                                     bool relayout) {
            if (const auto* update = props.get<core::NavMenuUpdate>())
                if (const auto* progress = std::get_if<core::nav_menu_update::Progress>(update)) sent = progress->entries;
            next(node, std::move(props), relayout);
        };
        NavSplitView view = three_rows(selection_cell("a"));
        // Four cases in one batch. "b" is row 1 and its 1.7 is clamped to 1.0; "zzz" matches no
        // row and is left out; the NaN of "c" becomes an entry without a value; "a" is switched
        // off, so its 0.5 is sent as 0.0. The entries keep the order of this list, not that of the
        // rows.
        view.badges = std::make_shared<const std::function<std::vector<NavRowBadge>()>>([=] {
            return std::vector<NavRowBadge>{{"b", true, value.get()}, {"zzz", true, 0.5}, {"c", true, std::nan("")},
                                            {"a", false, 0.5}};
        });
        build_split(std::move(view));
        loop.run_pending();
        EXPECT_EQ(sent, (std::vector<core::NavRowProgress>{{1, true, 1.0}, {2, false, 0.0}, {0, false, 0.0}}));
        // Emptied so that the three entries checked next must come from a new update. A change to
        // one value sends the full batch again.
        sent.clear();
        value.set(-3.0);
        loop.run_pending();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], (core::NavRowProgress{1, true, 0.0}));
        // Infinity is not clamped to 1.0 as 1.7 was: a number that is not finite counts as having
        // no value, and the entry is sent switched off with 0.0.
        value.set(std::numeric_limits<double>::infinity());
        loop.run_pending();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], (core::NavRowProgress{1, false, 0.0})) << "infinity has no value";
    });
}

TEST(NavRowFraction, TheFirstEntryOfTheKeyCountsClampedAndNothingCountsAsZero) {
    const double nan = std::nan("");
    // "half" appears twice, and the first entry, 0.5, wins over the later 0.9. The entry with no
    // key is the one found by asking for the empty key.
    const std::vector<NavRowBadge> entries = {{"half", true, 0.5},    {"off", false, 0.7},  {"over", true, 1.5},
                                              {"under", true, -0.5},  {"nan", true, nan},   {std::nullopt, true, 0.25},
                                              {"half", true, 0.9},    {"inf", true, std::numeric_limits<double>::infinity()}};
    // Zero has several sources here: an entry switched off despite its 0.7, a negative value
    // clamped up, a value that is not finite, and a key with no entry. The caller cannot tell
    // these apart from the result.
    const std::vector<std::pair<std::string, double>> cases = {
        {"half", 0.5}, {"off", 0.0}, {"over", 1.0}, {"under", 0.0}, {"nan", 0.0}, {"", 0.25}, {"inf", 0.0}, {"gone", 0.0}};
    for (const auto& [key, fraction] : cases) EXPECT_EQ(nav_row_fraction(entries, key), fraction) << key;
}

TEST_F(SplitViewTest, ARowsFractionCanvasDrawsItsEntryInsideItsFrameAndOnlyChangedDrawings) {
    run([&](auto& loop) {
        start_split();
        std::vector<std::string> drawn;  // what the toolkit is asked to draw
        // Stands in for the toolkit's drawing and writes each request as size and sweep. The
        // drawing must be a single stroked arc: std::get throws if the shape is anything else.
        fake->answers.draw_canvas = [&](core::NativeHandle, const std::vector<spec::CanvasCommand>& commands,
                                        std::optional<core::Size>) {
            ASSERT_EQ(commands.size(), 1u);
            const auto& stroke = std::get<spec::CanvasCommand::Stroke>(commands[0].value);
            const auto& arc = std::get<spec::CanvasShape::Arc>(stroke.shape.value);
            drawn.push_back(fmt::format("{}x{} {}", arc.width, arc.height, arc.sweep_angle));
        };
        const auto key = reactive::create_signal(std::string("b"));
        const auto value = reactive::create_signal(0.25);
        const auto tint = reactive::create_signal(std::optional<spec::Color>());
        std::vector<std::optional<spec::Color>> tints;
        const NavBadges fractions = std::make_shared<const std::function<std::vector<NavRowBadge>()>>([=] {
            return std::vector<NavRowBadge>{{"a", true, 0.5}, {"b", true, value.get()}};
        });
        build(nav_row_fraction_canvas(key, fractions, tint,
                                      [&](core::Size inner, double fraction, const std::optional<spec::Color>& colour) {
                                          // Notes the colour each time the drawing is computed,
                                          // which can be more often than it is sent; `drawn`
                                          // counts the sends.
                                          tints.push_back(colour);
                                          std::vector<spec::CanvasCommand> commands;
                                          // The sweep is the fraction of a full turn, so 0.25
                                          // gives the 90 seen in the first drawing. The arc fills
                                          // the inner size passed in, which makes that size
                                          // visible in the record.
                                          stroke_shape(commands,
                                                       {spec::CanvasShape::Arc{-90.0, fraction * 360.0, 1.0, 1.0,
                                                                               inner.width, inner.height}},
                                                       colour.value_or(spec::Color::rgba(0, 0, 0, 1)), 2.0);
                                          return commands;
                                      }));
        EXPECT_EQ(drawn, (std::vector<std::string>{"0x0 90"})) << "before its first layout the canvas has no size";
        core::relayout();
        loop.run_pending();
        EXPECT_EQ(drawn.back(), "18x18 90") << "the frame less 2 each way";

        // Four inputs can change the drawing, and three are traced here: 1.5 is clamped to a full
        // turn, 360; key "a" has 0.5, so 180; and "gone" has no entry, so 0.
        value.set(1.5);
        loop.run_pending();
        key.set("a");
        loop.run_pending();
        key.set("gone");
        loop.run_pending();
        EXPECT_EQ(drawn, (std::vector<std::string>{"0x0 90", "18x18 90", "18x18 360", "18x18 180", "18x18 0"}));
        const std::size_t draws = drawn.size();
        value.set(0.75);  // the shown row is gone: the same drawing
        loop.run_pending();
        EXPECT_EQ(drawn.size(), draws) << "an equal drawing is not sent again";
        // The sweep stays 0, but the stroke's colour is part of the drawing, so it no longer
        // equals the last one and is sent once more.
        tint.set(spec::Color::rgba(1, 0, 0, 1));
        loop.run_pending();
        EXPECT_EQ(tints.back(), spec::Color::rgba(1, 0, 0, 1));
        EXPECT_EQ(drawn.size(), draws + 1) << "the tint changes the drawing";
    });
}

TEST_F(SplitViewTest, SideBySideTheSidebarTakes240AndTheDetailTheRestLessOne) {
    run([&](auto& loop) {
        // The width is given here because the expected numbers follow from it: 1000 less 240 for
        // the sidebar less 1 leaves 759 for the detail.
        start_split(1000.0, 600.0);
        const NavSplitHandle handle = build_split(three_rows(selection_cell("a")));
        loop.run_pending();
        // Asks for a layout and carries it out at once, so that the frames read below are current.
        tree->request_layout();
        tree->layout_if_needed();
        // front() needs an open page, which the selected row "a" provides; with an empty selection
        // there might be none to take.
        const NodeId page = handle.selection->pages->read()->front().node;
        // A frame is optional, so both are asserted before they are dereferenced.
        ASSERT_TRUE(tree->frame(handle.sidebar_page));
        ASSERT_TRUE(tree->frame(page));
        EXPECT_EQ(tree->frame(handle.sidebar_page)->width, 240.0);
        EXPECT_EQ(tree->frame(page)->width, 759.0);
    });
}

}  // namespace
}  // namespace yat::pieces
