/*
 * Turns an animation's curve into progress numbers. The timed curves map elapsed time over the
 * duration to 0..1, while a spring follows only its response and damping and ignores the duration.
 * `animation_progress` turns a fraction of the duration into seconds before it asks `value`, and
 * `sample_animation` tabulates that at 60 steps per second. The clock at the end stands apart and
 * counts from its own first use.
 */
#include "yat/spec/animation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "yat/base/clock.hpp"
#include "yat/base/convert.hpp"

namespace yat::spec {
namespace {

// Closed-form position of a damped spring released at 0 and heading for 1; with damping below 1 it
// overshoots 1 before settling.
double spring(double response, double damping, double e) noexcept {
    if (e <= 0) return 0;
    if (response <= 0) return 1;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(damping, 0.0);
    // Close to critical damping the formulas below would divide by nearly zero (`omega_d` or `r2 -
    // r1`), so the limit form is used.
    if (std::abs(zeta - 1) < 0.001) return 1 - (1 + omega * e) * std::exp(-omega * e);
    if (zeta < 1) {
        const double omega_d = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * omega * e) *
                       (std::cos(omega_d * e) + (zeta * omega / omega_d) * std::sin(omega_d * e));
    }
    const double s = std::sqrt(zeta * zeta - 1);
    const double r1 = -omega * (zeta - s), r2 = -omega * (zeta + s);
    return 1 - (r2 * std::exp(r1 * e) - r1 * std::exp(r2 * e)) / (r2 - r1);
}

}  // namespace

double Animation::value(double elapsed, double duration) const noexcept {
    if (curve == AnimationCurve::Spring) return spring(response, damping, elapsed);
    const double t = duration <= 0 ? 1.0 : std::clamp(elapsed / duration, 0.0, 1.0);
    switch (curve) {
    case AnimationCurve::EaseIn:
        return t * t;
    case AnimationCurve::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case AnimationCurve::EaseInOut:
        return (3 - 2 * t) * t * t;
    default:
        return t;
    }
}

double animation_progress(const Animation& animation, double fraction) noexcept {
    // A spring may still be moving when the duration ends; the end value is pinned to exactly 1.
    if (fraction >= 1) return 1.0;
    const double duration = animation.duration_ms / 1000;
    return animation.value(std::max(fraction, 0.0) * duration, duration);
}

std::vector<std::pair<double, double>> sample_animation(const Animation& animation) {
    const double frames = std::ceil(animation.duration_ms / 1000 * 60);
    // 250 ms gives 15 steps and so 16 samples; a zero, negative or non-finite length still gives
    // one step, with samples at 0 and 1.
    const std::uint32_t n =
        std::isfinite(frames) && frames > 0 ? std::max<std::uint32_t>(1, saturating_cast<std::uint32_t>(frames)) : 1;
    std::vector<std::pair<double, double>> samples;
    samples.reserve(std::size_t{n} + 1);
    for (std::uint64_t i = 0; i <= n; ++i) {
        const double x = static_cast<double>(i) / n;
        samples.emplace_back(x, animation_progress(animation, x));
    }
    return samples;
}

double seconds_since_start() noexcept {
    static const Instant start = monotonic_now();
    const auto elapsed = monotonic_now() - start;
    return std::chrono::duration<double>(elapsed).count();
}

}  // namespace yat::spec
