// The core library's own small state: node pairs, built-in command ids, theme
// and motion bytes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/state/signal_cell.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/trigger.hpp"
#include "yat/spec/color.hpp"

namespace yat::core {

struct LibraryGroup {
    Guarded<std::vector<std::pair<NodeId, NodeId>>> node_pairs;
    std::array<std::uint64_t, 4> builtin_actions{};         // 0 = not yet registered
    std::array<std::uint64_t, 2> builtin_toggle_actions{};  // 0 = not yet registered
    // Where the built-in edit (cut, copy, paste, select all) and undo actions go.
    Guarded<std::shared_ptr<const std::function<void(std::uint8_t)>>> edit_command_handler;
    Guarded<std::shared_ptr<const std::function<void(std::uint8_t)>>> undo_handler;
    SignalCell<reactive::Signal<spec::Theme>> theme;          // the platform's theme, else the built-in one
    SignalCell<reactive::Signal<bool>> dark_appearance;       // first read from the tree
    SignalCell<reactive::Signal<bool>> reduce_motion_signal;  // filled by the motion module
    SignalCell<reactive::Trigger> environment_trigger;        // fired when the text scale changes
    std::optional<std::uint8_t> automation_override;
    std::uint8_t locale_direction = 2;  // 2 = not decided
    bool reduce_motion = false;         // last value the tree reported
};

}  // namespace yat::core
