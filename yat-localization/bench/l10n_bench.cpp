// Localization benchmarks: a simple lookup with an argument, a plural selection,
// parsing the English framework catalogue, and formatting hostile resources whose
// function calls take thousands of arguments or whose messages meet the budgets'
// edges, NUMBER's and DATETIME's long literals among them. Run with
// --benchmark_format=json for machine-readable output.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "functions/number_functions.hpp"
#include "localizer/localizer.hpp"
#include "yat/localization/fluent/bundle.hpp"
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

// `t` holds a long text and `m` passes it to F once per argument; `r0` ... refer to
// `m`. With `known`, F is a function of the bundle (it answers its argument count).
struct LongArguments {
    fluent::Bundle bundle{*fluent::LanguageIdentifier::parse("en")};

    LongArguments(std::size_t text_bytes, std::size_t arguments, std::size_t referrers, bool known) {
        std::string ftl = "t = " + std::string(text_bytes, 'x') + "\nm = { F(";
        for (std::size_t i = 0; i < arguments; ++i) ftl += i ? ", t" : "t";
        ftl += ") }\n";
        for (std::size_t i = 0; i < referrers; ++i) {
            ftl += 'r';
            ftl += std::to_string(i);
            ftl += " = { m }\n";
        }
        if (known)
            bundle.add_function("F", [](std::span<const fluent::Value> positional, const fluent::Args&) {
                return fluent::number(static_cast<double>(positional.size()));
            });
        bundle.add_resource(std::make_shared<fluent::Resource>(fluent::parse_resource(ftl)));
    }
    std::string format(std::string_view id) const {
        return bundle.format_pattern(*bundle.message(id)->value, nullptr);
    }
};

// One message, 80 KB passed 20,000 times.
void BM_LongArgumentsOnce(benchmark::State& state) {
    const LongArguments fixture(80'000, 20'000, 0, state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(fixture.format("m"));
}
BENCHMARK(BM_LongArgumentsOnce)->ArgName("known")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Fifty messages each referring to one that passes 80 KB 8,000 times.
void BM_LongArgumentsReferred(benchmark::State& state) {
    const LongArguments fixture(80'000, 8'000, 50, state.range(0) != 0);
    std::vector<std::string> ids;
    for (int i = 0; i < 50; ++i) ids.push_back('r' + std::to_string(i));
    for (auto _ : state)
        for (const std::string& id : ids) benchmark::DoNotOptimize(fixture.format(id));
}
BENCHMARK(BM_LongArgumentsReferred)->ArgName("known")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A call with N distinct named arguments.
void BM_NamedArguments(benchmark::State& state) {
    fluent::Bundle bundle{*fluent::LanguageIdentifier::parse("en")};
    bundle.add_function("F", [](std::span<const fluent::Value>, const fluent::Args& named) {
        return fluent::number(static_cast<double>(named.size()));
    });
    std::string ftl = "m = { F(";
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        ftl += i ? ", a" : "a";
        ftl += std::to_string(i);
        ftl += ": 1";
    }
    ftl += ") }\n";
    bundle.add_resource(std::make_shared<fluent::Resource>(fluent::parse_resource(ftl)));
    const fluent::Pattern& pattern = *bundle.message("m")->value;
    for (auto _ : state) benchmark::DoNotOptimize(bundle.format_pattern(pattern, nullptr));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NamedArguments)->Arg(3000)->Arg(12000)->Unit(benchmark::kMillisecond);

// A resource of 1.2 MB: 10,000 messages each refer to one that refers 99 times
// to an entry at a budget's edge, of one shape per row: a number literal of
// 1 MiB, a call passed a literal just under the argument budget, a reference to
// an unknown message of a name just as long, a variable holding a text as long,
// and NUMBER and DATETIME of a framework bundle passed a literal as long.
struct BudgetEdges {
    static constexpr std::size_t messages = 10'000;
    static constexpr std::size_t bytes = fluent::max_argument_bytes - 1;
    fluent::Bundle bundle;
    fluent::Args args;
    std::vector<const fluent::Pattern*> patterns;

    explicit BudgetEdges(std::int64_t shape)
        : bundle(shape < 4 ? fluent::Bundle(english()) : make_framework_bundle(english())) {
        const std::string edges[] = {
            "{ " + std::string(bytes, '0') + " }",
            "{ F(\"" + std::string(bytes, 'x') + "\") }",
            "{ " + std::string(bytes, 'u') + " }",
            "{ $long }",
            "{ NUMBER(\"" + std::string(bytes, '9') + "\") }",
            "{ DATETIME(\"" + std::string(bytes, '2') + "\") }",
        };
        std::string ftl = "edge = " + edges[shape] + "\nmany =";
        for (int i = 0; i < 99; ++i) ftl += " { edge }";
        ftl += '\n';
        for (std::size_t i = 0; i < messages; ++i) ftl += 'r' + std::to_string(i) + " = { many }\n";
        bundle.add_function("F", [](std::span<const fluent::Value> positional, const fluent::Args&) {
            return fluent::number(static_cast<double>(positional.size()));
        });
        bundle.add_resource(std::make_shared<fluent::Resource>(fluent::parse_resource(ftl)));
        args.set("long", std::string(bytes, 'v'));
        for (std::size_t i = 0; i < messages; ++i) patterns.push_back(&*bundle.message('r' + std::to_string(i))->value);
    }
    static fluent::LanguageIdentifier english() { return *fluent::LanguageIdentifier::parse("en"); }
};

void BM_BudgetEdges(benchmark::State& state) {
    const BudgetEdges fixture(state.range(0));
    for (auto _ : state)
        for (const fluent::Pattern* pattern : fixture.patterns)
            benchmark::DoNotOptimize(fixture.bundle.format_pattern(*pattern, &fixture.args));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fixture.patterns.size()));
}
BENCHMARK(BM_BudgetEdges)->ArgName("shape")->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
