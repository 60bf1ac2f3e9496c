// Change notification along model paths.
//
// `notify(path, field, kind)` hands a `Change` to this thread's listeners (and to
// an open batch) and bumps the reactive triggers that readers registered along
// the path: a field-level change of record K of model M re-runs readers of
// [M, K, field], [M, K] and [M]. Readers register with `track_path`, which grows
// the thread's notification tree on demand.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "yat/model/change.hpp"
#include "yat/reactive/trigger.hpp"

namespace yat::model {

void notify(std::span<const std::uint64_t> path, std::string_view field, ChangeKind kind);

// The trigger at the end of the path, created (with the tree nodes before it) on
// first use; `track_path` also subscribes the running effect or memo to it.
reactive::Trigger path_trigger(std::span<const std::uint64_t> path);
void track_path(std::span<const std::uint64_t> path);

// A batch collects every change notified while it is open.
void open_batch();
std::vector<Change> take_batch();

// A model operation in progress on this thread (nested operations count).
class ModelOperation {
public:
    ModelOperation();
    ~ModelOperation();
    ModelOperation(const ModelOperation&) = delete;
    ModelOperation& operator=(const ModelOperation&) = delete;
};
bool model_operation_in_progress();

// While quiet, record-store writes bump triggers but build no change.
void set_changes_quiet(bool quiet);
bool changes_quiet();

// The path segment of a field: FNV-1a of its name.
std::uint64_t field_segment(std::string_view field);

}  // namespace yat::model
