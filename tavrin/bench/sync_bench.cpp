// A planner's sync against a local Apache over HTTPS, as the "sync now" button
// starts it: `start_sync` on a scene with the account connected and its password
// cached, until the pass ends on "Up to date". The first sync of a file of N tasks
// into an empty collection, and a sync with nothing to do. Apache comes from
// tests/servers/apache.sh, in a temporary folder of this process, stopped at exit;
// the counter "requests" is what it logged per sync, "requests_per_item" that over
// the planner's items. Every collection is a name of its own (`own_name`), so no
// repetition syncs into what an earlier one filled; the 10,000-item case takes
// minutes: pick the cases to run with --benchmark_filter. Every wait here is
// bounded: one that gives up ends its case with what it waited for.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>
#include <random>

#include "tavrin/catalog.hpp"
#include "tavrin/scene/scene.hpp"
#include "tavrin/store/planner_store.hpp"
#include "tavrin/sync/sync_pass.hpp"
#include "tavrin/sync/webdav_accounts.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization/translate.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/reactive/testing/manual_loop.hpp"
#include "yat/testing/own_apache.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

using namespace tavrin;
using yat::reactive::testing::ManualLoop;

yat::testing::OwnApache& apache() {
    static yat::testing::OwnApache server(YAT_APACHE_SCRIPT);
    return server;
}

struct Bench {
    ManualLoop loop;
    yat::testing::TempDir files{"yat-sync-bench"};
    std::shared_ptr<AccountServices> accounts = webdav_account_services();

    Bench() {
        loop.install_drain_poster();
        ::setenv("SSL_CERT_FILE", apache().env().at("SSL_CERT_FILE").c_str(), 1);
        ::setenv("NO_PROXY", "127.0.0.1,localhost,::1", 1);
    }

    template <class T>
    T run(yat::core::Task<T> task) {
        std::optional<T> out;
        yat::core::spawn_local([](yat::core::Task<T> t, std::optional<T>* o) -> yat::core::Task<> {
            o->emplace(co_await std::move(t));
        }(std::move(task), &out));
        loop.run_until([&] { return out.has_value(); });
        return std::move(*out);
    }

    ServerRemote remote(const std::string& url) {
        const auto& env = apache().env();
        auto built = accounts->build_remote(url, env.at("DAV_USER"), yat::SecretText(env.at("DAV_PASSWORD")));
        if (!built) throw std::runtime_error("no remote for " + url);
        return std::move(*built);
    }

    // An empty collection of its own on the server; its name.
    std::string fresh_collection() {
        const std::string name = yat::testing::own_name("bench");
        auto base = remote(apache().env().at("DAV_URL"));
        if (!run(base.store->ensure_collection(yat::sync::RemotePath{name})))
            throw std::runtime_error("no collection " + name);
        return name;
    }

    // The planner file with `n` tasks, made once per `n`; closed, so the file alone holds it.
    std::filesystem::path planner_file(int n) {
        const auto path = files.path() / fmt::format("planner-{}.sqlite", n);
        if (std::filesystem::exists(path)) return path;
        auto store = open(path);
        std::mt19937_64 rng(45);
        for (int i = 0; i < n; ++i) {
            const std::vector<FieldChange> fields{{"title", fmt::format("task {}", rng() % 100000)},
                                                  {"body", std::string(rng() % 200, 'b')}};
            if (!store.create_item(Kind::Task, fields)) throw std::runtime_error("create failed");
        }
        return path;
    }

    PlannerStore open(const std::filesystem::path& path) {
        yat::persistence::StoreOptions options;
        options.path = path;
        auto database = Database::open(std::move(options));
        if (!database) throw std::runtime_error(database.error().display());
        auto store = PlannerStore::open(*database, files.path() / "config");
        if (!store) throw std::runtime_error(store.error().display());
        return *store;
    }

    // The lines Apache logged for a collection; a read of a fresh name is logged
    // last, so every line of what came before is there once it is.
    std::size_t logged(const std::string& collection, yat::sync::RemoteStore& remote) {
        const std::string mark = fmt::format("mark-{}", ++marks);
        (void)run(remote.get(yat::sync::RemotePath{}, mark));
        (void)yat::testing::apache_requests(apache().access_log(), "/" + collection + "/" + mark, 1);
        return yat::testing::apache_requests(apache().access_log(), "/" + collection + "/").size();
    }
    int marks = 0;
};

// One sync as the button starts it, to its end; false unless it ends "Up to date".
bool sync(Bench& bench, const Scene& scene) {
    start_sync(scene);
    if (!scene.syncing.get_untracked()) return false;
    bench.loop.run_until([&] { return !scene.syncing.get_untracked(); });
    return scene.sync_status.get_untracked() == yat::localization::translate(key::synced);
}

// The scene the planner builds on `store`, with the application's account services
// and the account of `url` connected, its password cached as after a connection test.
Scene connected_scene(Bench& bench, const PlannerStore& store, const std::string& url) {
    yat::localization::install_app_catalog(app_base_locale, app_catalog_locales());
    const auto& env = apache().env();
    if (!store.set_server(url, env.at("DAV_USER"))) throw std::runtime_error("set_server failed");
    auto scene = build_scene(store);
    if (!scene) throw std::runtime_error(scene.error().display());
    install_account_services(*scene, bench.accounts);
    scene->passwords.update([&](PasswordCache& cache) {
        cache[{url, env.at("DAV_USER")}] = std::make_shared<const yat::SecretText>(env.at("DAV_PASSWORD"));
    });
    return *scene;
}

// Runs a case's body; a failure (a wait that gave up, a server that did not
// start) ends the case with its message instead of the whole run.
template <class Body>
void or_skip(benchmark::State& state, Body body) {
    try {
        body();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void first_sync(benchmark::State& state) {
    yat::reactive::testing::install_test_posters();
    Bench bench;
    const auto file = bench.planner_file(static_cast<int>(state.range(0)));
    double requests = 0;
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto copy = bench.files.path() / fmt::format("copy-{}.sqlite", ++copies);
        std::filesystem::copy_file(file, copy);
        auto store = bench.open(copy);
        const std::string collection = bench.fresh_collection();
        const std::string url = apache().env().at("DAV_URL") + collection + "/";
        auto remote = bench.remote(url);
        const Scene scene = connected_scene(bench, store, url);
        const std::size_t before = bench.logged(collection, *remote.store);
        state.ResumeTiming();

        if (!sync(bench, scene)) {
            const std::string status = "the sync did not end up to date: " + scene.sync_status.get_untracked();
            state.SkipWithError(status.c_str());
            return;
        }

        state.PauseTiming();
        requests += static_cast<double>(bench.logged(collection, *remote.store) - before - 1);
        state.ResumeTiming();
    }
    state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["requests_per_item"] =
        benchmark::Counter(requests / static_cast<double>(state.range(0)), benchmark::Counter::kAvgIterations);
}
void BM_FirstSync(benchmark::State& state) { or_skip(state, [&] { first_sync(state); }); }
BENCHMARK(BM_FirstSync)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void idle_sync(benchmark::State& state) {
    yat::reactive::testing::install_test_posters();
    Bench bench;
    const auto file = bench.planner_file(static_cast<int>(state.range(0)));
    auto store = bench.open(file);
    const std::string collection = bench.fresh_collection();
    const std::string url = apache().env().at("DAV_URL") + collection + "/";
    auto remote = bench.remote(url);
    const Scene scene = connected_scene(bench, store, url);
    if (!sync(bench, scene)) {
        state.SkipWithError("the first sync did not end up to date");
        return;
    }
    double requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = bench.logged(collection, *remote.store);
        state.ResumeTiming();
        if (!sync(bench, scene)) {
            state.SkipWithError("a sync did not end up to date");
            return;
        }
        state.PauseTiming();
        requests += static_cast<double>(bench.logged(collection, *remote.store) - before - 1);
        state.ResumeTiming();
    }
    state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["requests_per_item"] =
        benchmark::Counter(requests / static_cast<double>(state.range(0)), benchmark::Counter::kAvgIterations);
}
void BM_IdleSync(benchmark::State& state) { or_skip(state, [&] { idle_sync(state); }); }
BENCHMARK(BM_IdleSync)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
