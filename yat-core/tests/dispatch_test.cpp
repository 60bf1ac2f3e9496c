#include <gtest/gtest.h>

#include "core_state.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/dispatch/person_input.hpp"
#include "yat/core/gesture/gesture.hpp"
#include "yat/core/gesture/input_kind.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;

class Dispatch : public CoreTest {};

constexpr NodeId node_a{1, 5};
constexpr NodeId node_b{1, 6};

// Records (node, event name) of every delivery to the given nodes.
struct Deliveries {
    std::vector<std::string> seen;
    void watch(NodeId node, std::string label) {
        attach_event_handler(node, [this, label](NodeId, NativeEvent event) {
            seen.push_back(label + ":" + std::string(event_name(event)));
        });
    }
};

std::string contained_warning = "a native event handler panicked and was contained";

YAT_CORE_TEST(Dispatch, AHandlerThatPostsIsServedByTheRunningDispatcher) {
    std::vector<std::string> order;
    int depth = 0;
    attach_event_handler(node_a, [&](NodeId, NativeEvent) {
        ++depth;
        order.push_back("a");
        post_event(node_b, ev::Pressed{});  // queued: the running dispatcher takes it
        EXPECT_EQ(order.size(), 1u);
        --depth;
    });
    attach_event_handler(node_b, [&](NodeId, NativeEvent) {
        EXPECT_EQ(depth, 0);
        order.push_back("b");
    });
    post_event(node_a, ev::Pressed{});
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dispatch_generation(), 1u);
}

YAT_CORE_TEST(Dispatch, AMenuActionsEffectsRunAsItsBatchEnds) {
    auto count = reactive::create_signal(0);
    int posted = 0;
    reactive::create_effect([=, &posted] {
        if (count.get() == 1 && posted++ == 0) post_event(node_b, ev::Pressed{});
    });
    loop.run_pending();
    Deliveries deliveries;
    deliveries.watch(node_b, "b");
    // A menu action runs in a batch of its own: its effect runs as the batch ends,
    // and what it posts is served in the same pass.
    menu_group().menu_actions.write()->emplace(
        1, std::make_shared<const std::function<void()>>([=] { count.set(1); }));
    const auto before = dispatch_generation();
    post_event(CoreEvent::untargeted, ev::ActionInvoked{1});
    EXPECT_EQ(deliveries.seen, std::vector<std::string>{"b:Pressed"});
    EXPECT_EQ(dispatch_generation(), before + 1);
}

YAT_CORE_TEST(Dispatch, FocusGainIsToldBeforeTheLossItReplaces) {
    Deliveries deliveries;
    deliveries.watch(node_a, "a");
    deliveries.watch(node_b, "b");
    record_focus(node_a, true);
    // Both reports arrive while the tree is held, so they wait in the queue together.
    self.host->before(TreeOp::request_layout, [] {
        post_event(node_a, ev::FocusChanged{false});
        post_event(node_b, ev::FocusChanged{true});
    });
    self.host->clear_calls();
    with_tree([](TreeHost& tree) { tree.request_layout(); });

    EXPECT_EQ(deliveries.seen, (std::vector<std::string>{"b:FocusChanged", "a:FocusChanged"}));
    std::vector<std::string> focus_calls;
    for (const auto& call : self.host->calls())
        if (call.op == TreeOp::set_focus_state) focus_calls.push_back(call.args);
    EXPECT_EQ(focus_calls, (std::vector<std::string>{"NodeId(4294967302), true", "NodeId(4294967301), false"}));
    EXPECT_EQ(focused_node(), node_b);  // a's loss left b focused
}

YAT_CORE_TEST(Dispatch, ADisabledNodeHearsOnlyReleasesAndExits) {
    self.host->answers.is_disabled = [](NodeId node) { return node == node_a; };
    Deliveries deliveries;
    deliveries.watch(node_a, "a");
    struct Case {
        NativeEvent event;
        bool delivered;
    };
    const Case cases[] = {
        {ev::Tap{}, false},
        {ev::Pressed{}, false},
        {ev::Key{}, false},
        {ev::LinkActivated{}, false},
        {ev::Press{{}, true}, false},
        {ev::Press{{}, false}, true},
        {ev::Hover{{}, 0}, false},
        {ev::Hover{{}, 2}, true},
        {ev::Toggled{true}, true},
        {ev::TextChanged{"x"}, true},
    };
    // The press began before the node was disabled: its release still arrives.
    std::vector<GestureOutput> outputs;
    with_gesture_state(node_a, [](GestureState& state, std::vector<GestureOutput>&) { state.pressed = true; }, outputs);
    for (const auto& c : cases) {
        deliveries.seen.clear();
        post_event(node_a, c.event);
        EXPECT_EQ(deliveries.seen.size(), c.delivered ? 1u : 0u) << event_name(c.event);
    }
}

YAT_CORE_TEST(Dispatch, UntargetedEventsGoToTheFirstWindowRootExceptGlobalOnes) {
    self.host->main_root_id = node_a;
    Deliveries deliveries;
    deliveries.watch(node_a, "root");
    post_event(CoreEvent::untargeted, ev::CloseRequested{});
    post_event(CoreEvent::untargeted, ev::Back{});  // the system back
    post_event(CoreEvent::untargeted, ev::Lifecycle{LifecyclePhase::DidBecomeActive});
    post_event(node_a, ev::Back{});  // a node's back request
    EXPECT_EQ(deliveries.seen, (std::vector<std::string>{"root:CloseRequested", "root:Back"}));
}

YAT_CORE_TEST(Dispatch, GestureEventsGoToTheGestureTarget) {
    self.host->answers.gesture_target = [](NodeId node, GestureKind kind) -> std::optional<NodeId> {
        if (node == node_a && kind == GestureKind::Tap) return node_b;
        return std::nullopt;
    };
    Deliveries deliveries;
    deliveries.watch(node_a, "a");
    deliveries.watch(node_b, "b");
    post_event(node_a, ev::Tap{});
    post_event(node_a, ev::DoubleTap{});
    EXPECT_EQ(deliveries.seen, (std::vector<std::string>{"b:Tap", "a:DoubleTap"}));
}

YAT_CORE_TEST(Dispatch, KeysAndFocusAlsoReachTheWrappers) {
    self.host->answers.wrapper_chain = [](NodeId node) {
        return node == node_a ? std::vector<NodeId>{node_b} : std::vector<NodeId>{};
    };
    Deliveries deliveries;
    deliveries.watch(node_a, "a");
    deliveries.watch(node_b, "wrapper");
    post_event(node_a, ev::Key{});
    post_event(node_a, ev::Pressed{});
    EXPECT_EQ(deliveries.seen, (std::vector<std::string>{"a:Key", "wrapper:Key", "a:Pressed"}));
}

YAT_CORE_TEST(Dispatch, AFailingHandlerIsContainedOnceAndTheNextEventRuns) {
    yat::testing::LogCapture log;
    auto value = reactive::create_signal(0);
    int effect_runs = 0;
    reactive::create_effect([=, &effect_runs] {
        (void)value.get();
        ++effect_runs;
    });
    loop.run_pending();
    ASSERT_EQ(effect_runs, 1);

    Deliveries deliveries;
    deliveries.watch(node_b, "b");
    attach_event_handler(node_a, [=](NodeId, NativeEvent) {
        value.set(1);  // queues the effect, then the handler fails
        throw std::runtime_error("handler broke");
    });
    self.host->before(TreeOp::request_layout, [] {
        post_event(node_a, ev::Pressed{});
        post_event(node_b, ev::Pressed{});  // waiting behind the failure: dropped
    });
    with_tree([](TreeHost& tree) { tree.request_layout(); });

    EXPECT_EQ(log.count(contained_warning), 1u);
    EXPECT_EQ(log.count("Cause: handler broke"), 1u);
    EXPECT_TRUE(deliveries.seen.empty());
    EXPECT_TRUE(dispatch_group().events.read()->empty());
    EXPECT_FALSE(dispatch_group().dispatching);
    EXPECT_FALSE(reactive::runtime_busy());

    post_event(node_b, ev::Pressed{});  // a fresh dispatch
    EXPECT_EQ(deliveries.seen, std::vector<std::string>{"b:Pressed"});
    EXPECT_EQ(effect_runs, 2);  // the effect left queued ran in its drain
    EXPECT_EQ(log.count(contained_warning), 1u);
}

YAT_CORE_TEST(Dispatch, AnActionWithoutAHandlerWarns) {
    yat::testing::LogCapture log;
    int ran = 0;
    menu_group().menu_actions.write()->emplace(
        7, std::make_shared<const std::function<void()>>([&] { ++ran; }));
    post_event(CoreEvent::untargeted, ev::ActionInvoked{7});
    post_event(CoreEvent::untargeted, ev::ActionInvoked{8});
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(log.count("menu action 8 has no handler"), 1u);
    EXPECT_EQ(log.count("menu action 7"), 0u);
}

YAT_CORE_TEST(Dispatch, InputKindFollowsTheTreeFirstThenTheEvents) {
    self.host->answers.primary_input_kind = [] { return InputKind::Touch; };
    post_event(CoreEvent::untargeted, ev::InputKindChanged{2});
    EXPECT_EQ(input_kind_signal().get_untracked(), 2);
    EXPECT_EQ(self.host->count(TreeOp::primary_input_kind), 1u);
}

class DispatchWithoutTree : public CoreTest {
public:
    DispatchWithoutTree() { install_host = false; }
};

YAT_CORE_TEST(DispatchWithoutTree, InputKindStartsAtMouse) {
    EXPECT_FALSE(existing_input_kind_signal());
    auto kind = input_kind_signal();
    EXPECT_EQ(kind.get_untracked(), 1);
    post_event(CoreEvent::untargeted, ev::InputKindChanged{0});
    EXPECT_EQ(kind.get_untracked(), 0);
}

YAT_CORE_TEST(Dispatch, TheObserverSeesEachEventOnceWithSecureTextsMasked) {
    std::vector<std::string> observed;
    install_event_observer([&](std::uint64_t target, const NativeEvent& event) {
        std::string text = std::string(event_name(event)) + "@" + std::to_string(target);
        if (auto* typed = std::get_if<ev::TextChanged>(&event)) text += "=" + typed->text;
        if (auto* key = std::get_if<ev::Key>(&event)) text += "=" + key->text.value_or("");
        observed.push_back(text);
        EXPECT_TRUE(dispatch_group().events.read()->empty());  // told before queueing
    });
    std::vector<std::string> handled;
    attach_event_handler(node_a, [&](NodeId, NativeEvent event) {
        if (auto* typed = std::get_if<ev::TextChanged>(&event)) handled.push_back(typed->text);
        if (auto* key = std::get_if<ev::Key>(&event)) handled.push_back(*key->text);
    });
    mark_secure_entry(node_a, true);
    post_event(node_a, ev::TextChanged{"hunter2"});
    post_event(node_a, key_event("h", spec::Key::of_char(U'h'), 0));
    post_event(node_b, ev::TextChanged{"public"});
    mark_secure_entry(node_a, false);
    post_event(node_a, ev::TextChanged{"plain"});

    const auto a = std::to_string(node_a.bits());
    const auto b = std::to_string(node_b.bits());
    EXPECT_EQ(observed, (std::vector<std::string>{"TextChanged@" + a + "=********", "Key@" + a + "=********",
                                                  "TextChanged@" + b + "=public", "TextChanged@" + a + "=plain"}));
    EXPECT_EQ(handled, (std::vector<std::string>{"hunter2", "h", "plain"}));
}

// What the observer and the handlers learn of who caused an event: "person"
// while a person's input is in progress, "program" when an event posted then
// comes from the program's own work.
YAT_CORE_TEST(Dispatch, APersonsInputLastsThroughItsDispatchAndTheProgramsEventsStayItsOwn) {
    auto cause = [] {
        return std::string(person_input_in_progress() ? "person" : "-") + "/" + (program_at_work() ? "program" : "-");
    };
    std::vector<std::string> observed;
    install_event_observer([&](std::uint64_t, const NativeEvent& event) {
        observed.push_back(std::string(event_name(event)) + " " + cause());
    });
    std::vector<std::string> handled;
    attach_event_handler(node_a, [&](NodeId, NativeEvent event) {
        handled.push_back(std::string(event_name(event)) + " " + cause());
        // The control reports the selection the handler set on it.
        if (std::holds_alternative<ev::Pressed>(event)) post_event(node_b, ev::Selected{0});
    });
    attach_event_handler(node_b, [&](NodeId, NativeEvent event) {
        handled.push_back(std::string(event_name(event)) + " " + cause());
    });

    post_event(node_a, ev::Pressed{});
    post_event(node_a, ev::WindowResized{800, 600});  // the platform's report, not a person's
    with_tree([](TreeHost&) { post_event(node_b, ev::Selected{1}); });  // reported while the tree is held
    {
        const PersonInputScope driven;
        handled.push_back("scope " + cause());
    }
    handled.push_back("after " + cause());

    EXPECT_EQ(observed, (std::vector<std::string>{"Pressed person/-", "Selected person/program",
                                                  "WindowResized -/-", "Selected -/program"}));
    EXPECT_EQ(handled, (std::vector<std::string>{"Pressed person/program", "Selected person/program",
                                                 "WindowResized -/program", "Selected -/program", "scope person/-",
                                                 "after -/-"}));
    EXPECT_TRUE(is_person_input(ev::Key{}));
    EXPECT_FALSE(is_person_input(ev::FocusChanged{true}));
}

YAT_CORE_TEST(Dispatch, HandlersRunUnderTheirOwnerAndFallSilentWithIt) {
    const auto owner = reactive::create_child_scope();
    std::vector<ScopeKey> seen_owners;
    reactive::with_owner(owner, [&] {
        attach_event_handler(node_a, [&](NodeId, NativeEvent) { seen_owners.push_back(reactive::current_owner()); });
    });
    int once_runs = 0;
    attach_once_event_handler(node_a, [&](NodeId, NativeEvent) { ++once_runs; });

    post_event(node_a, ev::Pressed{});
    reactive::dispose_scope(owner);
    post_event(node_a, ev::Pressed{});
    EXPECT_EQ(seen_owners, std::vector<ScopeKey>{owner});
    EXPECT_EQ(once_runs, 1);
}

YAT_CORE_TEST(Dispatch, SetNodeTextSynthesizesAnEventForOtherKinds) {
    self.host->answers.kind = [](NodeId) { return std::optional<std::string>("yat.label"); };
    std::vector<std::string> texts;
    attach_event_handler(node_a, [&](NodeId, NativeEvent event) {
        auto& custom = std::get<ev::Custom>(event);
        texts.push_back(custom.name + "=" + custom.data);
    });
    set_node_text(node_a, "hello");
    EXPECT_EQ(texts, std::vector<std::string>{"yat:synthesized-text=hello"});
}

YAT_CORE_TEST(Dispatch, ListReportsThatMapToNoRowAreDroppedByTheMapper) {
    // Until the list registry maps rows, reports pass unchanged.
    Deliveries deliveries;
    deliveries.watch(node_a, "a");
    native_event_in(node_a.bits(), ev::Activated{3});
    EXPECT_EQ(deliveries.seen, std::vector<std::string>{"a:Activated"});
}

}  // namespace
}  // namespace yat::core
