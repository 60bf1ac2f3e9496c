// The planner's window as the user meets it, over the in-memory toolkit: the
// start-up on a file of many tasks until the item list shows its first rows, one
// keystroke in an item's title until its row shows the new title, one in the
// middle of a long note, one task
// captured or completed among many until the list shows the change, and another
// task chosen until the editor shows it.
//
// Planner files are made once per size, outside the timed spans, from a fixed
// seed; a case that changes its file works on a copy of its own. Each start is a
// whole run on a fresh UI thread (the runtimes are per thread); the teardown
// (quit, root scope disposed, tree uninstalled) runs on that thread after the
// span. A run that cannot reach what it acts on, or does not see the list show the
// change, reports an error with the reason instead of a time.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "planner_driver.hpp"
#include "seeded_homes.hpp"
#include "tavrin/model/views.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/store/planner_store.hpp"
#include "yat/persistence/store_options.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace {

using tavrin::bench::home_of;
using tavrin::bench::note_lines;
using tavrin::bench::seeded_copy;
using tavrin::e2e::ListDriver;
using tavrin::e2e::Planner;
using tavrin::e2e::PlannerHome;

// The rows a 800-high window shows of a list of one-line rows.
constexpr std::uint64_t first_screen_rows = 20;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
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
BENCHMARK(BM_StartWithItems)->Arg(10)->Arg(100)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The database of the seeded file of N tasks (the benchmark's argument), or
// none with the benchmark skipped.
std::shared_ptr<tavrin::Database> seeded_database(benchmark::State& state) {
    std::string error;
    const PlannerHome* home = home_of(static_cast<std::size_t>(state.range(0)), error);
    if (!home) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    yat::persistence::StoreOptions options;
    options.path = home->planner_file();
    auto database = tavrin::Database::open(std::move(options));
    if (!database) {
        state.SkipWithError(database.error().display().c_str());
        return nullptr;
    }
    return *std::move(database);
}

// The documents of a file of N tasks read and decoded, as a start reads them
// before the window is built.
void BM_LoadDocuments(benchmark::State& state) {
    const std::shared_ptr<tavrin::Database> database = seeded_database(state);
    if (!database) return;
    for (auto _ : state) {
        auto documents = tavrin::load_documents(*database);
        if (!documents || documents->size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the file does not load whole");
            return;
        }
        // Freed outside the span: a start keeps its documents.
        state.PauseTiming();
        documents = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDocuments)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// What a start's passes read: the documents of a file of N tasks as the load laid
// them out in memory, the smart views' keys and the untitled items' titles.
struct StartInputs {
    tavrin::Documents documents;
    std::array<std::string_view, tavrin::SmartView::count> views;
    tavrin::UntitledTitles untitled{
        {"Untitled task", "Untitled note", "Untitled list", "Untitled group", "Untitled step"}};
};

std::optional<StartInputs> start_inputs(benchmark::State& state) {
    const std::shared_ptr<tavrin::Database> database = seeded_database(state);
    if (!database) return std::nullopt;
    auto documents = tavrin::load_documents(*database);
    if (!documents) {
        state.SkipWithError(documents.error().display().c_str());
        return std::nullopt;
    }
    StartInputs in{*std::move(documents), {}};
    for (std::size_t position = 0; position < in.views.size(); ++position) in.views[position] = tavrin::SmartView::key(position);
    return in;
}

// The passes a start makes over the documents once they are read: the smart
// views' counts and the tags for the sidebar, and the inbox's rows, each over
// every document.
void BM_StartPasses(benchmark::State& state) {
    const std::optional<StartInputs> in = start_inputs(state);
    if (!in) return;
    for (auto _ : state) {
        auto counts = tavrin::view_counts(in->documents, in->views, "2027-06-15");
        auto tags = tavrin::tag_names(in->documents);
        auto ids =
            tavrin::item_list_ids(in->documents, "inbox", "2027-06-15", "", tavrin::SortOrder::Focus, in->untitled);
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(tags);
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(BM_StartPasses)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same three as a start makes them: in one pass over the documents.
void BM_StartViews(benchmark::State& state) {
    const std::optional<StartInputs> in = start_inputs(state);
    if (!in) return;
    for (auto _ : state) {
        auto first = tavrin::start_views(in->documents, in->views, "2027-06-15", "inbox", "", tavrin::SortOrder::Focus,
                                         in->untitled);
        benchmark::DoNotOptimize(first);
    }
}
BENCHMARK(BM_StartViews)->Arg(50000)->Unit(benchmark::kMillisecond);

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

// A key typed in the middle of a task's note of N characters, and the next one
// taking it back: the text the box reports after each until the turn is idle.
// What a key costs should not grow with the note; the store's write of a note's
// text comes after the key's frame, for the keys typed by then, and is not in it.
void BM_TypeInANote(benchmark::State& state) {
    const auto home = seeded_copy(state);  // of 10 tasks, its own: the turn writes the note
    if (!home) return;
    tavrin::e2e::run_turn(*home, [&](Planner& p) {
        if (!p.find("item_list")) {
            state.SkipWithError("the window has no \"item_list\" yet");
            return;
        }
        ListDriver& list = p.list("item_list");
        list.realize(0, 9, 800.0);
        list.select(0);
        p.settle();
        const auto body = p.find("item_body");
        if (!body) {
            state.SkipWithError("selecting a row shows no \"item_body\"");
            return;
        }
        const std::string note = note_lines(static_cast<std::size_t>(state.range(1)));
        p.emit(*body, yat::core::ev::TextChanged{note});
        p.wait(1000);
        const std::string typed = note.substr(0, note.size() / 2) + "x" + note.substr(note.size() / 2);
        bool odd = false;
        for (auto _ : state) {
            odd = !odd;
            p.emit(*body, yat::core::ev::TextChanged{odd ? typed : note});
        }
        p.wait(1000);
        const std::string& last = odd ? typed : note;
        const tavrin::Documents stored = home->stored_documents();
        if (std::ranges::none_of(stored, [&](const auto& entry) { return entry.second.value("body") == last; }))
            state.SkipWithError("the file does not keep the typed note");
    });
}
BENCHMARK(BM_TypeInANote)
    ->Args({10, 10000})
    ->Args({10, 100000})
    ->Args({10, 250000})
    ->Unit(benchmark::kMicrosecond);

// The stand-in backend logs every call it gets; a log grown over earlier rounds
// would make a round pay for moving it, which no window does.
void clear_call_log(Planner& p) { p.fake().clear_calls(); }

// One task captured in the Inbox of N tasks: its title typed into the quick capture
// field and submitted, until the list holds one more row. Each round adds a task,
// so a run makes few rounds.
void BM_CreateAmong(benchmark::State& state) {
    const auto home = seeded_copy(state);
    if (!home) return;
    tavrin::e2e::run_turn(*home, [&](Planner& p) {
        const auto field = p.find("quick_capture");
        if (!field || !p.find("item_list")) {
            state.SkipWithError("the window shows no quick capture or no item list");
            return;
        }
        ListDriver& list = p.list("item_list");
        list.realize(0, std::min<std::uint64_t>(list.mirror.size(), first_screen_rows) - 1, 800.0);
        p.settle();
        std::uint64_t round = 0;
        for (auto _ : state) {
            const std::size_t rows = list.mirror.size();
            const std::string title = fmt::format("Captured {}", ++round);
            clear_call_log(p);
            const auto start = Clock::now();
            p.emit(*field, yat::core::ev::TextChanged{title});
            p.emit(*field, yat::core::ev::Submitted{});
            state.SetIterationTime(seconds_since(start));
            if (list.mirror.size() != rows + 1) {
                state.SkipWithError("the list does not show the captured task");
                return;
            }
        }
    });
}
BENCHMARK(BM_CreateAmong)->Arg(10)->Arg(100)->Arg(10000)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The window's item list, or none with the benchmark told why.
ListDriver* item_list(Planner& p, benchmark::State& state) {
    if (p.find("item_list")) return &p.list("item_list");
    state.SkipWithError("the window shows no item list");
    return nullptr;
}

// Another task of the Inbox of N tasks chosen in the list, until the editor
// shows it: the part of a capture that builds the new selection's editor (its
// scope, sections, fields and scroll view) and lays it out, without the store's
// write. Rounds alternate between the first two rows, each building a fresh editor.
void BM_SelectAmong(benchmark::State& state) {
    const auto home = seeded_copy(state);
    if (!home) return;
    tavrin::e2e::run_turn(*home, [&](Planner& p) {
        ListDriver* shown = item_list(p, state);
        if (shown == nullptr) return;
        ListDriver& list = *shown;
        list.realize(0, std::min<std::uint64_t>(list.mirror.size(), first_screen_rows) - 1, 800.0);
        p.settle();
        if (list.mirror.size() < 2) {
            state.SkipWithError("the list shows fewer than two rows");
            return;
        }
        std::uint64_t round = 0;
        for (auto _ : state) {
            clear_call_log(p);
            const auto start = Clock::now();
            list.select(round++ % 2);
            p.settle();
            state.SetIterationTime(seconds_since(start));
            if (!p.find("item_title")) {
                state.SkipWithError("the editor does not show the chosen task");
                return;
            }
        }
    });
}
BENCHMARK(BM_SelectAmong)->Arg(10)->Arg(10000)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The first task of the Inbox of N tasks completed with its row's done button,
// until the list holds one row less.
void BM_CompleteAmong(benchmark::State& state) {
    const auto home = seeded_copy(state);
    if (!home) return;
    tavrin::e2e::run_turn(*home, [&](Planner& p) {
        ListDriver* shown = item_list(p, state);
        if (shown == nullptr) return;
        ListDriver& list = *shown;
        for (auto _ : state) {
            const std::size_t rows = list.mirror.size();
            state.PauseTiming();
            list.realize(0, std::min<std::uint64_t>(rows, first_screen_rows) - 1, 800.0);
            p.settle();
            const auto cell = p.row_cell(list, 0);
            const auto done = cell ? p.find_under(*cell, "row_done") : std::nullopt;
            clear_call_log(p);
            state.ResumeTiming();
            if (!done) {
                state.SkipWithError("the first row shows no done button");
                return;
            }
            const auto start = Clock::now();
            p.emit(*done, yat::core::ev::Pressed{});
            state.SetIterationTime(seconds_since(start));
            if (list.mirror.size() + 1 != rows) {
                state.SkipWithError("the completed task stays in the list");
                return;
            }
        }
    });
}
BENCHMARK(BM_CompleteAmong)->Arg(100)->Arg(10000)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// A click on a sidebar row in a planner of N tasks, Inbox and My Day in turn,
// until the list shows the first screen of the view's rows; without a content
// column of the toolkit's, as the WinUI toolkit has none, the row's page holds
// the list and the editor.
void BM_SwitchView(benchmark::State& state) {
    std::string error;
    const PlannerHome* home = home_of(static_cast<std::size_t>(state.range(0)), error);
    if (!home) {
        state.SkipWithError(error.c_str());
        return;
    }
    tavrin::e2e::TurnOptions options;
    options.split_view = false;
    tavrin::e2e::run_turn(*home, options, [&](Planner& p) {
        if (!p.find("item_list") || !p.sidebar_row("My Day") || !p.sidebar_row("Inbox")) {
            state.SkipWithError("the window shows no item list, or no My Day or Inbox row");
            return;
        }
        const auto show_first_screen = [&] {
            ListDriver& list = p.list("item_list");
            if (!list.mirror.empty())
                list.realize(0, std::min<std::uint64_t>(list.mirror.size(), first_screen_rows) - 1, 800.0);
            p.settle();
            return list.mirror.size();
        };
        const std::size_t inbox = show_first_screen();
        bool today = true;
        for (auto _ : state) {
            clear_call_log(p);
            const auto start = Clock::now();
            p.choose_in_sidebar(today ? "My Day" : "Inbox");
            const std::size_t rows = show_first_screen();
            state.SetIterationTime(seconds_since(start));
            if ((rows == inbox) == today) {
                state.SkipWithError("the list does not show the chosen view's rows");
                return;
            }
            today = !today;
        }
    });
}
BENCHMARK(BM_SwitchView)->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
