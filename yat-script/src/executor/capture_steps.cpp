// Steps that look at pixels: `sample_pixel` reads one pixel of a window capture
// inside an element, `screenshot` makes sure a window shows the state the script
// has reached and returns its picture. Both wait (fast retries) for the host's
// pending frame and the render checkpoint of the step's dispatch, so a capture
// shows what the script did; both succeed, saying so, on backends that cannot
// capture.
#include <fmt/core.h>

#include <cstdint>
#include <limits>
#include <string>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/float_text.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/script/executor/capture_rules.hpp"
#include "yat/script/png.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/web/codecs.hpp"

namespace yat::script::executor {

namespace {

// The in-process screenshot's failure record; lives for the process.
ScreenshotFailures& screenshot_failures() {
    static ScreenshotFailures failures;
    return failures;
}

constexpr std::uint8_t default_pixel_tolerance = 64;

Outcome<void> host_readiness() {
    if (spec::all_idle_probes_settled()) return {};
    sp::Response wait = retryable("waiting for a host's pending frame");
    wait.fast_retry = true;
    return std::unexpected(std::move(wait));
}

Outcome<void> settled_and_ready() {
    if (Outcome<void> settled = settle_check(); !settled) return settled;
    return host_readiness();
}

// The element's frame with its origin in the main window's coordinates.
std::optional<core::Rect> window_frame_of(NodeId node) {
    return core::with_tree([&](core::TreeHost& tree) -> std::optional<core::Rect> {
        const std::optional<core::Rect> own = tree.frame(node);
        const std::optional<core::Point> origin = tree.frame_in_ancestor(node, tree.main_root());
        if (!own || !origin) return std::nullopt;
        return core::Rect{origin->x, origin->y, own->width, own->height};
    });
}

sp::Response unread_pixel() { return success_with_unread({"pixel"}); }

bool channel_matches(std::uint32_t pixel, unsigned shift, std::uint8_t expected, std::uint8_t tolerance) {
    const int found = static_cast<int>((pixel >> shift) & 0xFF);
    return std::abs(found - int{expected}) <= tolerance;
}

}  // namespace

sp::Response sample_pixel(const sp::steps::SamplePixel& step, std::uint32_t sequence) {
    const std::optional<Rgb> expected = parse_colour_text(step.color);
    if (!expected) return final_failure(fmt::format("sample_pixel: {} is not #rrggbb", debug_quoted(step.color)));
    if (core::with_tree([](core::TreeHost& tree) { return tree.supports(core::Cap::Snapshot); }) ==
        core::SupportLevel::Unsupported)
        return unread_pixel();
    if (Outcome<void> ready = settled_and_ready(); !ready) return ready.error();
    const CheckpointAnswer checkpoint = checkpoint_answer(
        core::with_tree([](core::TreeHost& tree) { return tree.capture_checkpoint(std::nullopt); }));
    if (auto passed = pass_checkpoint(checkpoint, {"sample_pixel readiness", "waiting for a render checkpoint"},
                                      sequence);
        !passed)
        return passed.error();

    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    const std::optional<core::Rect> element = window_frame_of(*node);
    if (!element) return retryable(fmt::format("{} has no frame", debug_quoted(step.id)));
    const std::optional<core::Rect> window =
        core::with_tree([](core::TreeHost& tree) { return tree.frame(tree.main_root()); });
    if (!window) return retryable("the window has no frame");
    const core::CaptureResult capture =
        core::with_tree([](core::TreeHost& tree) { return tree.capture_window(tree.main_root()); });
    if (!capture) return retryable(fmt::format("sample_pixel capture: {}", capture.error()));

    const std::expected<PngImage, std::string> image = read_png(*capture);
    if (!image) return unread_pixel();
    // This tree's captures come without insets: the image is the window, any extra
    // height above its content.
    const PixelPosition at = map_to_pixel(*element, *window, image->width, image->height, step.x, step.y, std::nullopt);
    constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
    std::optional<std::uint32_t> pixel;
    if (at.column <= largest && at.row <= largest) {
        const auto read = png_pixel(*image, static_cast<std::uint32_t>(at.column), static_cast<std::uint32_t>(at.row));
        // A stream cut before the row: the capture says nothing about the pixel.
        if (!read) return unread_pixel();
        pixel = *read;
    }
    if (!pixel)
        return final_failure(
            fmt::format("{}: ({}, {}) is outside the capture", debug_quoted(step.id), at.column, at.row));

    const std::uint8_t tolerance = step.tolerance.value_or(default_pixel_tolerance);
    if (channel_matches(*pixel, 0, expected->red, tolerance) &&
        channel_matches(*pixel, 8, expected->green, tolerance) &&
        channel_matches(*pixel, 16, expected->blue, tolerance))
        return sp::Response::success();
    return retryable(fmt::format("{} at ({}, {}): #{:02x}{:02x}{:02x} ≠ {}", debug_quoted(step.id),
                                 shortest_text(step.x), shortest_text(step.y), *pixel & 0xFF, (*pixel >> 8) & 0xFF,
                                 (*pixel >> 16) & 0xFF, step.color));
}

sp::Response screenshot(const sp::steps::Screenshot& step, std::uint32_t sequence) {
    if (Outcome<void> ready = settled_and_ready(); !ready) return ready.error();
    std::optional<NodeId> target;
    if (step.window) {
        target = core::window_root_for_id(*step.window);
        if (!target) return retryable(fmt::format("no window {}", debug_quoted(*step.window)));
    }
    const CheckpointAnswer checkpoint =
        checkpoint_answer(core::with_tree([&](core::TreeHost& tree) { return tree.capture_checkpoint(target); }));
    const auto revision =
        pass_checkpoint(checkpoint, {"screenshot readiness", "waiting for screenshot render checkpoint"}, sequence);
    if (!revision) return revision.error();

    if (!step.in_process) {
        // Nothing is captured here: the reply only says that the window is ready.
        sp::Response ready = sp::Response::success();
        ready.capture_revision = *revision;
        return ready;
    }
    core::CaptureResult capture = std::unexpected(std::string());
    if (!step.window) {
        capture = core::with_tree([](core::TreeHost& tree) { return tree.capture_window(tree.main_root()); });
    } else {
        // Looked up again: the window may have closed while the checkpoint was asked.
        const std::optional<NodeId> root = core::window_root_for_id(*step.window);
        if (!root) return retryable(fmt::format("no window {}", debug_quoted(*step.window)));
        capture = core::with_tree([&](core::TreeHost& tree) { return tree.capture_node(*root); });
    }
    if (capture) {
        screenshot_failures().succeeded();
        sp::Response picture = sp::Response::success();
        picture.png_base64 = web::base64_encode(*capture);
        picture.capture_revision = sequence;
        return picture;
    }
    if (screenshot_failures().failed() == ScreenshotFailures::Verdict::NotYet)
        return retryable("the window has nothing to capture yet");
    sp::Response unsupported = sp::Response::success();
    unsupported.screenshot_unsupported = true;
    return unsupported;
}

}  // namespace yat::script::executor
