/*
 * Holds the last reduce-motion setting the tree reported and the ambient transition.
 * refresh_reduce_motion copies the setting out of the tree, and the readers then use the copy
 * without visiting the tree. The environment setting, when on, wins over the copy.
 */
#include "yat/core/appearance/motion.hpp"

#include "appearance/appearance_group.hpp"
#include "yat/core/memory_profile/memory_profile.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

void refresh_reduce_motion() {
    // Nothing while the tree is busy or missing: the next report brings it.
    const auto reduce = try_with_tree([](TreeHost& tree) { return tree.reduce_motion(); });
    if (!reduce) return;
    AppearanceGroup& appearance = appearance_group();
    appearance.reduce_motion = *reduce;
    appearance.reduce_motion_read = true;
    // Only an existing signal is updated; this function never creates it.
    if (const auto& signal = appearance.reduce_motion_signal.get()) signal->set(*reduce);
}

// A setting that has not been reported yet counts as false here, while motion_reduced tells that
// case apart by returning nothing.
bool reduced_motion_active() {
    if (reduce_motion_env()) return true;
    return core_runtime_available() && appearance_group().reduce_motion;
}

std::optional<bool> motion_reduced() {
    if (reduce_motion_env()) return true;
    if (!core_runtime_available() || !appearance_group().reduce_motion_read) return std::nullopt;
    return appearance_group().reduce_motion;
}

std::optional<Transition> current_ambient_transition() {
    return core_runtime_available() ? appearance_group().ambient_transition : std::nullopt;
}

void set_ambient_transition(std::optional<Transition> transition) {
    appearance_group().ambient_transition = transition;
}

}  // namespace yat::core
