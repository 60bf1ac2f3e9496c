#include "yat/core/testing/fake_backend.hpp"

#include <cstdint>
#include <utility>

#include "yat/reactive/testing/manual_loop.hpp"

namespace yat::core::testing {

namespace {

// Looks the loop up at every call: a backend may outlive the test that made it.
class CurrentManualLoop final : public BackendLoop {
public:
    void post(PostedTask task) override {
        if (auto* loop = reactive::testing::ManualLoop::current()) loop->post(std::move(task));
    }
    void post_after(std::uint32_t delay_ms, PostedTask task) override {
        if (auto* loop = reactive::testing::ManualLoop::current()) loop->post_after(delay_ms, std::move(task));
    }
    void run_pending() override {
        if (auto* loop = reactive::testing::ManualLoop::current()) loop->run_pending();
    }
};

// Stateless; shared by every fake and never destroyed, so a late post finds it.
BackendLoop* current_manual_loop() {
    static auto* loop = new CurrentManualLoop();
    return loop;
}

}  // namespace

FakeBackend::FakeBackend() : InMemoryBackend(current_manual_loop()) {}

}  // namespace yat::core::testing
