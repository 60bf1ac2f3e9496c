// Signals: reads, writes, the in-flight rule, disposed signals and drain requests.
#include <gtest/gtest.h>

#include <map>
#include <type_traits>
#include <string>

#include "yat/reactive/inspect.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/reactive/write_stamp.hpp"

namespace yat::reactive {
namespace {

using testing::LoopTest;
using testing::ManualLoop;

// Follows a signal through creation, reads, writes and disposal, and checks what each step does to
// the runtime. A notifying write stores the value, stamps the node with the clock, marks the
// readers and asks for one drain; the effects run in that drain, not inside the write. A read
// marks its value as in use until its closure returns, and during that time a write to the same
// signal is refused. Closures that run while the runtime is held, such as those given to update(),
// may not call back into it. The tests compare inspect snapshots taken before and after a step
// with the queue length and run counts.
class SignalTest : public LoopTest {};

// Counts runs of an effect that reads `signal` tracked.
template <class T>
std::shared_ptr<int> watch(Signal<T> signal) {
    // The count is shared because the effect outlives this function. The effect runs once on
    // creation, so callers get back a counter that already stands at 1.
    auto runs = std::make_shared<int>(0);
    create_effect([signal, runs] {
        (void)signal.get();
        ++*runs;
    });
    return runs;
}

YAT_LOOP_TEST(SignalTest, WritesRerunSubscribersAtTheNextDrain) {
    auto text = create_signal(std::string("a"));
    auto runs = watch(text);
    EXPECT_EQ(*runs, 1);
    text.set("b");
    EXPECT_EQ(*runs, 1);  // never inside the write
    // The write left a single task on the loop, and running that task is what drains the effects.
    EXPECT_EQ(loop.queued(), 1u);
    loop.run_pending();
    EXPECT_EQ(*runs, 2);
    EXPECT_EQ(text.get(), "b");
}

YAT_LOOP_TEST(SignalTest, WriteKindsAndWhetherTheyNotify) {
    struct Case {
        const char* name;
        std::function<void(Signal<int>)> write;
        int value_after;
        bool notifies;
    };
    // set(), update() and notify() always count as a change, even when the value stays the same.
    // Among these kinds set_if_changed() is the one that compares first and may stay silent.
    const Case cases[] = {
        {"set to a new value", [](Signal<int> s) { s.set(2); }, 2, true},
        {"set to the same value", [](Signal<int> s) { s.set(1); }, 1, true},
        {"set_if_changed to the same value", [](Signal<int> s) { s.set_if_changed(1); }, 1, false},
        {"set_if_changed to a new value", [](Signal<int> s) { s.set_if_changed(3); }, 3, true},
        {"update", [](Signal<int> s) { s.update([](int& v) { v += 4; }); }, 5, true},
        {"update that changes nothing", [](Signal<int> s) { s.update([](int&) {}); }, 1, true},
        {"notify", [](Signal<int> s) { s.notify(); }, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scope = create_child_scope();
        with_owner(scope, [&] {
            auto signal = create_signal(1);
            auto runs = watch(signal);
            // Taken after the signal and its effect exist, so that the differences below come from
            // the write alone.
            auto before = inspect::runtime();
            c.write(signal);
            auto after = inspect::runtime();
            EXPECT_EQ(signal.get_untracked(), c.value_after);
            EXPECT_EQ(after.clock, before.clock + (c.notifies ? 1 : 0));
            EXPECT_EQ(after.drain_scheduled, c.notifies);
            // The node gets the clock value from before the write, and the clock then moves on by
            // one. A node that was not written keeps 0.
            EXPECT_EQ(inspect::node(signal.key())->changed, c.notifies ? before.clock : 0u);
            loop.run_pending();
            EXPECT_EQ(*runs, c.notifies ? 2 : 1);
        });
        dispose_scope(scope);
    }
}

// A record kept beside a signal tells its own writes from others by the stamps:
// each notifying write moves the stamp on, inside a batch too; a write that does
// not notify leaves it, and a disposed signal reads 0.
YAT_LOOP_TEST(SignalTest, WriteStampMovesWithEveryNotifyingWrite) {
    auto scope = create_child_scope();
    Signal<int> signal;
    with_owner(scope, [&] { signal = create_signal(1); });
    // The stamp is compared with later ones and not with a fixed number, since what matters to a
    // caller is whether it moved.
    const std::uint64_t created = write_stamp(signal.key());
    signal.set_if_changed(1);
    EXPECT_EQ(write_stamp(signal.key()), created);
    std::uint64_t first = 0;
    batch([&] {
        signal.set(2);
        first = write_stamp(signal.key());
        signal.update([](int& v) { v += 1; });
    });
    const std::uint64_t second = write_stamp(signal.key());
    EXPECT_GT(first, created);
    EXPECT_GT(second, first);
    (void)signal.get_untracked();
    // A read leaves the stamp alone, so a stamp that differs means a write has happened since.
    EXPECT_EQ(write_stamp(signal.key()), second);
    dispose_scope(scope);
    EXPECT_EQ(write_stamp(signal.key()), 0u);
    loop.run_pending();
}

YAT_LOOP_TEST(SignalTest, BurstOfWritesPostsOneDrain) {
    auto a = create_signal(0);
    auto b = create_signal(0);
    auto runs_a = watch(a);
    auto runs_b = watch(b);
    for (int i = 1; i <= 5; ++i) {
        a.set(i);
        b.set(i);
    }
    // The first write posts the drain and sets the scheduled flag, and the nine writes after it
    // see the flag and post nothing. Each effect then runs once more for all five of its writes.
    EXPECT_EQ(loop.queued(), 1u);
    loop.run_pending();
    EXPECT_EQ(*runs_a, 2);
    EXPECT_EQ(*runs_b, 2);
    EXPECT_FALSE(inspect::runtime().drain_scheduled);
    a.set(9);  // the drain reached its turn end: the next write posts again
    EXPECT_EQ(loop.queued(), 1u);
}

YAT_LOOP_TEST(SignalTest, WritesInsideBatchOrDrainPostNothing) {
    auto a = create_signal(0);
    auto b = create_signal(0);
    auto runs_b = watch(b);
    create_effect([a, b] { b.set(a.get() * 10); });  // writes while the drain runs
    // The effect's first run has already written `b`, so its watcher is settled here before the
    // count starts again from zero.
    loop.run_pending();
    *runs_b = 0;
    batch([&] {
        a.set(1);
        EXPECT_EQ(loop.queued(), 0u);
    });
    // The batch's end drained at once; the write inside the drain posted nothing.
    EXPECT_EQ(b.get_untracked(), 10);
    // One run, with the value 10: the write to `b` happened inside the batch's own drain, which
    // went on to run the watcher as well.
    EXPECT_EQ(*runs_b, 1);
    EXPECT_EQ(loop.queued(), 0u);
}

TEST(SignalNoPoster, WriteWithoutPosterSetsTheFlagOnly) {
    // A fresh thread has no loop and so no poster, unlike the tests that use the fixture.
    yat::testing::on_fresh_thread([] {
        auto a = create_signal(0);
        auto runs = watch(a);
        a.set(1);
        // The flag records that a drain is owed even though nobody has been asked to run it. A
        // drain started by hand then clears it.
        EXPECT_TRUE(inspect::runtime().drain_scheduled);
        a.set(2);
        EXPECT_EQ(*runs, 1);
        drain_effects();  // a drain started otherwise runs the marked effect
        EXPECT_EQ(*runs, 2);
        EXPECT_FALSE(inspect::runtime().drain_scheduled);
    });
}

// Start-up writes (the app's localization) come before the framework installs its
// poster: the first poster posts their drain, so nothing waits for the first input.
TEST(SignalNoPoster, FirstPosterPostsTheDrainAWriteBeforeItScheduled) {
    yat::testing::on_fresh_thread([] {
        auto a = create_signal(0);
        auto runs = watch(a);
        a.set(1);
        int posted = 0;
        // Installing calls the poster at once, because the write above left a drain scheduled that
        // nothing had posted.
        install_drain_poster([&posted] { ++posted; });
        EXPECT_EQ(posted, 1);
        a.set(2);  // the drain owed is still on its way: no second post
        EXPECT_EQ(posted, 1);
        drain_effects();  // what the posted task runs
        EXPECT_EQ(*runs, 2);
        EXPECT_FALSE(inspect::runtime().drain_scheduled);

        // A poster replacing one that already posted leaves that drain to it.
        a.set(3);
        EXPECT_EQ(posted, 2);
        int replaced = 0;
        install_drain_poster([&replaced] { ++replaced; });
        // Calling the new poster too would queue a second task for a drain that the earlier poster
        // has already been asked to run.
        EXPECT_EQ(replaced, 0);
        drain_effects();
        EXPECT_EQ(*runs, 3);

        // With nothing scheduled, installing posts nothing.
        install_drain_poster([&posted] { ++posted; });
        EXPECT_EQ(posted, 2);
    });
}

// A small value lives in its node: a read in flight must not leave its borrow on
// the slot the next node takes, nor lose the value it was given.
YAT_LOOP_TEST(SignalTest, SmallValueReadOutlivesItsNodeAndLeavesTheSlotWritable) {
    auto scope = create_child_scope();
    auto number = with_owner(scope, [] { return create_signal(7); });
    Signal<int> next;
    int seen = number.with([&](const int& value) {
        dispose_scope(scope);
        next = create_signal(1);  // takes the freed slot
        // The new signal sits in the slot of the one being read. If the read's in-use mark lived
        // on the slot, this write would be refused as a write during a read.
        next.set(2);
        return value;
    });
    // The closure returned after its node was gone and the slot was reused, so 7 can only come
    // from the value held by the read itself.
    EXPECT_EQ(seen, 7);
    next.set(3);
    EXPECT_EQ(next.get_untracked(), 3);
    EXPECT_EQ(number.try_get(), std::nullopt);
}

YAT_LOOP_TEST(SignalTest, WriteDuringItsOwnReadIsRefusedAndChangesNothing) {
    auto signal = create_signal(1);
    auto runs = watch(signal);
    auto clock = inspect::runtime().clock;
    try {
        signal.with([&](const int&) { signal.set(2); });
        // Reached when set() does not throw, so a write that slips through fails the test here and
        // does not pass silently.
        ADD_FAILURE() << "the write went through";
    } catch (const Panic& failure) {
        EXPECT_NE(std::string(failure.what()).find("yat-reactive: wrote to a Signal while a with()/try_with() read of "
                                                   "it is still in flight — the write would be lost."),
                  std::string::npos);
    }
    EXPECT_EQ(signal.get_untracked(), 1);
    // The refusal comes before anything is touched: the value, the clock, the scheduled flag and
    // the node's stamp all stay as they were.
    EXPECT_EQ(inspect::runtime().clock, clock);
    EXPECT_FALSE(inspect::runtime().drain_scheduled);
    EXPECT_EQ(inspect::node(signal.key())->changed, 0u);
    signal.set(3);  // the borrow was released on the way out
    loop.run_pending();
    EXPECT_EQ(*runs, 2);
}

YAT_LOOP_TEST(SignalTest, ReadClosuresMayReadAnythingAndWriteOthers) {
    auto a = create_signal(1);
    auto b = create_signal(0);
    // Reads may nest, on the same signal too, since they share the value. Writing `b` is fine
    // because the rule covers just the signal being read.
    auto seen = a.with([&](const int& v) {
        EXPECT_EQ(a.get(), 1);  // reading itself is fine
        EXPECT_EQ(a.try_with([](const int& inner) { return inner + 1; }), 2);
        b.set(v + 1);
        return v * 100;
    });
    EXPECT_EQ(seen, 100);
    EXPECT_EQ(b.get(), 2);
    EXPECT_EQ(loop.queued(), 1u);
}

YAT_LOOP_TEST(SignalTest, ReactiveCallsInsideUpdateAreReentrant) {
    auto a = create_signal(1);
    auto b = create_signal(1);
    // Each of these needs the runtime that update() is holding, even the plain read of the current
    // owner. They must panic and not wait or see a half-made change.
    const std::function<void()> calls[] = {
        [&] { (void)b.get(); },
        [&] { b.set(2); },
        [&] { (void)a.get_untracked(); },
        [&] { (void)create_signal(3); },
        [&] { (void)current_owner(); },
        [&] { drain_effects(); },
    };
    for (const auto& call : calls) {
        // The closure fails before it changes its argument, so `a` keeps its value in each round.
        EXPECT_THROW(a.update([&](int&) { call(); }), Panic);
    }
    // Each failure let go of the runtime and the cell.
    a.update([](int& v) { v = 5; });
    EXPECT_EQ(a.get(), 5);
    // The refused b.set(2) left no trace, so the value is still the one from creation.
    EXPECT_EQ(b.get(), 1);
}

// Effects and memos capture handles by value, so copying one must stay a plain copy of its bytes,
// even when the signal's value is a std::string.
static_assert(std::is_trivially_copyable_v<Signal<std::string>>);
static_assert(std::is_trivially_copyable_v<Memo<int>>);
static_assert(std::is_trivially_copyable_v<Trigger>);

// Equality that reads another signal: runs while the runtime is held.
struct ComparesThroughTheRuntime {
    Signal<int> other;
    int value = 0;
    friend bool operator==(const ComparesThroughTheRuntime& a, const ComparesThroughTheRuntime& b) {
        // The values are compared first, so `other` is read when they are equal. Two objects with
        // different values compare without touching the runtime.
        return a.value == b.value && a.other.get_untracked() == 0;
    }
};

YAT_LOOP_TEST(SignalTest, SetIfChangedEqualityIsReentrant) {
    auto other = create_signal(0);
    auto signal = create_signal(ComparesThroughTheRuntime{other, 1});
    // Both values are 1, so the comparison goes on to read `other` while set_if_changed() holds
    // the runtime, and that read panics.
    EXPECT_THROW(signal.set_if_changed(ComparesThroughTheRuntime{other, 1}), Panic);
    signal.set(ComparesThroughTheRuntime{other, 2});  // no comparison: fine
    EXPECT_EQ(signal.get().value, 2);
}

YAT_LOOP_TEST(SignalTest, DisposedSignals) {
    auto scope = create_child_scope();
    auto signal = with_owner(scope, [] { return create_signal(std::string("gone")); });
    auto observer = create_signal(0);
    auto runs = watch(observer);
    dispose_scope(scope);

    EXPECT_EQ(signal.try_get(), std::nullopt);
    EXPECT_EQ(signal.try_with([](const std::string& s) { return s.size(); }), std::nullopt);
    // A closure that returns nothing gives no value to wrap, so the result just says whether the
    // read took place.
    EXPECT_FALSE(signal.try_with([](const std::string&) {}));
    // The plus sign turns each lambda into a function pointer. Lambdas have distinct types, and a
    // braced list in a for loop needs one common type.
    for (auto read : {+[](Signal<std::string> s) { (void)s.get(); }, +[](Signal<std::string> s) { (void)s.get_untracked(); },
                      +[](Signal<std::string> s) { s.with([](const std::string&) {}); },
                      +[](Signal<std::string> s) { s.with_untracked([](const std::string&) {}); }}) {
        try {
            read(signal);
            ADD_FAILURE() << "read of a disposed signal went through";
        } catch (const Panic& failure) {
            // The handle still knows where its signal was created after the node is gone, and the
            // message uses that to lead the reader to the right place.
            std::string expected = "yat-reactive: read of disposed Signal created at " +
                                   location_display(signal.created_at()) +
                                   " (use try_with in closures that can outlive their scope)";
            EXPECT_EQ(failure.message(), expected);
        }
    }

    auto clock = inspect::runtime().clock;
    for (int i = 0; i < 10; ++i) signal.set("again");  // one call site
    signal.update([](std::string&) { ADD_FAILURE() << "closure ran"; });
    signal.set_if_changed("x");
    // Disposed writes are counted once for each call site: the loop's ten writes add one, and
    // update() and set_if_changed() add one each.
    EXPECT_EQ(inspect::runtime().disposed_writes, 3u);
    EXPECT_EQ(inspect::runtime().clock, clock);
    EXPECT_FALSE(inspect::runtime().drain_scheduled);
    EXPECT_EQ(loop.queued(), 0u);
}

YAT_LOOP_TEST(SignalTest, TrackedReadOfDisposedSignalInEffectRecordsNothing) {
    auto scope = create_child_scope();
    auto gone = with_owner(scope, [] { return create_signal(1); });
    dispose_scope(scope);
    auto live = create_signal(1);
    auto effect = create_effect([gone, live] {
        (void)gone.try_get();
        (void)live.get();
    });
    // The failed read adds no source, so the effect does not hold an edge to a node that can no
    // longer notify it.
    EXPECT_EQ(inspect::node(effect)->sources, std::vector<NodeKey>{live.key()});
}

YAT_LOOP_TEST(SignalTest, ValueLivesUntilAReadInProgressEnds) {
    auto scope = create_child_scope();
    auto signal = with_owner(scope, [] { return create_signal(std::make_shared<int>(42)); });
    // A weak pointer watches the value without keeping it alive. The copy returned by
    // get_untracked() ends with this statement, which leaves the signal as the owner.
    std::weak_ptr<int> watch_value = signal.get_untracked();
    signal.with([&](const std::shared_ptr<int>& value) {
        // Disposal drops the signal's hold on the value, but the read in progress has its own,
        // which ends when with() returns.
        dispose_scope(scope);
        EXPECT_EQ(*value, 42);  // still valid inside the closure
        EXPECT_FALSE(watch_value.expired());
    });
    EXPECT_TRUE(watch_value.expired());
}

YAT_LOOP_TEST(SignalTest, UntrackedReadsSubscribeNothing) {
    auto a = create_signal(1);
    auto b = create_signal(1);
    auto c = create_signal(1);
    int runs = 0;
    auto effect = create_effect([&] {
        (void)a.get_untracked();
        b.with_untracked([](const int&) {});
        // get() would normally subscribe the effect. untrack() turns that off for whatever runs
        // inside it, so this covers the third way to read without an edge.
        untrack([&] { (void)c.get(); });
        ++runs;
    });
    EXPECT_TRUE(inspect::node(effect)->sources.empty());
    a.set(2);
    b.set(2);
    c.set(2);
    loop.run_pending();
    EXPECT_EQ(runs, 1);
}

YAT_LOOP_TEST(SignalTest, LargeValuesThroughWithAndUpdate) {
    auto docs = create_signal(std::map<std::string, int>{});
    int total = 0;
    // with() hands over a reference, so the map is not copied just to learn its size, and the read
    // still subscribes the effect.
    create_effect([&] { total = docs.with([](const auto& map) { return static_cast<int>(map.size()); }); });
    docs.update([](auto& map) { map["a"] = 1; });
    docs.update([](auto& map) { map["b"] = 2; });
    loop.run_pending();
    // Both updates were made before the drain, so the effect goes from size 0 straight to 2.
    EXPECT_EQ(total, 2);
}

YAT_LOOP_TEST(SignalTest, CreateUnderGivenOwner) {
    auto scope = create_child_scope();
    auto signal = create_signal_under(scope, 5);
    // The owner was given for this one creation, so the current owner is not changed by it, unlike
    // inside with_owner().
    EXPECT_EQ(current_owner(), root_scope());
    EXPECT_EQ(inspect::node(signal.key())->owner, scope);
    dispose_scope(scope);
    EXPECT_EQ(signal.try_get(), std::nullopt);
}

}  // namespace
}  // namespace yat::reactive
