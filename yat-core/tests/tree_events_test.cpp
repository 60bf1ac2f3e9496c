// Event handlers, wrapper chains, gesture targets, input routes and the
// registration of gestures, over the real tree and the fake backend.
#include <gtest/gtest.h>

#include "yat/core/gesture/gesture.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::TreeFixture;

// Adds nothing to the shared fixture; the name only groups these tests. Each body runs inside
// run() and calls make_tree() before it uses tree.
class TreeEventsTest : public TreeFixture {};

// Allocates a new handler per call, so two results differ as pointers although both do nothing.
// The order test needs that to tell h1 from h2.
EventHandler make_handler() {
    return std::make_shared<const EventHandlerFn>([](NodeId, const NativeEvent&) {});
}

TEST_F(TreeEventsTest, HandlersKeepRegistrationOrder) {
    run([&](auto&) {
        make_tree();
        NodeId a = child(tree->main_root(), "a");
        auto h1 = make_handler();
        auto h2 = make_handler();
        tree->add_event_handler(a, h1);
        tree->add_event_handler(a, h2);
        // Registering h1 again is not merged with its first entry: the list keeps three entries,
        // and h1 stands both first and last.
        tree->add_event_handler(a, h1);
        EXPECT_EQ(tree->event_handlers(a), (std::vector<EventHandler>{h1, h2, h1}));
        NodeId empty = child(tree->main_root(), "b");
        EXPECT_TRUE(tree->event_handlers(empty).empty());
        // The id in a is stale from here on. Asking for its handlers gives an empty list rather
        // than an error.
        tree->remove_node(a);
        EXPECT_TRUE(tree->event_handlers(a).empty()) << "a destroyed node keeps no handlers";
    });
}

TEST_F(TreeEventsTest, WrapperChainStopsAtViewsForksAndSixteen) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        // Twenty single-child wrappers above a native leaf: sixteen of them count.
        NodeId top = child(root, "layout", false);
        std::vector<NodeId> wrappers{top};
        // Starts at 1 because top is already wrappers[0], so the indices run from 0 to 19 and the
        // last one is the leaf's parent.
        for (int i = 1; i < 20; ++i) wrappers.push_back(child(wrappers.back(), "layout", false));
        NodeId leaf = child(wrappers.back(), "leaf");
        auto chain = tree->wrapper_chain(leaf);
        ASSERT_EQ(chain.size(), 16u);
        EXPECT_EQ(chain.front(), wrappers.back());
        // The chain runs from the nearest wrapper outwards. It begins with wrappers[19], and
        // sixteen entries counted down from there end at index 19 - 15 = 4; wrappers[3] to
        // wrappers[0] are cut off.
        EXPECT_EQ(chain.back(), wrappers[4]);

        // child() makes a native node unless its last argument is false, so box ends the chain and
        // is itself left out of it.
        NodeId native_parent = child(root, "box");
        NodeId wrapped = child(native_parent, "layout", false);
        NodeId inner = child(wrapped, "inner");
        EXPECT_EQ(tree->wrapper_chain(inner), std::vector<NodeId>{wrapped}) << "stops at a native ancestor";
        // The second child turns wrapped into a fork. The same query now answers differently, so a
        // chain must not be kept across changes to the tree.
        child(wrapped, "sibling");
        EXPECT_TRUE(tree->wrapper_chain(inner).empty()) << "stops at a parent with two children";
    });
}

TEST_F(TreeEventsTest, PairsAndRoutes) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId a = child(root, "a");
        NodeId b = child(root, "b");
        tree->pair_nodes(a, a);
        EXPECT_EQ(tree->paired_node(a), a);
        // A second pairing replaces the first one, here the pairing of a with itself.
        tree->pair_nodes(a, b);
        EXPECT_EQ(tree->paired_node(a), b);
        tree->remove_node(b);
        EXPECT_EQ(tree->paired_node(a), a) << "a dead pair answers the node itself";
    });
}

TEST_F(TreeEventsTest, GestureTargets) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId outer = child(root, "outer");
        NodeId middle = child(outer, "middle");
        NodeId inner = child(middle, "inner");
        NodeId lonely = child(root, "lonely");
        // w (no view, one child, registers Tap) <- target (native) <- source
        NodeId w = child(root, "layout", false);
        NodeId target = child(w, "target");
        NodeId source = child(target, "source");
        tree->enable_gesture(w, GestureKind::Tap);
        // The parent of source is native, so its wrapper chain is empty and the Tap registered on
        // w, one level higher, is not found. The last row of the table asks again with a route to
        // target and gets w.
        EXPECT_EQ(tree->gesture_target(source, GestureKind::Tap), std::nullopt) << "without a route";
        tree->enable_gesture(outer, GestureKind::Tap);
        tree->enable_gesture(inner, GestureKind::Drag);

        struct Case {
            const char* name;
            NodeId node;
            GestureKind kind;
            std::optional<NodeId> route;
            std::optional<NodeId> expected;
        };
        // The rows run in order on one tree and nothing takes a route back between them, so a new
        // row has to allow for the routes set above it. In the fourth row lonely is routed to
        // inner, which is not above it: the climb passes only the root, and the Tap on outer is
        // never met. In the last row target has no Tap of its own, but its wrapper w does.
        const std::vector<Case> cases = {
            {"own registration wins over a route", inner, GestureKind::Drag, outer, inner},
            {"route to an ancestor that registered", inner, GestureKind::Tap, outer, outer},
            {"no route and no registration", inner, GestureKind::Pan, std::nullopt, std::nullopt},
            {"route to a non-ancestor climbs to the root", lonely, GestureKind::Tap, inner, std::nullopt},
            {"route ends at its target, whose wrappers answer", source, GestureKind::Tap, target, w},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A row without a route makes no call here; it does not clear an existing one.
            if (c.route) tree->route_input_to(c.node, *c.route);
            EXPECT_EQ(tree->gesture_target(c.node, c.kind), c.expected);
        }

        // A wrapper above the route's end that registered the kind answers.
        NodeId wrapper = child(root, "layout", false);
        NodeId wrapped = child(wrapper, "wrapped");
        tree->enable_gesture(wrapper, GestureKind::LongPress);
        // No route was set for wrapped, so the search ends at the node itself and goes on through
        // its own wrappers.
        EXPECT_EQ(tree->gesture_target(wrapped, GestureKind::LongPress), wrapper);
    });
}

TEST_F(TreeEventsTest, EnableGestureRegistersAndWarns) {
    run([&](auto&) {
        // Starts before the tree is built, so the full list compared at the end also covers
        // warnings from make_tree().
        yat::testing::LogCapture log(LogLevel::warn);
        make_tree();
        NodeId root = tree->main_root();

        NodeId box = child(root, "box");
        tree->enable_gesture(box, GestureKind::Tap);
        tree->enable_gesture(box, GestureKind::Tap);
        EXPECT_EQ(fake->count(BackendOp::enable_gesture), 2u) << "the backend hears every call";
        EXPECT_EQ(tree->gesture_target(box, GestureKind::Tap), box);
        EXPECT_TRUE(has_gesture_state(box));
        EXPECT_TRUE(log.lines().empty());

        NodeId decorator = child(root, "layout", false);
        NodeId button = child(decorator, "yat.button");
        // The decorator has no view, so the gesture lands on the view of its only child. The
        // backend is still given the decorator's id, and the warning below names the button
        // instead.
        tree->enable_gesture(decorator, GestureKind::Tap);
        EXPECT_EQ(fake->view_at(view_of(button)).gestures, std::vector<GestureKind>{GestureKind::Tap});
        EXPECT_EQ(fake->args_of(BackendOp::enable_gesture).back(),
                  fmt::format("{}, {}, 0", view_of(button), decorator.bits()))
            << "the native events report the node the gesture was attached for";

        NodeId named = child(root, "yat.button");
        // The quotes inside the id show that the warning prints it escaped, as \"all\".
        tree->set_element_id(named, "save \"all\"");
        tree->enable_gesture(named, GestureKind::Tap);

        // Neither this node nor anything below it has a view. The backend is not called at all,
        // yet gesture_target() still finds the registration.
        NodeId bare = child(root, "layout", false);
        fake->clear_calls();
        tree->enable_gesture(bare, GestureKind::LongPress);
        EXPECT_EQ(fake->calls().size(), 0u);
        EXPECT_EQ(tree->gesture_target(bare, GestureKind::LongPress), bare) << "the registration stays";

        // Compares the whole log, so exactly three warnings came, in the order of the calls above.
        // The repeated Tap on the plain box adds none.
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{
                      fmt::format("WARN  yat_core::tree: tap gesture attached to native button NodeId({}) (id: None): "
                                  "use .action(...) instead of .on_tap(...) or .on_tap_at(...). A separate gesture "
                                  "recognizer can delay pressed feedback and bypass native keyboard, accessibility, "
                                  "and disabled behavior",
                                  button.bits()),
                      fmt::format("WARN  yat_core::tree: tap gesture attached to native button NodeId({}) (id: "
                                  "Some(\"save \\\"all\\\"\")): use .action(...) instead of .on_tap(...) or "
                                  ".on_tap_at(...). A separate gesture recognizer can delay pressed feedback and "
                                  "bypass native keyboard, accessibility, and disabled behavior",
                                  named.bits()),
                      "WARN  yat_core::tree: enable_gesture(LongPress) found no native view under the target node "
                      "\xE2\x80\x94 the gesture will not fire natively (attach it to a piece with a native handle)",
                  }));
    });
}

TEST_F(TreeEventsTest, DisabledSubtrees) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId container = child(root, "layout", false);
        ButtonProps props{.title = "Go", .enabled = true, .prominent = false};
        NodeId button = node("yat.button", PropsRef::of(props));
        tree->append_child(container, button);
        NodeId label = child(container, "yat.label");

        // The second argument is the enabled state: false disables the subtree and true enables it
        // again. The button never gets a flag of its own; it counts as disabled through the
        // container.
        tree->set_disabled(container, false);
        EXPECT_TRUE(tree->is_disabled(button));
        EXPECT_FALSE(tree->is_disabled(root));
        EXPECT_TRUE(fake->view_at(view_of(button)).disabled);
        EXPECT_EQ(fake->view_at(view_of(button)).enabled, std::optional<bool>(false));
        EXPECT_EQ(fake->view_at(view_of(label)).enabled, std::nullopt) << "labels have no enabled patch";

        fake->clear_calls();
        tree->set_disabled(container, false);
        EXPECT_EQ(fake->calls().size(), 0u) << "disabling twice does the work once";

        // A native view attached under a disabled ancestor starts disabled.
        NodeId later = node("yat.toggle");
        tree->append_child(container, later);
        EXPECT_EQ(fake->view_at(view_of(later)).enabled, std::optional<bool>(false));

        tree->set_disabled(container, true);
        EXPECT_FALSE(tree->is_disabled(button));
        EXPECT_EQ(fake->view_at(view_of(button)).enabled, std::optional<bool>(true)) << "its own flag again";

        // This button is off by its own props. Disabling and enabling the container must not
        // switch it on, so enabling has to go back to the props and not simply send true.
        NodeId off_button = node("yat.button", PropsRef::of(ButtonProps{.title = "Off", .enabled = false, .prominent = false}));
        tree->append_child(container, off_button);
        tree->set_disabled(container, false);
        tree->set_disabled(container, true);
        EXPECT_EQ(fake->view_at(view_of(off_button)).enabled, std::optional<bool>(false))
            << "enabling the container keeps a button's own disabled flag";

        fake->clear_calls();
        // The container is enabled again by now and the label was never disabled itself, so there
        // is no state to undo and no call to make.
        tree->set_disabled(label, true);
        EXPECT_EQ(fake->calls().size(), 0u) << "enabling a node never disabled does nothing";
    });
}

}  // namespace
}  // namespace yat::core

namespace yat::core {
namespace {

// The tree wrapped in the recording host: calls reach the real tree and are logged.
TEST_F(TreeEventsTest, RecordedTreeForwardsToTheRealOne) {
    run([&](auto&) {
        // The third argument puts the recording host in front of the real tree. The operation is
        // then counted in recording, while its effect on the view shows that the call also got
        // through to the real tree.
        make_tree(800, 600, true);
        NodeId box = child(tree->main_root(), "box");
        tree->enable_gesture(box, GestureKind::Tap);
        EXPECT_EQ(recording->count(TreeOp::enable_gesture), 1u);
        EXPECT_EQ(fake->view_at(view_of(box)).gestures, std::vector<GestureKind>{GestureKind::Tap});
    });
}

}  // namespace
}  // namespace yat::core
