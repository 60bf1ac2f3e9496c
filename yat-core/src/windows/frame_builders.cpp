// Window frames: the chrome a registered builder puts around a window's content.
// A builder answers the clean-up of what it built; the frame is rebuilt when the
// application moves to or from the background, and cleaned up with the window.
#include <utility>

#include "windows/window_group.hpp"
#include "yat/core/windows/windows.hpp"

namespace yat::core {

namespace {

Guarded<std::vector<WindowFrameEntry>>& frame_table() { return window_group().frame_builders; }

// Runs a clean-up and a build with no borrow of the table held, then stores the
// new clean-up if the window still has this builder.
void rebuild(NodeId window, const FrameBuilder& builder, std::function<void()> cleanup) {
    if (cleanup) cleanup();
    std::function<void()> next = (*builder)(window);
    {
        auto table = frame_table().write();
        for (WindowFrameEntry& entry : *table) {
            if (entry.window == window && entry.builder == builder) {
                entry.cleanup = std::move(next);
                return;
            }
        }
    }
    if (next) next();  // the window went away while its frame was being built
}

}  // namespace

void set_window_frame_builder(NodeId window, FrameBuilder builder) {
    forget_window_frame(window);
    frame_table().write()->push_back({window, builder, nullptr});
    rebuild(window, builder, nullptr);
}

void forget_window_frame(NodeId window) {
    std::function<void()> cleanup;
    {
        auto table = frame_table().write();
        for (auto it = table->begin(); it != table->end(); ++it) {
            if (it->window != window) continue;
            cleanup = std::move(it->cleanup);
            table->erase(it);
            break;
        }
    }
    if (cleanup) cleanup();
}

void set_frames_background(bool background) {
    if (std::exchange(window_group().frames_background, background) == background) return;
    std::vector<std::pair<NodeId, FrameBuilder>> windows;
    {
        auto table = frame_table().read();
        for (const WindowFrameEntry& entry : *table) windows.emplace_back(entry.window, entry.builder);
    }
    for (const auto& [window, builder] : windows) {
        std::function<void()> cleanup;
        {
            auto table = frame_table().write();
            for (WindowFrameEntry& entry : *table)
                if (entry.window == window && entry.builder == builder) cleanup = std::exchange(entry.cleanup, nullptr);
        }
        rebuild(window, builder, std::move(cleanup));
    }
}

bool frames_background() { return window_group().frames_background; }

}  // namespace yat::core
