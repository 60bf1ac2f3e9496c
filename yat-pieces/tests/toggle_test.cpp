// The toggle: the switch follows the bound flag once per change, a flip writes
// only a differing state and is not sent back, and a computed enabled state is
// sent after the build.
#include <gtest/gtest.h>

#include <functional>

#include "inputs_fixture.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/pieces/leaves/toggle.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {
namespace {

using testing::InputsTest;
using testing::recorded_binding;

// Keeps only the on states, in the order sent, so enabled patches cannot disturb the comparison.
std::vector<bool> ons(const std::vector<core::TogglePatch>& patches) {
    std::vector<bool> out;
    for (const auto& patch : patches)
        if (const auto* on = std::get_if<core::toggle_patch::On>(&patch)) out.push_back(on->on);
    return out;
}
// The counterpart for the enabled state; the on patches a toggle may send are left out.
std::vector<bool> enableds(const std::vector<core::TogglePatch>& patches) {
    std::vector<bool> out;
    for (const auto& patch : patches)
        if (const auto* enabled = std::get_if<core::toggle_patch::Enabled>(&patch)) out.push_back(enabled->enabled);
    return out;
}

TEST_F(InputsTest, AToggleSendsOneOnPerProgrammaticChangeAndNoneForAnEqualWrite) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(true);
        const NodeId node = build(std::make_unique<Toggle>(cell));
        EXPECT_EQ(tree->kind(node), "yat.toggle");
        const auto props = created<core::ToggleProps>(node);
        ASSERT_TRUE(props);
        EXPECT_TRUE(props->on);
        EXPECT_TRUE(props->enabled);
        // Draining right after the build gives the bound flag's first run a chance to send
        // something. The list must stay empty, which sets it apart from a computed enabled state.
        loop.run_pending();
        EXPECT_TRUE(sent<core::TogglePatch>(node).empty()) << "the props already carry the state";
        binding->signal.set(true);
        loop.run_pending();
        EXPECT_TRUE(sent<core::TogglePatch>(node).empty());
        // Of the four writes in this test only this one changes the flag, from true to false, so
        // exactly one patch is expected and it asks for no relayout.
        binding->signal.set(false);
        loop.run_pending();
        binding->signal.set(false);
        loop.run_pending();
        EXPECT_EQ(ons(sent<core::TogglePatch>(node)), std::vector<bool>{false});
        EXPECT_EQ(relayouts_of(node), std::vector<bool>{false});
    });
}

TEST_F(InputsTest, AFlipIsWrittenOnceWithoutEchoAndARefusedWriteSetsTheSwitchBack) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(false);
        const NodeId node = build(std::make_unique<Toggle>(cell));
        fake->emit(node, core::ev::Toggled{false});  // the state already bound
        loop.run_pending();
        EXPECT_TRUE(binding->sets.empty());
        fake->emit(node, core::ev::Toggled{true});
        loop.run_pending();
        EXPECT_EQ(binding->sets, std::vector<bool>{true});
        EXPECT_TRUE(sent<core::TogglePatch>(node).empty()) << "the switch shows the state already";
        // Each write from code is drained by itself, so the switch hears false and then true. This
        // also leaves the bound state true for the refused flip below.
        binding->signal.set(false);
        loop.run_pending();
        binding->signal.set(true);
        loop.run_pending();
        EXPECT_EQ(ons(sent<core::TogglePatch>(node)), (std::vector<bool>{false, true})) << "writes from code are sent";

        // A refused write is still recorded in sets, but the bound state stays true. The switch
        // already shows false after the flip, so a patch with true must follow, even though the
        // bound value did not change.
        binding->refuses = true;
        fake->emit(node, core::ev::Toggled{false});
        loop.run_pending();
        EXPECT_EQ(binding->sets, (std::vector<bool>{true, false}));
        EXPECT_EQ(ons(sent<core::TogglePatch>(node)), (std::vector<bool>{false, true, true}))
            << "set back to the bound state";
    });
}

// Whatever the binding does with a flip, the switch ends up showing the bound state.
TEST_F(InputsTest, AfterAFlipTheSwitchShowsTheBoundState) {
    struct Case {
        const char* name;
        bool refuses;
        // Decides which value the binding keeps for a written one; when empty, the value is kept
        // as written.
        std::function<bool(bool)> keeps_as;
        bool shown;
        std::vector<bool> sent;
    };
    // Every case starts at false and flips to true. If the write is refused, or kept as false, the
    // switch must be sent false again. If it is kept as true, the view already shows it and
    // nothing is sent.
    const Case cases[] = {
        {"refused", true, {}, false, {false}},
        {"kept as the bound state", false, [](bool) { return false; }, false, {false}},
        {"kept as flipped", false, {}, true, {}},
    };
    for (const Case& c : cases) {
        run([&](auto& loop) {
            start_inputs();
            auto [cell, binding] = recorded_binding(false);
            binding->refuses = c.refuses;
            binding->keeps_as = c.keeps_as;
            const NodeId node = build(std::make_unique<Toggle>(cell));
            loop.run_pending();
            // Whatever the build and its first drain sent is dropped, so the list compared below
            // holds only the answer to the flip.
            forget_sent();
            fake->emit(node, core::ev::Toggled{true});
            loop.run_pending();
            // The state shown by the fake view is checked as well as the patches, because a
            // correct list alone would not prove where the switch ended up.
            EXPECT_EQ(fake->view_at(view_of(node)).toggle_on, c.shown) << c.name;
            EXPECT_EQ(ons(sent<core::TogglePatch>(node)), c.sent) << c.name;
        });
    }
}

TEST_F(InputsTest, OnlyAComputedEnabledStateIsSentOnceAfterTheBuildThenOnChange) {
    run([&](auto& loop) {
        start_inputs();
        auto open = reactive::create_signal(true);
        struct Row {
            const char* name;
            BoolSource enabled;
            std::vector<bool> after_build;
            std::vector<bool> after_changes;
        };
        // The last column includes what was sent after the build, as nothing is forgotten in
        // between. For the computed row the first true is the post-build one, and false and true
        // are the two real changes.
        const Row rows[] = {
            {"fixed false", false, {}, {}},
            {"fixed true", true, {}, {}},
            {"computed", computed([open] { return open.get(); }), {true}, {true, false, true}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            forget_sent();
            // The rows share this signal, so each one starts from true, and the drain settles it
            // before the new toggle exists.
            open.set(true);
            loop.run_pending();
            auto [cell, binding] = recorded_binding(false);
            Toggle toggle(cell);
            toggle.enabled = row.enabled;
            const NodeId node = build(std::make_unique<Toggle>(std::move(toggle)));
            // The starting state reaches the props for fixed and computed sources alike. It is
            // read untracked, since the test only wants the value and not a subscription.
            EXPECT_EQ(created<core::ToggleProps>(node)->enabled, read_untracked(row.enabled));
            loop.run_pending();
            EXPECT_EQ(enableds(sent<core::TogglePatch>(node)), row.after_build);
            open.set(true);  // same flag: nothing
            loop.run_pending();
            open.set(false);
            loop.run_pending();
            open.set(true);
            loop.run_pending();
            EXPECT_EQ(enableds(sent<core::TogglePatch>(node)), row.after_changes);
        }
    });
}

TEST_F(InputsTest, AToggleWhoseScopeIsGoneIgnoresFlipsAndChanges) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(false);
        // The toggle is built under a scope of its own, so the test can dispose exactly what the
        // toggle registered while the binding and the node's id stay usable.
        const ScopeKey scope = reactive::create_child_scope();
        const NodeId node = reactive::with_owner(scope, [&] { return build(std::make_unique<Toggle>(cell)); });
        reactive::dispose_scope(scope);
        // Both directions are tried after the disposal: a flip must not reach the binding, and a
        // changed flag must not reach the switch.
        fake->emit(node, core::ev::Toggled{true});
        binding->signal.set(true);
        loop.run_pending();
        EXPECT_TRUE(binding->sets.empty());
        EXPECT_TRUE(sent<core::TogglePatch>(node).empty());
    });
}

}  // namespace
}  // namespace yat::pieces
