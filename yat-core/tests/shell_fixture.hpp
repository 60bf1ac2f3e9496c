// The fixture for the shell's window tests: the recording host scripted as a
// backend with native windows (close requests echo back as window events), the
// lifecycle phases this backend delivers, and helpers that register windows.
#pragma once

#include <functional>
#include <unordered_map>
#include <optional>
#include <string>

#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core::testing {

class ShellFixture : public CoreTest {
public:
    std::unordered_map<NodeId, Rect> window_frames;  // outer frames the backend reports
    std::unordered_map<NodeId, Rect> laid_out;       // frames the layout pass left
    std::unordered_map<NodeId, NodeId> first_children;

    // A builder of pieces that call `fn` with the node they are built into.
    static ContentBuilder builder(std::function<void(NodeId)> fn) {
        struct CallingPiece final : Piece {
            std::function<void(NodeId)> fn;
            explicit CallingPiece(std::function<void(NodeId)> f) : fn(std::move(f)) {}
            NodeId build(const NodeId& parent) override {
                fn(parent);
                return parent;
            }
        };
        return std::make_shared<const std::function<BoxedPiece()>>(
            [fn = std::move(fn)]() -> BoxedPiece { return std::make_unique<CallingPiece>(fn); });
    }
    static ScopeKey window_scope() {
        return reactive::with_owner(reactive::root_scope(), [] { return reactive::create_child_scope(); });
    }
    // A registered native window with its event handler.
    NodeId native(std::optional<std::string> id = std::nullopt, bool auxiliary = false) {
        const NodeId window{1, next_window_++};
        register_window(window, std::move(id), auxiliary, window_scope(), window_host::Native{});
        attach_window_events(window);
        return window;
    }

protected:
    void thread_set_up(reactive::testing::ManualLoop& loop) override {
        CoreTest::thread_set_up(loop);
        if (host == nullptr) return;  // the body installs its own tree
        host->answers.close_window = [](NodeId window) { post_event(window, ev::CloseRequested{}); };
        host->answers.window_frame = [this](NodeId window) -> std::optional<Rect> {
            auto found = window_frames.find(window);
            return found == window_frames.end() ? std::nullopt : std::optional<Rect>(found->second);
        };
        host->answers.frame = [this](NodeId node) -> std::optional<Rect> {
            auto found = laid_out.find(node);
            return found == laid_out.end() ? std::nullopt : std::optional<Rect>(found->second);
        };
        host->answers.first_child = [this](NodeId node) -> std::optional<NodeId> {
            auto found = first_children.find(node);
            return found == first_children.end() ? std::nullopt : std::optional<NodeId>(found->second);
        };
        host->answers.remove_node = [this](NodeId node) {
            std::erase_if(first_children, [&](const auto& entry) { return entry.second == node; });
        };
        host->answers.lifecycle_phase_supported = [](LifecyclePhase phase) {
            return phase != LifecyclePhase::WillEnterForeground && phase != LifecyclePhase::DidEnterBackground &&
                   phase != LifecyclePhase::DidReceiveMemoryWarning;
        };
    }

private:
    std::uint32_t next_window_ = 1000;
};

}  // namespace yat::core::testing
