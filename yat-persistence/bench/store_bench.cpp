// Model store benchmarks: committing upserts, and refreshing a key live query.
//
//     store_bench --benchmark_format=json
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "store/refresh.hpp"
#include "yat/persistence/database.hpp"
#include "yat/persistence/live_query.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/persistence/testing/test_model.hpp"

namespace {

using namespace yat::persistence;
using namespace yat::persistence::testing;
using yat::testing::EnvGuard;
using yat::testing::TempDir;

TestModelShape five_columns() {
    TestModelShape shape;
    // The fill statement, the typed source and the table list in BM_KeyQuery all spell this name
    // out, so change them together.
    shape.name = shape.table = "bench";
    shape.columns = {"id", "c1", "c2", "c3", "c4"};
    return shape;
}

// A file database in WAL mode in a fresh data directory, with the bench table.
struct BenchStore {
    TempDir dir;
    // Must stay between `dir` and `database`: its initializer reads `dir`, and reverse destruction
    // drops the database handle before the variable and directory go.
    EnvGuard data_dir{"YAT_DATA_DIR", dir.path().string()};
    std::shared_ptr<Database> database;
    TestModel* model = nullptr;

    BenchStore() {
        auto options = StoreOptions::app_data("bench.sqlite");
        database = *Database::open(std::move(*options));
        (void)database->driver_mut()->execute_batch(TestModel::create_table_sql(five_columns()));
        model = &add_test_model(*database, five_columns());
        // All ones means no limit, so no record trimming falls inside a timed loop.
        database->set_record_cache_limit(~std::uint64_t{0});
    }
};

void BM_UpsertCommit(benchmark::State& state) {
    BenchStore store;
    const auto rows = state.range(0);
    // Runs on across iterations so that no key repeats: with 100 rows, the second pass inserts 100
    // to 199.
    std::int64_t next = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < rows; ++i, ++next) store.model->insert({next, "title", next * 2, 1.5, "note"});
        auto done = store.database->flush();
        if (!done) state.SkipWithError(done.error().display().c_str());
    }
    // Counts rows rather than commits, which makes the two batch sizes comparable per row.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_UpsertCommit)->Arg(1)->Arg(100);

void BM_KeyQuery(benchmark::State& state) {
    BenchStore store;
    const auto rows = state.range(0);
    (void)store.database->driver_mut()->execute_batch(fmt::format(
        "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < {}) "
        "INSERT INTO bench SELECT x, 'title', x % 997, 1.5, x % 100 FROM c",
        rows - 1));
    Query query;
    // c4 holds x % 100, so values 50 to 99 pass: 500 of 1000 rows.
    query.predicate = pred::Gt{49, "c4"};  // about half the rows
    query.order = {{"c2", true, false}};
    // Created after the fill, so the first answer already covers the rows and is not timed. The
    // database holds queries weakly; without `live` there would be nothing to refresh.
    auto live = LiveQuery::create(*store.database, TypedSource{"bench", 1, std::move(query), {}}, LiveShape::Keys);
    const std::vector<std::string> tables{"bench"};
    for (auto _ : state) refresh_live_queries_of_tables(*store.database, tables);  // the answer stays the same
    benchmark::DoNotOptimize(live->keys().size());
}
BENCHMARK(BM_KeyQuery)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
