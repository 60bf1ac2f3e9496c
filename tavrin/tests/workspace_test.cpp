// The workspace's split view on the real tree over the fake toolkit, as the
// planner composes it: the sidebar menu's selection writes the scene's view, the
// Tools pages replace the item list, and the detail column follows the selection.
#include <gtest/gtest.h>

#include "accounts_fixture.hpp"
#include "tavrin/navigation/workspace.hpp"
#include "tavrin/organize/organize_view.hpp"
#include "tavrin/servers/servers_view.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/services.hpp"

namespace tavrin {
namespace {

using yat::NodeId;
namespace ev = yat::core::ev;

// The test bodies reach these helpers through self, so they are public. A test opens a scene,
// calls show once to build the tree, then drives the menu with choose and looks at both the
// scene's signals and the nodes on screen.
class WorkspaceTest : public yat::core::testing::TreeFixture, public testing::AccountsSetup {
public:
    // The split view with labels standing in for the item list and the editor.
    NodeId show(const Scene& scene, bool content_column = false) {
        make_tree(1200, 900);
        // The answers are replaced before the piece is built, so the split view is composed
        // against them. Only the content list and split capabilities are then supported; with the
        // flag false the fake keeps its own answers.
        if (content_column)
            fake->answers.supports = [](yat::core::Cap cap) {
                return cap == yat::core::Cap::NavContentList || cap == yat::core::Cap::Split
                           ? yat::core::SupportLevel::Supported
                           : yat::core::SupportLevel::Unsupported;
            };
        yat::pieces::install_services();
        WorkspaceColumns columns{
            [] { return yat::core::BoxedPiece(std::make_unique<yat::pieces::Label>(std::string("LIST"))); },
            [scene] {
                // The label reads the selection with a tracked get, so its text is computed again
                // when scene.selected changes: an empty selection gives "DETAIL none", and "x"
                // gives "DETAIL x". The scene is captured by value because the closure outlives
                // this call.
                return yat::core::BoxedPiece(std::make_unique<yat::pieces::Label>(yat::pieces::computed(
                    [scene] { return "DETAIL " + scene.selected.get().value_or("none"); })));
            }};
        ToolPages pages{[scene] { return organize_view(scene); }, [scene] { return servers_view(scene); }};
        return yat::core::build_boxed_piece(workspace_split_view(scene, std::move(columns), std::move(pages), std::nullopt),
                                            tree->main_root());
    }
    // Looks the menu up afresh by node kind on each call, so no id is held across a rebuild. A
    // miss fails the test without stopping it and yields a default id.
    NodeId menu() const {
        for (NodeId node : tree->all_nodes())
            if (yat::core::node_kind(node) == "yat.nav_menu") return node;
        ADD_FAILURE() << "no menu";
        return NodeId();
    }
    // The whole text must match, so "DETAIL x" is not found in a label that reads "DETAIL none".
    // Nodes without a snapshot are passed over.
    bool shows(const std::string& text) const {
        for (NodeId node : tree->all_nodes())
            if (auto s = tree->automation_snapshot(node); s && s->text == text) return true;
        return false;
    }
    // Rows count from zero through the whole menu. With no lists or tags, 0 is the inbox, 1 today,
    // 8 organize and 9 servers; a list shifts the tools down by one. The pending work runs before
    // returning, so callers can check the result at once.
    void choose(std::int64_t row, yat::reactive::testing::ManualLoop& loop) {
        fake->emit(menu(), ev::Selected{row});
        loop.run_pending();
    }
};

YAT_CORE_TEST(WorkspaceTest, ChoosingRowsSelectsViews) {
    const Scene scene = self.open_scene();
    self.show(scene);
    loop.run_pending();
    EXPECT_TRUE(self.tree->find_by_element_id("nav"));
    EXPECT_TRUE(self.shows("LIST")) << "without a content column the page holds the list";
    EXPECT_TRUE(self.shows("DETAIL none")) << "and the detail beside it";
    scene.selected.set(std::string("x"));
    loop.run_pending();
    EXPECT_TRUE(self.shows("DETAIL x"));

    scene.selected.set(std::string("x"));
    scene.search.set(std::string("milk"));
    loop.run_pending();
    // The view shown already: the selected item and the search stay.
    self.choose(0, loop);
    EXPECT_EQ(scene.view.get_untracked(), "inbox");
    EXPECT_EQ(scene.selected.get_untracked(), "x");
    EXPECT_EQ(scene.search.get_untracked(), "milk");
    // Another view clears both.
    self.choose(1, loop);
    EXPECT_EQ(scene.view.get_untracked(), "today");
    EXPECT_EQ(scene.selected.get_untracked(), std::nullopt);
    EXPECT_EQ(scene.search.get_untracked(), "");
}

YAT_CORE_TEST(WorkspaceTest, WithAContentColumnTheDetailFollowsTheSelection) {
    const Scene scene = self.open_scene();
    self.show(scene, true);
    loop.run_pending();
    EXPECT_TRUE(self.shows("LIST"));
    EXPECT_TRUE(self.shows("DETAIL none"));
    scene.selected.set(std::string("x"));
    loop.run_pending();
    EXPECT_TRUE(self.shows("DETAIL x"));
    self.choose(9, loop);
    EXPECT_EQ(scene.view.get_untracked(), "servers");
    EXPECT_TRUE(self.tree->find_by_element_id("server_url"));
    EXPECT_FALSE(self.shows("DETAIL x")) << "the servers page replaces the detail";
}

YAT_CORE_TEST(WorkspaceTest, ToolPagesReplaceTheItemList) {
    const Scene scene = self.open_scene();
    self.show(scene);
    loop.run_pending();
    // No lists or tags: the eight views, then organize and servers.
    self.choose(9, loop);
    EXPECT_EQ(scene.view.get_untracked(), "servers");
    EXPECT_TRUE(self.tree->find_by_element_id("server_url"));
    // Going from one tool page straight to the other shows that the first is taken down, not just
    // that the second appears.
    self.choose(8, loop);
    EXPECT_EQ(scene.view.get_untracked(), "organize");
    EXPECT_TRUE(self.tree->find_by_element_id("new_list"));
    EXPECT_FALSE(self.tree->find_by_element_id("server_url")) << "one page at a time";
}

YAT_CORE_TEST(WorkspaceTest, TheSidebarFollowsTheDocuments) {
    const Scene scene = self.open_scene();
    self.show(scene);
    loop.run_pending();
    const auto list = scene.create_item(Kind::List, "Errands", "");
    // The id is dereferenced below, so a failed creation has to end the test here.
    ASSERT_TRUE(list);
    // The sidebar takes in the new document during this turn; without it row 8 could still be
    // organize when it is chosen.
    loop.run_pending();
    // The list's row comes before the tools now.
    self.choose(8, loop);
    // A list's view is named by the list's own document id, not by a fixed word as the built-in
    // views are.
    EXPECT_EQ(scene.view.get_untracked(), *list);
    self.choose(9, loop);
    EXPECT_EQ(scene.view.get_untracked(), "organize");
}

}  // namespace
}  // namespace tavrin
