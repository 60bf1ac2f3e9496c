#include "yat/core/appearance/held_modifiers.hpp"

#include "appearance/appearance_group.hpp"
#include "yat/core/runtime/core_record.hpp"

namespace yat::core {

void set_scripted_modifiers(bool active, std::uint8_t mask) {
    // Ending the override from a guard may run while the thread's records go away.
    if (!active && !core_runtime_alive()) return;
    if (active) appearance_group().automation_override = mask;
    else appearance_group().automation_override.reset();
}

std::uint8_t held_modifiers() {
    if (!core_runtime_alive()) return 0;
    return appearance_group().automation_override.value_or(0);
}

}  // namespace yat::core
