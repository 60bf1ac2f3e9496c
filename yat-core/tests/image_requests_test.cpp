/*
 * Checks how answers to image requests find the request they belong to, and what becomes of images
 * that nobody takes. A request gives an id and an awaitable; the answer comes later as an event
 * with that id, or directly through complete_image_request, and a poll then reads it. When the
 * awaitable was dropped before a loaded image arrives, the tree host is told to release that
 * image. The tests see this in the host's recorded release_image calls. Failures and plain bytes
 * hold no image and cause no release.
 */
#include "yat/core/image/image_requests.hpp"

#include <gtest/gtest.h>

#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;

class ImageRequests : public CoreTest {};

const ImageResult loaded{ImageResult::Image{64, 32, 2.0, 1}};
const ImageResult failed{std::uint8_t{3}};

// Polls an awaitable once, as a task would.
template <class Answer>
std::optional<std::optional<Answer>> poll_once(ImageRequest<Answer>& request) {
    const Waker waker(0);
    Context cx(waker);
    // The outer optional is empty while the answer is outstanding, so callers check both levels
    // before they read the value.
    return request.answer.poll(cx);
}

// The arguments of a release_image call are the request id as text, which lets a test see which
// image was released.
std::vector<std::string> releases(const testing::RecordingTreeHost& host) {
    std::vector<std::string> out;
    for (const auto& call : host.calls())
        if (call.op == TreeOp::release_image) out.push_back(call.args);
    return out;
}

YAT_CORE_TEST(ImageRequests, AnAwaitedLoadIsCompletedAndKeepsItsImage) {
    auto request = request_image_load({1, 2, 3});
    EXPECT_EQ(request.id, 1u);
    EXPECT_FALSE(poll_once(request));
    post_event(CoreEvent::untargeted, ev::ImageLoaded{request.id, loaded});
    auto answer = poll_once(request);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, loaded);
    EXPECT_TRUE(releases(*self.host).empty());
}

YAT_CORE_TEST(ImageRequests, ImagesNobodyWaitsForAreReleased) {
    struct Case {
        ImageRequestKind kind;
        ImageResult answer;
        bool released;
    };
    const Case cases[] = {{ImageRequestKind::LoadImage, loaded, true},
                          {ImageRequestKind::LoadImage, failed, false},
                          {ImageRequestKind::RasterizedDrawing, loaded, true},
                          {ImageRequestKind::RasterizedDrawing, failed, false}};
    for (const Case& c : cases) {
        self.host->clear_calls();
        std::uint64_t id = 0;
        {
            auto request = c.kind == ImageRequestKind::LoadImage ? request_image_load({9}) : request_drawing({}, 10, 10, 1);
            // Copied out because the request ends with this block, while the answer below still
            // has to name it.
            id = request.id;
        }  // the awaitable is dropped
        if (c.kind == ImageRequestKind::LoadImage)
            post_event(CoreEvent::untargeted, ev::ImageLoaded{id, c.answer});
        else
            post_event(CoreEvent::untargeted, ev::ImageDecoded{id, c.answer});
        EXPECT_EQ(releases(*self.host).size(), c.released ? 1u : 0u) << static_cast<int>(c.kind);
    }
}

YAT_CORE_TEST(ImageRequests, AReleaseWhileTheTreeIsBusyWaitsForTheNextPass) {
    std::uint64_t id = 0;
    { id = request_image_load({9}).id; }
    bool inside = false;
    with_tree([&](TreeHost&) {
        // The tree is in use inside with_tree, so the release cannot go to the host at once. It is
        // put off and has been made by the time with_tree returns.
        complete_image_request(ImageRequestKind::LoadImage, id, loaded);
        inside = !releases(*self.host).empty();
    });
    EXPECT_FALSE(inside);
    EXPECT_EQ(releases(*self.host), std::vector<std::string>{std::to_string(id)});
}

YAT_CORE_TEST(ImageRequests, BytesAnswersAndUnknownIdsLeaveNothingBehind) {
    { (void)request_image_pixels(7, PixelRequest{}); }
    post_event(CoreEvent::untargeted, ev::ImageData{std::vector<std::uint8_t>{1}, 1});
    // No request has id 999. Even a loaded image is then ignored, without a release.
    post_event(CoreEvent::untargeted, ev::ImageLoaded{999, loaded});
    post_event(CoreEvent::untargeted, ev::ImageEncoded{std::nullopt, 5});
    EXPECT_TRUE(releases(*self.host).empty());
    auto pixels = request_image_pixels(7, PixelRequest{});
    EXPECT_EQ(pixels.id, 2u);  // its own counter: the first id was used
    post_event(CoreEvent::untargeted, ev::ImageData{std::vector<std::uint8_t>{4, 5}, pixels.id});
    auto answer = poll_once(pixels);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, (std::vector<std::uint8_t>{4, 5}));
}

YAT_CORE_TEST(ImageRequests, AnAnswerPostedAtOnceFindsItsRequest) {
    // Answers from inside the host call, before request_image_load has returned. The request must
    // therefore be registered before the host is asked, or this answer would match nothing and be
    // lost.
    self.host->answers.load_image = [](std::uint64_t request, std::uint64_t, std::vector<std::uint8_t>) {
        post_event(CoreEvent::untargeted, ev::ImageLoaded{request, loaded});
    };
    std::optional<ImageResult> got;
    // This form takes a callback and returns the bare id; the callback has already run when the
    // call returns.
    const std::uint64_t id = request_image_load({1}, [&](ImageResult result) { got = result; });
    EXPECT_EQ(got, loaded);
    auto second = request_image_load({2});
    EXPECT_NE(second.id, id);
    EXPECT_TRUE(poll_once(second).has_value());
}

}  // namespace
}  // namespace yat::core
