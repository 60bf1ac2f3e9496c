#include "yat/core/appearance/signal_cells.hpp"

#include "appearance/appearance_group.hpp"
#include "yat/core/tree_access/with_tree.hpp"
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
    return appearance_group().dark_appearance.get_or_fill([] {
        const bool dark = with_tree([](TreeHost& tree) { return tree.prefers_dark(); });
        return in_detached_scope([&] { return reactive::create_signal(dark); });
    });
}

reactive::Trigger environment_trigger() {
    return appearance_group().environment_trigger.get_or_fill(
        [] { return in_detached_scope([] { return reactive::create_trigger(); }); });
}

}  // namespace yat::core
