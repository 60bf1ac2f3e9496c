// Bindings and the two effect shapes that keep views in step with values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/inspect.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::reactive {
namespace {

using testing::LoopTest;

class BindingEffect : public LoopTest {};
class BindingCellTest : public LoopTest {};

// NaN is unequal to itself, so a comparison with the last value never finds it unchanged.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Both effects follow the same signal and differ only in the seed. The seed stands in for a last
// applied value, so the first run of the seeded effect finds "built" equal and applies nothing.
YAT_LOOP_TEST(BindingEffect, AppliesOnlyChangedValuesAndASeedCountsAsApplied) {
    auto value = create_signal(std::string("built"));
    std::vector<std::string> seeded_applied, unseeded_applied;
    create_binding_effect([=] { return value.get(); },
                          [&](const std::string& v) { seeded_applied.push_back(v); }, std::string("built"));
    create_binding_effect([=] { return value.get(); },
                          [&](const std::string& v) { unseeded_applied.push_back(v); });
    EXPECT_TRUE(seeded_applied.empty());
    EXPECT_EQ(unseeded_applied, std::vector<std::string>{"built"});

    value.set("built");  // a write always notifies; the effects compare
    loop.run_pending();
    value.set("changed");
    loop.run_pending();
    EXPECT_EQ(seeded_applied, std::vector<std::string>{"changed"});
    EXPECT_EQ(unseeded_applied, (std::vector<std::string>{"built", "changed"}));
}

// Applied once at creation and once after the write. The two pairs look the same, but their second
// members never compare equal.
YAT_LOOP_TEST(BindingEffect, AValueWithANaNComponentIsAppliedOnEveryRun) {
    auto insets = create_signal(std::pair<double, double>(1.0, nan));
    int applied = 0;
    create_binding_effect([=] { return insets.get(); }, [&](const auto&) { ++applied; });
    insets.set({1.0, nan});
    loop.run_pending();
    EXPECT_EQ(applied, 2);
}

// Only the first closure is tracked. If the second were tracked too, the write to `read_in_apply`
// would run the effect again, though `value` had not changed.
YAT_LOOP_TEST(BindingEffect, ReadsWhileApplyingSubscribeNothing) {
    auto value = create_signal(1);
    auto read_in_apply = create_signal(10);
    int applied = 0;
    create_binding_effect([=] { return value.get(); }, [&, read_in_apply](int) {
        (void)read_in_apply.get();
        ++applied;
    });
    read_in_apply.set(11);
    loop.run_pending();
    EXPECT_EQ(applied, 1);
    value.set(2);
    loop.run_pending();
    EXPECT_EQ(applied, 2);
}

// A value counts as applied only once the apply closure has returned. After the failure the
// remembered value is still 1, so writing 2 again is a change; had 2 been recorded beforehand, the
// retry would compare equal and be skipped.
YAT_LOOP_TEST(BindingEffect, AFailedApplyIsTriedAgainWithTheSameValue) {
    auto value = create_signal(1);
    bool fail = false;
    std::vector<int> applied;
    create_binding_effect([=] { return value.get(); }, [&](int v) {
        if (fail) panic("apply failed");
        applied.push_back(v);
    });
    fail = true;
    value.set(2);
    EXPECT_THROW(drain_effects(), Panic);
    // An effect that throws leaves the runtime marked as draining, and later drains would return
    // at once. The reset clears that mark so the second write can take effect.
    reset_runtime();
    fail = false;
    value.set(2);
    loop.run_pending();
    EXPECT_EQ(applied, (std::vector<int>{1, 2}));
}

// The first run only subscribes. After that nothing is compared, unlike in a binding effect, so
// writing the same `false` still gives "mode off". The second form has no value to hand over and
// follows a trigger.
YAT_LOOP_TEST(BindingEffect, ChangeEffectsSkipTheirFirstRunThenApplyEveryTime) {
    auto mode = create_signal(false);
    auto reload = create_trigger();
    std::vector<std::string> applied;
    create_change_effect([=] { return mode.get(); },
                         [&](bool on) { applied.push_back(on ? "mode on" : "mode off"); });
    create_change_effect([=] { reload.track(); }, [&] { applied.push_back("reload"); });
    EXPECT_TRUE(applied.empty());
    mode.set(false);  // unchanged, applied all the same
    reload.notify();
    loop.run_pending();
    // The first notification has already been drained, so this one gives a second "reload" instead
    // of merging with it.
    reload.notify();
    loop.run_pending();
    EXPECT_EQ(applied, (std::vector<std::string>{"mode off", "reload", "reload"}));
}

// The change effect is created first and still runs second, so creation order does not decide
// here. The seed 0 equals the signal's value and a change effect skips its first run, so `order`
// is empty until the write.
YAT_LOOP_TEST(BindingEffect, BindingsRunBeforeChangeEffectsOfTheSameDrain) {
    auto value = create_signal(0);
    std::vector<std::string> order;
    create_change_effect([=] { return value.get(); }, [&](int) { order.push_back("change"); });
    create_binding_effect([=] { return value.get(); }, [&](int) { order.push_back("binding"); }, 0);
    value.set(1);
    loop.run_pending();
    EXPECT_EQ(order, (std::vector<std::string>{"binding", "change"}));
}

// Reading through a cell subscribes to the value behind the binding and not to the cell. Swapping
// the binding therefore goes unnoticed until the old signal is written; that run reads through the
// new binding and sees "two".
YAT_LOOP_TEST(BindingCellTest, ReplacingTheBindingReRunsNothingButBoundValuesDo) {
    auto first = create_signal(std::string("one"));
    auto second = create_signal(std::string("two"));
    auto cell = make_binding_cell(first);
    std::vector<std::string> seen;
    create_effect([=, &seen] { seen.push_back(binding_value(cell)); });
    // A temporary cell serves to build a binding to `second`, which is then copied out and stored
    // in the first cell.
    cell.set(make_binding_cell(second).get_untracked());
    loop.run_pending();
    EXPECT_EQ(seen, std::vector<std::string>{"one"});
    first.set("one again");  // still subscribed to the value it read
    loop.run_pending();
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(binding_value_untracked(cell), "two");
    // Writes go to the signal behind the present binding, here `second`, and leave the cell's own
    // content alone.
    binding_write(cell, std::string("written"));
    EXPECT_EQ(second.get_untracked(), "written");
}

// The focus effect runs at creation and after the plain write, which makes 2. The offset effect
// runs at creation and after each of the two NaN writes, which makes 3.
YAT_LOOP_TEST(BindingCellTest, WriteWhenChangedSendsOnlyChanges) {
    auto focused = create_signal(std::uint8_t{1});
    auto offset = create_signal(std::pair<double, double>(0.0, 10.0));
    auto focused_cell = make_binding_cell(focused);
    auto offset_cell = make_binding_cell(offset);
    int focus_runs = 0, offset_runs = 0;
    create_effect([=, &focus_runs] { (void)focused.get(), ++focus_runs; });
    create_effect([=, &offset_runs] { (void)offset.get(), ++offset_runs; });

    binding_write_if_changed(focused_cell, std::uint8_t{1});
    binding_write_if_changed(offset_cell, std::pair<double, double>(0.0, 10.0));
    // No drain is scheduled, so neither equal write notified anyone; the run counts alone would
    // show this only after a drain.
    EXPECT_FALSE(inspect::runtime().drain_scheduled);
    binding_write(focused_cell, std::uint8_t{1});  // a plain write notifies
    binding_write_if_changed(offset_cell, std::pair<double, double>(nan, 10.0));
    // Draining between the two NaN writes keeps them apart. Left in one drain, they would give a
    // single run.
    loop.run_pending();
    binding_write_if_changed(offset_cell, std::pair<double, double>(nan, 10.0));  // NaN: always written
    loop.run_pending();
    EXPECT_EQ(focus_runs, 2);
    EXPECT_EQ(offset_runs, 3);
}

YAT_LOOP_TEST(BindingCellTest, DisposedSignalsAndCells) {
    auto scope = create_child_scope();
    auto [signal, cell] = with_owner(scope, [] {
        auto s = create_signal(7);
        return std::pair(s, make_binding_cell(s));
    });
    // This cell is made under the root, so it outlives the scope while the signal behind it does
    // not.
    auto outside = make_binding_cell(signal);
    dispose_scope(scope);

    // Through a live cell to a disposed signal: the write is dropped, its site kept once.
    for (int i = 0; i < 3; ++i) binding_write(outside, 8);
    // Three dropped writes from the same line count as one, because the record is kept by site and
    // not by write.
    EXPECT_EQ(inspect::runtime().disposed_writes, 1u);
    EXPECT_FALSE(inspect::runtime().drain_scheduled);

    // A disposed cell names the runtime's own line as its creation site.
    try {
        (void)binding_value(cell);
        ADD_FAILURE() << "read through a disposed cell went through";
    } catch (const Panic& failure) {
        EXPECT_NE(failure.message().find("read of disposed Signal created at"), std::string::npos);
        EXPECT_NE(failure.message().find("value_binding.hpp"), std::string::npos) << failure.message();
    }
}

}  // namespace
}  // namespace yat::reactive
