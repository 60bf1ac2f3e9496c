// Outlines on the real tree over the fake's native tree view: the driver the view
// holds, the core's entry points and move guard, and the row cells that host row
// content in the view's containers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "yat/base/panic.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/outline/outline_driver.hpp"
#include "yat/core/outline/outline_operations.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {
namespace {

using testing::TreeFixture;

// As wide as proposed (or `width`) and `height` tall; counts how often it is
// measured.
class RowLayout final : public Layout {
public:
    RowLayout(std::shared_ptr<double> height, std::shared_ptr<int> measures, std::optional<double> width = std::nullopt)
        : height_(std::move(height)), width_(width), measures_(std::move(measures)) {}
    Size measure(LayoutChildren&, std::span<const NodeId>, Proposal p) const override {
        ++*measures_;
        return {width_.value_or(p.width.value_or(0.0)), *height_};
    }
    void place(LayoutChildren&, std::span<const NodeId>, Rect) const override {}

private:
    std::shared_ptr<double> height_;
    std::optional<double> width_;
    std::shared_ptr<int> measures_;
};

// An outline of named keys: children per parent (0 = the roots), the expanded set
// the model starts from, and what was built and rebound.
struct Rows {
    std::map<std::uint64_t, std::vector<std::uint64_t>> children;
    std::map<std::uint64_t, bool> expanded;
    std::vector<std::uint64_t> built;
    std::vector<std::uint64_t> rebound;
    std::map<std::uint64_t, NodeId> content;  // key built -> its content node
    std::map<std::uint64_t, ScopeKey> scopes;
    std::shared_ptr<double> content_height = std::make_shared<double>(20.0);
    std::shared_ptr<int> measures = std::make_shared<int>(0);
};

OutlineModel model_over(const std::shared_ptr<Rows>& rows) {
    OutlineModel m;
    m.child_count = [rows](std::optional<std::uint64_t> parent) {
        auto it = rows->children.find(parent.value_or(0));
        return it == rows->children.end() ? std::uint64_t{0} : std::uint64_t(it->second.size());
    };
    m.child_at = [rows](std::optional<std::uint64_t> parent, std::uint64_t i) -> std::optional<std::uint64_t> {
        auto it = rows->children.find(parent.value_or(0));
        if (it == rows->children.end() || i >= it->second.size()) return std::nullopt;
        return it->second[i];
    };
    m.has_children = [rows](std::uint64_t key) { return std::uint32_t(rows->children.contains(key)); };
    m.unselectable = [](std::uint64_t key) { return std::uint32_t(key >= 900); };
    m.expanded = [rows](std::uint64_t key) { return std::uint32_t(rows->expanded[key]); };
    m.build_row = [rows](std::uint64_t key, NodeId cell) {
        rows->built.push_back(key);
        const ScopeKey scope = reactive::create_child_scope();
        const NodeId content = with_tree([&](TreeHost& tree) {
            const NodeId id = tree.create_node("yat.label", PropsRef(),
                                               std::make_shared<RowLayout>(rows->content_height, rows->measures),
                                               LayoutParams{}, true, false, scope);
            tree.append_child(cell, id);
            tree.set_element_id(id, fmt::format("row{}", key));
            return id;
        });
        rows->content[key] = content;
        rows->scopes[key] = scope;
        return ListCell{scope, std::make_shared<CellContent>([rows](std::uint64_t k) { rows->rebound.push_back(k); })};
    };
    m.label = [](std::uint64_t key) { return fmt::format("row {}", key); };
    return m;
}

class OutlineTest : public TreeFixture {
public:
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();

    // A native "yat.tree" node under the main root, configured over `rows`.
    NodeId outline(OutlineModel model) {
        const NodeId id = child(tree->main_root(), "yat.tree");
        outline_configure(id, std::move(model));
        return id;
    }
    NodeId outline() { return outline(model_over(rows)); }
    testing::OutlineDriver& view(NodeId id) { return fake->outline(view_of(id)); }
    std::optional<NodeId> find(const std::string& element_id) { return tree->find_by_element_id(element_id); }
};

// ---- The driver ------------------------------------------------------------------------------

TEST_F(OutlineTest, DriverOperationsEachKeepTheModel) {
    run([&](auto&) {
        make_tree();
        struct Case {
            bool menu;
            bool movable;
            long rise;
        };
        for (const Case c : {Case{false, false, 7}, Case{true, false, 8}, Case{false, true, 9}, Case{true, true, 10}}) {
            OutlineModel m = model_over(rows);
            if (c.menu) m.context_menu = [](std::uint64_t) { return std::vector<MenuEntry>{}; };
            if (c.movable) {
                m.move_guard = [](const OutlineMoveRequest&) { return false; };
                m.move_apply = [](const OutlineMoveRequest&) { return false; };
            }
            auto model = std::make_shared<const OutlineModel>(std::move(m));
            OutlineDriver d = build_outline_config(NodeId::null(), model);
            EXPECT_EQ(model.use_count(), 1 + c.rise) << c.menu << c.movable;
            EXPECT_EQ(d.context_menu != nullptr, c.menu);
            EXPECT_EQ(d.move_guard != nullptr, c.movable);
            EXPECT_EQ(d.move_apply != nullptr, c.movable);
            EXPECT_EQ((*d.label)(4), "row 4");
            d = {};
            EXPECT_EQ(model.use_count(), 1);
        }
    });
}

TEST_F(OutlineTest, ModelLivesUntilTheTreeAndEveryDriverOperationLetGo) {
    run([&](auto&) {
        make_tree();
        const NodeId id = outline();
        std::weak_ptr<OutlineModel> model = outline_model(id);
        // The tree's entry, seven driver operations, and the reference just taken.
        EXPECT_EQ(outline_model(id).use_count(), 1 + 7 + 1);
        auto kept = view(id).ops().label;

        tree->remove_node(id);
        tree->layout_if_needed();  // the fake releases the view and its driver
        EXPECT_FALSE(model.expired());
        EXPECT_EQ((*kept)(1), "row 1");
        kept.reset();
        EXPECT_TRUE(model.expired());
    });
}

TEST_F(OutlineTest, ModelReleasesItsCallbacksInFieldOrder) {
    run([&](auto&) {
        auto log = std::make_shared<std::vector<std::string>>();
        struct Marker {
            std::shared_ptr<std::vector<std::string>> log;
            std::string name;
            ~Marker() { log->push_back(name); }
        };
        auto mark = [&](std::string name) { return std::make_shared<Marker>(Marker{log, std::move(name)}); };
        {
            OutlineModel m;
            m.child_count = [k = mark("child_count")](auto) { return std::uint64_t{0}; };
            m.child_at = [k = mark("child_at")](auto, auto) { return std::optional<std::uint64_t>{}; };
            m.has_children = [k = mark("has_children")](auto) { return 0u; };
            m.unselectable = [k = mark("unselectable")](auto) { return 0u; };
            m.expanded = [k = mark("expanded")](auto) { return 0u; };
            m.build_row = [k = mark("build_row")](auto, auto) { return ListCell{}; };
            m.label = [k = mark("label")](auto) { return std::string(); };
            m.row_for_key = [k = mark("row_for_key")](auto) { return std::optional<std::uint64_t>{}; };
            m.context_menu = [k = mark("context_menu")](auto) { return std::vector<MenuEntry>{}; };
            m.move_guard = [k = mark("move_guard")](const auto&) { return false; };
            m.move_apply = [k = mark("move_apply")](const auto&) { return false; };
            log->clear();  // the markers' temporaries
        }
        EXPECT_EQ(*log, (std::vector<std::string>{"child_count", "child_at", "has_children", "unselectable",
                                                  "expanded", "build_row", "label", "row_for_key", "context_menu",
                                                  "move_guard", "move_apply"}));
    });
}

// ---- Entry points and the move guard ---------------------------------------------------------------

TEST_F(OutlineTest, MoveAsksTheGuardAndAnswersItsRefusals) {
    run([&](auto&) {
        make_tree();
        std::vector<OutlineMoveRequest> guarded;
        std::vector<OutlineMoveRequest> applied;
        auto movable = [&](bool deny) {
            OutlineModel m = model_over(rows);
            m.move_guard = [&guarded, deny](const OutlineMoveRequest& r) {
                guarded.push_back(r);
                return deny;
            };
            m.move_apply = [&applied](const OutlineMoveRequest& r) {
                applied.push_back(r);
                return true;  // the piece's own refusal flag: not the caller's business
            };
            return m;
        };
        const NodeId plain = outline();
        const NodeId denying = outline(movable(true));
        const NodeId allowing = outline(movable(false));
        const NodeId label = child(tree->main_root(), "yat.label");
        const OutlineMoveRequest request{7, 3, 1, 2};

        struct Case {
            NodeId node;
            std::expected<void, std::string> answer;
            std::size_t guarded, applied;
        };
        const Case cases[] = {
            {label, std::unexpected("no tree at this node"), 0, 0},
            {plain, std::unexpected("tree is not movable"), 0, 0},
            {denying, std::unexpected("move denied by the guard"), 1, 0},
            {allowing, {}, 2, 1},
        };
        for (const Case& c : cases) {
            const long before = c.node == label ? 0 : outline_model(c.node).use_count();
            EXPECT_EQ(outline_move(c.node, request), c.answer);
            EXPECT_EQ(guarded.size(), c.guarded);
            EXPECT_EQ(applied.size(), c.applied);
            if (c.node != label) {
                EXPECT_EQ(outline_model(c.node).use_count(), before);
            }
        }
        EXPECT_EQ(guarded.back(), request);
        EXPECT_EQ(applied.back(), request);
        // Through the native view's drop, as the fake's user moves a row.
        EXPECT_EQ(view(denying).move(request), std::unexpected(std::string("move denied by the guard")));
    });
}

TEST_F(OutlineTest, CommandsReachOnlyAConfiguredNativeOutline) {
    run([&](auto&) {
        make_tree();
        const NodeId id = outline();
        outline_reload(id);
        outline_set_expanded(id, 5, true);
        outline_set_selection(id, {5, 6});
        outline_reveal_row(id, 6);
        using C = OutlineCommand;
        EXPECT_EQ(view(id).commands(),
                  (std::vector<C>{{C::Reload{}}, {C::SetExpanded{5, true}}, {C::SetSelection{{5, 6}}}, {C::Reveal{6}}}));

        // No native view, or no outline model: nothing is sent.
        fake->clear_calls();
        const NodeId bare = child(tree->main_root(), "yat.tree", false);
        outline_configure(bare, model_over(rows));
        const NodeId unconfigured = child(tree->main_root(), "yat.tree");
        for (NodeId n : {bare, unconfigured}) {
            outline_reload(n);
            outline_set_expanded(n, 5, true);
            outline_set_selection(n, {5});
            outline_reveal_row(n, 5);
        }
        EXPECT_EQ(fake->count(BackendOp::update_native), 0u);
        EXPECT_EQ(fake->count(BackendOp::configure_outline), 0u);
        EXPECT_NE(outline_model(bare), nullptr);

        // An entry point inside a tree operation finds the tree in use.
        EXPECT_THROW(with_tree([&](TreeHost&) { outline_set_expanded(id, 5, false); }), Panic);
    });
}

// ---- Row cells ---------------------------------------------------------------------------------

TEST_F(OutlineTest, HeightsComeFromTheViewTheContentOrTheModel) {
    run([&](auto&) {
        make_tree();
        rows->children[0] = {1, 2};
        *rows->content_height = 30.0;
        const NodeId self_sizing = outline();
        OutlineModel fixed = model_over(rows);
        fixed.self_sizing = false;
        fixed.row_height = 44.0;
        const NodeId fixed_rows = outline(std::move(fixed));

        view(self_sizing).realize({1, 2}, 300);
        view(fixed_rows).realize({1}, 300);
        EXPECT_EQ(view(self_sizing).height(1), 30.0);
        EXPECT_EQ(view(fixed_rows).height(1), 44.0);

        // An imposed height is never measured, also for rows that size themselves.
        const int measured = *rows->measures;
        view(self_sizing).impose_size(2, 300, 50);
        EXPECT_EQ(view(self_sizing).height(2), 50.0);
        view(self_sizing).realize({2}, 300);
        EXPECT_EQ(view(self_sizing).height(2), 50.0);
        // The content is measured again only when the imposed height changes (a
        // NaN always counts as a change).
        const int after_first = *rows->measures;
        EXPECT_GT(after_first, measured);
        view(self_sizing).impose_size(2, 300, 50);
        EXPECT_EQ(*rows->measures, after_first);
        view(self_sizing).impose_size(2, 300, 60);
        EXPECT_GT(*rows->measures, after_first);
        const int after_change = *rows->measures;
        view(self_sizing).impose_size(2, 300, std::numeric_limits<double>::quiet_NaN());
        view(self_sizing).impose_size(2, 300, std::numeric_limits<double>::quiet_NaN());
        EXPECT_EQ(*rows->measures, after_change + 2);

        // A row without a host, or an outline the tree does not know: height 0.
        EXPECT_EQ(view(self_sizing).height(99), 0.0);
        EXPECT_EQ(tree->tree_cell_height(tree->main_root(), view(self_sizing).host(1)), 0.0);
    });
}

// Content that asks for layout gets its cell laid out again by the next layout
// pass: a self-sizing row takes its new height.
TEST_F(OutlineTest, ContentAskingForLayoutResizesItsRow) {
    run([&](auto&) {
        make_tree();
        rows->children[0] = {1};
        const NodeId id = outline();
        view(id).realize({1}, 300);
        EXPECT_EQ(view(id).height(1), 20.0);
        *rows->content_height = 36.0;
        tree->layout_if_needed();
        EXPECT_EQ(view(id).height(1), 20.0);  // nothing asked for layout yet
        tree->mark_needs_layout(rows->content.at(1));
        tree->layout_if_needed();
        EXPECT_EQ(view(id).height(1), 36.0);
        EXPECT_EQ(tree->frame(*tree->parent(rows->content.at(1))), (Rect{0, 0, 300, 36}));
    });
}

TEST_F(OutlineTest, CellsLayOutAtTheGivenFrameOrWindowWidth) {
    run([&](auto&) {
        make_tree();
        const NodeId id = tree->create_node("yat.tree", PropsRef(), std::make_shared<RowLayout>(std::make_shared<double>(400), rows->measures, 250),
                                            LayoutParams{}, true, false, ScopeKey{});
        tree->append_child(tree->main_root(), id);
        outline_configure(id, model_over(rows));
        auto cell_in = [&](std::uint64_t container) {
            const BoundCell bound = tree->tree_bind_cell(id, container, view(id).make_host(container));
            tree->tree_register_cell(id, container, bound.cell, reactive::create_child_scope(),
                                     std::make_shared<CellContent>());
            return bound.cell;
        };
        const NodeId first = cell_in(1);
        // Registered but not laid out yet: no height.
        EXPECT_EQ(tree->tree_cell_height(id, 1), 0.0);
        tree->tree_layout_cell(id, 1);  // the outline has no frame yet: the window's width
        EXPECT_EQ(tree->frame(first), (Rect{0, 0, 800, 0}));

        tree->layout_if_needed();  // the outline gets its frame from the root's layout
        ASSERT_EQ(tree->frame(id)->width, 250.0);
        const NodeId second = cell_in(2);
        tree->tree_layout_cell(id, 2);
        EXPECT_EQ(tree->frame(second)->width, 250.0);

        tree->tree_set_cell_width(id, 2, 321);
        tree->tree_layout_cell(id, 2);
        EXPECT_EQ(tree->frame(second)->width, 321.0);
    });
}

TEST_F(OutlineTest, RecycledHostKeepsItsCellAndHidesItsElementIds) {
    run([&](auto&) {
        make_tree();
        rows->children[0] = {1, 2};
        const NodeId id = outline();
        auto& v = view(id);
        v.realize({1}, 300);
        ASSERT_TRUE(find("row1"));

        v.release(1);
        EXPECT_FALSE(find("row1"));
        // The native view reuses the host for another row: same cell, content rebound.
        const NodeId content = rows->content.at(1);
        v.realize({1}, 300);
        EXPECT_EQ(find("row1"), content);
        EXPECT_EQ(rows->built, (std::vector<std::uint64_t>{1}));
        EXPECT_EQ(rows->rebound, (std::vector<std::uint64_t>{1}));
    });
}

TEST_F(OutlineTest, CallsFromInsideATreeOperationDoNothing) {
    run([&](auto&) {
        make_tree();
        rows->children[0] = {1};
        const NodeId id = outline();
        auto& v = view(id);
        v.realize({1}, 300);
        double height = -1.0;
        fake->during_next(BackendOp::update_native, [&] {
            height = v.height(1);
            v.release(1);
            v.impose_size(1, 300, 70);
            v.realize({1}, 300);
        });
        outline_reload(id);
        EXPECT_EQ(height, 0.0);
        EXPECT_TRUE(find("row1"));
        EXPECT_EQ(v.height(1), 20.0);
        EXPECT_TRUE(rows->rebound.empty());
    });
}

// The native view may still hold the driver after its outline node went: rows it
// realises then build nothing.
TEST_F(OutlineTest, RowsOfAGoneOutlineAreNotBuilt) {
    run([&](auto&) {
        make_tree();
        rows->children[0] = {1, 2};
        const NodeId id = outline();
        const core::OutlineDriver ops = view(id).ops();
        const NativeHandle host = view(id).make_host(2);
        tree->remove_node(id);
        (*ops.bind_row)(2, host);
        EXPECT_TRUE(rows->built.empty());
        EXPECT_EQ((*ops.host_height)(host), 0.0);
    });
}

// A container that already holds a cell gets another one registered: the replaced
// cell's content and node go, as a removed cell's do.
TEST_F(OutlineTest, ReplacedCellEndsItsContent) {
    run([&](auto&) {
        make_tree();
        rows->children[0] = {1, 2};
        const NodeId id = outline();
        auto& v = view(id);
        v.realize({1}, 300);
        const NativeHandle host = v.host(1);
        const NodeId old_cell = *tree->parent(rows->content.at(1));
        const ScopeKey old_scope = rows->scopes.at(1);

        const BoundCell fresh = tree->tree_bind_cell(id, host + 1000, host);  // a cell node not yet recorded
        const ScopeKey fresh_scope = reactive::create_child_scope();
        tree->tree_register_cell(id, host, fresh.cell, fresh_scope, std::make_shared<CellContent>());
        EXPECT_FALSE(tree->contains(old_cell));
        EXPECT_FALSE(tree->contains(rows->content.at(1)));
        EXPECT_FALSE(reactive::scope_is_alive(old_scope));
        EXPECT_EQ(tree->tree_bind_cell(id, host, host).cell, fresh.cell);

        // A cell registered for a node that is no outline goes at once too.
        const BoundCell orphan = tree->tree_bind_cell(id, 4242, host);
        const ScopeKey orphan_scope = reactive::create_child_scope();
        tree->tree_register_cell(tree->main_root(), 4242, orphan.cell, orphan_scope, std::make_shared<CellContent>());
        EXPECT_FALSE(tree->contains(orphan.cell));
        EXPECT_FALSE(reactive::scope_is_alive(orphan_scope));
        EXPECT_TRUE(reactive::scope_is_alive(fresh_scope));
    });
}

TEST_F(OutlineTest, ReconfiguringDisposesTheOldCells) {
    run([&](auto&) {
        make_tree();
        rows->children[0] = {1, 2};
        const NodeId id = outline();
        view(id).realize({1, 2}, 300);
        const auto old_content = rows->content;
        const auto old_scopes = rows->scopes;
        const auto old_model = outline_model(id);

        outline_configure(id, model_over(rows));
        EXPECT_NE(outline_model(id), old_model);
        for (const auto& [key, content] : old_content) {
            EXPECT_FALSE(tree->contains(content)) << key;
            EXPECT_FALSE(reactive::scope_is_alive(old_scopes.at(key))) << key;
        }
        EXPECT_FALSE(find("row1"));
        // The view's new driver builds the rows again, into the new model's cells.
        view(id).realize({1}, 300);
        EXPECT_EQ(rows->built, (std::vector<std::uint64_t>{1, 2, 1}));
        EXPECT_TRUE(find("row1"));
    });
}

// ---- End to end --------------------------------------------------------------------------------

// The user collapses and re-expands a row; the outline piece's handler echoes the
// expansion to the view, as it does. The children come back in their old hosts,
// with their cells and content, nothing built again.
TEST_F(OutlineTest, ReexpandedOutlineKeepsItsHosts) {
    run([&](auto&) {
        make_tree();
        rows->children[0] = {1, 2};
        rows->children[1] = {11, 12, 2};  // 2 is met again under 1: shown once, first under 1
        rows->children[11] = {111};
        rows->expanded[1] = true;
        const NodeId id = outline();
        attach_event_handler(id, [id](NodeId, NativeEvent event) {
            if (auto* e = std::get_if<ev::OutlineExpanded>(&event)) outline_set_expanded(id, e->row, e->expanded);
        });
        auto& v = view(id);
        EXPECT_EQ(v.keys(), (std::vector<std::uint64_t>{1, 11, 12, 2}));
        v.realize(v.keys(), 300);
        const NativeHandle host11 = v.host(11);
        const NativeHandle host12 = v.host(12);

        v.toggle(1, false);
        EXPECT_EQ(v.keys(), (std::vector<std::uint64_t>{1, 2}));
        v.release(11);
        v.release(12);
        EXPECT_FALSE(find("row11"));

        v.toggle(1, true);
        EXPECT_EQ(v.keys(), (std::vector<std::uint64_t>{1, 11, 12, 2}));
        v.realize({11, 12}, 300);
        EXPECT_EQ(v.host(11), host11);
        EXPECT_EQ(v.host(12), host12);
        EXPECT_EQ(find("row11"), rows->content.at(11));
        EXPECT_EQ(rows->built, (std::vector<std::uint64_t>{1, 11, 12, 2}));
        EXPECT_EQ(v.height(12), 20.0);
        using C = OutlineCommand;
        EXPECT_EQ(v.commands(), (std::vector<C>{{C::SetExpanded{1, false}}, {C::SetExpanded{1, true}}}));
    });
}

}  // namespace
}  // namespace yat::core
