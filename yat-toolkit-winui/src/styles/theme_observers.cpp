/*
 * Keeps callbacks that recolor elements when the theme changes, at most one per element and slot.
 * Registering again replaces the old callback, and a refresh calls each with the light or dark
 * theme that its element uses. Callbacks are run and released outside the guard, so one that comes
 * back into these functions doesn't meet a guard still held.
 */
#include "yat/winui/styles/theme_observers.hpp"

#include <utility>
#include <vector>

#include "styles/style_state.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

void register_theme_observer(NativeHandle element, ThemeSlot slot, ThemeObserver observer) {
    ThemeObserver replaced;  // dropped after the field is let go
    auto observers = style_state().theme_observers.write();
    // Finds the existing entry or makes an empty one, so the exchange below serves both a first
    // registration and a replacement.
    auto [entry, inserted] = observers->try_emplace(ObserverKey{element, slot});
    replaced = std::exchange(entry->second, std::move(observer));
}

void unregister_theme_observer(NativeHandle element, ThemeSlot slot) {
    // Declared before the guard, so it is destroyed after it.
    ThemeObserver removed;
    auto observers = style_state().theme_observers.write();
    auto found = observers->find(ObserverKey{element, slot});
    if (found == observers->end()) return;
    removed = std::move(found->second);
    observers->erase(found);
}

bool has_theme_observer(NativeHandle element, ThemeSlot slot) {
    return style_state().theme_observers.read()->contains(ObserverKey{element, slot});
}

void refresh_theme_observers() {
    // Callbacks run from this copy, so they may register or unregister without disturbing the
    // loop. One removed during the pass is still called in that pass.
    std::vector<std::pair<NativeHandle, ThemeObserver>> snapshot;
    {
        auto observers = style_state().theme_observers.read();
        snapshot.reserve(observers->size());
        for (const auto& [key, observer] : *observers) snapshot.emplace_back(key.element, observer);
    }
    if (snapshot.empty()) return;
    const spec::Theme light = system_theme(false);
    const spec::Theme dark = system_theme(true);
    for (const auto& [element, observer] : snapshot) {
        // Asked per element, because elements can differ from one another in theme.
        const bool element_dark = yat_xaml_element_is_dark(shim_element(element)) != 0;
        if (observer) (*observer)(element, element_dark ? dark : light);
    }
}

// Drops everything the style state holds for the element. The observers are moved out first and
// destroyed once the guard has ended.
void forget_element_styles(NativeHandle element) {
    std::vector<ThemeObserver> removed;
    {
        auto observers = style_state().theme_observers.write();
        std::erase_if(*observers, [&](auto& entry) {
            if (entry.first.element != element) return false;
            removed.push_back(std::move(entry.second));
            return true;
        });
    }
    style_state().container_appearances.write()->erase(element);
    style_state().label_fits.write()->erase(element);
    style_state().labels_with_runs.write()->erase(element);
}

}  // namespace yat::winui
