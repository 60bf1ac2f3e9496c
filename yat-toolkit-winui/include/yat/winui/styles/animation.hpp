// A node's transition as the shim's animation record, with the sampled curve
// it points to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "yat/core/tree/tree_types.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

// Owns the samples its record points to. Move-only: a move keeps the samples'
// storage, so the record's pointer stays good.
class ShimAnimation {
public:
    explicit ShimAnimation(const core::Transition& transition);
    ShimAnimation(ShimAnimation&&) noexcept = default;
    ShimAnimation& operator=(ShimAnimation&&) noexcept = default;
    ShimAnimation(const ShimAnimation&) = delete;
    ShimAnimation& operator=(const ShimAnimation&) = delete;

    const YatAnim* get() const noexcept { return &record_; }
    std::span<const double> samples() const noexcept { return samples_; }

private:
    std::vector<double> samples_;
    YatAnim record_{};
};

// None without a transition. Delay and duration are clamped to 2147483647 ms
// (not a number and negatives give 0); the transitions here carry no delay,
// repeat count or reversal, so those are 0.
std::optional<ShimAnimation> animation_for(const std::optional<core::Transition>& transition);

// Milliseconds as the record carries them: truncated, at most 2147483647, not a
// number and negatives 0.
std::uint32_t shim_milliseconds(double ms) noexcept;
// The record's sample count: 0 when the list is too long for the record.
std::int32_t shim_sample_count(std::size_t count) noexcept;

}  // namespace yat::winui
