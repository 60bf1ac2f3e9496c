// Bounds for the waits of tests that have no end of their own: a condition that
// another thread or process should bring about, a child that should exit.
//
// The bound is far above what any honest run takes, also on a loaded machine that
// several test runs share, so it never decides whether something was fast enough:
// it only turns a hang into a failure that says what never came, well before the
// runner's time-out ends the whole process without a word.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

namespace yat::testing {

inline constexpr std::chrono::seconds kHangBound{120};

// Polls `condition` until it holds; false when `bound` passed first.
[[nodiscard]] bool poll_until(const std::function<bool()>& condition,
                              std::chrono::milliseconds bound = kHangBound);
// Polls `condition` until it holds; throws "gave up waiting for <what> after 120 s"
// when the bound passed first.
void wait_until(std::string_view what, const std::function<bool()>& condition);

}  // namespace yat::testing
