// One planner per database file. The window layer's single instance hands a later
// start over to the running planner, but a start whose hand-over found no answer
// (an owner hung past the wait, a socket it could not bind) runs on; this claim is
// what keeps such a start off the file the first planner writes.
//
// The claim is an advisory lock on "<file>.lock" beside the database, taken before
// the file is opened and held until the process ends. The trap: a lock file that
// was deleted while held claims nothing, so a claim made again checks that the one
// it holds is still the file at that path.
#pragma once

#include <filesystem>

#include "yat/persistence/store_error.hpp"

namespace tavrin {

// Claims `file` for this process (again: nothing to do). Fails with
// "planner.database_in_use" while another process holds it.
[[nodiscard]] yat::persistence::StoreResult<> claim_database_file(const std::filesystem::path& file);

}  // namespace tavrin
