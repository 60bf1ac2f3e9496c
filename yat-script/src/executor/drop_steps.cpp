// The drop step: an external drag of files or text arriving over an element. It
// skips the platform's drag and drop and calls the drop target that governs the
// element (its own, else its nearest ancestor's) with the payload and drag
// information the native target would hand over, so a script sees both
// acceptance and refusal.

#include <fmt/core.h>

#include <optional>
#include <string>
#include <vector>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/spec/transfer.hpp"

namespace yat::script::executor {

namespace {

std::optional<spec::DropTarget> governing_drop_target(NodeId node) {
    for (std::optional<NodeId> current = node; current && !current->is_null();) {
        std::optional<spec::DropTarget> target =
            core::with_tree([&](core::TreeHost& tree) { return tree.drop_target_of(*current); });
        if (target) return target;
        current = core::with_tree([&](core::TreeHost& tree) { return tree.parent(*current); });
    }
    return std::nullopt;
}

// One item group: the files as a uri-list, then the text; empty without either.
std::vector<spec::TransferItem> drop_payload(const sp::steps::Drop& step) {
    spec::TransferItem group;
    if (!step.files.empty()) {
        std::string list;
        for (const std::string& file : step.files) list += spec::file_uri_line(file);
        group.entries.push_back(spec::TransferEntry::of("text/uri-list", list));
    }
    if (step.text) group.entries.push_back(spec::TransferEntry::of("text/plain", *step.text));
    return {std::move(group)};
}

enum class DropPhase { Enter, Leave, Drop };

}  // namespace

sp::Response drop(const sp::steps::Drop& step) {
    const Outcome<std::pair<NodeId, core::Point>> found = resolve_with_point(step.id, step.at);
    if (!found) return found.error();
    const std::optional<spec::DropTarget> target = governing_drop_target(found->first);
    if (!target) return retryable(fmt::format("{} has no drop target", debug_quoted(step.id)));

    DropPhase phase = DropPhase::Drop;
    if (step.phase && *step.phase == "enter") phase = DropPhase::Enter;
    else if (step.phase && *step.phase == "leave") phase = DropPhase::Leave;
    else if (step.phase && *step.phase != "drop")
        return final_failure(fmt::format("unknown drop phase {} (enter, leave or drop)", debug_quoted(*step.phase)));

    if (phase == DropPhase::Leave) {
        target->leave();
        reactive::drain_effects();
        return sp::Response::success();
    }
    std::vector<spec::TransferItem> payload = drop_payload(step);
    // The point stays in the named element's coordinates, also when the target
    // found is an ancestor's.
    const spec::DragInfo info{.types = spec::drop_payload_types(payload),
                              .operations = {1, 2, 3},
                              .x = found->second.x,
                              .y = found->second.y,
                              .extra = 0};
    if (target->hover(info) == 0) {
        if (phase == DropPhase::Enter) return final_failure(fmt::format("{} refuses this drag", debug_quoted(step.id)));
        return final_failure(fmt::format("{} refused the drop", debug_quoted(step.id)));
    }
    if (phase == DropPhase::Drop && target->accept_drop(info, std::move(payload)) == 0)
        return final_failure(fmt::format("{} refused the drop", debug_quoted(step.id)));
    reactive::drain_effects();
    return sp::Response::success();
}

}  // namespace yat::script::executor
