// Animation curves, sampled for the native toolkit's keyframes, and the
// process's monotonic seconds for event time stamps.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace yat::spec {

enum class AnimationCurve : std::uint8_t { Linear = 0, EaseIn, EaseOut, EaseInOut, Spring };

struct Animation {
    AnimationCurve curve = AnimationCurve::Linear;
    double response = 0;  // seconds; spring only
    double damping = 0;   // damping ratio; spring only
    double duration_ms = 0;

    // The curve's value after `elapsed` of `duration` seconds. A spring may
    // overshoot 1 before it settles.
    double value(double elapsed, double duration) const noexcept;
};

// 1 from x = 1 on; else the value at max(x, 0) of the duration.
double animation_progress(const Animation& animation, double fraction) noexcept;

// n + 1 samples (x, value) at x = i / n with n = 60 per second of duration (at
// least 1); the last is always (1, 1).
std::vector<std::pair<double, double>> sample_animation(const Animation& animation);

// Seconds since the first call in this process, from the monotonic clock.
double seconds_since_start() noexcept;

}  // namespace yat::spec
