// Propagation through memo chains and the cost of creating and disposing nodes.
#include <benchmark/benchmark.h>

#include <vector>

#include "yat/reactive/reactive.hpp"

namespace {

using namespace yat::reactive;

// One source; W chains of H memos, each adding 1 to the previous one; an effect at
// the end of each chain. Timed: one write of the source and the drain it needs.
void BM_Propagate(benchmark::State& state) {
    const auto width = static_cast<int>(state.range(0));
    const auto height = static_cast<int>(state.range(1));
    ScopeKey scope = create_child_scope();
    Signal<long> source;
    std::uint64_t runs = 0;
    with_owner(scope, [&] {
        source = create_signal(0L);
        for (int w = 0; w < width; ++w) {
            Memo<long> last = create_memo([source] { return source.get() + 1; });
            for (int h = 1; h < height; ++h) last = create_memo([last] { return last.get() + 1; });
            create_effect([last, &runs] {
                benchmark::DoNotOptimize(last.get());
                ++runs;
            });
        }
    });
    long value = 0;
    for (auto _ : state) {
        source.set(++value);
        drain_effects();
    }
    dispose_scope(scope);
    state.counters["effect_runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_Propagate)->ArgsProduct({{1, 10, 100}, {1, 10, 100}});

// N signals and N effects (each reading its signal) in a child scope, then the
// scope disposed; all timed.
void BM_CreateDispose(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ScopeKey scope = create_child_scope();
        with_owner(scope, [&] {
            for (int i = 0; i < count; ++i) {
                auto signal = create_signal(i);
                create_effect([signal] { benchmark::DoNotOptimize(signal.get()); });
            }
        });
        dispose_scope(scope);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateDispose)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
