// The behaviour decorators on the real tree: enabled state, taps, context menus,
// the settings sidebar's symbols, and the accessibility decorator's spec form.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scroll_fixture.hpp"
#include "yat/base/key_format.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/decorators/accessibility.hpp"
#include "yat/pieces/decorators/sidebar_symbols.hpp"
#include "yat/platform/settings_xaml_record.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::pieces {
namespace {

// A box with one native leaf inside; the box hears what is posted to it from its
// build on.
struct ListeningBox {
    // Not owned: build copies this pointer into the handler, so the test's vector has to outlive
    // the node.
    std::vector<core::NativeEvent>* heard;
    // Written by build and meaningless before it. The tests read the leaf through it because the
    // build returns the box.
    NodeId* leaf;
    NodeId build(const NodeId& parent) {
        const NodeId box = core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
        *leaf = core::append_native_child(box, "yat.label", core::PropsRef(), core::LayoutParams{});
        // The handler captures the pointer by value and not the piece itself, so it keeps working
        // after the ListeningBox that built the node is gone.
        core::attach_event_handler(box, [heard = heard](NodeId, core::NativeEvent event) { heard->push_back(event); });
        return box;
    }
};

// Counts the Hover events whose phase is 2, the value the tests take for an exit. Other phases and
// other event types are skipped, because get_if yields null for them before phase is read.
std::size_t hover_exits(const std::vector<core::NativeEvent>& events) {
    std::size_t exits = 0;
    for (const auto& event : events)
        if (const auto* hover = std::get_if<core::ev::Hover>(&event); hover && hover->phase == 2) ++exits;
    return exits;
}

using testing::effects_in;

// Adds to the pieces fixture a build whose scope the test can hold. With the scope in hand a test
// can count the effects a decorator started, or dispose of the scope and see what ends with it.
class BehaviourTest : public testing::PiecesTest {
public:
    // Builds under the main root in a scope of its own.
    template <class P>
    std::pair<NodeId, ScopeKey> build_in_scope(core::PieceDescriptor<P> descriptor) {
        // The scope is created before the build and made the owner during it, so the effects and
        // handlers the build starts belong to this scope and not to the surrounding one.
        // effects_in and dispose_scope on the returned key then concern this one build.
        const ScopeKey scope = reactive::create_child_scope();
        const NodeId node =
            reactive::with_owner(scope, [&] { return core::build_decorated(std::move(descriptor), tree->main_root()); });
        return {node, scope};
    }
};

TEST_F(BehaviourTest, EnabledDisablesTheSubtreeAndEndsHoversOnlyOnChanges) {
    struct Case {
        const char* name;
        bool dynamic;
        bool initial;
        // Totals expected right after the build: calls to set_disabled, exits heard by the box,
        // and effects left in the build's scope. For a dynamic case they are also the starting
        // point of the step loop.
        std::size_t disable_calls, exits, effects;
    };
    // A static true needs no write, since nothing has been disabled. A dynamic true still costs
    // one call, because the binding writes the value of its first run whatever it is, but it ends
    // no hover: only a write of false does that.
    const Case cases[] = {
        {"static true changes nothing", false, true, 0, 0, 0},
        {"static false disables once", false, false, 1, 1, 0},
        {"dynamic false: the binding's first run, once", true, false, 1, 1, 1},
        {"dynamic true: applied once", true, true, 1, 0, 1},
    };
    for (const Case& c : cases) {
        // Each case gets a run and a start() of its own, because the counts below are compared as
        // totals and not as differences from the case before.
        run([&](auto& loop) {
            start();
            // Declared before the build because the box's handler pushes into it through a
            // pointer.
            std::vector<core::NativeEvent> heard;
            NodeId leaf;
            auto flag = reactive::create_signal(c.initial);
            // The signal handle is copied into the closure, and reading it with get() ties the
            // binding to the signal. The static form takes the plain bool, which is why those
            // cases expect no effect.
            const core::FlagValue value =
                c.dynamic ? core::FlagValue(core::bound<bool>([flag] { return flag.get(); })) : core::FlagValue(c.initial);
            const auto [node, scope] = build_in_scope(core::decorate(ListeningBox{&heard, &leaf}).enabled(value));
            EXPECT_EQ(tree->parent(node), tree->main_root()) << c.name << ": no node of its own";
            EXPECT_EQ(recording->count(core::TreeOp::set_disabled), c.disable_calls) << c.name;
            EXPECT_EQ(hover_exits(heard), c.exits) << c.name;
            EXPECT_EQ(effects_in(scope), c.effects) << c.name;
            // The leaf is asked and not the box that carries the decorator, so this shows that the
            // state reaches a child.
            EXPECT_EQ(tree->is_disabled(leaf), !c.initial) << c.name << ": the whole subtree";
            // Leaves the lambda, and so ends this case only. The static cases have no binding for
            // the signal to move.
            if (!c.dynamic) return;

            // Repeats the current value, flips it, repeats the flipped value and flips back. From
            // true the call total goes 1, 2, 2, 3 and the exits 0, 1, 1, 1; from false the calls
            // are the same and the exits go 1, 1, 1, 2.
            const bool steps[] = {c.initial, !c.initial, !c.initial, c.initial};
            std::size_t calls = c.disable_calls, exits = c.exits;
            bool current = c.initial;
            for (bool step : steps) {
                flag.set(step);
                // The binding reacts when the loop drains, so the checks must come after this.
                loop.run_pending();
                if (step != current) {
                    // A change in either direction is one more write, while only a change to
                    // disabled adds an exit.
                    ++calls;
                    if (!step) ++exits;
                }
                current = step;
                EXPECT_EQ(recording->count(core::TreeOp::set_disabled), calls) << c.name;
                EXPECT_EQ(hover_exits(heard), exits) << c.name;
                EXPECT_EQ(tree->is_disabled(leaf), !step) << c.name;
            }
        });
    }
}

TEST_F(BehaviourTest, ATapGivesTheOwnNodeAGestureAndAHandlerThatEndsWithItsOwner) {
    run([&](auto&) {
        start();
        int taps = 0;
        // The bool from holds_alternative adds 1 for a Tap and 0 for another event, so a stray
        // event would not raise the count.
        const auto [node, scope] = build_in_scope(core::decorate(testing::NativeLeaf{}).on_tap(
            [&](NodeId, core::NativeEvent event) { taps += std::holds_alternative<core::ev::Tap>(event); }));
        EXPECT_EQ(tree->kind(node), "yat.label");
        EXPECT_EQ(tree->parent(node), tree->main_root());
        // The dereference needs a node with a native handle, which the leaf has. The decorator
        // adds no holder, so the gesture is looked for on the leaf's own view.
        const auto& gestures = fake->view_at(*tree->native_handle(node)).gestures;
        EXPECT_EQ(gestures, std::vector<core::GestureKind>{core::GestureKind::Tap});
        fake->emit(node, core::ev::Tap{});
        EXPECT_EQ(taps, 1);
        // The handler was registered while this scope was the owner, so disposing of the scope
        // removes it although the node stays in the tree. The second emit therefore reaches a live
        // view with no listener, and taps stays at 1.
        reactive::dispose_scope(scope);
        fake->emit(node, core::ev::Tap{});
        EXPECT_EQ(taps, 1) << "the handler ends with its owner";
        EXPECT_EQ(fake->view_at(*tree->native_handle(node)).gestures.size(), 1u) << "the gesture stays";
    });
}

TEST_F(BehaviourTest, ATapOnANativeButtonWarnsToUseItsAction) {
    run([&](auto&) {
        start();
        struct ButtonLeaf {
            NodeId build(const NodeId& parent) {
                const core::ButtonProps props;
                return core::append_native_child(parent, "yat.button", core::PropsRef::of(props), core::LayoutParams{});
            }
        };
        // The warning is logged during the build, so the capture has to be in place before it.
        yat::testing::LogCapture log;
        const NodeId button = core::build_decorated(
            core::decorate(ButtonLeaf{}).on_tap([](NodeId, core::NativeEvent) {}), tree->main_root());
        // The message contains the node's id, so the expected text can be put together only after
        // the button exists. The whole text is compared, not just a part.
        const std::string expected = fmt::format(
            "tap gesture attached to native button {} (id: None): use .action(...) instead of .on_tap(...) or "
            ".on_tap_at(...). A separate gesture recognizer can delay pressed feedback and bypass native keyboard, "
            "accessibility, and disabled behavior",
            button);
        EXPECT_EQ(log.count(expected), 1u);
    });
}

TEST_F(BehaviourTest, AContextMenuAnswersTheInnerNodeAndItsHolderTakesTheInnerFlag) {
    run([&](auto&) {
        start();
        std::vector<std::pair<NodeId, NodeId>> copied;  // destination, source
        // The hook replaces the tree's answer, so it passes the call on to the real one after
        // noting it. Without the forwarding the flag would be recorded here but never copied.
        recording->answers.copy_node_flag = [&](NodeId destination, NodeId source) {
            copied.emplace_back(destination, source);
            real->copy_node_flag(destination, source);
        };
        // The menu is not opened in this test, so an empty list of entries is enough.
        const auto menu = [](double, double) { return std::vector<core::MenuEntry>{}; };
        // The build returns the inner node although the decorator put a holder around it. The
        // holder is therefore reached through parent(), and the chain is main root, holder, leaf.
        const NodeId node =
            core::build_decorated(core::decorate(testing::NativeLeaf{}).context_menu(menu), tree->main_root());
        EXPECT_EQ(tree->kind(node), "yat.label");
        const NodeId holder = *tree->parent(node);
        EXPECT_EQ(tree->kind(holder), "yat.layout");
        EXPECT_EQ(tree->parent(holder), tree->main_root());
        // Exactly one copy, from the inner node to the holder. The order in the pair matters:
        // destination first, then source.
        EXPECT_EQ(copied, (std::vector<std::pair<NodeId, NodeId>>{{holder, node}}));
    });
}

TEST_F(BehaviourTest, AContextMenuOnASubtreeWithoutANativeViewIsDroppedWithAWarning) {
    run([&](auto&) {
        start();
        // Builds a lone layout node, so there is no native view in the subtree for a menu to
        // attach to.
        struct Empty {
            NodeId build(const NodeId& parent) {
                return core::append_layout_child(parent, std::make_shared<core::FillLayout>(), core::LayoutParams{},
                                                 false);
            }
        };
        yat::testing::LogCapture log;
        core::build_decorated(core::decorate(Empty{}).context_menu([](double, double) {
            return std::vector<core::MenuEntry>{};
        }),
                              tree->main_root());
        EXPECT_EQ(log.count("context_menu_fn on a subtree with no native view \u2014 menu dropped"), 1u);
    });
}

TEST_F(BehaviourTest, SidebarSymbolsReachTheNativeListAndTheNodeIsMarkedTweaked) {
    struct Case {
        const char* name;
        std::string symbols;
        bool native;
        // Nullopt means that the sink must not be called at all. An empty string means one call
        // that carries empty text, which is a different result.
        std::optional<std::string> sent;
        bool sink = true;
    };
    // The byte 0x1F stands between two rows and reaches the sink unchanged. The text with a NUL
    // needs its length of 9 spelled out (4 + 1 + 4), since a plain literal would end after four
    // characters. It is sent as empty text and not cut down to "M0 0".
    const Case cases[] = {
        {"two rows", "M0 0L4 4\x1F" "M1 1", true, "M0 0L4 4\x1F" "M1 1"},
        {"no symbols", "", true, ""},
        {"a NUL byte inside", std::string("M0 0\0M1 1", 9), true, ""},
        {"no native view", "M0 0", false, std::nullopt},
        // A toolkit that set no sink gets nothing, and the node is still marked.
        {"no sink", "M0 0", true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        run([&](auto&) {
            start();
            // The record of calls is reached through free functions and so is shared between
            // cases; without clearing it, the size check would count the calls of earlier ones.
            platform::clear_sidebar_symbols_calls();
            // Set before the build, because the symbols are handed over while the piece is built.
            set_sidebar_symbols_sink(c.sink ? &platform::record_sidebar_symbols : nullptr);
            struct List {
                bool native;
                NodeId build(const NodeId& parent) {
                    if (native)
                        return core::append_native_child(parent, "yat.list", core::PropsRef(), core::LayoutParams{});
                    return core::append_layout_child(parent, std::make_shared<core::FillLayout>(), core::LayoutParams{},
                                                     false);
                }
            };
            const NodeId node = core::build_decorated(
                add_sidebar_symbols_wrapper(core::decorate(List{c.native}), c.symbols), tree->main_root());
            EXPECT_EQ(tree->parent(node), tree->main_root()) << c.name;
            const auto calls = platform::sidebar_symbols_calls();
            // Covers both reasons for silence, a node without a native view and a toolkit without
            // a sink.
            if (!c.sent) {
                EXPECT_TRUE(calls.empty()) << c.name;
            } else {
                ASSERT_EQ(calls.size(), 1u) << c.name;
                // The sink receives the native view as a pointer, while the tree keeps the handle
                // as a number, hence the cast before the comparison.
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(calls[0].first), *tree->native_handle(node)) << c.name;
                EXPECT_EQ(calls[0].second, *c.sent) << c.name;
            }
            // Checked outside the branch above because the mark does not depend on whether
            // anything was sent.
            EXPECT_EQ(recording->count(core::TreeOp::mark_tweaked), 1u) << c.name;
            // The sink is shared like the record, so it is taken out again before the next case or
            // test.
            set_sidebar_symbols_sink(nullptr);
        });
    }
}

constexpr localization::CatalogLocale behaviour_done_texts[] = {{"en", "done = Done\nstep = Step\n"},
                                                      {"fr", "done = Terminé\nstep = Étape\n"}};
constexpr localization::Catalog behaviour_done_catalog{"yat_pieces_behaviour_test", "en", behaviour_done_texts};

// Adds nothing to BehaviourTest; the separate name groups the accessibility tests. They read the
// fixture's accessibility list, where each write is a pair of the node and the patch sent to it.
class AccessibilityWrapperTest : public BehaviourTest {};

TEST_F(AccessibilityWrapperTest, ALocalizedLabelFollowsTheLocaleAndOnlyItIsRewritten) {
    // The test picks its locale with set_locale, so YAT_LOCALE is guarded with no value before the
    // run begins.
    yat::testing::EnvGuard locale_env{"YAT_LOCALE", std::nullopt};
    run([&](auto& loop) {
        start();
        localization::set_locale("en");
        // Counts how often the decorator asks for the spec. One call at the build is enough,
        // because the label inside the spec carries its own link to the locale.
        int made = 0;
        auto spec_of_step = [&] {
            ++made;
            AccessibilitySpec spec;
            spec.label = localized(localization::LocalizedText::in_catalog(behaviour_done_catalog, "done"));
            return spec;
        };
        const auto [node, scope] =
            build_in_scope(add_accessibility_wrapper(core::decorate(testing::NativeLeaf{}), spec_of_step));
        EXPECT_EQ(made, 1);
        EXPECT_EQ(effects_in(scope), 1u);
        // The patches are compared whole, so fields left unset here must also be unset in what was
        // written. That is how the test shows that nothing but the label was sent.
        spec::AccessibilityPatch first;
        first.label = "Done";
        ASSERT_EQ(accessibility.size(), 1u);
        EXPECT_EQ(accessibility[0], std::make_pair(node, first));

        localization::set_locale("fr");
        // The label's effect rewrites the text when the loop drains, not inside set_locale.
        loop.run_pending();
        spec::AccessibilityPatch relabelled;
        relabelled.label = "Terminé";
        ASSERT_EQ(accessibility.size(), 2u);
        EXPECT_EQ(accessibility[1], std::make_pair(node, relabelled));
        EXPECT_EQ(tree->spec_snapshot(node)->label, "Terminé");
    });
}

TEST_F(AccessibilityWrapperTest, AFixedHeadingIsWrittenOnceWithoutAnEffect) {
    run([&](auto&) {
        start();
        const auto [node, scope] = build_in_scope(add_accessibility_wrapper(core::decorate(testing::NativeLeaf{}), [] {
            AccessibilitySpec spec;
            // Values under fixed cannot change later, so both go out in a single patch at the
            // build and no effect is kept for them.
            spec.fixed.role = 5;
            spec.fixed.heading_level = 1;
            return spec;
        }));
        spec::AccessibilityPatch heading;
        heading.role = 5;
        heading.heading_level = 1;
        ASSERT_EQ(accessibility.size(), 1u);
        EXPECT_EQ(accessibility[0], std::make_pair(node, heading));
        EXPECT_EQ(effects_in(scope), 0u);
    });
}

TEST_F(AccessibilityWrapperTest, ADynamicStateChangesAloneAndAFurtherDecoratorFindsTheSameNode) {
    run([&](auto& loop) {
        start();
        auto done = reactive::create_signal(true);
        auto labelled = core::decorate(testing::NativeLeaf{});
        // Each wrapper takes the descriptor by move and hands it back, so the variable is assigned
        // again to stack a second wrapper on the first.
        labelled = add_accessibility_wrapper(std::move(labelled), [] {
            AccessibilitySpec spec;
            spec.label = TextSource("Step");
            return spec;
        });
        labelled = add_accessibility_wrapper(std::move(labelled), [&] {
            AccessibilitySpec spec;
            spec.flag = computed([&] { return done.get(); });
            return spec;
        });
        const NodeId node = core::build_decorated(std::move(labelled), tree->main_root());
        // One write for each decorator, both to the node the build returned. The second wrapper
        // thus works on the leaf itself and not on something placed around it.
        ASSERT_EQ(accessibility.size(), 2u);
        EXPECT_EQ(accessibility[0].first, node);
        EXPECT_EQ(accessibility[1].first, node);
        done.set(true);
        loop.run_pending();
        EXPECT_EQ(accessibility.size(), 2u) << "an equal state writes nothing";
        done.set(false);
        loop.run_pending();
        // The spec's flag arrives in the patch as extra. With label unset in the expected patch,
        // equality proves that the change of state did not send the label again.
        spec::AccessibilityPatch only_state;
        only_state.extra = false;
        ASSERT_EQ(accessibility.size(), 3u);
        EXPECT_EQ(accessibility[2].second, only_state);
        EXPECT_EQ(tree->spec_snapshot(node)->label, "Step") << "the label written at the build stays";
    });
}

}  // namespace
}  // namespace yat::pieces
