// The native tree through its C entries: rebuilds keyed by row, content hosts
// kept across rebuilds and placed into realised rows, and what the user's
// expanding and selecting report, driven on the stand-in's TreeView.
#include <functional>
#include <tuple>

#include "controls_fixture.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace tree_tests {
namespace {

using namespace controls_tests;
using ::xaml::hstring;
using ::xaml::IInspectable;
using Strings = std::vector<std::string>;
namespace scripted = yat::xaml::testing::scripted;

// Writes into the same `reports` list as the other two callbacks, so a test can check the order of
// an expansion report and a layout request as well as their text.
void report_expand(uint64_t context, uint64_t key, int32_t expanded) {
    reports.push_back("expand(" + std::to_string(context) + ", " + std::to_string(key) + ", " +
                      std::to_string(expanded) + ")");
}
// Puts the context first and then the keys in the order received, so the expected strings also pin
// that order. An empty selection would read "select(4)" for context 4, which differs from no
// report at all.
void report_selection(uint64_t context, const uint64_t* keys, int32_t count) {
    std::string line = "select(" + std::to_string(context);
    for (int32_t i = 0; i < count; ++i) line += ", " + std::to_string(keys[i]);
    reports.push_back(line + ")");
}
void report_layout(void*) { reports.push_back("layout"); }

// Reports without the layout requests, which come with nearly everything.
Strings events() {
    // Taking the reports empties the shared list, so the layout lines are discarded here as well.
    // A test that needs them must call take_reports() itself before this runs.
    Strings out;
    for (std::string& line : take_reports())
        if (line != "layout") out.push_back(std::move(line));
    return out;
}

// Posted calls wait here until the test runs them, as the UI thread's next turn would.
struct PostedCalls {
    // Each entry holds the function to run, its data and the function that disposes of the data if
    // it is never run. An entry gets one of the two calls, never both.
    std::vector<std::tuple<YatXamlPostFn, void*, YatXamlPostFn>> calls;
    PostedCalls() {
        // The hook captures `this`, so the object has to stay where it was built for as long as
        // the hook is installed. Build it before the first action that may post.
        scripted::yat_xaml_post = [this](YatXamlPostFn run, void* data, YatXamlPostFn drop) {
            calls.emplace_back(run, data, drop);
        };
    }
    // The hook is removed first, so nothing posted from here on can reach a dying object. Calls
    // still waiting are not run; their data goes to `drop` where one was given.
    ~PostedCalls() {
        scripted::yat_xaml_post = nullptr;
        for (auto& [run, data, drop] : calls)
            if (drop != nullptr) drop(data);
    }
    // The list is moved out before anything runs. A call that posts again therefore lands in
    // `calls` for the next run_all(), and the loop's own vector can't be reallocated under it.
    // `drop` is not called here, since `run` has had the data.
    void run_all() {
        auto taken = std::move(calls);
        calls.clear();
        for (auto& [run, data, drop] : taken) run(data);
    }
};

// Pairs the tree's handle with its TreeView, so tests can look rows up by the key the C entries
// use, although a TreeViewNode is not searched by key here.
struct Rows {
    void* tree;
    muxc::TreeView view;
    // Walks the nodes depth first and picks the one whose content is the host the tree keeps for
    // this key. For an unknown key host_of() is null and matches no canvas, so the walk ends with
    // a null node. It reads the nodes and not the containers, so a row under a collapsed parent is
    // found too.
    muxc::TreeViewNode node(uint64_t key) {
        std::vector<muxc::TreeViewNode> stack;
        for (std::uint32_t i = 0; i < view.RootNodes().Size(); ++i) stack.push_back(view.RootNodes().GetAt(i));
        while (!stack.empty()) {
            auto n = stack.back();
            stack.pop_back();
            if (auto host = n.Content().try_as<muxc::Canvas>(); host && host == host_of(key)) return n;
            for (std::uint32_t i = 0; i < n.Children().Size(); ++i) stack.push_back(n.Children().GetAt(i));
        }
        return nullptr;
    }
    // Asks for a handle and destroys it again on each call, keeping a reference to the canvas.
    // Tests can call it freely without owning anything, and two results for one key compare equal
    // while the tree keeps that host.
    muxc::Canvas host_of(uint64_t key) {
        void* h = yat_xaml_tree_node_host(tree, key);
        if (h == nullptr) return nullptr;
        auto canvas = element_as<muxc::Canvas>(h);
        yat_xaml_destroy(h);
        return canvas;
    }
    // Goes from key to node to container. A container exists only for a realised row, so callers
    // run a frame or show the tree first, and don't ask for rows under a collapsed parent.
    muxc::TreeViewItem row(uint64_t key) { return view.ContainerFromNode(node(key)).try_as<muxc::TreeViewItem>(); }
};

// Rows 1 > 2 > 3 (1 and 2 expanded), 4 at the root, collapsed, with a child 5.
Rows outline(Driver& d, uint64_t context, int32_t selectable, int32_t multiple, double width = 300) {
    // The 36 comes back as the height of each host, and the 16 is taken off the row width in the
    // layout tests. The view's width matters for the same reason: with 300, row 3 gets 212.
    void* tree = yat_xaml_tree_new(context, 36, 16, selectable, multiple, &report_expand, &report_selection,
                                   &report_layout);
    Rows rows{tree, element_as<muxc::TreeView>(tree)};
    rows.view.Width(width);
    rows.view.Height(400);
    // Clear opens a rebuild and yat_xaml_tree_end_update closes it; the nodes are added in
    // between, here each parent before its children. The last argument of an added node is its
    // expanded state.
    yat_xaml_tree_clear(tree);
    yat_xaml_tree_add_node(tree, 1, 0, 0, "One", 0, 0, 1);
    yat_xaml_tree_add_node(tree, 2, 1, 1, "Two", 0, 0, 1);
    yat_xaml_tree_add_node(tree, 3, 2, 1, "Three", 0, 0, 0);
    yat_xaml_tree_add_node(tree, 4, 0, 0, "Four", 1, 0, 0);
    yat_xaml_tree_add_node(tree, 5, 4, 1, "Five", 0, 0, 0);
    yat_xaml_tree_end_update(tree);
    show(d, tree);
    // Building and showing the tree can leave reports of their own. They are thrown away so that a
    // test sees just what its own actions cause.
    take_reports();
    return rows;
}

TEST(TreeNative, RebuildPlacesRowsByKeyAndKeepsHosts) {
    with_driver([](Driver& d) {
        Rows rows = outline(d, 7, 1, 0);
        EXPECT_EQ(rows.view.SelectionMode(), muxc::TreeViewSelectionMode::Single);
        EXPECT_FALSE(rows.view.CanDragItems());
        ASSERT_EQ(rows.view.RootNodes().Size(), 2u);
        EXPECT_EQ(rows.node(3).Parent(), rows.node(2));
        EXPECT_FALSE(rows.node(4).HasUnrealizedChildren()) << "a parent given children has none unrealised";
        auto host = rows.host_of(3);
        EXPECT_EQ(host.Height(), 36);
        EXPECT_EQ(host.FlowDirection(), mux::FlowDirection::LeftToRight);
        EXPECT_EQ(mux::Automation::AutomationProperties::GetName(host), hstring(u"Three"));
        EXPECT_EQ(rows.host_of(99), nullptr);

        // Rebuilt with row 3 renamed, an orphan at the root and a repeated key.
        yat_xaml_tree_clear(rows.tree);
        EXPECT_EQ(rows.view.RootNodes().Size(), 0u);
        // Key 3 comes twice: first at the root, then under row 6, whose parent 42 is unknown. Both
        // nodes end up with the one host of key 3, and the later name wins, so "Drei" is replaced
        // by "Again". The root holds two rows, 3 and 6.
        yat_xaml_tree_add_node(rows.tree, 3, 0, 0, "Drei", 0, 0, 0);
        yat_xaml_tree_add_node(rows.tree, 6, 42, 1, "Orphan", 0, 0, 0);
        yat_xaml_tree_add_node(rows.tree, 3, 6, 1, "Again", 0, 0, 0);
        yat_xaml_tree_end_update(rows.tree);
        EXPECT_EQ(rows.host_of(3), host) << "a key keeps its host across rebuilds";
        EXPECT_EQ(mux::Automation::AutomationProperties::GetName(host), hstring(u"Again"));
        EXPECT_EQ(rows.view.RootNodes().Size(), 2u) << "an unknown parent puts the row at the root";
        auto repeated = rows.view.RootNodes().GetAt(1).Children();
        ASSERT_EQ(repeated.Size(), 1u) << "the repeated row is still shown";
        EXPECT_EQ(repeated.GetAt(0).Content(), IInspectable(host));

        // Selectable is 0 and multiple is 1 here: the first flag decides, and the mode is None.
        void* none = yat_xaml_tree_new(1, 36, 16, 0, 1, &report_expand, &report_selection, &report_layout);
        EXPECT_EQ(element_as<muxc::TreeView>(none).SelectionMode(), muxc::TreeViewSelectionMode::None);
        // The tree is forgotten before its handle is destroyed, the order used throughout these
        // tests. Forgetting stops the reports, so nothing that happens during teardown reaches the
        // callbacks.
        yat_xaml_tree_forget(none);
        yat_xaml_destroy(none);
        yat_xaml_tree_forget(rows.tree);
        yat_xaml_destroy(rows.tree);
    });
}

TEST(TreeNative, LayoutNodeWidthsOnlyForPlacedRows) {
    with_driver([](Driver& d) {
        Rows rows = outline(d, 1, 1, 0);
        // Hosts are placed into realised containers, so a frame has to pass before a row's width
        // can be asked for.
        d.frame();
        double width = -5;
        EXPECT_EQ(yat_xaml_tree_layout_node(rows.tree, 3, &width), 1);
        // Row 3 is on the third level, and each level takes 24 with the row's own included: 300 -
        // 72 - 16 = 212. The same width is set on the host itself, as the next check shows.
        EXPECT_EQ(width, 212) << "300 - 24 x 3 - 16";
        EXPECT_EQ(rows.host_of(3).Width(), 212);
        EXPECT_EQ(mux::Media::VisualTreeHelper::GetParent(rows.host_of(3)), rows.row(3).ContentTemplateRoot());
        EXPECT_EQ(mux::Automation::AutomationProperties::GetName(rows.row(3)), hstring(u"Three"));

        // The value -5 can't be a real width, so finding it unchanged proves that the refused
        // calls wrote nothing to the out parameter.
        width = -5;
        EXPECT_EQ(yat_xaml_tree_layout_node(rows.tree, 5, &width), 0) << "under a collapsed parent";
        EXPECT_EQ(yat_xaml_tree_layout_node(rows.tree, 77, &width), 0);
        EXPECT_EQ(width, -5) << "the width is left alone";

        // Rows whose containers have nowhere to put a host are not placed, and say so.
        rows.view.ItemTemplate(nullptr);
        yat_xaml_tree_clear(rows.tree);
        yat_xaml_tree_add_node(rows.tree, 8, 0, 0, "Eight", 0, 0, 0);
        yat_xaml_tree_end_update(rows.tree);
        d.frame();
        EXPECT_EQ(yat_xaml_tree_layout_node(rows.tree, 8, &width), 0);
        EXPECT_EQ(width, -5);

        // At a width of 50 the same sum gives 50 - 72 - 16 = -38, which is raised to 1.
        Rows narrow = outline(d, 2, 1, 0, 50);
        d.frame();
        EXPECT_EQ(yat_xaml_tree_layout_node(narrow.tree, 3, &width), 1);
        EXPECT_EQ(width, 1) << "never below 1";
        for (void* t : {rows.tree, narrow.tree}) {
            yat_xaml_tree_forget(t);
            yat_xaml_destroy(t);
        }
    });
}

TEST(TreeNative, ExpansionReportsOnlyTheUsersChanges) {
    with_driver([](Driver& d) {
        Rows rows = outline(d, 3, 1, 0);
        // Clicking the chevron is the user's way to expand a row, so it must be reported, with
        // context 3, key 4 and the new state 1.
        d.click(rows.row(4).FindName(u"ExpandCollapseChevron").as<mux::UIElement>());
        Strings got = take_reports();
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], "expand(3, 4, 1)");
        EXPECT_EQ(got[1], "layout") << "the report comes before the layout request";
        yat_xaml_tree_set_expanded(rows.tree, 4, 0);
        EXPECT_FALSE(rows.node(4).IsExpanded());
        got = take_reports();
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(events(), Strings{}) << "the backend's own change is not reported";
        for (const std::string& line : got) EXPECT_EQ(line, "layout");
        // An unknown key is ignored completely: there is not even a layout request.
        yat_xaml_tree_set_expanded(rows.tree, 99, 1);
        EXPECT_EQ(take_reports(), Strings{});

        yat_xaml_tree_clear(rows.tree);
        // No end_update has been called yet, so the rebuild is still open when IsExpanded is
        // changed directly. The node is already in the view at this point, which is why node(1)
        // finds it.
        yat_xaml_tree_add_node(rows.tree, 1, 0, 0, "One", 1, 0, 0);
        rows.node(1).IsExpanded(true);
        EXPECT_EQ(events(), Strings{}) << "nothing is reported inside a rebuild";
        yat_xaml_tree_end_update(rows.tree);

        // The node is fetched while the tree still knows its keys, because node() looks the host
        // up through the tree. After the forget the test changes this node directly.
        auto one = rows.node(1);
        take_reports();
        yat_xaml_tree_forget(rows.tree);
        one.IsExpanded(false);
        EXPECT_EQ(take_reports(), Strings{}) << "a forgotten tree reports nothing";
        yat_xaml_destroy(rows.tree);
    });
}

TEST(TreeNative, SelectionIsCoalescedFilteredAndNeverEchoed) {
    with_driver([](Driver& d) {
        PostedCalls posted;
        void* tree = yat_xaml_tree_new(4, 36, 16, 1, 1, &report_expand, &report_selection, &report_layout);
        Rows rows{tree, element_as<muxc::TreeView>(tree)};
        rows.view.Width(300);
        yat_xaml_tree_clear(tree);
        // Four root rows, of which 8 is marked as not selectable; the other three can be chosen.
        for (uint64_t key : {5, 7, 8, 9}) yat_xaml_tree_add_node(tree, key, 0, 0, "row", 0, key == 8 ? 1 : 0, 0);
        yat_xaml_tree_end_update(tree);
        show(d, tree);
        // Clicks apart in time: a second click at once on one row would be a double tap.
        auto click = [&d](const mux::UIElement& row) {
            d.advance(600);
            d.click(row);
        };

        // Rows 7 and 9 chosen in one turn: one report after it.
        click(rows.row(7));
        click(rows.row(9));
        EXPECT_EQ(events(), Strings{});
        // Two clicks leave one posted call. The report reads the selection when that call runs, so
        // it carries both keys and not one report for each click.
        EXPECT_EQ(posted.calls.size(), 1u);
        posted.run_all();
        EXPECT_EQ(events(), Strings{"select(4, 7, 9)"});
        // The first click deselects row 9 and the second selects it again. The selection is back
        // at 7 and 9 when the posted call runs, and equals the last one reported.
        click(rows.row(9));
        click(rows.row(9));
        posted.run_all();
        EXPECT_EQ(events(), Strings{}) << "the same rows again report nothing";

        // An unselectable row snaps back to the last selection.
        click(rows.row(8));
        posted.run_all();
        EXPECT_EQ(events(), Strings{});
        EXPECT_EQ(rows.view.SelectedNodes().Size(), 2u);
        EXPECT_FALSE(rows.row(8).IsSelected());
        EXPECT_TRUE(posted.calls.empty()) << "the undo posts nothing";

        // Key 8 can't be selected and 77 doesn't exist, so both are dropped and row 5 alone is
        // selected. The earlier choice of 7 and 9 is replaced, not added to.
        const uint64_t keys[] = {5, 8, 77};
        yat_xaml_tree_set_selection(tree, keys, 3);
        posted.run_all();
        EXPECT_EQ(events(), Strings{});
        ASSERT_EQ(rows.view.SelectedNodes().Size(), 1u);
        EXPECT_EQ(rows.view.SelectedNodes().GetAt(0), rows.node(5));
        // The selection goes from {5} to {5, 7} and back to {5}. Silence here shows that setting a
        // selection also updates the one that later changes are compared with.
        click(rows.row(7));
        click(rows.row(7));
        posted.run_all();
        EXPECT_EQ(events(), Strings{}) << "the set selection is already the last one";
        yat_xaml_tree_set_selection(tree, nullptr, 0);
        EXPECT_EQ(rows.view.SelectedNodes().Size(), 0u);

        // A report that runs after the tree was forgotten does nothing.
        click(rows.row(9));
        // The click has posted a report that is still waiting when the tree is forgotten. Running
        // it afterwards must be harmless, so the posted data can't depend on the tree still being
        // known.
        yat_xaml_tree_forget(tree);
        posted.run_all();
        EXPECT_EQ(events(), Strings{});
        yat_xaml_destroy(tree);
    });
}

TEST(TreeNative, NullCallbacksAreNeverCalled) {
    with_driver([](Driver& d) {
        PostedCalls posted;
        // All three callbacks are null. The chevron click, the row click with its posted call, and
        // the layout requests along the way each reach a place where a callback would otherwise be
        // called.
        void* tree = yat_xaml_tree_new(6, 36, 16, 1, 0, nullptr, nullptr, nullptr);
        Rows rows{tree, element_as<muxc::TreeView>(tree)};
        yat_xaml_tree_clear(tree);
        yat_xaml_tree_add_node(tree, 1, 0, 0, "One", 1, 0, 0);
        yat_xaml_tree_add_node(tree, 2, 0, 0, "Two", 0, 0, 0);
        yat_xaml_tree_end_update(tree);
        show(d, tree);
        d.click(rows.row(1).FindName(u"ExpandCollapseChevron").as<mux::UIElement>());
        d.click(rows.row(2));
        posted.run_all();
        EXPECT_EQ(take_reports(), Strings{});
        yat_xaml_tree_forget(tree);
        yat_xaml_destroy(tree);
    });
}

TEST(TreeNative, RecycledRowsLetTheirHostsGo) {
    with_driver([](Driver& d) {
        Rows rows = outline(d, 5, 1, 0);
        d.frame();
        double width = 0;
        ASSERT_EQ(yat_xaml_tree_layout_node(rows.tree, 3, &width), 1);
        // A reference to the old container's root is kept, because row(3) no longer leads to it
        // once the row is recycled.
        auto root = rows.row(3).ContentTemplateRoot().as<muxc::Grid>();
        ASSERT_EQ(root.Children().Size(), 1u);
        take_reports();
        // Collapsing row 2 takes row 3 out of view and recycles its container. The host must leave
        // that container's grid, since an element can have one parent at a time and has to go into
        // another container later.
        yat_xaml_tree_set_expanded(rows.tree, 2, 0);
        EXPECT_EQ(root.Children().Size(), 0u) << "the recycled container gave its host up";
        EXPECT_GE(take_reports().size(), 1u);
        // Expanding again needs a frame to realise the row before the host can be placed. The
        // parent check uses the row's current container, whichever one that is.
        yat_xaml_tree_set_expanded(rows.tree, 2, 1);
        d.frame();
        EXPECT_EQ(yat_xaml_tree_layout_node(rows.tree, 3, &width), 1) << "the host goes to the new container";
        EXPECT_EQ(mux::Media::VisualTreeHelper::GetParent(rows.host_of(3)), rows.row(3).ContentTemplateRoot());
        yat_xaml_tree_reveal(rows.tree, 3);
        yat_xaml_tree_reveal(rows.tree, 5);  // collapsed: nothing
        yat_xaml_tree_forget(rows.tree);
        yat_xaml_destroy(rows.tree);
    });
}

}  // namespace
}  // namespace tree_tests
