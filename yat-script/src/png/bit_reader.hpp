// Reads a deflate stream's bits, least significant bit of each byte first. Whole
// bytes are loaded ahead into a 64-bit buffer; `align_to_byte` gives back the ones
// not started, so stored blocks can take their bytes straight from the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace yat::script::png {

class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> input) : input_(input) {}

    // The next `count` bits (at most 32), the first read in the lowest bit; none
    // when the input holds fewer.
    std::optional<std::uint32_t> bits(unsigned count) {
        if (count > held_) refill();
        if (count > held_) return std::nullopt;
        const auto value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
        buffer_ >>= count;
        held_ -= count;
        return value;
    }

    std::optional<std::uint32_t> bit() { return bits(1); }

    // The next `count` bits without taking them; none when the input holds fewer.
    std::optional<std::uint32_t> peek(unsigned count) {
        if (count > held_) refill();
        if (count > held_) return std::nullopt;
        return static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
    }

    // Takes `count` bits that `peek` has shown.
    void skip(unsigned count) {
        buffer_ >>= count;
        held_ -= count;
    }

    // Drops the bits left in the current byte; the bytes loaded but not started
    // go back to the input.
    void align_to_byte() {
        next_ -= held_ / 8;
        buffer_ = 0;
        held_ = 0;
    }

    // Byte access after `align_to_byte`.
    std::size_t bytes_left() const { return input_.size() - next_; }
    std::span<const std::uint8_t> take_bytes(std::size_t count) {
        const auto taken = input_.subspan(next_, count);
        next_ += count;
        return taken;
    }

private:
    void refill() {
        while (held_ <= 56 && next_ < input_.size()) {
            buffer_ |= std::uint64_t{input_[next_++]} << held_;
            held_ += 8;
        }
    }

    std::span<const std::uint8_t> input_;
    std::size_t next_ = 0;
    std::uint64_t buffer_ = 0;
    unsigned held_ = 0;  // bits in buffer_
};

}  // namespace yat::script::png
