/*
 * Keeps one set of reactive signals per window for its size class and safe area, made the first
 * time a window is asked about. Getters and setters go through ambient_entry, so even a read can
 * add an entry. A reported class is stored as the natural one, and becomes the effective one
 * unless an override is on. Clearing the override copies the natural class back. Layout runs only
 * when the effective class changes.
 */
#include "yat/core/ambient/ambient.hpp"

#include <cmath>

#include "../windows/finite_number.hpp"
#include "ambient/ambient_group.hpp"
#include "yat/base/env.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

namespace {

// Looks the window up without creating anything.
std::optional<WindowAmbient> find_ambient(NodeId window) {
    // The result is a copy and the read borrow ends on return, so ambient_entry can take the write
    // borrow afterwards.
    auto table = ambient_group().window_ambients.read();
    for (const auto& [node, ambient] : *table)
        if (node == window) return ambient;
    return std::nullopt;
}

EdgeInsets initial_insets() {
    // The exchange empties the pending value, so it serves one window only. Later windows fall to
    // YAT_SAFE_AREA_TOP, where "44" gives {44, 0, 0, 0}, and then to default insets when the text
    // is absent or does not parse.
    if (auto taken = std::exchange(ambient_group().pending_safe_area, std::nullopt)) return *taken;
    if (auto text = env_utf8("YAT_SAFE_AREA_TOP"))
        if (auto top = detail::parse_finite_number(*text)) return {*top, 0.0, 0.0, 0.0};
    return {};
}

NodeId main_window_root() { return with_tree([](TreeHost& tree) { return tree.main_root(); }); }

}  // namespace

WindowAmbient new_window_ambient() {
    // Created under the root scope, not under the scope of whichever view happens to ask first, so
    // the signals do not go away with that view.
    const ScopeKey root = reactive::root_scope();
    WindowAmbient ambient{
        reactive::create_signal_under(root, std::optional<SizeClass>{}),
        reactive::create_signal_under(root, std::optional<SizeClass>{}),
        reactive::create_signal_under(root, false),
        {},
    };
    ambient.safe_area = reactive::create_signal_under(root, initial_insets());
    return ambient;
}

WindowAmbient ambient_entry(NodeId window) {
    if (auto found = find_ambient(window)) return *found;
    // Made before the write borrow is taken, so the table is free while the signals are created.
    WindowAmbient created = new_window_ambient();
    ambient_group().window_ambients.write()->emplace_back(window, created);
    return created;
}

void remove_window_ambient(NodeId window) {
    std::vector<std::pair<NodeId, WindowAmbient>> removed;  // released after the borrow
    {
        auto table = ambient_group().window_ambients.write();
        std::erase_if(*table, [&](auto& entry) {
            if (entry.first != window) return false;
            removed.push_back(entry);
            return true;
        });
    }
    forget_size_class_entries(window);
}

void register_size_class_entry(SizeClassEntry entry) {
    ambient_group().size_class_entries.write()->push_back(entry);
}

// Entries registered without a window stay: an empty optional never equals a window id.
void forget_size_class_entries(NodeId window) {
    std::erase_if(*ambient_group().size_class_entries.write(),
                  [&](const SizeClassEntry& entry) { return entry.window == window; });
}

std::optional<SizeClass> size_class(NodeId window) { return ambient_entry(window).size_class.get(); }

// Reads the value without subscribing the running computation to later changes.
std::optional<SizeClass> size_class_untracked(NodeId window) {
    return ambient_entry(window).size_class.get_untracked();
}

// Prefers the window being built and falls back to the main one. Gives nothing instead of failing
// when there is no runtime or no tree yet. The final read is tracked, so the caller follows later
// changes.
std::optional<SizeClass> current_size_class() {
    if (!core_runtime_available() || !tree_installed()) return std::nullopt;
    std::optional<NodeId> window = building_window();
    if (!window) window = try_with_tree([](TreeHost& tree) { return tree.main_root(); });
    if (!window) return std::nullopt;
    return size_class(*window);
}

SizeClass classify_window_size(NodeId window, double width, double height) {
    if (core_runtime_available()) {
        const auto entries = ambient_group().size_class_entries.read();
        // Sizes must match exactly, and the first match in registration order wins. An entry for
        // 800 by 460 with an extra height of 30 classifies the window as 800 by 490, which is {1,
        // 1} instead of {1, 0}.
        for (const SizeClassEntry& entry : *entries)
            if (entry.width == width && entry.height == height && (!entry.window || *entry.window == window)) {
                height += entry.extra_height;
                break;
            }
    }
    // Comparisons are false for NaN, which therefore lands in class 0.
    const std::uint8_t width_class = width >= 1600 ? 4 : width >= 1200 ? 3 : width >= 840 ? 2 : width >= 600 ? 1 : 0;
    // Lower bounds are inclusive: 480 is class 1, and 479.5 is class 0.
    const std::uint8_t height_class = height >= 900 ? 2 : height >= 480 ? 1 : 0;
    return {width_class, height_class};
}

void report_size_class(NodeId window, SizeClass size_class) {
    const WindowAmbient ambient = ambient_entry(window);
    // Stored before the override is checked, so that clear_size_class_override has the latest
    // reported class to return to.
    ambient.natural_size_class.set(size_class);
    if (ambient.size_class_overridden.get_untracked()) return;
    if (ambient.size_class.get_untracked() == size_class) return;
    ambient.size_class.set(size_class);
    layout_now();
}

void override_size_class(SizeClass size_class) {
    const WindowAmbient ambient = ambient_entry(main_window_root());
    // Set even when the class already matches, because the flag is what keeps later reports from
    // changing it.
    ambient.size_class_overridden.set(true);
    if (ambient.size_class.get_untracked() == size_class) return;
    ambient.size_class.set(size_class);
    layout_now();
}

void clear_size_class_override() {
    const WindowAmbient ambient = ambient_entry(main_window_root());
    ambient.size_class_overridden.set(false);
    const auto natural = ambient.natural_size_class.get_untracked();
    // With no report so far there is nothing to return to: the overridden class stays until the
    // next report replaces it.
    if (!natural) return;
    if (ambient.size_class.get_untracked() == natural) return;
    ambient.size_class.set(natural);
    layout_now();
}

EdgeInsets safe_area(NodeId window) { return ambient_entry(window).safe_area.get(); }

void set_safe_area(NodeId window, EdgeInsets insets) { ambient_entry(window).safe_area.set(insets); }

void set_main_window_safe_area(EdgeInsets insets) { set_safe_area(main_window_root(), insets); }

// Reaches only an entry created later; windows that already have one keep their insets.
void set_initial_safe_area(EdgeInsets insets) { ambient_group().pending_safe_area = insets; }

}  // namespace yat::core
