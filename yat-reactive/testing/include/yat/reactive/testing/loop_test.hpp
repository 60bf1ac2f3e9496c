// The gtest fixture for code that runs on the UI thread.
//
// The reactive runtime (and the core's records) are per thread, so `run` executes
// each test body on a fresh thread with a fresh `ManualLoop` current and the test
// posters installed; the thread's runtimes go away when it ends, leaving nothing
// for the next test. By default the thread's drain poster posts `drain_effects` to
// the loop, so writes take effect at `loop.run_pending()`. Fixtures of other
// libraries override `thread_set_up`/`thread_tear_down` (both run on the fresh
// thread) to install and remove their own records.
//
//     class SignalTest : public yat::reactive::testing::LoopTest {};
//     TEST_F(SignalTest, Writes) {
//         run([](ManualLoop& loop) { ... loop.run_pending(); ... });
//     }
//     // or, with `loop` and `self` (the fixture) in scope:
//     YAT_LOOP_TEST(SignalTest, Writes) { ... }
#pragma once

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "yat/reactive/testing/manual_loop.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::reactive::testing {

class LoopTest : public ::testing::Test {
protected:
    // Runs on the fresh thread before the body; by default installs the drain poster.
    virtual void thread_set_up(ManualLoop& loop) { loop.install_drain_poster(); }
    // Runs on the fresh thread after the body, also when it failed.
    virtual void thread_tear_down(ManualLoop&) {}

    // Runs `body(loop)` on a fresh thread between `thread_set_up` and `thread_tear_down`.
    template <class F>
    void run(F&& body) {
        run_body(&body, [](void* b, ManualLoop& loop) { (*static_cast<std::remove_reference_t<F>*>(b))(loop); });
    }

private:
    // The thread, the loop and the set-up and tear-down, compiled once in the test
    // support library rather than once for every test body.
    void run_body(void* body, void (*call)(void* body, ManualLoop& loop));
};

}  // namespace yat::reactive::testing

// A test whose body runs through `LoopTest::run`, with `self` (the fixture) and
// `loop` in scope.
#define YAT_LOOP_TEST(fixture, name)                                                                  \
    static void yat_loop_body_##fixture##_##name(fixture& self,                                      \
                                                 ::yat::reactive::testing::ManualLoop& loop);        \
    TEST_F(fixture, name) {                                                                           \
        run([this](::yat::reactive::testing::ManualLoop& l) { yat_loop_body_##fixture##_##name(*this, l); }); \
    }                                                                                                 \
    static void yat_loop_body_##fixture##_##name([[maybe_unused]] fixture& self,                     \
                                                 [[maybe_unused]] ::yat::reactive::testing::ManualLoop& loop)
