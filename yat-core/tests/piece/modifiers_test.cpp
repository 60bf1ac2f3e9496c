/*
 * Builds small decorated pieces against a fake tree and checks what modifiers such as padding,
 * background, enabled and element_id do to nodes, services and bound values. Most tests call
 * watch_tree first, which makes the tree's answers and the piece services write into the Modifiers
 * fixture; build_decorated then turns a label and its pushed modifiers into nodes, and the test
 * reads the records back. Bound values change through signals, and their effects are checked after
 * loop.run_pending. The records grow from build to build, so a test that compares them per build
 * clears them in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "probes.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/piece/services.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/reactive/reactive.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;
using testing::ProbeLog;
using testing::ProbeProps;
using testing::Token;
// Stands for an unusable length. Sizes resolve it to 0, and because NaN is unequal to itself,
// bound insets holding it count as changed on each set.
constexpr double nan_length = std::numeric_limits<double>::quiet_NaN();

// What the tree was asked to create.
struct Created {
    std::string kind;
    std::shared_ptr<Layout> layout;
    LayoutParams params;
    bool layout_boundary = false;
    // Filled only when the node was created with ContainerProps; for layout and label nodes it
    // stays empty, so checks assert it before reading it.
    std::optional<ContainerProps> container;
};

// A layout context with one child of 40 x 20 that records where it is placed.
class OneChild final : public LayoutChildren {
public:
    // Ignores the proposal, so any difference from 40 x 20 in a measured result comes from the
    // layout under test.
    Size measure_child(NodeId, Proposal) override { return {40, 20}; }
    void place_child(NodeId, Rect rect) override { placed = rect; }
    // Records into the same field as place_child, so a check holds whichever of the two calls a
    // layout uses.
    void place_child_unmirrored(NodeId, Rect rect) override { placed = rect; }
    LayoutParams child_params(NodeId) override { return {}; }
    std::vector<NodeId> child_children(NodeId) override { return {}; }
    Size intrinsic_size(Proposal) override { return {}; }
    std::optional<double> child_baseline(NodeId, double, double) override { return std::nullopt; }
    void set_content_size(double, double) override {}
    double scroll_bar_inset(bool) override { return 0; }
    void report_overflow(double, double) override {}
    Rect placed;
};

// Fixture that holds the records the fake tree and the services write. Its callbacks capture this,
// so they are usable only while the fixture lives.
class Modifiers : public CoreTest {
public:
    testing::Log log = std::make_shared<ProbeLog>();
    std::unordered_map<NodeId, Created> created;
    // Maps each child to its parent, the last one it was appended to. Following it upward from the
    // label gives the wrapper chain.
    std::unordered_map<NodeId, NodeId> parents;
    std::vector<std::string> services;
    // Given to build_decorated as the parent. It is never created through create_node, so it has
    // no entry in created and marks the end of a walk up the parents.
    NodeId root{1, 1};

    // Has to run before build_decorated: nodes created earlier would not be recorded, and
    // modifiers that need a piece service would panic.
    void watch_tree() {
        host->answers.create_node = [this](std::string_view kind, PropsRef props, std::shared_ptr<Layout> layout,
                                           LayoutParams params, bool, bool boundary, ScopeKey) {
            // Counting starts at 10 and is not reset between builds, which keeps new ids apart
            // from root at index 1 and from nodes of earlier builds.
            const NodeId id{1, next_index++};
            Created entry{std::string(kind), std::move(layout), params, boundary, std::nullopt};
            // The props are only borrowed during this call, so the container's values are copied
            // into the entry for later checks.
            if (auto* container = props.get<ContainerProps>()) entry.container = *container;
            created[id] = std::move(entry);
            return id;
        };
        host->answers.append_child = [this](NodeId parent, NodeId child) { parents[child] = parent; };
        PieceServices recorders;
        recorders.install_toolbar = [this](NodeId node, BoxedProps source) {
            // Reads the boxed source as a string without a check, so tests that reach this
            // recorder must pass toolbar a std::string.
            services.push_back(fmt::format("toolbar {} {}", name(node), *source.get<std::string>()));
        };
        recorders.add_search_field = [this](NodeId node, BoxedProps) { services.push_back("search " + name(node)); };
        recorders.set_accessibility_label = [this](NodeId node, std::function<std::string()> label) {
            // Calls the label function at once, so the entry holds the text as it was at
            // registration.
            services.push_back("label " + name(node) + " " + label());
        };
        recorders.decorate_tree_row = [this](NodeId node, BoxedProps) { services.push_back("row " + name(node)); };
        recorders.attach_context_menu = [this](NodeId wrapper, NodeId node, ContextMenuProvider) {
            // The service relies on the wrapped node already being a child of the wrapper when the
            // menu is attached; this pins that order.
            EXPECT_EQ(parents[node], wrapper);
            services.push_back("menu " + name(node));
        };
        // Passes the radius through unchanged and ignores the other two arguments, so a corner
        // radius of 6 can be compared directly with the container's props.
        recorders.resolve_corner_radius = [](double radius, double, double) {
            ContainerProps props;
            props.corner_radius = radius;
            return props;
        };
        recorders.register_background_hook = [this](NodeId node, double radius) {
            services.push_back(fmt::format("background hook {} {}", name(node), radius));
        };
        install_piece_services(std::move(recorders));
    }
    std::string name(NodeId node) { return log->name_of(node); }
    PieceDescriptor<ProbeProps> label() { return PieceDescriptor(ProbeProps{Token(log, "L")}); }
    // The node the label was built as.
    NodeId label_node() {
        // The map has no fixed order, so this gives a definite answer only while created holds a
        // single label. With none it returns a default NodeId.
        for (auto& [id, entry] : created)
            if (entry.kind == "yat.label") return id;
        return NodeId{};
    }
    std::uint32_t next_index = 10;
};

// Runs each modifier alone on a label and compares the resulting nodes with a table row. A row
// with a kind expects one extra node between root and label; a row without one expects the label
// directly under root.
YAT_CORE_TEST(Modifiers, WrapperNodesLayoutsAndResults) {
    struct Case {
        const char* name;
        std::function<PieceDescriptor<ProbeProps>(PieceDescriptor<ProbeProps>)> modify;
        const char* kind;  // of the wrapper's node; nullptr: none
        // Whether build_decorated returns the wrapper's node, as padding does, or the wrapped
        // label's node, as the context menu does.
        bool answers_own_node;
        std::function<void(const Created&)> check;
    };
    // Measures the recorded layout around the 40 x 20 child with a default proposal. Padding step
    // 3 gives 72 x 52, so 16 on each side; step 0 gives 48 x 28, so 4 on each side.
    auto measured = [](const Created& c) {
        OneChild cx;
        const NodeId child{1, 99};
        return c.layout->measure(cx, std::span(&child, 1), Proposal{});
    };
    // Returns where the layout puts the child inside rect. Insets {1, 2, 3, 4} give x 2 and y 1,
    // so the first inset is the top and the second the left one; the child keeps its 40 x 20.
    auto placed = [](const Created& c, Rect rect) {
        OneChild cx;
        const NodeId child{1, 99};
        c.layout->place(cx, std::span(&child, 1), rect);
        return cx.placed;
    };
    // Turns the two fill flags into one text, so a single comparison also shows that the other
    // axis is not filled.
    auto fills = [](const Created& c) {
        std::string text = c.params.fills_width ? "width" : "";
        if (c.params.fills_height) text += text.empty() ? "height" : " height";
        return text;
    };
    const std::vector<Case> cases = {
        {"padding all", [](auto d) { return std::move(d).padding_all(5); }, "yat.layout", true,
         [&](const Created& c) {
             // 40 + 5 + 5 by 20 + 5 + 5. The params check below shows that padding asks nothing of
             // its parent's layout.
             EXPECT_EQ(measured(c), (Size{50, 30}));
             EXPECT_EQ(c.params, LayoutParams{});
         }},
        {"padding step 3", [](auto d) { return std::move(d).padding_step(SpacingStep::l); }, "yat.layout", true,
         [&](const Created& c) { EXPECT_EQ(measured(c), (Size{72, 52})); }},
        {"padding step 0", [](auto d) { return std::move(d).padding_step(SpacingStep::xs); }, "yat.layout", true,
         [&](const Created& c) { EXPECT_EQ(measured(c), (Size{48, 28})); }},
        {"padding insets", [](auto d) { return std::move(d).padding(EdgeInsets{1, 2, 3, 4}); }, "yat.layout", true,
         [&](const Created& c) { EXPECT_EQ(placed(c, {0, 0, 100, 100}), (Rect{2, 1, 40, 20})); }},
        {"flex horizontal", [](auto d) { return std::move(d).push_flex(FlexAxis::horizontal); }, "yat.layout", true,
         [&](const Created& c) {
             // A flexed piece needs both halves: the weight and fill flag speak to the parent,
             // while ExpandLayout handles the space given to the wrapper.
             EXPECT_EQ(c.params.weight, 1.0);
             EXPECT_EQ(fills(c), "width");
             EXPECT_NE(dynamic_cast<ExpandLayout*>(c.layout.get()), nullptr);
         }},
        {"flex vertical", [](auto d) { return std::move(d).push_flex(FlexAxis::vertical); }, "yat.layout", true,
         [&](const Created& c) {
             EXPECT_EQ(fills(c), "height");
         }},
        {"flex both", [](auto d) { return std::move(d).push_flex(FlexAxis::both); }, "yat.layout", true,
         [&](const Created& c) {
             EXPECT_EQ(fills(c), "width height");
         }},
        {"size width -5", [](auto d) { return std::move(d).size(-5.0); }, "yat.layout", true,
         [&](const Created& c) {
             // A negative width resolves to 0 instead of reaching the layout.
             EXPECT_EQ(measured(c), (Size{0, 20}));  // the height follows the piece
             // One free side means the child can still change the wrapper's size, so it must not
             // be a layout boundary.
             EXPECT_FALSE(c.layout_boundary);
         }},
        {"size NaN and 30", [](auto d) { return std::move(d).size(nan_length, 30.0); }, "yat.layout", true,
         [&](const Created& c) {
             // NaN resolves to 0 like a negative length, and still counts as a fixed side for the
             // boundary check below.
             EXPECT_EQ(measured(c), (Size{0, 30}));
             EXPECT_TRUE(c.layout_boundary);  // both sides fixed
         }},
        {"align bottom trailing", [](auto d) { return std::move(d).align(BoxAlignment::bottom_trailing); }, "yat.layout",
         true, [&](const Created& c) { EXPECT_EQ(placed(c, {0, 0, 100, 100}), (Rect{60, 80, 40, 20})); }},
        {"align centre", [](auto d) { return std::move(d).align(BoxAlignment::center); }, "yat.layout", true,
         [&](const Created& c) { EXPECT_EQ(placed(c, {0, 0, 100, 100}), (Rect{30, 40, 40, 20})); }},
        {"background", [](auto d) { return std::move(d).background(spec::Paint(spec::Color(spec::Rgba{1, 0, 0, 1}))); },
         "yat.container", true,
         [](const Created& c) {
             // Stops this check when the node had no ContainerProps, since the lines below read
             // through the optional.
             ASSERT_TRUE(c.container);
             EXPECT_EQ(c.container->background, spec::Paint(spec::Color(spec::Rgba{1, 0, 0, 1})));
             EXPECT_EQ(c.container->rounded_corners, 15);
         }},
        {"corner radius", [](auto d) { return std::move(d).corner_radius(6); }, "yat.container", true,
         [](const Created& c) {
             ASSERT_TRUE(c.container);
             EXPECT_EQ(c.container->corner_radius, 6.0);
         }},
        {"context menu", [](auto d) { return std::move(d).context_menu([](double, double) { return std::vector<MenuEntry>{}; }); },
         "yat.layout", false,
         [](const Created& c) { EXPECT_NE(dynamic_cast<FirstChildLayout*>(c.layout.get()), nullptr); }},
        {"enabled", [](auto d) { return std::move(d).enabled(true); }, nullptr, false, nullptr},
        {"toolbar", [](auto d) { return std::move(d).toolbar(std::string("items")); }, nullptr, false, nullptr},
        {"searchable", [](auto d) { return std::move(d).searchable(7); }, nullptr, false, nullptr},
        {"accessibility label", [](auto d) { return std::move(d).accessibility_label([] { return std::string("Due"); }); },
         nullptr, false, nullptr},
        {"tree row", [](auto d) { return std::move(d).tree_row(3); }, nullptr, false, nullptr},
    };
    self.watch_tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, label_node could find the label of an earlier case and the node count
        // below would include old nodes. The services are kept on purpose for the total after the
        // loop.
        self.created.clear();
        self.parents.clear();
        const NodeId result = build_decorated(c.modify(self.label()), self.root);
        const NodeId inner = self.label_node();
        // Two nodes are the label and its wrapper; one is the label alone. It is an assertion
        // because the search for the wrapper below depends on it.
        ASSERT_EQ(self.created.size(), c.kind ? 2u : 1u);
        if (!c.kind) {
            EXPECT_EQ(result, inner);
            EXPECT_EQ(self.parents[inner], self.root);
            continue;
        }
        NodeId own{};
        // With exactly two nodes recorded, the one that is not the label must be the wrapper's.
        for (auto& [id, entry] : self.created)
            if (id != inner) own = id;
        EXPECT_EQ(self.created[own].kind, c.kind);
        EXPECT_EQ(self.parents[own], self.root);
        EXPECT_EQ(self.parents[inner], own);
        EXPECT_EQ(result, c.answers_own_node ? own : inner);
        if (c.check) c.check(self.created[own]);
    }
    // Total over all cases: menu, toolbar, search, label and row give one each, which leaves one
    // for the background hook.
    EXPECT_EQ(self.services.size(), 6u);
}

// The modifier pushed last becomes the outermost node, and the build answers that outermost
// wrapper's node.
YAT_CORE_TEST(Modifiers, WrapperOrderDecidesNesting) {
    self.watch_tree();
    const NodeId result = build_decorated(self.label().padding_all(1).padding_all(2).background(spec::Paint()), self.root);
    // background -> second padding -> first padding -> label
    NodeId node = self.label_node();
    std::vector<std::string> chain;
    // Climbs from the label to root, so the chain lists the innermost node first, the reverse of
    // the nesting order.
    while (node != self.root) {
        chain.push_back(self.created[node].kind);
        node = self.parents[node];
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"yat.label", "yat.layout", "yat.layout", "yat.container"}));
    EXPECT_EQ(self.created[result].kind, "yat.container");
}

// A wrapper piece dropped unbuilt (here: the next wrapper fails) releases its
// parameters and the piece it wraps in its kind's order.
YAT_CORE_TEST(Modifiers, WrapperPiecesReleaseInTheirKindsOrder) {
    auto& log = self.log;
    // The token lives in the closure, so its release entry appears when the last copy of the bound
    // paint function is dropped.
    auto paint = [token = std::make_shared<Token>(log, "paint")] { return spec::Paint(); };
    // F is pushed last and is therefore built first. It fails before the background wrapper is
    // built, so that wrapper is dropped together with its paint and the label it holds.
    EXPECT_THROW(build_decorated(self.label()
                                     .background(bound<spec::Paint>(std::move(paint)))
                                     .push_wrapper(testing::probe_wrapper(log, "F", testing::WrapMode::own_node, true)),
                                 self.root),
                 Panic);
    // A background releases its parameter before the piece it wraps.
    EXPECT_EQ(log->entries, (std::vector<std::string>{"wrap F", "release paint", "release L"}));

    // Drops the first build's entries so the second comparison starts from an empty log.
    log->entries.clear();
    EXPECT_THROW(build_decorated(self.label()
                                     .overlay(box_piece(PieceDescriptor(ProbeProps{Token(log, "O")})), BoxAlignment::center)
                                     .push_wrapper(testing::probe_wrapper(log, "F", testing::WrapMode::own_node, true)),
                                 self.root),
                 Panic);
    // An overlay does the opposite of a background: the wrapped label goes first, then the overlay
    // piece.
    EXPECT_EQ(log->entries, (std::vector<std::string>{"wrap F", "release L", "release O"}));
}

YAT_CORE_TEST(Modifiers, ServiceWrappersAndContextMenus) {
    self.watch_tree();
    // The context menu adds a holder node but answers the label's node, so the toolbar and
    // accessibility label pushed after it still apply to L and not to the holder.
    const NodeId result = build_decorated(self.label()
                                              .context_menu([](double, double) { return std::vector<MenuEntry>{}; })
                                              .toolbar(std::string("items"))
                                              .accessibility_label([] { return std::string("Due"); }),
                                          self.root);
    const NodeId inner = self.label_node();
    EXPECT_EQ(result, inner);
    // Services hear the modifiers in push order, each with the label's node.
    EXPECT_EQ(self.services, (std::vector<std::string>{"menu L", "toolbar L items", "label L Due"}));
    const NodeId holder = self.parents[inner];
    EXPECT_EQ(self.created[holder].kind, "yat.layout");
    self.host->expect_sequence({TreeOp::copy_node_flag, TreeOp::route_input_to});
    // Routing input has to be the last tree call of the whole build, not merely one that follows
    // the flag copy.
    EXPECT_EQ(self.host->calls()[self.host->calls().size() - 1].op, TreeOp::route_input_to);
}

YAT_CORE_TEST(Modifiers, MissingServicesFail) {
    try {
        // No watch_tree call comes before this, so no services are installed and the toolbar
        // modifier has to panic rather than be ignored.
        build_decorated(self.label().toolbar(1), self.root);
        ADD_FAILURE() << "built without services";
    } catch (const Panic& failure) {
        EXPECT_EQ(failure.message(), "yat: piece services are not installed on this thread");
    }
}

YAT_CORE_TEST(Modifiers, BoundPaddingAndSizeTouchTheTreeOnlyOnChange) {
    self.watch_tree();
    auto insets = reactive::create_signal(EdgeInsets{1, 1, 1, 1});
    auto width = reactive::create_signal(50.0);
    build_decorated(self.label()
                        .padding(bound<EdgeInsets>([=] { return insets.get(); }))
                        .size(bound<double>([=] { return width.get(); })),
                    self.root);
    // The first run of each binding sets the starting values without asking for another layout.
    EXPECT_EQ(self.host->count(TreeOp::mark_needs_layout), 0u);
    // Setting both signals to the values they already hold must not mark the tree.
    insets.set(EdgeInsets{1, 1, 1, 1});
    width.set(50.0);
    loop.run_pending();
    EXPECT_EQ(self.host->count(TreeOp::mark_needs_layout), 0u);
    insets.set(EdgeInsets{2, 1, 1, 1});
    loop.run_pending();
    EXPECT_EQ(self.host->count(TreeOp::mark_needs_layout), 1u);
    // The width goes from 50 to 0, the second mark. The comparison uses the resolved length, so -7
    // below resolves to 0 again and adds none.
    width.set(-3.0);  // resolves to 0
    loop.run_pending();
    width.set(-7.0);  // still 0: unchanged
    loop.run_pending();
    EXPECT_EQ(self.host->count(TreeOp::mark_needs_layout), 2u);
    // Both NaN sets mark the tree, which takes the count from 2 to 4.
    insets.set(EdgeInsets{nan_length, 1, 1, 1});
    loop.run_pending();
    insets.set(EdgeInsets{nan_length, 1, 1, 1});  // NaN always counts as a change
    loop.run_pending();
    EXPECT_EQ(self.host->count(TreeOp::mark_needs_layout), 4u);
}

YAT_CORE_TEST(Modifiers, BoundBackgroundsUpdateTheContainerOnChange) {
    self.watch_tree();
    const spec::Paint red(spec::Color(spec::Rgba{1, 0, 0, 1}));
    const spec::Paint blue(spec::Color(spec::Rgba{0, 0, 1, 1}));
    auto paint = reactive::create_signal(red);
    std::vector<spec::Paint> updates;
    self.host->answers.update_props = [&](NodeId, BoxedProps props, bool) {
        auto* update = props.get<ContainerUpdate>();
        ASSERT_NE(update, nullptr);
        // Takes the update to be a Fill that carries a background; std::get throws if it is
        // another alternative.
        updates.push_back(*std::get<container_update::Fill>(*update).background);
    };
    build_decorated(self.label().background(bound<spec::Paint>([=] { return paint.get(); })), self.root);
    paint.set(red);
    loop.run_pending();
    paint.set(blue);
    loop.run_pending();
    // Neither the first build nor setting red again sends an update, so blue is the only entry.
    EXPECT_EQ(updates, std::vector<spec::Paint>{blue});
}

// Checks the calls made while building, then those made when a bound flag changes. A fixed true
// flag touches nothing, while a bound one sets the disabled state on its first run even when it is
// true.
YAT_CORE_TEST(Modifiers, EnabledDisablesAndEndsHovers) {
    struct Case {
        const char* name;
        FlagValue flag;
        std::size_t disable_calls;
        std::size_t exits;
    };
    auto off = reactive::create_signal(false);
    auto on = reactive::create_signal(true);
    const std::vector<Case> cases = {
        {"fixed true", true, 0, 0},
        {"fixed false", false, 1, 1},
        {"bound false", bound<bool>([=] { return off.get(); }), 1, 1},  // the binding's first run, once
        {"bound true", bound<bool>([=] { return on.get(); }), 1, 0},
    };
    self.watch_tree();
    // Counts the hover exits the node hears.
    std::size_t exits = 0;
    // Answers with the same counting handler for each node asked about, so an exit is counted
    // whichever node it is posted to.
    self.host->answers.event_handlers = [&](NodeId) {
        return std::vector<EventHandler>{std::make_shared<const EventHandlerFn>(
            [&](NodeId, const NativeEvent& event) {
                if (auto* hover = std::get_if<ev::Hover>(&event); hover && hover->phase == 2) ++exits;
            })};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds another label on the same host, so the call list and exit count start
        // over to keep the numbers per case.
        self.host->clear_calls();
        exits = 0;
        build_decorated(self.label().enabled(c.flag), self.root);
        EXPECT_EQ(self.host->count(TreeOp::set_disabled), c.disable_calls);
        EXPECT_EQ(exits, c.exits);
    }
    // Later: disabling posts one exit; an unchanged flag and enabling post none.
    self.host->clear_calls();
    exits = 0;
    // Only the label from the "bound true" case follows this signal, so each change gives at most
    // one call.
    on.set(false);
    loop.run_pending();
    EXPECT_EQ(exits, 1u);
    on.set(false);
    loop.run_pending();
    on.set(true);
    loop.run_pending();
    EXPECT_EQ(exits, 1u);
    // One call for disabling and one for enabling; the repeated false in between adds none.
    EXPECT_EQ(self.host->count(TreeOp::set_disabled), 2u);
}

YAT_CORE_TEST(Modifiers, TapsGiveTheNodeATapGestureAndAHandler) {
    self.watch_tree();
    int taps = 0;
    // on_tap does two things: it enables a gesture on the node and attaches the handler. The
    // handler filters by type, so only Tap events raise the count.
    const NodeId node = build_decorated(self.label().on_tap([&](NodeId, NativeEvent event) {
        if (std::holds_alternative<ev::Tap>(event)) ++taps;
    }), self.root);
    EXPECT_EQ(self.host->count(TreeOp::enable_gesture), 1u);
    post_event(node, ev::Tap{});
    EXPECT_EQ(taps, 1);
}

// Used with keys below, giving ids such as row_done:42, while item_title is used as a plain static
// id.
constexpr ElementIdDecl row_done{"row_done", "tavrin", "1.0.2", "", 0, true};
constexpr ElementIdDecl item_title{"item_title", "tavrin", "1.0.2", "", 0, false};

YAT_CORE_TEST(Modifiers, ElementIdsGoToThePairedNodeInPushOrderEachMarkingItTweaked) {
    self.watch_tree();
    const NodeId pair{1, 500};
    // Answers one fixed pair for each node, so an id set on the label's own node instead would
    // fail the checks in the callbacks below.
    self.host->answers.paired_node = [&](NodeId) { return pair; };
    std::vector<std::string> ids;
    self.host->answers.set_element_id = [&](NodeId node, std::string id) {
        EXPECT_EQ(node, pair);
        ids.push_back(id);
    };
    self.host->answers.mark_tweaked = [&](NodeId node) {
        EXPECT_EQ(node, pair);
        ids.push_back("tweaked");
    };
    auto key = reactive::create_signal(std::string("a b"));
    build_decorated(self.label()
                        .element_id(static_element_id(item_title))
                        .element_id(keyed_element_id(row_done, 42))
                        .bound_element_id(row_done, key),
                    self.root);
    // The same key again must add neither an id nor a tweaked mark.
    key.set("a b");
    loop.run_pending();
    // Keys are percent-encoded byte by byte: ü is C3 BC in UTF-8 and gives %C3%BC, and the slash
    // gives %2F.
    key.set("ü/");
    loop.run_pending();
    // Four ids, each followed by its mark: the static one, the key 42, the bound key's first value
    // and its one real change.
    EXPECT_EQ(ids, (std::vector<std::string>{"item_title", "tweaked", "row_done:42", "tweaked", "row_done:a%20b",
                                             "tweaked", "row_done:%C3%BC%2F", "tweaked"}));
}

YAT_CORE_TEST(Modifiers, ElementIdNames) {
    // A double colon belongs to the name and a single one starts the key. In "a:::b" the first two
    // colons form the pair and the third is the separator, leaving "a::"; ":k" has an empty name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"row_done:42", "row_done"}, {"yat::search", "yat::search"}, {"a::b:c", "a::b"},
        {"a:::b", "a::"},            {":k", ""},                     {"plain", "plain"},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(element_id_name(text), name) << text;
    // Letters, digits and the marks - . _ ~ go into the id without encoding.
    EXPECT_EQ(keyed_element_id(row_done, "Az09-._~").text, "row_done:Az09-._~");
}

// Smallest props type with an action field, enough for the action setter. The test never builds
// it, so build only has to satisfy PieceDescriptor.
struct ButtonLike {
    SharedAction action;
    NodeId build(const NodeId& parent) && {
        (void)parent;
        return NodeId{1, 3};
    }
};
struct FieldLike {
    SharedAction on_submit;
    NodeId build(const NodeId&) && { return NodeId{1, 4}; }
};

YAT_CORE_TEST(Modifiers, HandlerSettersReplaceThePropsFieldAndPushNothing) {
    int first = 0, second = 0;
    auto button = PieceDescriptor(ButtonLike{}).action([&] { ++first; }).action([&] { ++second; });
    // The setter writes straight into props, so no wrapper or build step is added.
    EXPECT_TRUE(button.wrappers.empty() && button.on_built.empty());
    (*button.props.action)();
    // The second action replaced the first instead of being chained to it, so one call raises only
    // second.
    EXPECT_EQ(std::pair(first, second), std::pair(0, 1));
    auto field = PieceDescriptor(FieldLike{}).on_submit([&] { ++first; });
    (*field.props.on_submit)();
    // first was still 0 after the button ran, so this 1 comes from on_submit alone.
    EXPECT_EQ(first, 1);
}

}  // namespace
}  // namespace yat::core
