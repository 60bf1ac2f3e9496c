// Memos: lazy computation, the check state and equality cut-off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yat/reactive/inspect.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace yat::reactive {
namespace {

using testing::LoopTest;
using testing::ManualLoop;

// Puts memos through writes, reads and drains, and checks when they recompute and which effects
// they wake. A write computes nothing: it marks direct readers with state 2 and readers further
// down with state 1, while state 0 means up to date. A later read or drain brings the memo up to
// date, and an effect behind it reruns if the new value counts as changed. Counters in the
// closures show how often they ran, and the inspect calls expose states, sources and subscribers.
// Effects rerun in a drain, so loop.run_pending() stands between a write and the checks on an
// effect.
class MemoTest : public LoopTest {};

YAT_LOOP_TEST(MemoTest, ComputedOnFirstReadThenCached) {
    auto source = create_signal(2);
    int computes = 0;
    auto doubled = create_memo([&, source] {
        ++computes;
        return source.get() * 2;
    });
    EXPECT_EQ(computes, 0);
    // A new memo starts in state 2, the same as after a write to its source, so the first read
    // takes the ordinary recompute path.
    EXPECT_EQ(inspect::node(doubled.key())->state, 2u);
    EXPECT_EQ(doubled.get(), 4);
    EXPECT_EQ(doubled.get(), 4);
    EXPECT_EQ(computes, 1);
    source.set(5);
    // No drain has run since set(5). The untracked read itself finds the memo stale and computes 5
    // * 2, so a reader outside any effect still gets a fresh value.
    EXPECT_EQ(doubled.get_untracked(), 10);
    EXPECT_EQ(computes, 2);
}

YAT_LOOP_TEST(MemoTest, EqualResultStopsPropagation) {
    auto source = create_signal(1);
    int computes = 0;
    auto sign = create_memo([&, source] {
        ++computes;
        return source.get() > 0;
    });
    int runs = 0;
    create_effect([&] { (void)sign.get(), ++runs; });
    source.set(7);
    loop.run_pending();
    // One compute for the effect's first run and one for the drain. The write from 1 to 7 leaves
    // the result true, so the effect behind the memo is checked but not run.
    EXPECT_EQ(computes, 2);
    EXPECT_EQ(runs, 1);
    source.set(-1);
    loop.run_pending();
    EXPECT_EQ(runs, 2);
}

YAT_LOOP_TEST(MemoTest, CustomEqualityDecides) {
    auto source = create_signal(std::string("abc"));
    // The comparison looks at sizes alone, so "abc" and "xyz" are equal to this memo although the
    // strings differ.
    auto length_class = create_memo([source] { return source.get(); },
                                    [](const std::string& a, const std::string& b) { return a.size() == b.size(); });
    int runs = 0;
    create_effect([&] { (void)length_class.get(), ++runs; });
    source.set("xyz");
    loop.run_pending();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(length_class.get(), "abc");  // equal: the old value stays
    source.set("long");
    loop.run_pending();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(length_class.get(), "long");
}

YAT_LOOP_TEST(MemoTest, ChainsRefreshInOrderAndMarkReadersCheck) {
    auto source = create_signal(0);
    auto a = create_memo([source] { return source.get() + 1; });
    auto b = create_memo([a] { return a.get() + 1; });
    auto c = create_memo([b] { return b.get() + 1; });
    int seen = 0;
    auto effect = create_effect([&] { seen = c.get(); });
    EXPECT_EQ(seen, 3);
    source.set(10);
    // The write reaches `a` directly and gives it state 2. The nodes behind it get state 1,
    // because whether they must run depends on whether the link before them really changes.
    EXPECT_EQ(inspect::node(a.key())->state, 2u);
    EXPECT_EQ(inspect::node(b.key())->state, 1u);
    EXPECT_EQ(inspect::node(c.key())->state, 1u);
    EXPECT_EQ(inspect::node(effect)->state, 1u);
    loop.run_pending();
    EXPECT_EQ(seen, 13);
    // The drain started from the effect yet settled the whole chain, so no node keeps a mark that
    // would make a later read check it again.
    for (auto key : {a.key(), b.key(), c.key(), effect}) EXPECT_EQ(inspect::node(key)->state, 0u);
}

YAT_LOOP_TEST(MemoTest, LongChainsRefreshInFullAndStopAtAnEqualLink) {
    // Longer than the check walk keeps at hand, so its continuation is covered too;
    // the link at `cut` only says whether what it reads is negative.
    constexpr int length = 150;
    // With source 0, link 99 holds 100, the link at `cut` turns that into 0, and the 49 links
    // after it each add one. The last link therefore holds 49, which is length - cut - 1.
    constexpr int cut = 100;
    auto source = create_signal(0);
    std::vector<int> computes(length, 0);
    std::vector<Memo<int>> chain;
    for (int i = 0; i < length; ++i) {
        // Each closure holds its own copy of the handle of the link before it, so growing `chain`
        // does not disturb it. Link 0 gets an empty handle that it does not read, because it takes
        // the source instead.
        auto run = [&computes, i, source, prev = i ? chain.back() : Memo<int>{}] {
            ++computes[i];
            int read = i ? prev.get() : source.get();
            return i == cut ? int{read < 0} : read + 1;
        };
        chain.push_back(create_memo(run));
    }
    int effect_runs = 0;
    int seen = -1;
    create_effect([&, last = chain.back()] { seen = last.get(), ++effect_runs; });
    EXPECT_EQ(seen, length - cut - 1);

    source.set(5);  // the cut link still reads a non-negative value
    loop.run_pending();
    // Link 99 now holds 105, still not negative, so the cut link computes 0 a second time.
    // Equality stops the change there: the links after it and the effect keep their count of 1.
    EXPECT_EQ(computes[cut], 2);
    EXPECT_EQ(computes[cut + 1], 1);
    EXPECT_EQ(computes[length - 1], 1);
    EXPECT_EQ(effect_runs, 1);

    source.set(-1000);
    loop.run_pending();
    EXPECT_EQ(computes[0], 3);
    EXPECT_EQ(computes[length - 1], 2);
    // With -1000, link 99 holds -900 and the cut link becomes 1 instead of 0. That change travels
    // on, and the last link ends at 1 + 49 = 50.
    EXPECT_EQ(seen, length - cut);
    EXPECT_EQ(effect_runs, 2);
}

YAT_LOOP_TEST(MemoTest, MemoWithoutEqualityAlwaysChanges) {
    struct NoEq {
        int v;
    };
    auto source = create_signal(1);
    // Both 1 and 2 give NoEq{1}, but the type has no operator==, so the memo cannot tell that
    // nothing changed and the effect runs again.
    auto wrapped = create_memo([source] { return NoEq{source.get() > 0 ? 1 : 0}; });
    int runs = 0;
    create_effect([&] { (void)wrapped.get(), ++runs; });
    source.set(2);
    loop.run_pending();
    EXPECT_EQ(runs, 2);
}

YAT_LOOP_TEST(MemoTest, ReaderHoldingTheOldValueKeepsIt) {
    auto source = create_signal(std::string("one"));
    auto copy = create_memo([source] { return source.get(); });
    (void)copy.get();
    // Writing `source` here is allowed because the read in flight is of `copy`, not of `source`.
    // The nested get() must not overwrite the string that `value` refers to.
    copy.with([&](const std::string& value) {
        source.set("two");
        EXPECT_EQ(copy.get(), "two");  // refreshed into a new cell
        EXPECT_EQ(value, "one");       // this read still sees the old one
    });
}

YAT_LOOP_TEST(MemoTest, SmallValueReaderKeepsItsCopyWhileTheMemoMovesOn) {
    auto source = create_signal(1);
    auto doubled = create_memo([source] { return source.get() * 2; });
    doubled.with([&](const int& value) {
        source.set(5);
        EXPECT_EQ(doubled.get(), 10);
        // The reader was handed 1 * 2 and keeps seeing 2, although the nested read has already
        // moved the memo on to 10.
        EXPECT_EQ(value, 2);
    });
    EXPECT_EQ(doubled.try_get(), 10);
}

YAT_LOOP_TEST(MemoTest, DisposedMemoReadsLikeADisposedSignal) {
    auto scope = create_child_scope();
    auto memo = with_owner(scope, [] { return create_memo([] { return 1; }); });
    dispose_scope(scope);
    EXPECT_EQ(memo.try_get(), std::nullopt);
    EXPECT_THROW(memo.get(), Panic);
}

YAT_LOOP_TEST(MemoTest, ReadingItselfFails) {
    Memo<int> self_reading;
    auto holder = create_signal(Memo<int>{});
    // The closure needs the memo's own handle, which does not exist until create_memo() returns.
    // It is passed through `holder`, which works because nothing computes before the first read.
    // The untracked read keeps `holder` from becoming a source.
    self_reading = create_memo([holder] { return holder.get_untracked().get() + 1; });
    holder.set(self_reading);
    EXPECT_THROW(self_reading.get(), Panic);
}

// The function is still running when its node goes: it must outlive the run, then
// be released (its captures with it), for trivially and non-trivially destroyed values.
YAT_LOOP_TEST(MemoTest, DisposingItsOwnScopeWhileComputingReleasesTheFunctionAfterTheRun) {
    auto token = std::make_shared<int>(0);
    auto scope = create_child_scope();
    auto number = with_owner(scope, [&] {
        return create_memo([token, scope] {
            dispose_scope(scope);
            // The capture is read after the scope is gone, so releasing the closure inside
            // dispose_scope() would leave this line reading a destroyed token.
            return *token + 1;
        });
    });
    EXPECT_THROW(number.get(), Panic);
    // A count of 1 means that the local `token` is the last owner, so the closure and its captured
    // copy were released after the run.
    EXPECT_EQ(token.use_count(), 1);

    auto other = create_child_scope();
    auto text = with_owner(other, [&] {
        return create_memo([token, other] {
            dispose_scope(other);
            // A std::string has a destructor to run, so this covers the path for values that are
            // not trivially destroyed, where the int above covers the other one.
            return std::string(40, 'x');
        });
    });
    EXPECT_EQ(text.try_get(), std::nullopt);
    EXPECT_EQ(token.use_count(), 1);
}

YAT_LOOP_TEST(MemoTest, EqualityRunsUnderTheRecord) {
    auto source = create_signal(1);
    auto other = create_signal(0);
    auto memo = create_memo([source] { return source.get(); },
                            [other](const int&, const int&) { return other.get_untracked() == 0; });
    (void)memo.get();
    source.set(2);
    // The first get() has no earlier value to compare with and succeeds. The second compares 1
    // with 2, and the comparison's own read of `other` panics because the runtime is held at that
    // point.
    EXPECT_THROW(memo.get(), Panic);
}

YAT_LOOP_TEST(MemoTest, TrackingRecordsEachPairOnceAndMarksFromTheLastSubscriber) {
    auto source = create_signal(0);
    std::vector<NodeKey> effects;
    for (int i = 0; i < 3; ++i)
        effects.push_back(create_effect([source] {
            (void)source.get();
            (void)source.get();  // a second read records nothing more
            source.with([](const int&) {});
        }));
    for (auto effect : effects) EXPECT_EQ(inspect::node(effect)->sources, std::vector<NodeKey>{source.key()});
    EXPECT_EQ(inspect::node(source.key())->subscribers, effects);
    source.set(1);
    source.set(2);  // already dirty and queued: nothing appended
    // Marking walks the subscribers from last to first, so the pending list is the reverse of the
    // subscriber list. Each effect stands in it once despite two writes.
    EXPECT_EQ(inspect::runtime().pending, (std::vector<NodeKey>{effects[2], effects[1], effects[0]}));
    loop.run_pending();
    EXPECT_TRUE(inspect::runtime().pending.empty());
    EXPECT_EQ(inspect::node(source.key())->subscribers.size(), 3u);
}

// A node keeps one source or reader in place and moves them to the heap past one:
// both lists cross that line both ways here, and every edge keeps working.
YAT_LOOP_TEST(MemoTest, ReadSetsGrowPastOneAndShrinkBack) {
    auto count = create_signal(0);
    std::vector<Signal<int>> inputs{create_signal(1), create_signal(2)};
    // How many inputs are read depends on `count`, so a recompute can add sources or drop them: n
    // = 2 gives three sources, and n = 0 leaves `count` alone.
    auto total = create_memo([count, inputs] {
        int n = count.get();
        int sum = 0;
        for (int i = 0; i < n; ++i) sum += inputs[i].get();
        return sum;
    });
    int seen = -1;
    int runs = 0;
    create_effect([&seen, &runs, total] {
        seen = total.get();
        ++runs;
    });
    auto sources = [&] { return inspect::node(total.key())->sources; };
    EXPECT_EQ(sources(), std::vector<NodeKey>{count.key()});

    count.set(2);
    loop.run_pending();
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(sources(), (std::vector<NodeKey>{count.key(), inputs[0].key(), inputs[1].key()}));
    inputs[1].set(5);
    loop.run_pending();
    EXPECT_EQ(seen, 6);

    count.set(0);
    loop.run_pending();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(sources(), std::vector<NodeKey>{count.key()});
    EXPECT_TRUE(inspect::node(inputs[0].key())->subscribers.empty());
    EXPECT_TRUE(inspect::node(inputs[1].key())->subscribers.empty());
    inputs[0].set(7);  // no longer read
    loop.run_pending();
    // The four runs are the creation, count 2, the input set to 5, and count 0. The write of 7
    // finds no subscriber and adds none.
    EXPECT_EQ(runs, 4);

    count.set(1);
    loop.run_pending();
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(sources(), (std::vector<NodeKey>{count.key(), inputs[0].key()}));

    // The two extra effects raise the readers of inputs[0] from one to three. Disposing their
    // scope brings the list back to the memo alone.
    ScopeKey extra = create_child_scope();
    int extra_runs = 0;
    with_owner(extra, [&] {
        for (int i = 0; i < 2; ++i)
            create_effect([&extra_runs, input = inputs[0]] {
                (void)input.get();
                ++extra_runs;
            });
    });
    EXPECT_EQ(inspect::node(inputs[0].key())->subscribers.size(), 3u);
    inputs[0].set(8);
    loop.run_pending();
    EXPECT_EQ(seen, 8);
    // Each of the two effects ran once when created and once for the write of 8. After disposal
    // the write of 9 must leave this count alone.
    EXPECT_EQ(extra_runs, 4);
    dispose_scope(extra);
    EXPECT_EQ(inspect::node(inputs[0].key())->subscribers, std::vector<NodeKey>{total.key()});
    inputs[0].set(9);
    loop.run_pending();
    EXPECT_EQ(seen, 9);
    EXPECT_EQ(extra_runs, 4);
}

}  // namespace
}  // namespace yat::reactive
