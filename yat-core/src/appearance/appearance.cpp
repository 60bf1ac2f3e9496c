/*
 * Reads dark mode, palette and text scale from the tree and offers them to views as reactive
 * values. The theme signal is filled on first use, and refresh_theme later pushes fresh values
 * into it. The text scale is not stored here: each call asks the tree, and a trigger tells readers
 * when to ask again.
 */
#include "yat/core/appearance/appearance.hpp"

#include "appearance/appearance_group.hpp"
#include "yat/core/appearance/signal_cells.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

namespace {

// Empty when the tree cannot be reached. Otherwise the dark flag and all palette slots are read in
// one visit.
std::optional<spec::Theme> read_backend_theme() {
    return try_with_tree([](TreeHost& tree) {
        spec::Theme theme;
        theme.dark = tree.prefers_dark();
        for (std::size_t slot = 0; slot < spec::theme_slot_count; ++slot)
            theme.palette[slot] = tree.semantic_color(static_cast<std::uint8_t>(slot));
        return theme;
    });
}

// The platform's theme, else the built-in one; made the thread's current theme.
spec::Theme platform_theme() {
    spec::Theme theme = read_backend_theme().value_or(spec::Theme::current());
    spec::Theme::set_current(theme);
    return theme;
}

reactive::Signal<spec::Theme> theme_cell() {
    return appearance_group().theme.get_or_fill([] {
        const spec::Theme theme = platform_theme();
        // The detached scope lets the signal outlive the view that first asks for the theme.
        return reactive::with_owner(reactive::create_detached_scope(),
                                    [&] { return reactive::create_signal(theme); });
    });
}

}  // namespace

void refresh_theme() {
    const auto dark = try_with_tree([](TreeHost& tree) { return tree.prefers_dark(); });
    if (!dark) return;
    // Called outside the tree closure, since filling this signal for the first time visits the
    // tree itself.
    dark_appearance_signal().set(*dark);
    const spec::Theme theme = platform_theme();
    // An unfilled cell is left alone: its first reader calls platform_theme itself.
    if (const auto& cell = appearance_group().theme.get()) cell->set(theme);
}

void set_appearance_public(Appearance appearance) {
    with_tree([&](TreeHost& tree) { tree.set_appearance(appearance); });
    refresh_theme();
}

spec::Theme theme_signal() { return theme_cell().get(); }

bool is_dark_mode() { return dark_appearance_signal().get(); }

double text_scale_for() {
    if (!tree_installed()) return 1.0;
    // Tracked before the tree is read, so the caller runs again on a change even if this read
    // falls back to 1.0.
    environment_trigger().track();
    return try_with_tree([](TreeHost& tree) { return tree.text_scale_factor(); }).value_or(1.0);
}

void text_scale_changed() {
    if (const auto& trigger = appearance_group().environment_trigger.get()) trigger->notify();
    try_with_tree([](TreeHost& tree) {
        tree.invalidate_all_layout();
        tree.layout_if_needed();
    });
}

}  // namespace yat::core
