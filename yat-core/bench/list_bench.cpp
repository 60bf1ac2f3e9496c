// Row diffs of keyed lists: N rows of which 10% moved, 5% were inserted and 5%
// removed, built from a fixed seed outside the timed loop. At 10000 rows the step
// budget makes the answer a reload; the case then measures reaching that decision.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "yat/core/list/list_update.hpp"
#include "yat/core/list/visible_rows.hpp"

namespace {

struct Snapshots {
    std::vector<std::uint64_t> old_ids;
    std::vector<std::uint64_t> new_ids;
};

Snapshots make_snapshots(std::size_t n) {
    std::mt19937_64 random(0x5DA75C0F);
    Snapshots s;
    s.old_ids.resize(n);
    std::iota(s.old_ids.begin(), s.old_ids.end(), 1);
    std::shuffle(s.old_ids.begin(), s.old_ids.end(), random);
    s.new_ids = s.old_ids;
    const auto at = [&](std::size_t size) { return static_cast<std::ptrdiff_t>(random() % size); };
    for (std::size_t i = 0; i < n / 20; ++i) s.new_ids.erase(s.new_ids.begin() + at(s.new_ids.size()));
    for (std::size_t i = 0; i < n / 10; ++i) {
        const auto from = at(s.new_ids.size());
        const std::uint64_t id = s.new_ids[static_cast<std::size_t>(from)];
        s.new_ids.erase(s.new_ids.begin() + from);
        s.new_ids.insert(s.new_ids.begin() + at(s.new_ids.size() + 1), id);
    }
    for (std::size_t i = 0; i < n / 20; ++i)
        s.new_ids.insert(s.new_ids.begin() + at(s.new_ids.size() + 1), n + 1 + i);
    return s;
}

void BM_RowDiff(benchmark::State& state) {
    const auto s = make_snapshots(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto steps = yat::core::list_diff(s.old_ids, s.new_ids);
        benchmark::DoNotOptimize(steps);
    }
    auto steps = yat::core::list_diff(s.old_ids, s.new_ids);
    state.counters["steps"] = steps ? static_cast<double>(steps->size()) : -1.0;  // -1: reload
}
BENCHMARK(BM_RowDiff)->Arg(100)->Arg(1000)->Arg(10000);

// The section headers of N rows in sections of 20 and a footer, as a native list
// asks for them after each row count change: entry by entry (0) or as one list (1).
void BM_SectionHeaders(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    auto model = std::make_shared<yat::core::ListModel>();
    model->row_count = [n] { return n; };
    model->sections = yat::core::RowSections{[](std::uint64_t row) { return row / 20; }, {}};
    model->footer = [](yat::NodeId) { return yat::core::ListCell{}; };
    yat::core::VisibleRows rows(model);
    const bool listed = state.range(1) != 0;
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<std::uint64_t> headers;
        if (listed) {
            headers = yat::core::section_header_indexes(rows);
        } else {
            const std::uint64_t count = yat::core::visible_count(rows);
            for (std::uint64_t v = 0; v < count; ++v)
                if (auto e = yat::core::entry_at(rows, v); e && e->kind == yat::core::EntryKind::SectionHeader)
                    headers.push_back(v);
        }
        found = headers.size();
        benchmark::DoNotOptimize(headers);
    }
    state.counters["headers"] = static_cast<double>(found);
}
BENCHMARK(BM_SectionHeaders)->Args({10000, 0})->Args({10000, 1});

}  // namespace

BENCHMARK_MAIN();
