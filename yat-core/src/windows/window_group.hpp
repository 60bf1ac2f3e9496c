// The window registry's per-thread state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/window_record.hpp"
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
    // (window root, search field), registration order; a field at most once.
    Guarded<std::vector<std::pair<NodeId, NodeId>>> search_fields;
    NodeId main_window{};  // index 0, version 0 until the main window registers
    std::uint64_t preferences_action = 0;
    std::uint64_t about_action = 0;
    std::uint64_t updates_action = 0;
    std::uint64_t new_window_action = 0;
    QuitPolicy quit_policy = QuitPolicy::Automatic;
    bool closing_all = false;  // the Quit command is closing every window
    bool frames_background = false;
};

}  // namespace yat::core
