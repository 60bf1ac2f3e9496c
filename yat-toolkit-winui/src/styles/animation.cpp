/*
 * Turns a transition into the plain record passed to the shim, with the curve sampled in advance
 * and the samples owned by the same object.
 */
#include "yat/winui/styles/animation.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "yat/base/convert.hpp"
#include "yat/spec/animation.hpp"

namespace yat::winui {

// Caps at the largest signed 32-bit value: 3000000000 fits the unsigned type but comes out as
// 2147483647.
std::uint32_t shim_milliseconds(double ms) noexcept {
    return std::min(saturating_cast<std::uint32_t>(ms), std::uint32_t{2147483647});
}

ShimAnimation::ShimAnimation(const core::Transition& transition) {
    // The curve is sampled over the duration the record announces.
    core::Transition clamped = transition;
    clamped.duration_ms = shim_milliseconds(transition.duration_ms);
    const auto sampled = spec::sample_animation(clamped);
    samples_.reserve(sampled.size());
    // Only the progress values are kept; the sample times are dropped.
    for (const auto& [time, progress] : sampled) samples_.push_back(progress);
    record_.delay_ms = 0;
    record_.duration_ms = shim_milliseconds(transition.duration_ms);
    record_.repeat_count = 0;
    record_.autoreverses = 0;
    record_.sample_count = shim_sample_count(samples_.size());
    // Points into the vector's own buffer, so samples_ must not grow or go away while the record
    // is in use.
    record_.samples = samples_.data();
}

std::optional<ShimAnimation> animation_for(const std::optional<core::Transition>& transition) {
    if (!transition) return std::nullopt;
    return ShimAnimation(*transition);
}

// A count too large for the signed field becomes 0 instead of wrapping to a negative number.
std::int32_t shim_sample_count(std::size_t count) noexcept {
    return count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ? 0
                                                                                       : static_cast<std::int32_t>(count);
}

}  // namespace yat::winui
