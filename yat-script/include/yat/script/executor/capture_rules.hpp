// The rules the pixel and screenshot steps decide by, kept apart from the tree so
// that each can be checked on its own: reading a colour text, the four answers of
// a render checkpoint, mapping a point of an element to a pixel of a capture, and
// when repeated capture failures mean that this backend cannot capture.
//
// Pure, except `ScreenshotFailures`, whose one process-wide instance the screenshot
// step uses on the UI thread.
//
// Trap: a mapped column or row may lie far outside the image (or be NaN before the
// floor); it saturates to 0 or the largest value, never wraps, so "outside the
// capture" stays the answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/script_protocol/reply/response.hpp"

namespace yat::script::executor {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Exactly "#" and three groups of two characters, each two hex digits (either
// case) or "+" and one hex digit; none for anything else (blanks, "-", "0x").
std::optional<Rgb> parse_colour_text(std::string_view text) noexcept;

// What a render checkpoint answered for the step's dispatch.
struct CheckpointAnswer {
    enum class Kind : std::uint8_t { Failed, Pending, Reached, NotApplicable };
    Kind kind = Kind::NotApplicable;
    std::string error;  // for Failed
};
// The tree host's answer: an error text, or success meaning that the backend has
// no checkpoints.
CheckpointAnswer checkpoint_answer(const core::CheckpointResult& result);

// The texts a step answers a checkpoint with.
struct CheckpointTexts {
    std::string_view failure_prefix;   // "sample_pixel readiness", final with ": " and the error
    std::string_view pending_message;  // retryable, fast retry
};
// Go on (with the capture revision when the checkpoint was reached), or the reply.
std::expected<std::optional<std::uint32_t>, script_protocol::Response> pass_checkpoint(
    const CheckpointAnswer& answer, const CheckpointTexts& texts, std::uint32_t sequence);

// Margins between a captured image's edge and the window content, in window units.
struct CaptureInsets {
    double left = 0.0;
    double top = 0.0;
};
struct PixelPosition {
    std::uint64_t column = 0;
    std::uint64_t row = 0;
    friend bool operator==(const PixelPosition&, const PixelPosition&) = default;
};
// The pixel of an image of `image_width` × `image_height` that shows the point at
// fractions (`fx`, `fy`) of `element`, both frames in window coordinates. Without
// insets any extra height of the image lies above the content (a title bar).
PixelPosition map_to_pixel(const core::Rect& element, const core::Rect& window, std::uint32_t image_width,
                           std::uint32_t image_height, double fx, double fy,
                           const std::optional<CaptureInsets>& insets) noexcept;

// Decides when failing in-process captures mean "this backend cannot capture".
// Until some capture succeeded, 31 failures in a row declare captures unsupported
// for good; after a success every 31st consecutive failure answers unsupported once.
class ScreenshotFailures {
public:
    enum class Verdict : std::uint8_t { NotYet, Unsupported };
    void succeeded() noexcept;
    Verdict failed() noexcept;

private:
    std::atomic<std::uint32_t> consecutive_{0};
    // Written on the UI thread only.
    bool succeeded_ = false;
    bool unsupported_ = false;
};

}  // namespace yat::script::executor
