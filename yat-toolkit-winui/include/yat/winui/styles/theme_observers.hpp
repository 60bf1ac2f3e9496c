// Styles that follow the system theme.
//
// An applier whose colour depends on the theme (a light/dark pair, a palette
// slot, a gradient with such a stop) registers an observer under (element,
// slot); a theme change calls every observer with the theme of its element's
// side (`yat_xaml_element_is_dark`). Registering under a taken key replaces the
// observer; each observer holds its own copy of the style, so it never reads the
// node's spec again. The refresh walks a snapshot, so observers may register or
// remove entries while they run. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "yat/core/tree/tree_types.hpp"
#include "yat/spec/color.hpp"

namespace yat::winui {

using core::NativeHandle;

enum class ThemeSlot : std::uint8_t {
    background = 0,  // solid colour, default page background or the container appearance
    label_color = 1,
    styled_text = 2,
    button = 3,
    image_tint = 4,
};

using ThemeObserver = std::shared_ptr<const std::function<void(NativeHandle element, const spec::Theme& theme)>>;

void register_theme_observer(NativeHandle element, ThemeSlot slot, ThemeObserver observer);

// What every applier does after sending its style: registers `apply` (called as
// apply(element, theme)) under the slot when the style follows the theme, and
// removes the slot's observer otherwise.
template <class F>
void keep_theme_current(NativeHandle element, ThemeSlot slot, bool follows_theme, F&& apply);
void unregister_theme_observer(NativeHandle element, ThemeSlot slot);
bool has_theme_observer(NativeHandle element, ThemeSlot slot);

// Builds the light and dark system themes once and calls each observer with the
// one its element shows.
void refresh_theme_observers();

// A released element's styles: its observers, container appearance, fitting
// entry and runs flag.
void forget_element_styles(NativeHandle element);

template <class F>
void keep_theme_current(NativeHandle element, ThemeSlot slot, bool follows_theme, F&& apply) {
    if (!follows_theme) {
        unregister_theme_observer(element, slot);
        return;
    }
    register_theme_observer(element, slot,
                            std::make_shared<const std::function<void(NativeHandle, const spec::Theme&)>>(
                                std::forward<F>(apply)));
}

}  // namespace yat::winui
