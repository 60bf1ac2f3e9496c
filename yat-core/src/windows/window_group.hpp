// The window module's state in the core record: the window registry, the window
// being built, and the nodes registered for windows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/windows/window_record.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/spec/app_spec.hpp"

namespace yat::core {

struct WindowGroup {
    Guarded<std::vector<WindowRecord>> records;  // registration order
    // Grows with every change of the window set or of the frontmost window;
    // created on first use under the root scope.
    std::optional<reactive::Signal<std::uint64_t>> windows_revision;
    Guarded<std::shared_ptr<const std::function<void()>>> about_handler;
    Guarded<std::optional<PreferencesRegistration>> preferences;
    Guarded<std::optional<spec::AppSpec>> app_spec;
    Guarded<std::vector<WindowFrameEntry>> frame_builders;
    NodeId main_window{};  // index 0, version 0 until the main window registers
    std::uint64_t preferences_action = 0;
    std::uint64_t about_action = 0;
    std::uint64_t updates_action = 0;
    std::uint64_t new_window_action = 0;
    QuitPolicy quit_policy = QuitPolicy::Automatic;
    bool closing_all = false;  // the Quit command is closing every window
    bool frames_background = false;
    std::optional<NodeId> building_window;  // see `BuildingWindow`
};

// Released apart from the registry, in the record's order.
struct WindowNodeGroup {
    Guarded<std::vector<std::pair<NodeId, NodeId>>> node_pairs;  // (window root, node)
};

WindowGroup& window_group();
WindowNodeGroup& window_node_group();

}  // namespace yat::core
