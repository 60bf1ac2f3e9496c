// The planner's window as the user meets it, over the in-memory toolkit: the
// start-up on a file of many tasks until the item list shows its first rows, and
// one keystroke in an item's title until its row shows the new title.
//
// Planner files are made once per size, outside the timed spans, from a fixed
// seed. Each start is a whole run on a fresh UI thread (the runtimes are per
// thread); the teardown (quit, root scope disposed, tree uninstalled) runs on that
// thread after the span. A typing run that cannot reach the title, or does not
// see the row show what it typed, reports an error with the reason instead of a time.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>

#include "planner_driver.hpp"
#include "tavrin/store/planner_store.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/persistence/store_options.hpp"

namespace {

using tavrin::e2e::ListDriver;
using tavrin::e2e::Planner;
using tavrin::e2e::PlannerHome;

// The rows a 800-high window shows of a list of one-line rows.
constexpr std::uint64_t first_screen_rows = 20;

// A planner file of `n` Inbox tasks with titles, tags and due dates from a fixed
// seed; the first task alone is starred and due earliest, so every order lists it
// first whatever its title.
std::unique_ptr<PlannerHome> make_home(std::size_t n, std::string& error) {
    auto home = std::make_unique<PlannerHome>();
    yat::persistence::StoreOptions options;  // busy time-out 5000 ms, WAL, foreign keys
    options.path = home->planner_file();
    auto database = tavrin::Database::open(std::move(options));
    if (!database) {
        error = database.error().display();
        return nullptr;
    }
    auto store = tavrin::PlannerStore::open(*database, home->path() / "config");
    if (!store) {
        error = store.error().display();
        return nullptr;
    }
    std::mt19937 random(0x7A5C);
    const char* tags[] = {"home", "work", "errands", "garden", "reading"};
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<tavrin::FieldChange> fields{{"title", fmt::format("Task {:05}", random() % 100000)}};
        if (i == 0) {
            fields.push_back({"star", "1"});
            fields.push_back({"due", "2000-01-01"});
        } else if (random() % 3 == 0) {
            fields.push_back({"due", fmt::format("2027-{:02}-{:02}", 1 + random() % 12, 1 + random() % 28)});
        }
        if (random() % 2 == 0) fields.push_back({fmt::format("tag:{}", tags[random() % 5]), "1"});
        if (auto created = store->create_item(tavrin::Kind::Task, fields); !created) {
            error = created.error().display();
            return nullptr;
        }
    }
    return home;
}

const PlannerHome* home_of(std::size_t n, std::string& error) {
    static std::map<std::size_t, std::unique_ptr<PlannerHome>> homes;
    auto& home = homes[n];
    if (!home) home = make_home(n, error);
    return home.get();
}

// The list's realised row whose texts include `text`.
bool row_shows(const Planner& planner, ListDriver& list, std::string_view text) {
    for (std::uint64_t index = 0; index < std::min<std::uint64_t>(list.mirror.size(), first_screen_rows); ++index) {
        const auto texts = planner.row_texts(list, index);
        if (std::ranges::find(texts, text) != texts.end()) return true;
    }
    return false;
}

void BM_StartWithItems(benchmark::State& state) {
    std::string error;
    const PlannerHome* home = home_of(static_cast<std::size_t>(state.range(0)), error);
    if (!home) {
        state.SkipWithError(error.c_str());
        return;
    }
    bool listed = true;
    for (auto _ : state) {
        double seconds = 0.0;
        tavrin::e2e::run_turn(*home, [&](Planner& p) {
            // Without an item list the span ends once the start-up has settled.
            listed = p.find("item_list").has_value();
            if (listed) {
                ListDriver& list = p.list("item_list");
                if (!list.mirror.empty())
                    list.realize(0, std::min<std::uint64_t>(list.mirror.size(), first_screen_rows) - 1, 800.0);
                p.settle();
            }
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p.launched_at()).count();
        });
        state.SetIterationTime(seconds);
    }
    if (!listed) state.SetLabel("no item list: until the workspace settled");
}
BENCHMARK(BM_StartWithItems)->Arg(100)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TypeInTitle(benchmark::State& state) {
    std::string error;
    const PlannerHome* home = home_of(1000, error);
    if (!home) {
        state.SkipWithError(error.c_str());
        return;
    }
    tavrin::e2e::run_turn(*home, [&](Planner& p) {
        if (!p.find("item_list")) {
            state.SkipWithError("the window has no \"item_list\" yet");
            return;
        }
        ListDriver& list = p.list("item_list");
        list.realize(0, first_screen_rows - 1, 800.0);
        list.select(0);
        p.settle();
        const auto title = p.find("item_title");
        if (!title) {
            state.SkipWithError("selecting a row shows no \"item_title\"");
            return;
        }
        std::uint64_t round = 0;
        for (auto _ : state) {
            const std::string text = fmt::format("Renamed {}", ++round);
            p.emit(*title, yat::core::ev::TextChanged{text});
            if (!row_shows(p, list, text)) {
                state.SkipWithError("the row does not show the typed title");
                return;
            }
        }
    });
}
BENCHMARK(BM_TypeInTitle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
