/*
 * Creates the input-kind signal on first request, seeded from the installed tree or else with 1,
 * and lets other code look for it without creating it.
 */
#include "yat/core/gesture/input_kind.hpp"

#include "gesture/gesture_group.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

reactive::Signal<std::uint8_t> input_kind_signal() {
    return gesture_group().gesture_signal.get_or_fill([] {
        // A mouse is assumed until a tree can tell.
        const std::uint8_t initial = tree_installed()
            ? static_cast<std::uint8_t>(with_tree([](TreeHost& tree) { return tree.primary_input_kind(); }))
            : std::uint8_t{1};
        // Created under the root scope, not under the scope of whoever asks first.
        return reactive::create_signal_under(reactive::root_scope(), initial);
    });
}

std::optional<reactive::Signal<std::uint8_t>> existing_input_kind_signal() {
    return gesture_group().gesture_signal.get();
}

}  // namespace yat::core
