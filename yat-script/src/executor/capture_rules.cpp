/*
 * Holds the rules behind the pixel and screenshot steps, apart from the capturing itself. It
 * parses the expected colour, turns a checkpoint result into either a reply to return at once or
 * leave to go on, maps a point inside an element to a pixel of the capture, and decides when
 * repeated capture failures mean that captures are unsupported. checkpoint_answer feeds
 * pass_checkpoint, and the failure record keeps its state between calls.
 */
#include "yat/script/executor/capture_rules.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "yat/base/convert.hpp"

namespace yat::script::executor {

namespace sp = yat::script_protocol;

namespace {

std::optional<std::uint8_t> hex_digit(char c) noexcept {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// A leading "+" is the one sign a standard integer parser takes that a channel may
// carry; "-", blanks and "0x" are not hex digits and so refused here.
std::optional<std::uint8_t> channel(char first, char second) noexcept {
    const std::optional<std::uint8_t> low = hex_digit(second);
    if (!low) return std::nullopt;
    // The second character has already been read as the whole value: "+a" gives 10, while "1f"
    // gives 1 * 16 + 15 = 31.
    if (first == '+') return low;
    const std::optional<std::uint8_t> high = hex_digit(first);
    if (!high) return std::nullopt;
    return static_cast<std::uint8_t>(*high * 16 + *low);
}

std::uint64_t pixel_index(double value) noexcept { return saturating_cast<std::uint64_t>(std::floor(value)); }

}  // namespace

std::optional<Rgb> parse_colour_text(std::string_view text) noexcept {
    // The exact length makes the fixed indexes below valid.
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    const auto red = channel(text[1], text[2]);
    const auto green = channel(text[3], text[4]);
    const auto blue = channel(text[5], text[6]);
    if (!red || !green || !blue) return std::nullopt;
    return Rgb{*red, *green, *blue};
}

// A result without an error becomes NotApplicable whatever it holds, so the step goes on without a
// revision.
CheckpointAnswer checkpoint_answer(const core::CheckpointResult& result) {
    if (!result) return {CheckpointAnswer::Kind::Failed, result.error()};
    return {CheckpointAnswer::Kind::NotApplicable, {}};
}

// An error is the reply the step must return now. A value means go on, and it may be an empty
// optional when there is no revision to report.
std::expected<std::optional<std::uint32_t>, sp::Response> pass_checkpoint(const CheckpointAnswer& answer,
                                                                           const CheckpointTexts& texts,
                                                                           std::uint32_t sequence) {
    switch (answer.kind) {
        case CheckpointAnswer::Kind::Failed:
            return std::unexpected(
                sp::Response::failure(fmt::format("{}: {}", texts.failure_prefix, answer.error), false));
        case CheckpointAnswer::Kind::Pending: {
            sp::Response wait = sp::Response::failure(texts.pending_message, true);
            // Makes dispatch_answer use the shorter fast_retry_pause setting before it asks again.
            wait.fast_retry = true;
            return std::unexpected(std::move(wait));
        }
        case CheckpointAnswer::Kind::Reached:
            return std::optional<std::uint32_t>(sequence);
        case CheckpointAnswer::Kind::NotApplicable:
            break;
    }
    return std::optional<std::uint32_t>();
}

// The fractions fx and fy run from the element's top left corner. Without insets, a 400 x 300
// window in an 800 x 640 image has scale 2 and 640 / 2 - 300 = 20 units above its content. An
// element at (10, 30) of size 100 x 40, sampled at 0.5, 0.5 with the window at the origin, maps to
// column 2 * 60 = 120 and row 2 * 70 = 140.
PixelPosition map_to_pixel(const core::Rect& element, const core::Rect& window, std::uint32_t image_width,
                           std::uint32_t image_height, double fx, double fy,
                           const std::optional<CaptureInsets>& insets) noexcept {
    const double iw = image_width;
    double scale = 0.0;
    double left = 0.0;
    double top = 0.0;
    if (insets) {
        left = insets->left;
        top = insets->top;
        // The left inset counts on both sides, and the floor of 1.0 prevents a division by zero.
        scale = iw / std::max(window.width + 2 * left, 1.0);
    } else {
        scale = iw / std::max(window.width, 1.0);
        top = std::max(image_height / scale - window.height, 0.0);
    }
    return PixelPosition{
        pixel_index(scale * (element.x + left - window.x + element.width * fx)),
        pixel_index(scale * (element.y + top - window.y + element.height * fy)),
    };
}

void ScreenshotFailures::succeeded() noexcept {
    consecutive_.store(0);
    // Never cleared again: one success rules out the immediate Unsupported verdict for good.
    succeeded_ = true;
}

ScreenshotFailures::Verdict ScreenshotFailures::failed() noexcept {
    if (!succeeded_ && unsupported_) {
        consecutive_.store(0);
        return Verdict::Unsupported;
    }
    // fetch_add returns the old count, so failures 1 to 30 in a row give NotYet and the 31st gives
    // Unsupported.
    if (consecutive_.fetch_add(1) < 30) return Verdict::NotYet;
    consecutive_.store(0);
    // Without a single success so far, later failures skip the count. After a success, each run of
    // failures is counted afresh.
    if (!succeeded_) unsupported_ = true;
    return Verdict::Unsupported;
}

}  // namespace yat::script::executor
