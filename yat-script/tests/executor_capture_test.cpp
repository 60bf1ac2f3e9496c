// Pixel and screenshot steps over captures written by libpng, and the rules they
// decide by: colour texts, checkpoint answers, the pixel mapping and the record of
// failed screenshots.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "executor_fixture.hpp"
#include "png_test_support.hpp"
#include "yat/script/executor/capture_rules.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/web/codecs.hpp"

namespace yat::script::testing {
namespace {

namespace sp = yat::script_protocol;
using executor::CaptureInsets;
using executor::CheckpointAnswer;
using executor::PixelPosition;
using executor::Rgb;
using executor::ScreenshotFailures;

// The text must be seven bytes with a leading #, and each pair is read as a hex number that may
// start with a plus. So "+f" is 15 and accepted, while "f+", "++", a minus, a space and an 0x
// prefix are refused. "ff80000" has the right length but no #.
TEST(CaptureRules, ColourTextsAreExactlySevenBytesOfHexChannels) {
    const std::pair<const char*, std::optional<Rgb>> cases[] = {
        {"#ff8000", Rgb{255, 128, 0}}, {"#FF8000", Rgb{255, 128, 0}}, {"#+f+f+f", Rgb{15, 15, 15}},
        {"#000000", Rgb{0, 0, 0}},     {"#ff800", std::nullopt},      {"ff80000", std::nullopt},
        {"#ff80000", std::nullopt},    {"# f0000", std::nullopt},     {"#-10000", std::nullopt},
        {"#0x1000", std::nullopt},     {"#gg0000", std::nullopt},     {"#++0000", std::nullopt},
        {"#f+0000", std::nullopt},     {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(executor::parse_colour_text(text), expected) << text;
}

TEST(CaptureRules, CheckpointAnswersWaitFailOrGoOn) {
    // A result that carries neither an error nor a checkpoint means that checkpoints do not apply
    // here, which is different from one that is still pending.
    EXPECT_EQ(executor::checkpoint_answer(core::CheckpointResult{}).kind, CheckpointAnswer::Kind::NotApplicable);
    const CheckpointAnswer gone = executor::checkpoint_answer(std::unexpected(std::string("window is gone")));
    EXPECT_EQ(gone.kind, CheckpointAnswer::Kind::Failed);
    EXPECT_EQ(gone.error, "window is gone");

    // The first text is put before the error of a failed checkpoint; the second is the whole error
    // while the checkpoint is pending.
    const executor::CheckpointTexts texts{"shot readiness", "waiting for it"};
    // A row uses either the revision or the reply, depending on whether its answer goes on. The
    // other one keeps its default and is not compared.
    struct Row {
        CheckpointAnswer answer;
        std::optional<std::uint32_t> revision;  // when it goes on
        sp::Response reply;                     // when it does not
    };
    // A pending checkpoint is expected to be retried soon, so fast_retry is set on top of
    // retryable. A failed one is final and sets neither.
    sp::Response pending = sp::Response::failure("waiting for it", true);
    pending.fast_retry = true;
    const Row rows[] = {
        {{CheckpointAnswer::Kind::Failed, "window is gone"},
         {},
         sp::Response::failure("shot readiness: window is gone", false)},
        {{CheckpointAnswer::Kind::Pending, {}}, {}, pending},
        {{CheckpointAnswer::Kind::Reached, {}}, 7u, {}},
        {{CheckpointAnswer::Kind::NotApplicable, {}}, std::nullopt, {}},
    };
    for (const Row& row : rows) {
        // The 7 comes back only for a checkpoint that was reached. NotApplicable also goes on but
        // yields an empty revision, so callers must not take an empty revision for a failure.
        const auto passed = executor::pass_checkpoint(row.answer, texts, 7);
        const bool goes_on = row.answer.kind == CheckpointAnswer::Kind::Reached ||
                             row.answer.kind == CheckpointAnswer::Kind::NotApplicable;
        // Needed before the next two lines, which read the value or the error and may do so only
        // when that side is present.
        ASSERT_EQ(passed.has_value(), goes_on) << static_cast<int>(row.answer.kind);
        if (goes_on) EXPECT_EQ(*passed, row.revision);
        else EXPECT_EQ(passed.error(), row.reply);
    }
}

// The position is the element's origin relative to the window plus the fraction of its size,
// scaled by capture width over window width. For the first row that is 40 + 0.5 × 40 = 60 and 20 +
// 0.5 × 20 = 30. Capture height beyond the scaled window height counts as a bar on top: a capture
// of 70 for a window of 60 moves y from 30 to 40.
TEST(CaptureRules, PointsMapToPixelsWithAndWithoutInsets) {
    // Positions too large for the integer stop at this value. Converting such a double directly
    // would be undefined, as it would be for NaN, which maps to 0 like negative positions.
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const double nan = std::nan("");
    struct Row {
        const char* what;
        core::Rect element;
        core::Rect window;
        std::uint32_t width, height;
        double fx, fy;
        std::optional<CaptureInsets> insets;
        PixelPosition expected;
    };
    const core::Rect window{0, 0, 80, 60};
    const core::Rect swatch{40, 20, 40, 20};
    // With insets the offset is given instead of derived: 60 + 5 and 30 + 10, at a scale of 1
    // although the capture is 90 wide. The zero-wide window is measured as if it were 1 wide, so
    // the scale is 4, giving 40 × 4 = 160 and 20 × 4 + 4 = 84. The right edge maps to 80, one past
    // the last column; the mapping does not hold it inside the image.
    const Row rows[] = {
        {"same size", swatch, window, 80, 60, 0.5, 0.5, {}, {60, 30}},
        {"twice the size", swatch, window, 160, 120, 0.5, 0.5, {}, {120, 60}},
        {"title bar above", swatch, window, 80, 70, 0.5, 0.5, {}, {60, 40}},
        {"right edge", swatch, window, 80, 60, 1.0, 0.0, {}, {80, 20}},
        {"window origin", core::Rect{140, 120, 40, 20}, core::Rect{100, 100, 80, 60}, 80, 60, 0, 0, {}, {40, 20}},
        {"insets", swatch, window, 90, 70, 0.5, 0.5, CaptureInsets{5, 10}, {65, 40}},
        {"zero-wide window", swatch, core::Rect{0, 0, 0, 0}, 4, 4, 0, 0, {}, {160, 84}},
        {"NaN", swatch, window, 80, 60, nan, nan, {}, {0, 0}},
        {"negative", swatch, window, 80, 60, -5, -5, {}, {0, 0}},
        {"huge", swatch, window, 80, 60, 1e300, 1e300, {}, {most, most}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(executor::map_to_pixel(row.element, row.window, row.width, row.height, row.fx, row.fy, row.insets),
                  row.expected)
            << row.what;
}

TEST(CaptureRules, ThirtyOneFailuresMeanUnsupportedForGoodUntilACaptureSucceeded) {
    using enum ScreenshotFailures::Verdict;
    ScreenshotFailures never;
    // Thirty failures are still taken for a window that is not ready; the verdict changes with the
    // thirty-first.
    for (int failure = 0; failure < 30; ++failure) EXPECT_EQ(never.failed(), NotYet) << failure;
    for (int failure = 0; failure < 3; ++failure) EXPECT_EQ(never.failed(), Unsupported) << failure;

    ScreenshotFailures once;
    once.succeeded();
    // Once a capture has succeeded, the verdict does not stick. The thirty-first failure reports
    // Unsupported and restarts the count, so the second round runs exactly like the first.
    for (int round = 0; round < 2; ++round) {
        for (int failure = 0; failure < 30; ++failure) EXPECT_EQ(once.failed(), NotYet) << round << " " << failure;
        EXPECT_EQ(once.failed(), Unsupported) << round;
    }
    // A success after captures were declared unsupported counts failures again.
    never.succeeded();
    EXPECT_EQ(never.failed(), NotYet);
}

// A window of 80 × 60: blue on the left half, orange on the right.
Bytes window_capture() {
    constexpr std::uint32_t width = 80;
    constexpr std::uint32_t height = 60;
    Bytes rows;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // Column 40 is the first orange one. The swatch used by the tests starts at exactly
            // that x, so a position that is off by one to the left reads blue.
            const bool right = x >= width / 2;
            rows.insert(rows.end(), {std::uint8_t(right ? 0xff : 0), std::uint8_t(right ? 0x80 : 0),
                                     std::uint8_t(right ? 0 : 0xff)});
        }
    // Without row filters the image data holds the plain pixel bytes behind a filter byte per row,
    // three bytes for each pixel.
    return write_with_libpng(width, height, 8, PNG_COLOR_TYPE_RGB, rows, PNG_FILTER_NONE);
}

// The same file whose image data stops after the first 25 rows: it reads, but the
// rows below are not there.
Bytes cut_capture() {
    const Bytes whole = window_capture();
    const Bytes image_data = inflated_image_data(whole);
    // A row takes one filter byte and 80 × 3 colour bytes, 241 in all, so 25 rows are 6025 bytes.
    // The cut falls between two rows.
    const std::size_t kept = 25 * (1 + 80 * 3);
    // compress needs room for the worst case and then stores the real length in size. The resize
    // below trims the buffer to it, or unused bytes would end up in the image data.
    uLongf size = compressBound(kept);
    Bytes compressed(size);
    EXPECT_EQ(compress(compressed.data(), &size, image_data.data(), kept), Z_OK);
    compressed.resize(size);
    // The header still promises 60 rows of 8-bit RGB, so the size of the picture reads normally
    // and the shortage shows in the rows alone.
    return png_file(png_header(80, 60, 8, 2), {compressed});
}

// While set, the host reports a pending frame. The probe is registered once for
// the process and reports ready otherwise.
std::atomic<bool> host_frame_pending{false};

// Window and capture are both 80 by 60, so a point in the window is the pixel of the same number.
class CaptureTest : public ExecutorTest {
public:
    void start_window() {
        static std::once_flag probe;
        // The probe outlives the test that registers it, so it reads the global flag and captures
        // nothing of the fixture. Registering it per test would pile up probes.
        std::call_once(probe, [] { spec::add_idle_probe([] { return !host_frame_pending.load(); }); });
        start();
        // start() has to come first, because it is what makes the tree available. The root needs
        // an entry of its own, since the lookup below uses at(), which throws for an unknown node.
        frames[tree->main_root().bits()] = core::Rect{0, 0, 80, 60};
        // The ancestor is ignored and the stored origin returned as it is, so tests give their
        // frames in window coordinates. An entry without a frame answers nothing, which is how the
        // frameless label gets its error.
        recording->answers.frame_in_ancestor = [this](NodeId node, NodeId) -> std::optional<core::Point> {
            const std::optional<core::Rect>& frame = frames.at(node.bits());
            if (!frame) return std::nullopt;
            return core::Point{frame->x, frame->y};
        };
        capture = window_capture();
        // Reads the member when the capture is taken, so a test can swap the picture or put an
        // error there between two steps.
        fake->answers.capture_window = [this]() -> core::CaptureResult { return capture; };
    }

    core::CaptureResult capture;
};

// The reply for a pixel that could not be checked: ok, so that the step does not fail, but with
// "pixel" listed as unread, which sets it apart from a plain ok_line.
std::string unread_pixel_line() {
    return R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":{"unread":["pixel"]}})";
}

YAT_LOOP_TEST(CaptureTest, SamplePixelReadsTheElementsPixelOfTheWindowCapture) {
    self.start_window();
    self.element("yat.label", "swatch", core::Rect{40, 20, 40, 20});
    self.element("yat.label", "frameless", std::nullopt);
    expect_rows(
        self,
        {
            {R"({"op":"sample_pixel","id":"swatch","x":0.5,"y":0.5,"color":"#ff8000","tolerance":0})", ok_line, {}},
            {R"({"op":"sample_pixel","id":"swatch","x":0,"y":0,"color":"#ff7f01","tolerance":1})", ok_line, {}},
            {R"({"op":"sample_pixel","id":"swatch","x":0.5,"y":0.5,"color":"#0000FF"})",
             failure_line(R"(\"swatch\" at (0.5, 0.5): #ff8000 ≠ #0000FF)", true), {}},
            {R"({"op":"sample_pixel","id":"swatch","x":1.0,"y":0.5,"color":"#ff8000"})",
             failure_line(R"(\"swatch\": (80, 30) is outside the capture)", false), {}},
            {R"({"op":"sample_pixel","id":"swatch","x":-0.5,"y":0.25,"color":"#0000ff","tolerance":0})", ok_line,
             {}},
            {R"({"op":"sample_pixel","id":"gone","x":0,"y":0,"color":"#ff800"})",
             failure_line(R"(sample_pixel: \"#ff800\" is not #rrggbb)", false), {}},
            {R"({"op":"sample_pixel","id":"gone","x":0,"y":0,"color":"#ff8000"})",
             failure_line(R"(no element \"gone\")", true), {}},
            {R"({"op":"sample_pixel","id":"frameless","x":0,"y":0,"color":"#ff8000"})",
             failure_line(R"(\"frameless\" has no frame)", true), {}},
        });

    // What the backend cannot capture or decode is unread, not wrong.
    self.capture = Bytes{0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_EQ(self.reply_line(R"({"op":"sample_pixel","id":"swatch","x":0.5,"y":0.5,"color":"#ff8000"})"),
              unread_pixel_line());
    self.capture = cut_capture();
    // y = 0.1 is row 20 + 2 = 22, within the 25 rows that exist. The middle, row 30, is not, so
    // the same file answers one step and leaves the next unread.
    EXPECT_EQ(self.reply_line(R"({"op":"sample_pixel","id":"swatch","x":0.5,"y":0.1,"color":"#ff8000"})"), ok_line);
    EXPECT_EQ(self.reply_line(R"({"op":"sample_pixel","id":"swatch","x":0.5,"y":0.5,"color":"#ff8000"})"),
              unread_pixel_line());
    // An error from the capture itself is a failure that can be retried, unlike a picture that
    // arrives but cannot be decoded.
    self.capture = std::unexpected(std::string("no surface"));
    EXPECT_EQ(self.reply_line(R"({"op":"sample_pixel","id":"swatch","x":0.5,"y":0.5,"color":"#ff8000"})"),
              failure_line("sample_pixel capture: no surface", true));
    self.fake->answers.supports = [](core::Cap cap) {
        return cap == core::Cap::Snapshot ? core::SupportLevel::Unsupported : core::SupportLevel::Supported;
    };
    // The id does not exist, yet the reply is unread: support for snapshots is asked before the
    // element is looked up.
    EXPECT_EQ(self.reply_line(R"({"op":"sample_pixel","id":"gone","x":0.5,"y":0.5,"color":"#ff8000"})"),
              unread_pixel_line());
}

YAT_LOOP_TEST(CaptureTest, CapturesWaitForTheHostAndTheRenderCheckpoint) {
    self.start_window();
    self.element("yat.label", "swatch", core::Rect{40, 20, 40, 20});
    // The flag is global, so it is cleared right after the two attempts and before anything is
    // checked. Left set, it would hold up captures in later tests.
    host_frame_pending = true;
    const sp::Response waiting = self.attempt(R"({"op":"screenshot","name":"a"})");
    const sp::Response pixel_waiting =
        self.attempt(R"({"op":"sample_pixel","id":"swatch","x":0.5,"y":0.5,"color":"#ff8000"})");
    host_frame_pending = false;
    for (const sp::Response& reply : {waiting, pixel_waiting}) {
        EXPECT_EQ(reply.error, "waiting for a host's pending frame");
        EXPECT_TRUE(reply.retryable);
        EXPECT_TRUE(reply.fast_retry);
    }
    // From here the host is ready and the checkpoint decides. Its error ends the step without a
    // retry, and the text before it names the operation that was waiting.
    self.recording->answers.capture_checkpoint = [](std::optional<NodeId>) -> core::CheckpointResult {
        return std::unexpected(std::string("window is gone"));
    };
    EXPECT_EQ(self.reply_line(R"({"op":"sample_pixel","id":"swatch","x":0.5,"y":0.5,"color":"#ff8000"})"),
              failure_line("sample_pixel readiness: window is gone", false));
    EXPECT_EQ(self.reply_line(R"({"op":"screenshot","name":"a"})"),
              failure_line("screenshot readiness: window is gone", false));
}

YAT_LOOP_TEST(CaptureTest, ScreenshotsReturnTheCaptureWithTheDispatchNumber) {
    self.start_window();
    // The 7 is the dispatch number of this attempt. It has to return as the capture's revision,
    // which ties the picture to the step that asked for it.
    const sp::Response picture = self.attempt(R"({"op":"screenshot","name":"start"})", 7);
    ASSERT_TRUE(picture.ok);
    ASSERT_TRUE(picture.png_base64.has_value());
    // The decoded picture must equal the backend's bytes exactly: the file is passed on without
    // being encoded again.
    EXPECT_EQ(web::base64_decode_lenient(*picture.png_base64), *self.capture);
    EXPECT_EQ(picture.capture_revision, 7u);
    EXPECT_FALSE(picture.screenshot_unsupported);

    // Without checkpoints there is no revision to confirm, and nothing is captured.
    self.fake->clear_calls();
    EXPECT_EQ(self.reply_line(R"({"op":"screenshot","name":"ready","in_process":false})"), ok_line);
    EXPECT_EQ(self.fake->count(core::BackendOp::capture_window), 0u);

    // After a success the count starts afresh: one failure is only a wait.
    self.capture = std::unexpected(std::string("no surface"));
    EXPECT_EQ(self.reply_line(R"({"op":"screenshot","name":"later"})"),
              failure_line("the window has nothing to capture yet", true));
    // The capture still fails at this point, but the reply is about the window, so its name is
    // resolved before a capture is tried.
    EXPECT_EQ(self.reply_line(R"({"op":"screenshot","name":"w","window":"other"})"),
              failure_line(R"(no window \"other\")", true));
}

}  // namespace
}  // namespace yat::script::testing
