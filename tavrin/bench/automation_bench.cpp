// The `tavrin` program as an outside driver meets it over the automation port: a
// task created among N with the toolbar's New task, until the port answers that
// the UI is idle again.
//
// Each case starts the program on a copy of a planner file of N tasks (made once
// per size, outside the timed spans) with the automation tests' environment. A
// round times the create and the idle wait; the task it made is moved to the
// Trash after the span, so every round creates among N. A step that is refused
// ends the case with its reply instead of a time.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

#include "automated_planner.hpp"
#include "seeded_homes.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Whether `step` was answered ok; a refusal ends the case with its reply.
bool step_ok(benchmark::State& state, tavrin::e2e::AutomatedPlanner& planner, std::string_view step) {
    const nlohmann::json reply = planner.step(step);
    if (reply.value("ok", false)) return true;
    state.SkipWithError((std::string(step) + " answered " + reply.dump()).c_str());
    return false;
}

void BM_CreateThenIdle(benchmark::State& state) {
    const auto home = tavrin::bench::seeded_copy(state);
    if (!home) return;
    tavrin::e2e::AutomatedPlanner planner({"YAT_DATA_DIR=" + home->path().string()});
    if (!step_ok(state, planner, R"({"op":"wait_idle"})")) return;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!step_ok(state, planner, R"({"op":"toolbar","item":"new_task"})")) return;
        if (!step_ok(state, planner, R"({"op":"wait_idle"})")) return;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!step_ok(state, planner, R"({"op":"tap","id":"item_trash"})")) return;
        if (!step_ok(state, planner, R"({"op":"wait_idle"})")) return;
    }
    (void)planner.close();
}
BENCHMARK(BM_CreateThenIdle)->Arg(10)->Arg(10000)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
