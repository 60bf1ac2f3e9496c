// Image requests: decoded files recorded by format, encoded bytes, drawings
// rendered offscreen at their pixel size, and every failure as one byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "winui_test_support.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree/tree_host.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/viewops/image_requests.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

namespace scripted = xaml::testing::scripted;
namespace ev = core::ev;
using testing::on_ui_thread;

// A PNG signature and an IHDR chunk with no pixel data behind it. Sides are four bytes,
// big-endian, of which the last is set, so they go up to 255. The final nine bytes are depth 8,
// colour type 6, three zeros and a zero checksum; code that verified the checksum would refuse
// these bytes.
std::vector<std::uint8_t> png_of(std::uint8_t width, std::uint8_t height) {
    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint8_t side : {width, height}) bytes.insert(bytes.end(), {0, 0, 0, side});
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}
// A baseline frame header between the start and end markers, without a scan. JPEG stores height
// before width, the reverse of PNG. The segment length 17 counts itself: 2 + 1 + 2 + 2 + 1, and
// three bytes for each of the 3 components.
std::vector<std::uint8_t> jpeg_of(std::uint8_t width, std::uint8_t height) {
    return {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, height, 0, width, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, 0xFF, 0xD9};
}

TEST(WinuiImageRequests, DecodesAreRecordedByFormatAndFailuresPostOneByte) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int32_t shim_answer;
        std::optional<ImageInfo> recorded;
    };
    // Both sides have to agree. "hello" is refused although the shim says 1, because its bytes
    // match no known format, and a good PNG header is refused when the shim says 0.
    const Case cases[] = {
        {"not an image", {'h', 'e', 'l', 'l', 'o'}, 1, std::nullopt},
        {"png", png_of(3, 2), 1, ImageInfo{3, 2, 1.0, 0, true}},
        {"jpeg", jpeg_of(5, 4), 1, ImageInfo{5, 4, 1.0, 1, false}},
        {"png the shim cannot decode", png_of(3, 2), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::string> trace;
        testing::EventLog log;
        std::optional<ImageInfo> recorded;
        on_ui_thread(trace, [&] {
            log.install();
            // The script is global and holds a reference to this case, so it is cleared before the
            // lambda ends.
            scripted::yat_xaml_image_cache_put = [&](std::uint64_t, const std::uint8_t*, std::int32_t) {
                return c.shim_answer;
            };
            winui_load_image(70, 12, c.bytes);
            // Read straight after the call: the record has to be there by the time the load
            // returns.
            recorded = loaded_image(12);
            scripted::yat_xaml_image_cache_put = nullptr;
        });
        EXPECT_EQ(recorded, c.recorded) << c.name;
        ASSERT_EQ(log.events.size(), 1u) << c.name;
        const auto* loaded = std::get_if<ev::ImageLoaded>(&log.events[0].second);
        ASSERT_NE(loaded, nullptr) << c.name;
        EXPECT_EQ(loaded->request, 70u);
        if (c.recorded) {
            EXPECT_EQ(loaded->result, (core::ImageResult{core::ImageResult::Image{
                                          c.recorded->width, c.recorded->height, 1.0, c.recorded->format}}))
                << c.name;
        } else {
            EXPECT_EQ(loaded->result, core::ImageResult{std::uint8_t{1}}) << c.name;
            EXPECT_EQ(trace.back(), "yat_xaml_image_release(12)") << c.name << ": the shim lets its bitmap go";
        }
    }
}

TEST(WinuiImageRequests, EncodedBytesComeBackAndAtOnceGivesNone) {
    std::vector<std::string> trace;
    testing::EventLog log;
    on_ui_thread(trace, [&] {
        log.install();
        scripted::yat_xaml_encode_image = [](std::uint64_t, std::int32_t, std::int32_t, std::int32_t* length) {
            // Taken from the heap because the buffer has to outlive this lambda.
            auto* buffer = static_cast<std::uint8_t*>(std::malloc(3));
            std::memcpy(buffer, "PNG", 3);
            *length = 3;
            return buffer;
        };
        winui_image_bytes(1, 12, core::PixelSize{40, 30}, false);
        // Asked at once, the request is answered with an event that carries no bytes, and the shim
        // is not called. The trace below therefore holds the first request alone.
        winui_image_bytes(2, 12, std::nullopt, true);
        scripted::yat_xaml_encode_image = nullptr;
    });
    EXPECT_EQ(trace, std::vector<std::string>{"yat_xaml_encode_image(12, 40, 30, #1)"}) << "at once asks nothing";
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].second, core::NativeEvent(ev::ImageData{std::vector<std::uint8_t>{'P', 'N', 'G'}, 1}));
    EXPECT_EQ(log.events[1].second, core::NativeEvent(ev::ImageData{std::nullopt, 2}));
}

TEST(WinuiImageRequests, ADrawingAsksForCeiledPixelsAndAFailedRenderPostsItsCode) {
    // 0 is success, 3 is a code that fits the event's byte, and 700 is one that does not. A bare
    // cast would turn 700 into 188, which looks like a real code; 255 is posted instead.
    for (const std::int32_t rc : {0, 3, 700}) {
        std::vector<std::string> trace;
        testing::EventLog log;
        std::optional<ImageInfo> recorded;
        yat::testing::LogCapture lines(LogLevel::error);
        on_ui_thread(trace, [&] {
            log.install();
            scripted::yat_xaml_canvas_bitmap = [&](std::uint64_t, const double*, std::int32_t, const char*,
                                                   std::uint32_t, std::uint32_t, double) { return rc; };
            void* root = yat_xaml_container_new();
            auto tree = core::tree_new(std::make_unique<WinuiBackend>(), testing::handle_of(root), 800, 600);
            // Sides are rounded up before they are scaled: 100.2 becomes 101, and 101 × 2 is 202.
            // Scaling first would give 200.4 and then 201. The height is 50 × 2 = 100.
            tree->rasterize_drawing(7, {}, 100.2, 50, 2);
            recorded = loaded_image(7);
            // The tree was built on the root's handle, so it goes before the root is destroyed.
            tree.reset();
            yat_xaml_destroy(root);
            scripted::yat_xaml_canvas_bitmap = nullptr;
        });
        // Building the tree leaves lines of its own in the trace, so the call is searched for and
        // not taken by position.
        const auto asked = std::find_if(trace.begin(), trace.end(), [](const std::string& line) {
            return line.starts_with("yat_xaml_canvas_bitmap(");
        });
        ASSERT_NE(asked, trace.end());
        EXPECT_TRUE(asked->ends_with(", 202, 100, 2)")) << *asked;
        ASSERT_EQ(log.events.size(), 1u);
        const auto* decoded = std::get_if<ev::ImageDecoded>(&log.events[0].second);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->request, 7u);
        if (rc == 0) {
            // A drawing is recorded in pixels together with its scale of 2, under format 255,
            // apart from the 0 and 1 that decoded PNG and JPEG files get.
            EXPECT_EQ(recorded, (ImageInfo{202, 100, 2, 255, true}));
            EXPECT_EQ(lines.lines().size(), 0u);
        } else {
            EXPECT_EQ(recorded, std::nullopt) << rc;
            EXPECT_EQ(decoded->result, core::ImageResult{static_cast<std::uint8_t>(rc == 3 ? 3 : 255)}) << rc;
            // The log keeps the full code, so 700 can still be read there when the event says 255.
            EXPECT_EQ(lines.count("Win2D bitmap rendering failed (" + std::to_string(rc) + ")"), 1u);
        }
    }
}

}  // namespace
}  // namespace yat::winui
