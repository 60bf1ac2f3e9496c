// Inline markdown on long hostile labels: "_a*b" repeated N times leaves every
// delimiter open, so the recogniser backtracks up to its nesting limit and places
// many runs; the mixed case changes a few bytes of the same text. Each case should
// cost time proportional to N. At 65536 the answer holds about 127,000 runs (some
// 60 MB), and first touching that memory costs more than the parse itself.
#include <benchmark/benchmark.h>

#include <string>

#include "yat/spec/markdown.hpp"

namespace {

using namespace yat::spec;

std::string repeated(std::size_t times) {
    std::string s;
    s.reserve(4 * times);
    for (std::size_t i = 0; i < times; ++i) s += "_a*b";
    return s;
}

void BM_AlternatingDelimiters(benchmark::State& state) {
    const std::string source = repeated(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(parse_markdown_inline(source, Font{}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_AlternatingDelimiters)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_MixedDelimiters(benchmark::State& state) {
    std::string source = repeated(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 509; i < source.size(); i += 1021) source[i] = "*_`~["[i % 5];
    for (auto _ : state) benchmark::DoNotOptimize(parse_markdown_inline(source, Font{}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_MixedDelimiters)->Arg(13000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
