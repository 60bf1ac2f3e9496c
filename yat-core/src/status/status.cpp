#include "yat/core/status/status.hpp"

#include "status/shield_group.hpp"
#include "status/status_group.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

namespace {
// Visibility modes, and the values of `status_shown`.
constexpr std::uint8_t mode_while_items = 0;
constexpr std::uint8_t mode_never = 2;
constexpr std::uint8_t area_shown = 1;
constexpr std::uint8_t not_yet_applied = 2;
}  // namespace

void apply_status_visibility_at_launch() {
    StatusGroup& status = status_group();
    status.status_shown = not_yet_applied;
    if (status.status_mode == mode_never) return;
    if (status.status_mode == mode_while_items && status.status_items.read()->empty()) return;
    status.status_shown = area_shown;
    if (tree_installed()) prepare_status_host(true);
}

bool has_status_items() { return !status_group().status_items.read()->empty(); }

reactive::Trigger shields_changed() {
    ShieldGroup& shields = shield_group();
    if (!shields.shield_signal) shields.shield_signal = reactive::create_trigger_under(reactive::root_scope());
    return *shields.shield_signal;
}

bool shield_active() {
    shields_changed().track();
    return !shield_group().shields.read()->empty();
}

}  // namespace yat::core
