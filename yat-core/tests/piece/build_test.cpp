/*
 * Builds decorated piece descriptors and checks the exact order in which wrappers, callbacks,
 * input routes and releases happen. Probes, callbacks and the host's answers write strings to one
 * shared log, and a test compares that whole list, so a step that moves, repeats or disappears
 * makes it fail. The fixture supplies the log, a root node and label(), the piece that gets
 * decorated. A test pushes wrappers and callbacks onto it, hands it by move to build_decorated,
 * box_piece or build_children, and then reads the log. Tests that need routes or parents in their
 * expectations must call watch_tree() before building.
 */
#include <gtest/gtest.h>

#include "probes.hpp"
#include "yat/core/testing/core_test.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;
using testing::Log;
using testing::ProbeLog;
using testing::ProbeProps;
using testing::Token;
using testing::WrapMode;
using testing::probe_callback;
using testing::probe_wrapper;
using Entries = std::vector<std::string>;

// The log is a shared pointer, so the probes held inside a descriptor and the host answers write
// to the same object that the test reads afterwards.
class DecoratedBuild : public CoreTest {
public:
    Log log = std::make_shared<ProbeLog>();
    // Keyed by child, so attaching a child a second time replaces its earlier parent.
    std::unordered_map<NodeId, NodeId> parents;
    NodeId root{1, 1};

    // Routes and attachments go into the log as the tree receives them.
    void watch_tree() {
        // The answers capture this and look names up when they are called, so a node must have its
        // name in the log before it is routed or looked up by parent_of.
        host->answers.route_input_to = [this](NodeId from, NodeId to) {
            log->add("route " + log->name_of(from) + "->" + log->name_of(to));
        };
        host->answers.append_child = [this](NodeId parent, NodeId child) { parents[child] = parent; };
        log->names[root] = "root";
    }
    // The token logs "release L" when the props are dropped unbuilt. With fail set, the build logs
    // "fail L" instead and throws.
    PieceDescriptor<ProbeProps> label(bool fail = false) { return PieceDescriptor(ProbeProps{Token(log, "L"), fail}); }
    // Searches by logged name and answers the parent's name, or "none" if no attached node has
    // that name. The map is unordered, so two attached nodes sharing a name would make the answer
    // arbitrary.
    std::string parent_of(const std::string& name) {
        for (auto [child, parent] : parents)
            if (log->name_of(child) == name) return log->name_of(parent);
        return "none";
    }
};

YAT_CORE_TEST(DecoratedBuild, WrappersBuildOutsideInAndRouteTheInnerNodeToTheOutermost) {
    self.watch_tree();
    auto& log = self.log;
    // The first wrapper pushed sits closest to the piece. Wrapping runs A then B, which leaves B
    // outermost, and building then runs from B inwards because a node needs its parent first.
    const NodeId result = build_decorated(self.label()
                                              .push_wrapper(probe_wrapper(log, "A"))
                                              .push_wrapper(probe_wrapper(log, "B"))
                                              .push_on_built(probe_callback(log, "built"))
                                              .push_after_build(probe_callback(log, "after")),
                                          self.root);
    // The on-built callback gets the inner node L, while the after-build callback gets the
    // outermost node B. The single route falls between them and goes straight from L to B, passing
    // over A.
    EXPECT_EQ(log->entries, (Entries{"wrap A", "wrap B", "build B", "build A", "build L", "built(L)", "route L->B",
                                     "after(B)"}));
    EXPECT_EQ(log->name_of(result), "B");
    EXPECT_EQ(self.parent_of("B"), "root");
    EXPECT_EQ(self.parent_of("A"), "B");
    EXPECT_EQ(self.parent_of("L"), "A");
}

// What each wrapper shape answers and routes.
YAT_CORE_TEST(DecoratedBuild, RoutesPerWrapperShape) {
    // Wrappers are listed innermost first and named by their index. The result is the name of the
    // node that build_decorated returns.
    struct Case {
        const char* name;
        std::vector<WrapMode> wrappers;
        Entries expected;
        const char* result;
    };
    // A wrapper with its own node becomes the result, so L routes to 0. The pass_through and
    // node_between shapes answer the inner node, which gives the route L->L and hands L to the
    // after callback. With drop_inner nothing inside is built: the props and the on-built callback
    // are released and no route is made, yet the after callback still runs with 0. Without a
    // wrapper there is no route at all.
    const std::vector<Case> cases = {
        {"no wrapper", {}, {"build L", "built(L)", "after(L)"}, "L"},
        {"padding", {WrapMode::own_node}, {"wrap 0", "build 0", "build L", "built(L)", "route L->0", "after(0)"}, "0"},
        {"toolbar alone",
         {WrapMode::pass_through},
         {"wrap 0", "build 0", "build L", "built(L)", "route L->L", "after(L)"},
         "L"},
        {"context menu alone",
         {WrapMode::node_between},
         {"wrap 0", "build 0", "build L", "built(L)", "route L->L", "after(L)"},
         "L"},
        {"inner dropped unbuilt",
         {WrapMode::drop_inner},
         {"wrap 0", "build 0", "release L", "release built", "after(0)"},
         "0"},
        {"padding around a toolbar",
         {WrapMode::pass_through, WrapMode::own_node},
         {"wrap 0", "wrap 1", "build 1", "build 0", "build L", "built(L)", "route L->1", "after(1)"},
         "1"},
    };
    self.watch_tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the entries are cleared; the names stay, since watch_tree() named the root once
        // before the loop.
        self.log->entries.clear();
        auto descriptor = self.label();
        // Pushing consumes the descriptor and returns the extended one, so the result has to be
        // assigned back before the next round.
        for (std::size_t i = 0; i < c.wrappers.size(); ++i)
            descriptor = std::move(descriptor).push_wrapper(probe_wrapper(self.log, std::to_string(i), c.wrappers[i]));
        const NodeId result = build_decorated(std::move(descriptor)
                                                  .push_on_built(probe_callback(self.log, "built"))
                                                  .push_after_build(probe_callback(self.log, "after")),
                                              self.root);
        EXPECT_EQ(self.log->entries, c.expected);
        EXPECT_EQ(self.log->name_of(result), c.result);
    }
}

YAT_CORE_TEST(DecoratedBuild, ADescriptorDroppedUnbuiltReleasesEverythingInDeclarationAndPushOrder) {
    auto& log = self.log;
    {
        // The scope ends the descriptor's life before the log is read. Release goes by kind first,
        // as props, wrappers, on-built callbacks and after-build callbacks, and by push order
        // within a kind. So h1, though pushed first, is released next to last.
        auto dropped = self.label()
                           .push_after_build(probe_callback(log, "h1"))
                           .push_wrapper(probe_wrapper(log, "A"))
                           .push_on_built(probe_callback(log, "b1"))
                           .push_wrapper(probe_wrapper(log, "B"))
                           .push_on_built(probe_callback(log, "b2"))
                           .push_after_build(probe_callback(log, "h2"));
    }
    EXPECT_EQ(log->entries, (Entries{"release L", "release wrapper A", "release wrapper B", "release b1",
                                     "release b2", "release h1", "release h2"}));
    // Boxed as a piece, the descriptor releases the same way.
    log->entries.clear();
    // The returned box is a temporary that dies at the end of this statement, so its releases are
    // in the log before the next line compares them.
    box_piece(self.label().push_wrapper(probe_wrapper(log, "A")).push_after_build(probe_callback(log, "h1")));
    EXPECT_EQ(log->entries, (Entries{"release L", "release wrapper A", "release h1"}));
}

// Where a decorated build fails, and what it releases uncalled, in order. The
// descriptor has three wrappers, three on-built callbacks and three hooks.
YAT_CORE_TEST(DecoratedBuild, AFailureReleasesTheRestInOrder) {
    // An index of -1 matches no round of the loop that pushes wrappers and callbacks, so by
    // default nothing fails and a case sets just the one failure it is about.
    struct Case {
        const char* name;
        int failing_wrapper = -1;  // its call fails
        bool outermost_fails = false;
        bool props_fail = false;
        int failing_on_built = -1;
        bool route_fails = false;
        int failing_hook = -1;
        Entries expected;
    };
    // The on-built callbacks go together with the props, ahead of the hooks. The inner build case
    // can't use this list, because props that fail log "fail L" and no release.
    const Entries released_props = {"release L", "release b0", "release b1", "release b2"};
    const Entries released_hooks = {"release h0", "release h1", "release h2"};
    auto concat = [](std::initializer_list<Entries> parts) {
        Entries all;
        for (const Entries& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // What the log holds once the piece itself is built, before any callback has run.
    const Entries inner_built = {"wrap 0", "wrap 1", "wrap 2", "build 2", "build 1", "build 0", "build L"};
    // An entry such as "release 0" is what wrapper 0 had already produced, while "release wrapper
    // 2" is a wrapper that was never called. When wrapper 1 fails, the product of 0 goes first,
    // then the props and their callbacks, then wrapper 2, then the hooks. When the outermost build
    // fails, all three wrappers have been called, so the products 1 and 0 are released from the
    // outside in. A failing callback still logs its own call, and just the ones after it are
    // released.
    const std::vector<Case> cases = {
        {.name = "second wrapper",
         .failing_wrapper = 1,
         .expected = concat({{"wrap 0", "wrap 1", "release 0"}, released_props, {"release wrapper 2"},
                             released_hooks})},
        {.name = "outermost build",
         .outermost_fails = true,
         .expected = concat({{"wrap 0", "wrap 1", "wrap 2", "build 2", "release 1", "release 0"}, released_props,
                             released_hooks})},
        {.name = "inner build",
         .props_fail = true,
         .expected = concat({{"wrap 0", "wrap 1", "wrap 2", "build 2", "build 1", "build 0", "fail L", "release b0",
                              "release b1", "release b2"},
                             released_hooks})},
        {.name = "second on-built callback",
         .failing_on_built = 1,
         .expected = concat({inner_built, {"b0(L)", "b1(L)", "release b2"}, released_hooks})},
        {.name = "input route",
         .route_fails = true,
         .expected = concat({inner_built, {"b0(L)", "b1(L)", "b2(L)"}, released_hooks})},
        {.name = "second hook",
         .failing_hook = 1,
         .expected = concat({inner_built, {"b0(L)", "b1(L)", "b2(L)", "h0(2)", "h1(2)", "release h2"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& log = self.log;
        log->entries.clear();
        // This answer logs nothing, so the expected lists have no route entry even in the cases
        // where routing succeeds.
        self.host->answers.route_input_to = [&](NodeId, NodeId) {
            if (c.route_fails) panic("route failed");
        };
        auto descriptor = self.label(c.props_fail);
        for (int i = 0; i < 3; ++i) {
            const bool last = i == 2;
            // Only the last wrapper pushed, the outermost, can be given fail_build. The other
            // failures are picked by comparing the index with the case.
            descriptor = std::move(descriptor)
                             .push_wrapper(probe_wrapper(log, std::to_string(i),
                                                         last && c.outermost_fails ? WrapMode::fail_build
                                                                                   : WrapMode::own_node,
                                                         i == c.failing_wrapper))
                             .push_on_built(probe_callback(log, "b" + std::to_string(i), i == c.failing_on_built))
                             .push_after_build(probe_callback(log, "h" + std::to_string(i), i == c.failing_hook));
        }
        // The descriptor is moved into the call, so whatever the failed build did not use has been
        // released by the time the log is compared.
        EXPECT_THROW(build_decorated(std::move(descriptor), self.root), Panic);
        EXPECT_EQ(log->entries, c.expected);
    }
}

YAT_CORE_TEST(DecoratedBuild, ADescriptorDecoratedTwiceRoutesInAChain) {
    self.watch_tree();
    auto& log = self.log;
    auto inner = self.label()
                     .push_wrapper(probe_wrapper(log, "A"))
                     .push_on_built(probe_callback(log, "e-built"))
                     .push_after_build(probe_callback(log, "e-after"));
    // The decorated inner descriptor acts as the props of the outer one, so the two sets of
    // wrappers are not merged. B builds first, then the inner descriptor runs its whole cycle up
    // to e-after(A). The outer one sees A as its inner node, which is why d-built gets A and the
    // routes are L->A and then A->B, not a single L->B.
    const NodeId result = build_decorated(decorate(std::move(inner))
                                              .push_wrapper(probe_wrapper(log, "B"))
                                              .push_on_built(probe_callback(log, "d-built"))
                                              .push_after_build(probe_callback(log, "d-after")),
                                          self.root);
    EXPECT_EQ(log->entries, (Entries{"wrap B", "build B", "wrap A", "build A", "build L", "e-built(L)", "route L->A",
                                     "e-after(A)", "d-built(A)", "route A->B", "d-after(B)"}));
    EXPECT_EQ(log->name_of(result), "B");
}

YAT_CORE_TEST(DecoratedBuild, ABoxedPieceAsPropsTakesModifiersLikeAnyProps) {
    self.watch_tree();
    auto& log = self.log;
    BoxedPiece boxed = box_piece(self.label().push_after_build(probe_callback(log, "inner-after")));
    // The box's own after-build callback runs as part of building the props, so it comes before
    // the outer on-built callback. The box has no wrapper, so it adds no route and both callbacks
    // get L.
    const NodeId result = build_decorated(PieceDescriptor(std::move(boxed))
                                              .push_wrapper(probe_wrapper(log, "A"))
                                              .push_on_built(probe_callback(log, "built")),
                                          self.root);
    EXPECT_EQ(log->entries,
              (Entries{"wrap A", "build A", "build L", "inner-after(L)", "built(L)", "route L->A"}));
    EXPECT_EQ(log->name_of(result), "A");
}

YAT_CORE_TEST(DecoratedBuild, ContainerChildrenBuildOneAfterAnotherUnderTheContainer) {
    self.watch_tree();
    auto& log = self.log;
    // Makes a named node under the root without adding a log entry, so the lists below begin with
    // the first child.
    const NodeId container = testing::probe_node(log, self.root, "C");
    std::vector<BoxedPiece> children;
    children.push_back(box_piece(self.label().push_wrapper(probe_wrapper(log, "A")).push_after_build(
        probe_callback(log, "first-after"))));
    children.push_back(box_piece(PieceDescriptor(ProbeProps{Token(log, "Image")})));
    // The first child finishes completely, its route and after callback included, before the
    // second starts to build.
    build_children(container, std::move(children));
    EXPECT_EQ(log->entries, (Entries{"wrap A", "build A", "build L", "route L->A", "first-after(A)", "build Image"}));
    EXPECT_EQ(self.parent_of("A"), "C");
    EXPECT_EQ(self.parent_of("Image"), "C");

    // A child that fails leaves the ones after it released uncalled.
    log->entries.clear();
    std::vector<BoxedPiece> failing;
    failing.push_back(box_piece(self.label(true)));
    // This child sits behind the failing one. Its props and its callback must both show up as
    // released, props first.
    failing.push_back(box_piece(PieceDescriptor(ProbeProps{Token(log, "Next")}).push_after_build(
        probe_callback(log, "next-after"))));
    EXPECT_THROW(build_children(container, std::move(failing)), Panic);
    EXPECT_EQ(log->entries, (Entries{"fail L", "release Next", "release next-after"}));
}

}  // namespace
}  // namespace yat::core
