#include "yat/core/signal_cells.hpp"

#include "yat/core/core_runtime.hpp"
#include "yat/core/with_tree.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

namespace {

// Values that outlive every view: created in a scope of their own, which nothing
// disposes.
template <class Make>
auto in_detached_scope(Make&& make) {
    return reactive::with_owner(reactive::create_detached_scope(), std::forward<Make>(make));
}

}  // namespace

reactive::Signal<bool> dark_appearance_signal() {
    return core_runtime().library.dark_appearance.get_or_fill([] {
        const bool dark = with_tree([](TreeHost& tree) { return tree.prefers_dark(); });
        return in_detached_scope([&] { return reactive::create_signal(dark); });
    });
}

reactive::Trigger environment_trigger() {
    return core_runtime().library.environment_trigger.get_or_fill(
        [] { return in_detached_scope([] { return reactive::create_trigger(); }); });
}

reactive::Signal<std::uint8_t> input_kind_signal() {
    return core_runtime().gestures.gesture_signal.get_or_fill([] {
        // A mouse is assumed until a tree can tell.
        const std::uint8_t initial = tree_installed()
            ? static_cast<std::uint8_t>(with_tree([](TreeHost& tree) { return tree.primary_input_kind(); }))
            : std::uint8_t{1};
        return reactive::create_signal_under(reactive::root_scope(), initial);
    });
}

std::optional<reactive::Signal<std::uint8_t>> existing_input_kind_signal() {
    return core_runtime().gestures.gesture_signal.get();
}

}  // namespace yat::core
