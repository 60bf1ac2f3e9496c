// Planner files of many tasks for the benchmarks: made once per size from a fixed
// seed, outside the timed spans; a case that changes its file works on a copy.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "planner_driver.hpp"

namespace tavrin::bench {

// Lines of some fifty characters, a note's.
std::string note_lines(std::size_t characters);

// Writes the planner file of `n` Inbox tasks into `folder` (the planner's
// YAT_DATA_DIR, its device under "config" there), the first with a note of
// `note_characters` when that is not 0; false, with the reason in `error`, when
// it could not.
bool seed_home(const std::filesystem::path& folder, std::size_t n, std::string& error,
               std::size_t note_characters = 0);

// The home of `n` Inbox tasks with titles, tags and due dates; the first task alone
// is starred and due earliest, so every order lists it first whatever its title.
// None, with the reason in `error`, when it could not be made.
const e2e::PlannerHome* home_of(std::size_t n, std::string& error);

// A home of its own holding a copy of `from`'s planner file. The copy has no device
// marker at its new path, so its first open takes a fresh actor, as a copied file
// does.
std::unique_ptr<e2e::PlannerHome> copy_of(const e2e::PlannerHome& from);

// A copy of the home of `state.range(0)` tasks; none (and the case skipped with the
// reason) when it could not be made.
std::unique_ptr<e2e::PlannerHome> seeded_copy(benchmark::State& state);

}  // namespace tavrin::bench
