// Image requests: images the backend loads, reads back and rasterises, answered
// later through the core's event queue.
//
// A request enters a pending entry under a fresh id of its kind before the backend
// is asked, so an answer the backend posts at once still finds it. The answer
// completes the request: a callback is called, or the awaitable's slot is filled.
// A successful load or drawing leaves a native image under the request id; when
// nobody waits for it any more (the awaitable was dropped) the image is released,
// at once or, while the tree is busy, at the start of the next dispatch pass.
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "yat/core/events/native_event.hpp"
#include "yat/core/task/completion_slot.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

enum class ImageRequestKind : std::uint8_t { LoadImage = 0, ImageBytes = 1, RasterizedDrawing = 2, Fourth = 3 };

using ImageBytes = std::optional<std::vector<std::uint8_t>>;

template <class Answer>
struct PendingImageRequest {
    std::optional<CompletionSlot<Answer>> completion;
    std::move_only_function<void(Answer)> callback;  // preferred when set
};

template <class Answer>
struct ImageRequest {
    std::uint64_t id = 0;
    typename CompletionSlot<Answer>::Wait answer;  // dropping it gives the request up
};

// Decodes encoded image bytes into a native image held under the request id.
ImageRequest<ImageResult> request_image_load(std::vector<std::uint8_t> bytes);
std::uint64_t request_image_load(std::vector<std::uint8_t> bytes, std::move_only_function<void(ImageResult)> done);
// Reads a native image's pixels back as bytes.
ImageRequest<ImageBytes> request_image_pixels(std::uint64_t image, PixelRequest pixels);
// Rasterises a drawing into a native image held under the request id.
ImageRequest<ImageResult> request_drawing(std::vector<DrawCommand> commands, double width, double height,
                                          double scale);

// The receiving side, called by the dispatcher for each answer.
void complete_image_request(ImageRequestKind kind, std::uint64_t id, ImageResult answer);
void complete_image_request(ImageRequestKind kind, std::uint64_t id, ImageBytes answer);
// Queues a native image's release for the next dispatch pass, which releases the
// queued images first of all.
void release_image_later(std::uint64_t image);

// Keeps what the backend answered the launch's probe: bitmaps supported, PDFs
// supported, default bytes hold a zero.
void remember_image_support(const std::array<bool, 3>& support);

}  // namespace yat::core
