#include "yat/core/motion.hpp"

#include "yat/core/core_runtime.hpp"
#include "yat/core/memory_profile.hpp"
#include "yat/core/with_tree.hpp"

namespace yat::core {

void refresh_reduce_motion() {
    // Nothing while the tree is busy or missing: the next report brings it.
    const auto reduce = try_with_tree([](TreeHost& tree) { return tree.reduce_motion(); });
    if (!reduce) return;
    LibraryGroup& library = core_runtime().library;
    library.reduce_motion = *reduce;
    if (const auto& signal = library.reduce_motion_signal.get()) signal->set(*reduce);
}

bool reduced_motion_active() {
    if (reduce_motion_env()) return true;
    const CoreRuntime* record = core_runtime_get();
    return record && record->library.reduce_motion;
}

std::optional<Transition> current_ambient_transition() {
    const CoreRuntime* record = core_runtime_get();
    return record ? record->ambient.ambient_transition : std::nullopt;
}

void set_ambient_transition(std::optional<Transition> transition) {
    core_runtime().ambient.ambient_transition = transition;
}

}  // namespace yat::core
