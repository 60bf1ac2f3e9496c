// The platform's look and feel as pieces read it: the colour theme and dark mode
// as reactive values, the text scale, and re-reading them when the platform
// reports a change.
//
// Reads go through the tree when it is installed and free; otherwise they degrade
// (refreshes change nothing, the text scale is 1, the theme is the built-in one).
// The reactive values are created once per thread, in a scope nothing disposes.
// Whether motion is reduced is motion.hpp's; the layout direction is
// layout_direction.hpp's.
#pragma once

#include "yat/core/tree/tree_types.hpp"
#include "yat/spec/color.hpp"

namespace yat::core {

// Re-reads whether the platform is dark and its palette, makes the theme the
// thread's current one for colour resolution and publishes both. Nothing while
// the tree is busy or missing.
void refresh_theme();
// Asks the platform for the appearance, then refreshes the theme. Fails as
// `with_tree` does.
void set_appearance_public(Appearance appearance);
// The current theme, tracked.
spec::Theme theme_signal();
// Whether the platform is dark, tracked. Its first read needs the tree.
bool is_dark_mode();
// The platform's text scale factor, tracked; 1 while the tree is missing or busy.
double text_scale_for();
// The platform's text scaling changed: readers re-run and every node is laid out
// again.
void text_scale_changed();

}  // namespace yat::core
