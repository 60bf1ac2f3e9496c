// The planner's hot paths: one item created in its own transaction on a file
// database, a long note's text written over, a stored task decoded, the merge
// of two copies of a task, and the "today" item list.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <optional>
#include <random>

#include "tavrin/model/views.hpp"
#include "tavrin/store/planner_store.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

using namespace tavrin;

const std::string actor_a(32, 'a');
const std::string actor_b(32, 'b');

// A planner store on a file database in a folder of its own; none when either
// does not open, the benchmark then skipped with the error.
std::optional<PlannerStore> open_store(benchmark::State& state, const yat::testing::TempDir& dir) {
    yat::persistence::StoreOptions options;  // busy time-out 5000 ms, WAL, foreign keys
    options.path = dir.path() / "tavrin-v1.sqlite";
    auto database = Database::open(std::move(options));
    if (!database) {
        state.SkipWithError(database.error().display().c_str());
        return std::nullopt;
    }
    auto store = PlannerStore::open(*database, dir.path() / "config");
    if (!store) {
        state.SkipWithError(store.error().display().c_str());
        return std::nullopt;
    }
    return *std::move(store);
}

void BM_CreateItem(benchmark::State& state) {
    yat::testing::TempDir dir;
    std::optional<PlannerStore> store = open_store(state, dir);
    if (!store) return;
    const std::vector<FieldChange> fields{{"title", "Buy milk"}, {"star", "1"}};
    for (auto _ : state) {
        auto created = store->create_item(Kind::Task, fields);
        benchmark::DoNotOptimize(created);
    }
}
BENCHMARK(BM_CreateItem);

// A task's note of N characters written again with one letter more or less, as
// the write held while a person types does: its cost per character of the note.
void BM_EditALongNote(benchmark::State& state) {
    yat::testing::TempDir dir;
    std::optional<PlannerStore> store = open_store(state, dir);
    if (!store) return;
    std::string note;
    while (note.size() < static_cast<std::size_t>(state.range(0))) note += "A line of the note, typed on and on.\n";
    note.resize(static_cast<std::size_t>(state.range(0)));
    auto created = store->create_item(Kind::Task, {{"title", "Long"}, {"body", note}});
    if (!created) {
        state.SkipWithError(created.error().display().c_str());
        return;
    }
    const std::string typed = note.substr(0, note.size() / 2) + "x" + note.substr(note.size() / 2);
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        auto edited = store->apply_edit(created->id, {FieldChange{"body", odd ? typed : note}});
        if (!edited) {
            state.SkipWithError(edited.error().display().c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * note.size()));
}
BENCHMARK(BM_EditALongNote)->Arg(10000)->Arg(250000)->Unit(benchmark::kMicrosecond);

// A task as a start reads it: four fields, each written once by one device.
void BM_DecodeDocument(benchmark::State& state) {
    const std::string text =
        R"({"version":1,"id":"64fc92c955b7872fb6deca6a3a0d664d","kind":"task","fields":{)"
        R"("due":{"seen":{"a36d8918aa658984033f45de9e97dce3":1},"tips":{"a36d8918aa658984033f45de9e97dce3":"2000-01-01"}},)"
        R"("star":{"seen":{"a36d8918aa658984033f45de9e97dce3":1},"tips":{"a36d8918aa658984033f45de9e97dce3":"1"}},)"
        R"("tag:reading":{"seen":{"a36d8918aa658984033f45de9e97dce3":1},"tips":{"a36d8918aa658984033f45de9e97dce3":"1"}},)"
        R"("title":{"seen":{"a36d8918aa658984033f45de9e97dce3":1},"tips":{"a36d8918aa658984033f45de9e97dce3":"Task 84751"}}}})";
    for (auto _ : state) {
        auto document = decode_document("64fc92c955b7872fb6deca6a3a0d664d", text);
        if (!document) {
            state.SkipWithError("the text does not decode");
            return;
        }
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_DecodeDocument);

void BM_Merge(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    Document base;
    base.id = std::string(32, '1');
    (void)base.set_field(actor_a, "title", "task");
    for (int i = 1; i < n; ++i) (void)base.set_field(actor_a, fmt::format("tag:t{}", i), "1");
    Document local = base, remote = base;
    // Half of the fields written on both devices at once.
    int i = 0;
    for (const auto& [name, reg] : base.fields) {
        if (i++ % 2 != 0) continue;
        const bool tag = name != "title";
        (void)local.set_field(actor_a, name, tag ? "0" : "local");
        (void)remote.set_field(actor_b, name, tag ? "0" : "remote");
    }
    for (auto _ : state) {
        auto merged = merge_documents(local, remote);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_Merge)->Arg(10)->Arg(1000);

void BM_ViewQuery(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::mt19937 rng(42);
    Documents documents;
    for (int i = 0; i < n; ++i) {
        Document d;
        d.id = fmt::format("{:032x}", i + 1);
        (void)d.set_field(actor_a, "title", fmt::format("Task {}", rng() % 1000));
        if (rng() % 3 == 0) (void)d.set_field(actor_a, "day", "2024-05-10");
        if (rng() % 3 == 0) (void)d.set_field(actor_a, "due", fmt::format("2024-05-{:02}", 1 + rng() % 28));
        if (rng() % 5 == 0) (void)d.set_field(actor_a, "star", "1");
        documents.emplace(d.id, std::move(d));
    }
    const UntitledTitles untitled{{"Untitled task", "Untitled note", "Untitled list", "Untitled group", "Untitled step"}};
    for (auto _ : state) {
        auto items = item_list(documents, "today", "2024-05-10", "", SortOrder::Focus, untitled);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_ViewQuery)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
