// The tree's arena and structure over the fake backend: native views follow the
// logical order through append, insert, reparent, set_children and remove.
#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "core_state.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/frame/frames.hpp"
#include "yat/core/gesture/gesture.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/spec/keys.hpp"

namespace yat::core {
namespace {

using testing::FakeBackend;
using testing::TreeFixture;

class TreeStructureTest : public TreeFixture {
public:
    // Kinds double as names in these tests: the children of the node's native view are read in
    // native order, so the list shows where each view ended up. The node itself must have a view.
    std::vector<std::string> kinds_under(NodeId native) const {
        std::vector<std::string> out;
        for (NativeHandle h : fake->native_children(view_of(native))) out.push_back(fake->view_at(h).kind);
        return out;
    }
    const Tree& inspect() const { return *structure; }
};

TEST_F(TreeStructureTest, ArenaKeysAndReuse) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        EXPECT_EQ(root, (NodeId{1, 1}));
        NodeId a = child(root, "a");
        tree->remove_node(a);
        EXPECT_FALSE(tree->contains(a));
        NodeId b = node("b");
        // The freed slot is handed out again at once, and the version moves on by two over one
        // removal and reuse, such as 1 to 3. The version is what tells `b` from the old key.
        EXPECT_EQ(b.index, a.index);
        EXPECT_EQ(b.version, a.version + 2);
        EXPECT_FALSE(tree->contains(a)) << "a key whose slot was reused stays dead";
        EXPECT_TRUE(tree->contains(b));
        tree->remove_node(b);
    });
}

// Each case builds under the main root and names the native children the root's
// view must end with; the fixture's checker verifies every other level.
TEST_F(TreeStructureTest, NativePositionsFollowTheTree) {
    struct Case {
        const char* name;
        // Gets the fixture as an argument: the cases are made before any tree exists, and each one
        // must use the tree of its own run.
        std::function<void(TreeStructureTest&, NodeId root)> build;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"append in order",
         [](auto& t, NodeId root) {
             t.child(root, "a");
             t.child(root, "b");
         },
         {"a", "b"}},
        {"a non-native subtree inserts its natives consecutively, depth first",
         [](auto& t, NodeId root) {
             t.child(root, "a");
             // Filled while detached, then attached whole: one append has to insert both views,
             // `x` from the deeper level before `y`.
             NodeId wrapper = t.node("layout", false);
             NodeId inner = t.child(wrapper, "inner", false);
             t.child(inner, "x");
             t.child(wrapper, "y");
             t.tree->append_child(root, wrapper);
             t.child(root, "z");
         },
         {"a", "x", "y", "z"}},
        {"insert before a non-native sibling counts its natives",
         [](auto& t, NodeId root) {
             NodeId wrapper = t.child(root, "layout", false);
             t.child(wrapper, "x");
             t.child(wrapper, "y");
             t.child(root, "z");
             // Logical index 1 is native position 2, as the wrapper before it holds two views: x y
             // z becomes x y b z. The insert at 0 then puts `a` in front.
             t.tree->insert_child(root, t.node("b"), 1);
             t.tree->insert_child(root, t.node("a"), 0);
         },
         {"a", "x", "y", "b", "z"}},
        {"insert beyond the child count appends",
         [](auto& t, NodeId root) {
             t.child(root, "a");
             t.tree->insert_child(root, t.node("b"), 99);
         },
         {"a", "b"}},
        {"a native added inside a non-native subtree lands between its neighbours",
         [](auto& t, NodeId root) {
             t.child(root, "a");
             NodeId wrapper = t.child(root, "layout", false);
             t.child(root, "c");
             t.child(wrapper, "b");
         },
         {"a", "b", "c"}},
        {"reparent moves the views",
         [](auto& t, NodeId root) {
             NodeId box = t.child(root, "box");
             NodeId wrapper = t.child(root, "layout", false);
             t.child(wrapper, "x");
             t.child(root, "z");
             // `x` leaves the root's view for the box's. Here just the root's side is listed, and
             // the wrapper had no view of its own to move.
             EXPECT_TRUE(t.tree->reparent(wrapper, box));
         },
         {"box", "z"}},
        {"set_children reorders the native views of mixed children",
         [](auto& t, NodeId root) {
             NodeId a = t.child(root, "a");
             NodeId wrapper = t.child(root, "layout", false);
             t.child(wrapper, "x");
             t.child(wrapper, "y");
             NodeId b = t.child(root, "b");
             t.tree->set_children(root, {b, wrapper, a});
         },
         {"b", "x", "y", "a"}},
        {"set_children maps a wrapped entry to its direct child and drops strangers",
         [](auto& t, NodeId root) {
             NodeId a = t.child(root, "a");
             NodeId menu = t.child(root, "menu", false);  // an outer decorator
             NodeId row = t.child(menu, "row");
             NodeId stranger = t.node("stranger");
             // `row` sits below `menu`, so its entry stands for `menu`, the direct child.
             // `stranger` is live but not below the root, and `NodeId{77, 9}` names no node; both
             // entries are passed over without an error.
             t.tree->set_children(root, {row, stranger, NodeId{77, 9}, a});
             EXPECT_EQ(TreeInspector::children(t.inspect(), root), (std::vector<NodeId>{menu, a}));
             t.tree->remove_node(stranger);
         },
         {"row", "a"}},
        {"set_children keeps the children its list leaves out, after the listed ones",
         [](auto& t, NodeId root) {
             NodeId a = t.child(root, "a");
             t.child(root, "b");
             NodeId c = t.child(root, "c");
             // `b` is not listed and not removed either: it goes behind the listed ones. To drop a
             // child, remove its node.
             t.tree->set_children(root, {c, a});
         },
         {"c", "a", "b"}},
        {"remove takes the views of a non-native subtree out",
         [](auto& t, NodeId root) {
             t.child(root, "a");
             NodeId wrapper = t.child(root, "layout", false);
             t.child(wrapper, "x");
             t.child(wrapper, "y");
             t.child(root, "z");
             // The wrapper has no view to take out, so each view at the top of its subtree has to
             // leave the root's view: `x` and `y`.
             t.tree->remove_node(wrapper);
         },
         {"a", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run([&](auto&) {
            make_tree();
            NodeId root = tree->main_root();
            c.build(*this, root);
            EXPECT_EQ(kinds_under(root), c.expected);
        });
    }
}

TEST_F(TreeStructureTest, AttachFailuresLeaveTheParentUntouched) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId dead = node("dead");
        tree->remove_node(dead);
        struct Case {
            const char* name;
            std::function<void()> attach;
            const char* message;
        };
        NodeId listed = child(root, "listed");
        NodeId live = node("live");
        // Each case is wrong in one point and right in the other, so the message shows which check
        // stopped it. All of them share one tree, which works because a failed attach changes
        // nothing.
        const std::vector<Case> cases = {
            {"missing parent", [&] { tree->append_child(dead, live); }, "attach to missing parent"},
            {"missing child", [&] { tree->append_child(root, dead); }, "attach missing child"},
            {"missing child by insert", [&] { tree->insert_child(root, dead, 0); }, "attach missing child"},
            {"child already listed", [&] { tree->append_child(root, listed); }, "attach child that already has a parent"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            try {
                c.attach();
                // Not an exception, so the handler below can't swallow it, and the remaining cases
                // still run.
                ADD_FAILURE() << "attaching succeeded";
            } catch (const Panic& panic) {
                EXPECT_EQ(panic.message(), c.message);
            }
            // Attaching has to be refused before the child list is changed: a failure after the
            // entry was added would leave a second child here.
            EXPECT_EQ(TreeInspector::children(inspect(), root), std::vector<NodeId>{listed});
        }
        tree->remove_node(live);
    });
}

TEST_F(TreeStructureTest, ReparentAnswers) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId a = child(root, "a");
        NodeId b = child(a, "b");
        NodeId dead = node("dead");
        tree->remove_node(dead);
        fake->clear_calls();
        EXPECT_TRUE(tree->reparent(b, a)) << "onto the current parent";
        // Allowing this would make a loop of `a` and `b`, cut off from the root.
        EXPECT_FALSE(tree->reparent(a, b)) << "onto a descendant";
        EXPECT_FALSE(tree->reparent(a, a)) << "onto itself";
        EXPECT_FALSE(tree->reparent(root, a)) << "a window root";
        EXPECT_FALSE(tree->reparent(dead, a));
        EXPECT_FALSE(tree->reparent(a, dead));
        EXPECT_EQ(fake->calls().size(), 0u) << fake->log_text();
    });
}

TEST_F(TreeStructureTest, SetChildrenChangesOnlyOnADifferentOrder) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId a = child(root, "a");
        NodeId b = child(root, "b");
        auto& t = inspect();
        fake->clear_calls();
        tree->set_children(root, {a, b});
        EXPECT_EQ(fake->calls().size(), 0u);
        tree->set_children(root, {b, a});
        EXPECT_EQ(TreeInspector::children(t, root), (std::vector<NodeId>{b, a}));
        EXPECT_TRUE(TreeInspector::layout_dirty(t));
        EXPECT_EQ(kinds_under(root), (std::vector<std::string>{"b", "a"}));
    });
}

TEST_F(TreeStructureTest, DestroyQueuesReleasesExceptRowCells) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId box = child(root, "box");
        child(box, "yat.list_cell");
        NodeId wrapper = child(box, "layout", false);
        NodeId leaf = child(wrapper, "leaf");
        // Puts an entry into a map outside the tree, keyed by the node's bits, to see that the
        // removal clears it there too.
        spec::mark_key_target(leaf.bits());
        fake->clear_calls();
        tree->remove_node(box);
        EXPECT_FALSE(spec::view_flag_map_lookup(leaf.bits())) << "yat-spec's view flags are forgotten";
        // Kind and view of what is queued. `wrapper` has no view and so has no entry; the order is
        // not part of the check, hence the sort.
        auto releases = TreeInspector::pending_releases(inspect());
        std::vector<std::string> kinds;
        for (const auto& [kind, view] : releases) kinds.push_back(kind);
        std::ranges::sort(kinds);
        EXPECT_EQ(kinds, (std::vector<std::string>{"box", "leaf"}));
        // Detaching the topmost native view is enough, since the views inside it go with it.
        EXPECT_EQ(fake->count(BackendOp::remove_view), 1u) << "only the box leaves the root's view";
        EXPECT_EQ(fake->count(BackendOp::release_view), 0u) << "the layout pass releases views";
        EXPECT_EQ(TreeInspector::live_nodes(inspect()), std::vector<NodeId>{root});
    });
}

// Popover content destroyed on its own leaves no window entry behind: later layout
// passes would fail on its stale root.
TEST_F(TreeStructureTest, DestroyedPopoverContentLeavesNoStaleRoot) {
    run([&](auto&) {
        make_tree();
        NodeId anchor = child(tree->main_root(), "yat.button");
        NodeId content = node("yat.container");
        ASSERT_TRUE(tree->show_popover(anchor, content));
        tree->remove_node(content);
        EXPECT_EQ(TreeInspector::window_roots(inspect()), std::vector<NodeId>{tree->main_root()});
        // Without the request the next call could find nothing to do and pass without looking at
        // the roots.
        tree->request_layout();
        EXPECT_NO_THROW(tree->layout_if_needed());
        EXPECT_TRUE(tree->show_popover(anchor, node("yat.container"))) << "the anchor is free again";
    });
}

// Every per-node record of the core runtime goes with its node; a surviving
// sibling keeps its own.
TEST_F(TreeStructureTest, DestroyedNodesLeaveTheCoreRuntime) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId box = child(root, "box");
        NodeId leaf = child(box, "leaf");
        NodeId sibling = child(root, "sibling");
        std::vector<NodeId> withdrawn;
        // Stands in for the frame source: it never calls back, and each handle notes its node when
        // the request is withdrawn.
        install_frame_requester(std::make_shared<const FrameRequester>([&](NodeId node, FrameRequestCallback) {
            return FrameRequestHandle([&withdrawn, node] { withdrawn.push_back(node); });
        }));
        // Fills one record of each kind for both nodes. Model and handler are empty, as the checks
        // ask just for the presence of the key.
        for (NodeId node : {leaf, sibling}) {
            register_gesture(node, GestureKind::Tap, false);
            add_node_frame_callback(node, [](const FrameInfo&) { return false; });
            list_group().list_models.write()->emplace(node, std::weak_ptr<ListModel>());
            list_group().list_handlers.write()->emplace(node, nullptr);
            mark_secure_entry(node, true);
            window_node_group().node_pairs.write()->emplace_back(root, node);
            (void)ambient_entry(node);
        }
        // The leaf comes first in this pair. Removal drops pairs by their second node, so (root,
        // leaf) goes while this one and (root, sibling) stay.
        window_node_group().node_pairs.write()->emplace_back(leaf, sibling);
        record_focus(leaf, true);

        tree->remove_node(box);
        EXPECT_FALSE(has_gesture_state(leaf));
        EXPECT_EQ(withdrawn, std::vector<NodeId>{leaf}) << "the leaf's frame request is withdrawn";
        EXPECT_EQ(frame_group().frame_state.read()->callbacks.size(), 1u);
        EXPECT_FALSE(list_group().list_models.read()->contains(leaf));
        EXPECT_FALSE(list_group().list_handlers.read()->contains(leaf));
        EXPECT_FALSE(dispatch_group().secure_entry.read()->contains(leaf));
        EXPECT_EQ(focused_node(), std::nullopt);
        EXPECT_EQ(*window_node_group().node_pairs.read(),
                  (std::vector<std::pair<NodeId, NodeId>>{{root, sibling}, {leaf, sibling}}))
            << "pairs go with their second node";
        EXPECT_EQ(ambient_group().window_ambients.read()->size(), 1u);

        EXPECT_TRUE(has_gesture_state(sibling));
        EXPECT_TRUE(list_group().list_models.read()->contains(sibling));
        EXPECT_TRUE(dispatch_group().secure_entry.read()->contains(sibling));
        // The requester and the sibling's handle refer to this body's locals.
        forget_node_frames(sibling);
        install_frame_requester(nullptr);
    });
}

TEST_F(TreeStructureTest, NativeViewBelowSeesFifteenLevelsDown) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        for (int depth : {15, 16}) {
            SCOPED_TRACE(depth);
            NodeId top = child(root, "layout", false);
            NodeId current = top;
            // Starts at 1 because `top` is the first level: with depth 15 there are 15 layout
            // nodes in a chain and the leaf lies 15 levels below `top`. One more level and the
            // search gives up.
            for (int i = 1; i < depth; ++i) current = child(current, "layout", false);
            NodeId leaf = child(current, "leaf");
            auto found = tree->native_view_below(top);
            if (depth == 15) EXPECT_EQ(found, std::optional<NodeId>(leaf));
            else EXPECT_EQ(found, std::nullopt);
            tree->remove_node(top);
        }
        // The search follows single children. With two natives below there is no one view to stand
        // for the node.
        NodeId pair = child(root, "layout", false);
        child(pair, "x");
        child(pair, "y");
        EXPECT_EQ(tree->native_view_below(pair), std::nullopt) << "two children";
    });
}

TEST_F(TreeStructureTest, AutomationStateComesFromTheProps) {
    run([&](auto&) {
        make_tree();
        // The index 1 picks "two" out of the items and also comes back as the number 1.0; `false`
        // turns up as not enabled.
        PickerProps picker{{}, {"one", "two"}, 1, false, 0};
        NodeId p = node("yat.picker", PropsRef::of(picker));
        // No value is given, which the snapshot reports as state true with value 0.
        ProgressProps progress{};
        NodeId q = node("yat.progress", PropsRef::of(progress));
        ButtonProps button{.title = "Save", .enabled = false, .prominent = true};
        NodeId b = node("yat.button", PropsRef::of(button));
        tree->append_child(tree->main_root(), p);
        tree->append_child(tree->main_root(), q);
        tree->append_child(tree->main_root(), b);
        auto picked = TreeInspector::automation(inspect(), p);
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->text, "two");
        EXPECT_EQ(picked->items, (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(picked->index_value, std::optional<std::uint64_t>(1));
        EXPECT_EQ(picked->value, 1.0);
        EXPECT_FALSE(picked->enabled);
        auto indeterminate = TreeInspector::automation(inspect(), q);
        EXPECT_TRUE(indeterminate->state);
        EXPECT_EQ(indeterminate->value, 0.0);
        auto saved = TreeInspector::automation(inspect(), b);
        EXPECT_EQ(saved->text, "Save");
        EXPECT_FALSE(saved->enabled);
        // For a button the state comes from `prominent`, the one flag set to true here.
        EXPECT_TRUE(saved->state);
        EXPECT_FALSE(TreeInspector::automation(inspect(), tree->main_root())->enabled) << "the root starts disabled";
    });
}

}  // namespace
}  // namespace yat::core

namespace yat::core {
namespace {

// Random structural edits over mixed native and non-native nodes, with the
// checker run after every step: the native side never drifts from the tree.
TEST_F(TreeStructureTest, RandomEditsKeepNativeOrder) {
    run([&](auto&) {
        make_tree();
        // The seed is fixed, so a failing step comes up again on the next run with the same
        // library.
        std::mt19937 random(20261213);
        std::vector<NodeId> attached{tree->main_root()};
        // Needs a list that isn't empty. `attached` keeps that promise, as the main root is never
        // removed.
        auto pick = [&](const std::vector<NodeId>& from) { return from[random() % from.size()]; };
        auto refresh = [&] {
            attached = TreeInspector::live_nodes(inspect());
            // Walks up from each live node; the walk ends at the main root, which keeps the node,
            // or at a node without a parent, which drops it.
            std::erase_if(attached, [&](NodeId id) {
                // Attached means reachable from the main root.
                for (NodeId current = id;;) {
                    if (current == tree->main_root()) return false;
                    auto parent = TreeInspector::parent(inspect(), current);
                    if (!parent) return true;
                    current = *parent;
                }
            });
        };
        for (int step = 0; step < 400; ++step) {
            NodeId target = pick(attached);
            switch (random() % 6) {
                case 0:
                case 1: {
                    // Two separate draws: the kind and the native flag don't depend on each other,
                    // so a node called layout can have a view.
                    NodeId fresh = node(random() % 2 ? "native" : "layout", random() % 2 == 0);
                    auto count = TreeInspector::children(inspect(), target).size();
                    // The index may go one past the end: with 3 children it runs from 0 to 4,
                    // where 3 and 4 both append.
                    tree->insert_child(target, fresh, random() % (count + 2));
                    break;
                }
                case 2:
                    // The main root would take the whole tree with it, so that draw is a step
                    // without an edit.
                    if (target != tree->main_root()) tree->remove_node(target);
                    break;
                // The target may be the new parent itself or above it, or be the root. Such moves
                // are refused, and the answer is ignored because the check after the step covers
                // both outcomes.
                case 3:
                    (void)tree->reparent(target, pick(attached));
                    break;
                case 4: {
                    auto children = TreeInspector::children(inspect(), target);
                    std::shuffle(children.begin(), children.end(), random);
                    tree->set_children(target, children);
                    break;
                }
                case 5: {
                    // A subtree built apart, then attached whole.
                    NodeId top = node("layout", false);
                    // The one append to `target` brings in two views side by side, `mid` and its
                    // later sibling; the node inside `mid` stays in `mid`'s view.
                    NodeId mid = node("native");
                    tree->append_child(top, mid);
                    tree->append_child(mid, node("native"));
                    tree->append_child(top, node("native"));
                    tree->append_child(target, top);
                    break;
                }
            }
            // A removal takes a whole subtree, so keys in `attached` may be dead now; attaching to
            // one of them in a later step would panic.
            refresh();
            auto found = problems();
            // The first problem ends the run, since later steps would build on a tree that no
            // longer matches.
            ASSERT_TRUE(found.empty()) << "step " << step << ": " << found.front();
        }
        // Lower bounds, so that a run in which most edits did nothing can't pass as a success.
        EXPECT_GT(fake->count(BackendOp::insert_view), 200u);
        EXPECT_GT(fake->count(BackendOp::remove_view), 50u);
        EXPECT_GT(attached.size(), 10u);
    });
}

}  // namespace
}  // namespace yat::core
