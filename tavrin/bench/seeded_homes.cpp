/*
 * Fills planner databases with repeatable tasks and hands them to benchmarks. A case asks for a
 * copy by size; the size is looked up in a process-wide map, seeded through the store on first
 * use, and its files are then duplicated into a new home. Errors travel back as display text,
 * which ends up as the benchmark's skip message.
 */
#include "seeded_homes.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "tavrin/app.hpp"
#include "tavrin/store/planner_store.hpp"
#include "yat/persistence/store_options.hpp"

namespace tavrin::bench {

using e2e::PlannerHome;

namespace {

std::unique_ptr<PlannerHome> make_home(std::size_t n, std::string& error) {
    auto home = std::make_unique<PlannerHome>();
    if (!seed_home(home->path(), n, error)) return nullptr;
    return home;
}

}  // namespace

std::string note_lines(std::size_t characters) {
    std::string text;
    // Whole lines are added until the length is reached or passed, then the excess is cut: 50
    // characters take two 46-character lines, trimmed from 92.
    for (std::size_t line = 0; text.size() < characters; ++line)
        text += fmt::format("line {} lorem ipsum dolor sit amet consectetur\n", line);
    text.resize(characters);
    return text;
}

bool seed_home(const std::filesystem::path& folder, std::size_t n, std::string& error, std::size_t note_characters) {
    yat::persistence::StoreOptions options;  // busy time-out 5000 ms, WAL, foreign keys
    options.path = folder / tavrin::planner_database_file;
    auto database = tavrin::Database::open(std::move(options));
    if (!database) {
        error = database.error().display();
        return false;
    }
    auto store = tavrin::PlannerStore::open(*database, folder / "config");
    if (!store) {
        error = store.error().display();
        return false;
    }
    std::mt19937 random(0x7A5C);
    const char* tags[] = {"home", "work", "errands", "garden", "reading"};
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<tavrin::FieldChange> fields{{"title", fmt::format("Task {:05}", random() % 100000)}};
        // The first task skips the due-date draw below, since `random()` is called only in the
        // else branch; adding or removing a draw shifts the values of all later tasks.
        if (i == 0) {
            fields.push_back({"star", "1"});
            fields.push_back({"due", "2000-01-01"});
            if (note_characters > 0) fields.push_back({"body", note_lines(note_characters)});
        } else if (random() % 3 == 0) {
            // Days stop at 28 so that the date exists in every month, February included.
            fields.push_back({"due", fmt::format("2027-{:02}-{:02}", 1 + random() % 12, 1 + random() % 28)});
        }
        if (random() % 2 == 0) fields.push_back({fmt::format("tag:{}", tags[random() % 5]), "1"});
        if (auto created = store->create_item(tavrin::Kind::Task, fields); !created) {
            error = created.error().display();
            return false;
        }
    }
    return true;
}

const PlannerHome* home_of(std::size_t n, std::string& error) {
    static std::map<std::size_t, std::unique_ptr<PlannerHome>> homes;
    // A failed build leaves a null entry, so the next call for that size tries again.
    auto& home = homes[n];
    if (!home) home = make_home(n, error);
    return home.get();
}

std::unique_ptr<PlannerHome> copy_of(const PlannerHome& from) {
    auto home = std::make_unique<PlannerHome>();
    std::filesystem::create_directories(home->planner_file().parent_path());
    // In WAL mode committed tasks may still sit in the "-wal" file, so copying the main file alone
    // could lose them.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path source = from.planner_file().string() + suffix;
        if (std::filesystem::exists(source))
            std::filesystem::copy_file(source, home->planner_file().string() + suffix);
    }
    return home;
}

std::unique_ptr<PlannerHome> seeded_copy(benchmark::State& state) {
    std::string error;
    const PlannerHome* seeded = home_of(static_cast<std::size_t>(state.range(0)), error);
    if (!seeded) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return copy_of(*seeded);
}

}  // namespace tavrin::bench
