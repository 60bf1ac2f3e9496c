/*
 * Sends image loads, pixel reads and drawings to the tree's backend and matches each answer to its
 * request by id. A request is entered in the table for its kind before the backend is asked, and
 * an answer takes the entry out again before it is delivered. The waiter is either a completion
 * slot or a callback. When nobody waits for an image any more, its handle is released at once, or
 * queued for a later dispatch pass if the tree is busy.
 */
#include "yat/core/image/image_requests.hpp"

#include <utility>

#include "image/image_group.hpp"
#include "yat/core/automation/element_lookup.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

namespace {

template <class Answer>
using Table = Guarded<std::unordered_map<std::uint64_t, PendingImageRequest<Answer>>>;

// Only the two specialisations below have a body, so a further answer type needs one of its own.
template <class Answer>
Table<Answer>& table_of(ImageRequestKind kind);

template <>
Table<ImageResult>& table_of<ImageResult>(ImageRequestKind kind) {
    auto& images = image_group();
    // Any kind other than a drawing lands in the loads table, so a new kind with this answer type
    // needs its own case here.
    return kind == ImageRequestKind::RasterizedDrawing ? images.pending_drawings : images.pending_loads;
}

template <>
Table<ImageBytes>& table_of<ImageBytes>(ImageRequestKind kind) {
    auto& images = image_group();
    return kind == ImageRequestKind::Fourth ? images.pending_fourth : images.pending_pixels;
}

// A fresh id for the kind: the counter's next value no pending request holds.
template <class Answer>
std::uint64_t fresh_id(Table<Answer>& table, std::uint64_t& counter) {
    // This read borrow ends on return, before the caller takes the write borrow to insert.
    auto pending = table.read();
    // With the counter at 5 and requests 5 and 6 pending, the id is 7 and the counter moves to 8.
    // Zero is skipped, which also covers the counter wrapping round.
    std::uint64_t id = counter;
    while (id == 0 || pending->contains(id)) ++id;
    counter = id + 1;
    return id;
}

// Enters the pending request before the backend is asked: its answer may be
// posted at once.
template <class Answer, class Ask>
ImageRequest<Answer> open_request(ImageRequestKind kind, std::uint64_t& counter, Ask&& ask) {
    Table<Answer>& table = table_of<Answer>(kind);
    const std::uint64_t id = fresh_id(table, counter);
    CompletionSlot<Answer> slot;
    // The write borrow ends with this statement. It must not last into the call to the tree, since
    // an answer posted from there takes the same table for writing.
    table.write()->insert_or_assign(id, PendingImageRequest<Answer>{slot, nullptr});
    ImageRequest<Answer> request{id, slot.wait()};
    with_tree([&](TreeHost& tree) { ask(tree, id); });
    return request;
}

// Moves the entry out and erases it under one write borrow, which is gone when the caller
// delivers. A callback can therefore start another request of the same kind. An unknown id, or one
// already answered, gives nothing.
template <class Answer>
std::optional<PendingImageRequest<Answer>> take_pending(ImageRequestKind kind, std::uint64_t id) {
    auto table = table_of<Answer>(kind).write();
    auto found = table->find(id);
    if (found == table->end()) return std::nullopt;
    PendingImageRequest<Answer> entry = std::move(found->second);
    table->erase(found);
    return entry;
}

template <class Answer>
void deliver(PendingImageRequest<Answer>& entry, Answer answer) {
    // The callback goes first if both are set; with neither, the answer is dropped.
    if (entry.callback)
        entry.callback(std::move(answer));
    else if (entry.completion)
        entry.completion->complete(std::move(answer));
}

// Whether someone will take the answer.
template <class Answer>
bool awaited(const PendingImageRequest<Answer>& entry) {
    return static_cast<bool>(entry.callback) || (entry.completion && !entry.completion->is_closed());
}

// The tree may be in use further up the stack when an answer arrives, so the borrow is only tried
// and a busy tree sends the handle to the queue.
void release_now_or_later(std::uint64_t image) {
    if (!tree_installed()) return;  // no tree: nothing holds the image
    if (auto borrow = TreeBorrow::try_take()) {
        borrow->tree().release_image(image);
        return;
    }
    release_image_later(image);
}

}  // namespace

ImageRequest<ImageResult> request_image_load(std::vector<std::uint8_t> bytes) {
    // The id is passed twice, as the request and as the name of the image. Moving the bytes out of
    // the captured parameter is fine because the lambda runs once, before open_request returns.
    return open_request<ImageResult>(ImageRequestKind::LoadImage, image_group().next_image_id_a,
                                     [&](TreeHost& tree, std::uint64_t id) { tree.load_image(id, id, std::move(bytes)); });
}

// The callback form has no completion slot. The entry counts as awaited for as long as it holds a
// callback, so a loaded image is always handed to it; an empty callback means the image is
// released on arrival.
std::uint64_t request_image_load(std::vector<std::uint8_t> bytes, std::move_only_function<void(ImageResult)> done) {
    auto& images = image_group();
    const std::uint64_t id = fresh_id(images.pending_loads, images.next_image_id_a);
    images.pending_loads.write()->insert_or_assign(id, PendingImageRequest<ImageResult>{std::nullopt, std::move(done)});
    with_tree([&](TreeHost& tree) { tree.load_image(id, id, std::move(bytes)); });
    return id;
}

ImageRequest<ImageBytes> request_image_pixels(std::uint64_t image, PixelRequest pixels) {
    return open_request<ImageBytes>(ImageRequestKind::ImageBytes, image_group().next_image_id_b,
                                    [&](TreeHost& tree, std::uint64_t id) { tree.load_image_pixels(id, image, pixels); });
}

ImageRequest<ImageResult> request_drawing(std::vector<DrawCommand> commands, double width, double height,
                                          double scale) {
    return open_request<ImageResult>(
        ImageRequestKind::RasterizedDrawing, image_group().next_drawing_id,
        [&](TreeHost& tree, std::uint64_t id) { tree.rasterize_drawing(id, std::move(commands), width, height, scale); });
}

void complete_image_request(ImageRequestKind kind, std::uint64_t id, ImageResult answer) {
    // Taking the entry first makes a second answer for the same id a no-op.
    auto entry = take_pending<ImageResult>(kind, id);
    if (!entry) return;
    if (awaited(*entry)) {
        deliver(*entry, std::move(answer));
        return;
    }
    // Nobody waits: a loaded or drawn image would stay held by the backend.
    if (std::holds_alternative<ImageResult::Image>(answer.value)) release_now_or_later(id);
}

void complete_image_request(ImageRequestKind kind, std::uint64_t id, ImageBytes answer) {
    // No native image is involved: the answer is delivered whoever still waits.
    if (auto entry = take_pending<ImageBytes>(kind, id)) deliver(*entry, std::move(answer));
}

void release_image_later(std::uint64_t image) {
    // Queued before the flush is requested, so that the pass finds the handle.
    queue_image_release(image);
    request_flush();  // a dispatch pass follows and releases it
}

// Overwrites the "not asked" value 2 with 1 or 0, so support of {true, false, true} is kept as 1,
// 0, 1.
void remember_image_support(const std::array<bool, 3>& support) {
    auto& cached = image_group().image_support;
    for (std::size_t i = 0; i < cached.size(); ++i) cached[i] = support[i] ? 1 : 0;
}

namespace handoff {

void deliver_image_result(std::uint64_t request, ImageResult result) {
    complete_image_request(ImageRequestKind::LoadImage, request, std::move(result));
}

void deliver_drawing_result(std::uint64_t request, ImageResult result) {
    complete_image_request(ImageRequestKind::RasterizedDrawing, request, std::move(result));
}

// Missing bytes are passed on as well, so the waiter gets an answer instead of waiting on.
void complete_image_data(std::uint64_t request, std::optional<std::vector<std::uint8_t>> bytes) {
    complete_image_request(ImageRequestKind::ImageBytes, request, std::move(bytes));
}

void complete_image_encoded(std::uint64_t request, std::optional<std::vector<std::uint8_t>> bytes) {
    complete_image_request(ImageRequestKind::Fourth, request, std::move(bytes));
}

}  // namespace handoff

}  // namespace yat::core
