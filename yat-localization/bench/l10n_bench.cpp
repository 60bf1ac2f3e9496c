// Localization benchmarks: a simple lookup with an argument, a plural selection,
// and parsing the English framework catalogue. Run with --benchmark_format=json
// for machine-readable output.
#include <benchmark/benchmark.h>

#include "lib/localizer.hpp"
#include "yat/localization/fluent/syntax.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization/translate.hpp"

namespace {

using namespace yat::localization;

constexpr CatalogLocale plural_texts[] = {
    {"en", "item_count = { $count ->\n    [one] One item\n   *[other] { $count } items\n}\n"}};

void BM_FormatSimple(benchmark::State& state) {
    const MessageArgs args{{"app", "Tavrin"}};
    benchmark::DoNotOptimize(translate_with_args("en", "yat_about_app", args));  // warm the Localizer
    for (auto _ : state) benchmark::DoNotOptimize(translate_with_args("en", "yat_about_app", args));
}
BENCHMARK(BM_FormatSimple);

void BM_FormatPlural(benchmark::State& state) {
    install_app_catalog("en", plural_texts);
    const double counts[] = {0, 1, 2, 1234};
    std::size_t i = 0;
    for (auto _ : state) {
        const MessageArgs args{{"count", counts[i++ % 4]}};
        benchmark::DoNotOptimize(translate_with_args("en", "item_count", args));
    }
}
BENCHMARK(BM_FormatPlural);

void BM_ParseCatalogue(benchmark::State& state) {
    const std::string_view english = framework_catalog_texts()[0].ftl;
    for (auto _ : state) benchmark::DoNotOptimize(fluent::parse_resource(english));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(english.size()));
}
BENCHMARK(BM_ParseCatalogue);

}  // namespace

BENCHMARK_MAIN();
