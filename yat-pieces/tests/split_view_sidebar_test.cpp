// The navigation split view: the sidebar's own list, the planner- and
// settings-shaped callers, row icons and styles, context regions and the
// sections outline.
#include "split_view_fixture.hpp"
#include "yat/core/tree/native_props.hpp"

namespace yat::pieces {
namespace {

using namespace split_testing;

// ---- The sidebar's own list ---------------------------------------------------------------------

RowGuard split_guard_fixing(std::string fixed) {
    // The guard is shared and outlives the call, so the lambda keeps its own copy of the key. It
    // answers row_fixed for that one key and row_movable for any other string, including keys that
    // are in no list.
    return std::make_shared<const std::function<std::uint8_t(const std::string&)>>(
        [fixed](const std::string& key) { return key == fixed ? row_fixed : row_movable; });
}

// Each case runs in its own loop and checks which element the sidebar was built as, then what the
// menu props carried. Two inputs decide: whether the view has a row_move, and how far the backend
// supports NavReorder. Part support alone changes nothing: with no row_move the result is still
// nav_menu.
TEST_F(SplitViewTest, TheSidebarIsTheMenuUnlessRowsMoveWhereTheBackendMovesThemInPart) {
    struct Row {
        const char* name;
        bool moves;
        // The support level put into caps for the run. It has to be set before build_split,
        // because the choice of element is already visible after the first run_pending.
        SupportLevel reorder;
        std::string id;
        std::optional<std::uint8_t> menu_move;  // none: no menu
    };
    // The second and fourth cases share the id nav_reorder_list but differ in how it is filled.
    // With full support, menu props are still sent, with move_action 0. With part support no menu
    // props are sent at all, and the sidebar runs a list of its own.
    const Row rows[] = {
        {"no moves", false, part, "nav_menu", 2},
        {"native moves", true, full, "nav_reorder_list", 0},
        {"no backend moves", true, none, "nav_menu", 2},
        {"moves in part", true, part, "nav_reorder_list", std::nullopt},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            caps[Cap::NavReorder] = row.reorder;
            NavSplitView view = three_rows(selection_cell("a"));
            // The guard fixes the middle row and the move callback is null, since no row is
            // dragged here; the case is about what gets built.
            if (row.moves) view.row_move = NavRowMove::reorder(split_guard_fixing("b"), nullptr);
            build_split(std::move(view));
            loop.run_pending();
            EXPECT_EQ(element_ids, (std::vector<std::string>{row.id})) << row.name;
            ASSERT_EQ(menu_props.size(), row.menu_move ? 1u : 0u) << row.name;
            // This leaves the lambda, not the loop, so the next case still runs. Going on would
            // read menu_props[0] from an empty vector and dereference an empty optional.
            if (!row.menu_move) return;
            EXPECT_EQ(menu_props[0].move_action, *row.menu_move) << row.name;
            // The flags follow row order, so with b fixed they are true, false, true. They are
            // expected even when the backend cannot reorder. A view without row_move sends an
            // empty vector, not three false values.
            const std::vector<bool> movable = row.moves ? std::vector<bool>{true, false, true} : std::vector<bool>{};
            EXPECT_EQ(menu_props[0].rows.movable, movable) << row.name;
        });
    }
}

// This drives the list that the sidebar runs itself. Indexes given to the driver count the header
// as a row: a is 0, b is 1, the Tools header is 2, c is 3 and d is 4.
TEST_F(SplitViewTest, TheOwnListSelectsItemsAndMovesThemWithinTheirRun) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("a");
        const auto ids = reactive::create_signal(std::vector<std::string>{"a", "b", "c", "d"});
        std::vector<std::string> moved;
        NavSplitView view;
        view.selection = selection;
        // The view keeps this closure and runs it later, so it captures by value. Reading ids with
        // get ties the items to the signal, which lets the move callback below reorder the sidebar
        // by setting ids.
        view = std::move(view).item(NavItemsClosure([=, this] {
            std::vector<NavItem> out;
            for (const std::string& id : ids.get()) {
                // The title is the id in upper case: 'a' is 97 and 97 - 32 is 65, 'A'. The route
                // report checked below relies on this, expecting the title C for the id c.
                NavItem row = item(id, std::string(1, char(id[0] - 32)));
                // Just c names the section. d follows without one and stays in the same run, which
                // is why the move of c past d is accepted further down.
                if (id == "c") row = std::move(row).with_section("tools", std::string("Tools"));
                if (id == "d") row = std::move(row).with_tint(spec::Color::rgba(1, 0, 0, 1));
                out.push_back(std::move(row));
            }
            return out;
        }));
        view.row_move = NavRowMove::reorder(split_guard_fixing("b"),
                                            std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
                                                [&, ids](const std::string& from, const std::string& to) {
                                                    // Each accepted move is noted as "from>to", so the
                                                    // final check can tell that refused moves never
                                                    // reached this callback.
                                                    moved.push_back(from + ">" + to);
                                                    std::vector<std::string> now = ids.get_untracked();
                                                    // The moved id is erased first and then inserted
                                                    // behind its target. For c onto d: a b c d becomes a
                                                    // b d, d is found at index 2, and inserting at 3
                                                    // gives a b d c. Searching before the erase would
                                                    // leave an iterator that the erase invalidates.
                                                    std::erase(now, from);
                                                    now.insert(std::find(now.begin(), now.end(), to) + 1, from);
                                                    ids.set(std::move(now));
                                                }));
        build_split(std::move(view));
        loop.run_pending();
        ASSERT_FALSE(list_node.is_none());
        core::testing::ListDriver& list = fake->list(view_of(list_node));
        EXPECT_EQ(list.mirror.size(), 5u) << "two rows, a header, two rows";
        // Styles are sent for rows that have been realized, so rows 0 to 4, both ends included,
        // must be realized before the five styles can be counted.
        list.realize(0, 4, 240.0);
        loop.run_pending();
        const std::vector<std::pair<NodeId, std::optional<spec::Color>>> styles = row_styles;
        ASSERT_EQ(styles.size(), 5u) << "every row's node takes its style";
        // The pair looked for is the last styled node together with red. That works because d is
        // the last row, so its style is the last one sent; a tinted row elsewhere would need
        // another way to find its node.
        EXPECT_EQ(std::count(styles.begin(), styles.end(), std::pair(styles.back().first, std::optional(spec::Color::rgba(1, 0, 0, 1)))), 1)
            << "the tinted row's";
        std::vector<std::string> reports;  // route, title and the selection then
        // The observer is global and captures locals by reference, so it must be cleared before
        // this lambda ends. It reads the selection at the moment of the report, which is how the
        // order of route and selection becomes visible.
        core::set_route_observer([&](const std::string& route, const std::optional<std::string>& title) {
            reports.push_back(route + " " + title.value_or("-") + " " + reactive::binding_value_untracked(selection));
        });
        // Index 3 is c. The expected report "c C a" reads as route c, title C, and a still
        // selected.
        list.select(3);
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c");
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front(), "c C a") << "the route is out before the selection moves";
        // Dropping the earlier report lets the emptiness check below speak for the header alone.
        reports.clear();
        list.select(2);  // the header: no route, no selection
        loop.run_pending();
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c");
        core::set_route_observer(nullptr);
        // An accepted move returns the row's new index, a refused one returns nullopt. Of the
        // three tries just this one is accepted, hence the single "c>d" at the end.
        EXPECT_EQ(list.move(3, 4), std::optional<std::uint64_t>(4));
        EXPECT_EQ(list.move(0, 1), std::nullopt) << "onto the fixed row";
        EXPECT_EQ(list.move(4, 1), std::nullopt) << "across the header";
        loop.run_pending();
        EXPECT_EQ(moved, (std::vector<std::string>{"c>d"}));
    });
}

// ---- The two callers ---------------------------------------------------------------------------

// The planner's shape: a workspace section, a custom entry, tools with their own
// pages, a content list gated per row, routes and saved state. The settings
// window's: one row per group, no routes. With the default answers both send the
// same updates for the same selections.
TEST_F(SplitViewTest, PlannerAndSettingsShapedViewsSendTheSameUpdates) {
    // One log per shape, planner first. The logs are compared after both runs, since each run has
    // its own loop and its own start_split.
    std::vector<std::vector<std::string>> logs;
    for (const bool planner : {true, false}) {
        run([&](auto& loop) {
            start_split();
            auto store = std::make_shared<SplitNavStore>();
            // The store is installed globally, so it is taken out again at the end of the run and
            // does not carry over into the next shape.
            core::install_nav_store(store);
            const auto selection = selection_cell("");
            NavSplitView view;
            view.selection = selection;
            if (planner) {
                const auto lists = reactive::create_signal(std::vector<std::string>{"today"});
                std::vector<NavEntry> items;
                append_nav_section(items, std::string("Workspace"), nav_entries(item("inbox", "Inbox")));
                // This entry is a closure over a signal, whereas the settings shape gives "today"
                // as a plain item. Equal logs therefore also show that the way an item is supplied
                // does not change the updates.
                items.emplace_back(NavItemsClosure([=, this] {
                    std::vector<NavItem> out;
                    for (const std::string& id : lists.get()) out.push_back(item(id, "Today"));
                    return out;
                }));
                append_nav_section(items, std::string("Tools"), nav_entries(item("organize", "Organize")));
                for (NavEntry& entry : items) view = std::move(view).item(std::move(entry));
                view.unlock = reactive::make_binding_cell(reactive::create_signal(false));
                // The gate refuses organize, which is among the keys selected below, while unlock
                // holds false. The planner must still log the same updates as the settings shape,
                // which has no gate.
                view.gate = std::make_shared<const std::function<bool(const std::string&)>>(
                    [](const std::string& key) { return key != "organize" && key != "servers" && key != "settings"; });
                view.gate_content = std::make_shared<const std::function<core::BoxedPiece()>>([] { return empty_piece(); });
                view.gate_width = 370.0;
                view.state_key = "planner.sidebar";
                view.route_host = true;
            } else {
                view = std::move(view).item(item("inbox", "Inbox")).item(item("today", "Today")).item(item("organize", "Organize"));
                view.route_host = false;
            }
            const NavSplitHandle handle = build_split(std::move(view));
            loop.run_pending();
            // A host id is handed out exactly when route_host was set, so the handle differs
            // between the shapes even though their updates do not.
            EXPECT_EQ(handle.host_id.has_value(), planner);
            EXPECT_EQ(nav_props.at(0).content_column, 0u) << "the default answers have no content column";
            // The loop runs after each write so that every selection becomes a page change of its
            // own. Writes made back to back could be seen as one change, and the count below would
            // no longer hold.
            for (const char* key : {"today", "organize", "inbox"}) {
                reactive::binding_write(selection, std::string(key));
                loop.run_pending();
            }
            logs.push_back(log);
            core::install_nav_store(nullptr);
        });
    }
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0], logs[1]);
    // Four pages are shown. A replaced page accounts for five entries and the first for two fewer,
    // having nothing to replace: 3 + 5 + 5 + 5 = 18.
    EXPECT_EQ(logs[0].size(), 5u * 4u - 2u) << "the first page, then three replaced";
}

// ---- Row icons and context regions --------------------------------------------------------------

TEST_F(SplitViewTest, ARowIconFollowsItsRowAndSendsATintOnlyWhenItChanged) {
    // One signal feeds two icons. The second argument picks the pair of fields: 0 draws symbol
    // with tint, 1 draws detail with accent. Images are recorded in build order, so images[0] is
    // the symbol and images[1] the file path.
    run([&](auto& loop) {
        start_split();
        const spec::Color red = spec::Color::rgba(1, 0, 0, 1);
        const spec::Color blue = spec::Color::rgba(0, 0, 1, 1);
        SidebarEntry first;
        first.symbol = "inbox";
        first.tint = red;
        first.detail = "C:\\icons\\star.png";
        first.accent = blue;
        const auto entry = reactive::create_signal(first);
        build(nav_row_icon_piece(entry, 0));
        build(nav_row_icon_piece(entry, 1));
        loop.run_pending();
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0].source, core::ImageSource(core::image_source::Text{"inbox"}));
        EXPECT_EQ(images[0].tint, red);
        EXPECT_EQ(images[0].options[1], 1) << "a name is a template symbol";
        EXPECT_EQ(images[1].options[1], 0) << "a path is an image file";
        EXPECT_EQ(images[1].tint, blue);

        // Just the symbol changes, so one "source" patch is expected from the first icon and
        // nothing from the second, whose detail and accent are as before.
        SidebarEntry renamed = first;
        renamed.symbol = "tray";
        entry.set(renamed);
        loop.run_pending();
        EXPECT_EQ(image_patches, (std::vector<std::string>{"source"})) << "same tints: no tint sent, nothing rebuilt";
        EXPECT_EQ(images.size(), 2u);

        renamed.tint = blue;
        entry.set(renamed);
        loop.run_pending();
        EXPECT_EQ(image_patches, (std::vector<std::string>{"source", "tint"}));
        // The patch list grows through the whole test. Its three tints are the change to blue, the
        // change to NaN, and the repeat of the same NaN row.
        renamed.tint = spec::Color::rgba(std::nan(""), 0, 0, 1);
        entry.set(renamed);
        loop.run_pending();
        entry.set(renamed);  // the same row: a NaN component never equals
        loop.run_pending();
        EXPECT_EQ(image_patches, (std::vector<std::string>{"source", "tint", "tint", "tint"}));

        // Going from a name to a path changes the kind of image, not just its source, so a third
        // image is created where the earlier rename was a patch.
        renamed.symbol = "/usr/share/icons/tray.png";
        entry.set(renamed);
        loop.run_pending();
        ASSERT_EQ(images.size(), 3u) << "a path rebuilds the icon as an image file";
        EXPECT_EQ(images[2].options[1], 0);
    });
}

// bind_nav_row_style watches one colour of an entry. The table lists a before and an after value
// and says whether the second one must cause another send.
TEST_F(SplitViewTest, ARowStyleIsSentFirstThenOnlyWhenTheChosenEntryChanged) {
    const spec::Color red = spec::Color::rgba(1, 0, 0, 1);
    const spec::Color blue = spec::Color::rgba(0, 0, 1, 1);
    const spec::Color nan = spec::Color::rgba(std::nan(""), 0, 0, 1);
    const spec::Color slot = spec::Color::themed(spec::ThemeColor::Critical, 0.5);
    const auto entry = [](std::optional<spec::Color> tint, std::optional<spec::Color> accent, std::string title = "A") {
        SidebarEntry out;
        out.title = std::move(title);
        out.tint = tint;
        out.accent = accent;
        return out;
    };
    struct Row {
        const char* name;
        // Picks the colour that counts: false for tint, true for accent. Changes to the other
        // colour or to the title must not cause a send.
        bool second;
        SidebarEntry before;
        SidebarEntry after;
        bool resent;
    };
    const Row rows[] = {
        {"another title, the same tint", false, entry(red, blue), entry(red, blue, "B"), false},
        {"a changed tint", false, entry(red, blue), entry(blue, blue), true},
        {"the flag follows the accent, not the tint", true, entry(red, blue), entry(blue, blue), false},
        {"a changed accent", true, entry(red, blue), entry(red, red), true},
        {"a NaN never equals, even itself", false, entry(nan, blue), entry(nan, blue), true},
        {"none equals none", false, entry(std::nullopt, red), entry(std::nullopt, blue), false},
        {"a colour after none", false, entry(std::nullopt, red), entry(red, red), true},
        {"none after a colour", false, entry(red, red), entry(std::nullopt, red), true},
        {"the same palette slot and alpha", false, entry(slot, red), entry(slot, red, "B"), false},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            const auto item = reactive::create_signal(row.before);
            // The style is bound to a bare node, so each entry in row_styles comes from the
            // binding and not from a sidebar around it.
            const NodeId node = build(empty_piece());
            bind_nav_row_style(node, item, row.second);
            loop.run_pending();
            // The first send happens even when the colour is none: the "none" cases also expect
            // one entry here, holding an empty optional.
            ASSERT_EQ(row_styles.size(), 1u) << row.name << ": the first run sends the style";
            EXPECT_EQ(row_styles[0].first, node) << row.name;
            // Both sides go through split_style because a direct comparison of the colours would
            // fail in the NaN case, where a colour does not equal itself.
            EXPECT_EQ(split_style(row_styles[0].second), split_style(row.second ? row.before.accent : row.before.tint))
                << row.name;

            item.set(row.after);
            loop.run_pending();
            ASSERT_EQ(row_styles.size(), row.resent ? 2u : 1u) << row.name;
            if (row.resent) {
                EXPECT_EQ(split_style(row_styles[1].second), split_style(row.second ? row.after.accent : row.after.tint))
                    << row.name;
            }
        });
    }
}

// A piece that notes which toolbar host and placement are in force while it is being built, then
// builds an empty piece in its place. It turns the ambient scope into something a test can
// compare.
class SplitScopeProbe final : public core::Piece {
public:
    explicit SplitScopeProbe(std::vector<std::pair<core::ToolbarHost, std::uint8_t>>* seen) : seen_(seen) {}
    NodeId build(const NodeId& parent) override {
        seen_->emplace_back(core::toolbar_scope_host(), core::toolbar_scope_placement());
        return empty_piece()->build(parent);
    }

private:
    // Not owned: the vector belongs to the test and must outlive the builds that write to it.
    std::vector<std::pair<core::ToolbarHost, std::uint8_t>>* seen_;
};

TEST_F(SplitViewTest, AContextRegionLetsLaterBuildsJoinTheScopeItWasBuiltIn) {
    run([&](auto& loop) {
        start_split();
        std::vector<std::pair<core::ToolbarHost, std::uint8_t>> seen;
        const NodeId root = tree->main_root();
        const NavContextCell cell = make_nav_context_cell();
        // Nothing has filled the cell yet, so this first probe gives the baseline: the build still
        // works and does not see the scope on root.
        build_in_captured_context(cell, std::make_unique<SplitScopeProbe>(&seen), root);
        {
            // The guard puts the scope in force just for this block, with placement 2. The region
            // is built inside it and stores that context in the cell.
            core::ToolbarScopeGuard scope(root, core::current_window(), nullptr, 2);
            NavContextRegion region(cell, [] { return empty_piece(); });
            region.build(root);
        }
        // The guard is gone by now, so the cell is the one remaining source for the scope. Seeing
        // root and placement 2 here proves that the region captured them.
        build_in_captured_context(cell, std::make_unique<SplitScopeProbe>(&seen), root);
        loop.run_pending();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NE(seen[0].first, core::ToolbarHost::scope(root)) << "before any region: no scope";
        EXPECT_EQ(seen[1].first, core::ToolbarHost::scope(root));
        EXPECT_EQ(seen[1].second, 2);
    });
}

}  // namespace
}  // namespace yat::pieces

namespace yat::pieces {
namespace {

// The sections outline: headers open unless folded, folds written back and told,
// items chosen select their row, headers chosen do nothing.
TEST_F(SplitViewTest, ASectionSetMakesTheSidebarAnOutlineOfFoldableSections) {
    run([&](auto& loop) {
        start_split();
        NodeId outline;
        double row_height = 0;
        auto& answers = recording->answers;
        // Wraps the recorder's create_node to catch the outline's node and the row height. The old
        // function is copied into next before the assignment happens; calling answers.create_node
        // from inside would make the lambda call itself.
        answers.create_node = [&, next = answers.create_node](std::string_view kind, core::PropsRef props,
                                                              std::shared_ptr<core::Layout> layout,
                                                              core::LayoutParams params, bool native, bool boundary,
                                                              ScopeKey owner) {
            const NodeId id = next(kind, props, std::move(layout), params, native, boundary, owner);
            if (kind == "yat.tree") outline = id;
            if (const auto* tree_props = props.get<core::TreeNodeProps>()) row_height = tree_props->style_float;
            return id;
        };
        const auto selection = selection_cell("a");
        // The set names the folded sections, so s2 starts closed and s1, being absent, starts
        // open.
        auto folded = reactive::create_signal(std::set<std::string>{"s2"});
        std::vector<std::pair<std::string, bool>> told;
        NavSplitView view;
        view.selection = selection;
        view = std::move(view).item(item("a", "A").with_section("s1", std::string("One")));
        view = std::move(view).item(item("b", "B"));
        view = std::move(view).item(item("c", "C").with_section("s2", std::string("Two")));
        view.section_set = folded;
        view.row_move = NavRowMove::reorder(nullptr, nullptr);
        // The flag here has the opposite sense to the set: true means the section was opened,
        // which is when its id leaves the set.
        view.section_action = std::make_shared<const std::function<void(const std::string&, bool)>>(
            [&](const std::string& section, bool unfolded) { told.emplace_back(section, unfolded); });
        build_split(std::move(view));
        loop.run_pending();
        ASSERT_FALSE(outline.is_none()) << "an outline, whatever row_move says";
        EXPECT_EQ(row_height, 32) << "sidebar rows have their height";
        EXPECT_NE(std::find(element_ids.begin(), element_ids.end(), "nav_sections"), element_ids.end());
        auto& native = fake->outline(view_of(outline));
        using Cmd = core::OutlineCommand;
        const std::vector<Cmd>& sent = native.commands();
        // Outline rows are identified by the hash of a prefixed key, "header:" with the section id
        // or "item:" with the item id. The prefix keeps a section and an item of the same name
        // apart.
        EXPECT_NE(std::find(sent.begin(), sent.end(), Cmd{Cmd::SetExpanded{hash_str_default("header:s1"), true}}),
                  sent.end());
        EXPECT_EQ(std::find(sent.begin(), sent.end(), Cmd{Cmd::SetExpanded{hash_str_default("header:s2"), true}}),
                  sent.end())
            << "a folded section stays closed";

        // A toggle made on the native side has to reach both places: s2 leaves the set, and
        // section_action hears s2 with true.
        native.toggle(hash_str_default("header:s2"), true);
        loop.run_pending();
        EXPECT_EQ(folded.get_untracked(), std::set<std::string>{});
        EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"s2", true}}));

        native.select({hash_str_default("item:c")});
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c");
        // The event is emitted directly on the node, so the sidebar itself has to tell a header
        // from an item and leave c selected.
        fake->emit(outline, core::ev::OutlineSelection{{hash_str_default("header:s1")}});
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c") << "a header selects nothing";

        // Off and on again: the set ends as it was, and its readers hear both reports.
        int heard = 0;
        // The count ends at 2 for two toggles, so creating the effect is not counted as a change.
        // Running the loop between the toggles matters, because the set finishes equal to where it
        // started and a single late look would find no difference.
        reactive::create_change_effect([folded] { return folded.get(); },
                                       [&](const std::set<std::string>&) { ++heard; });
        told.clear();
        native.toggle(hash_str_default("header:s1"), false);
        loop.run_pending();
        EXPECT_EQ(folded.get_untracked(), std::set<std::string>{"s1"});
        native.toggle(hash_str_default("header:s1"), true);
        loop.run_pending();
        EXPECT_EQ(folded.get_untracked(), std::set<std::string>{});
        EXPECT_EQ(heard, 2);
        EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"s1", false}, {"s1", true}}));
        // An item row reported open is no header: no section changes.
        native.toggle(hash_str_default("item:a"), true);
        loop.run_pending();
        EXPECT_EQ(folded.get_untracked(), std::set<std::string>{});
        EXPECT_EQ(told.size(), 2u);
    });
}

}  // namespace
}  // namespace yat::pieces
