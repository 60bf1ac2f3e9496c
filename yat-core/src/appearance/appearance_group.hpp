// The appearance module's state in the core record: the theme, dark mode, motion
// and layout-direction bytes, the ambient transition and the environment trigger.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/signal_cell.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/trigger.hpp"
#include "yat/spec/color.hpp"

namespace yat::core {

struct AppearanceGroup {
    SignalCell<reactive::Signal<spec::Theme>> theme;          // the platform's theme, else the built-in one
    SignalCell<reactive::Signal<bool>> dark_appearance;       // first read from the tree
    SignalCell<reactive::Signal<bool>> reduce_motion_signal;  // filled by the motion module
    SignalCell<reactive::Trigger> environment_trigger;        // fired when the text scale changes
    std::optional<std::uint8_t> automation_override;  // the scripted held modifiers (held_modifiers.hpp)
    // The transition every native change uses while one is set.
    std::optional<Transition> ambient_transition;
    std::uint8_t locale_direction = 2;  // 2 = not decided
    bool reduce_motion = false;         // last value the tree reported
    bool reduce_motion_read = false;    // whether the tree has reported it at all
};

AppearanceGroup& appearance_group();

}  // namespace yat::core
