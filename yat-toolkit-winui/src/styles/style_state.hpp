// The styles module's group of the per-thread record: what appliers keep per
// element between calls. Reached only through the styles module's functions.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/containers.hpp"
#include "yat/winui/styles/labels.hpp"
#include "yat/winui/styles/theme_observers.hpp"

namespace yat::winui {

// One element can have an observer in each slot, so the element and the slot together form the
// key.
struct ObserverKey {
    NativeHandle element = 0;
    ThemeSlot slot = ThemeSlot::background;
    friend bool operator==(const ObserverKey&, const ObserverKey&) = default;
};
struct ObserverKeyHash {
    std::size_t operator()(const ObserverKey& key) const noexcept {
        // Multiplying by 8 leaves room for the slot: element 5 with slot 3 hashes 43. Should two
        // keys share a hash, equality still tells them apart.
        return std::hash<std::uint64_t>{}(key.element * 8 + static_cast<std::uint64_t>(key.slot));
    }
};

// The maps keyed by element are cleared by forget_element_styles; the font cache is keyed by
// family and outlives the elements.
struct StyleState {
    Guarded<std::unordered_map<ObserverKey, ThemeObserver, ObserverKeyHash>> theme_observers;
    Guarded<std::unordered_map<NativeHandle, ContainerAppearance>> container_appearances;
    Guarded<std::unordered_map<NativeHandle, LabelFit>> label_fits;
    Guarded<std::unordered_set<NativeHandle>> labels_with_runs;
    Guarded<std::unordered_map<std::string, std::string>> font_family_cache;
};

inline StyleState& style_state() { return ThreadRecord<StyleState>::get(); }

}  // namespace yat::winui
