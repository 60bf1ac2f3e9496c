// Image elements given a web address: the picture comes through the system HTTP
// service from CTest's Apache (put there over WebDAV) and from servers of the
// test's own on 127.0.0.1, and shows once it arrived; refusals leave the
// element empty with one line on standard error.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "capture_support.hpp"
#include "client_fetch.hpp"
#include "surfaces_support.hpp"
#include "test_server.hpp"
#include "yat/base/secret_text.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/xaml/imagery.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/test_servers.hpp"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;
namespace gfx = yat::platform::gfx;
using yat::http::testing::ServerConnection;
using yat::http::testing::TestServer;
using yat::http::testing::WireRequest;

constexpr std::uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;

// Eight by eight: red on the left half, blue on the right.
std::vector<std::uint8_t> halves_png() {
    gfx::Surface s(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) s.pixels()[static_cast<std::size_t>(y * 8 + x)] = x < 4 ? red : blue;
    return *gfx::encode_png(s);
}

// Built from the whole range, so the zero bytes inside a PNG are kept and `size()` gives the true
// body length.
std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// An image view is a canvas whose first child is the Image; the bitmap behind it is where the
// opened and failed events are raised.
media::Imaging::BitmapImage bitmap_of(void* view) {
    auto container = surfaces_tests::element<muxc::Canvas>(view);
    auto image = container.Children().GetAt(0).as<muxc::Image>();
    return image.Source().as<media::Imaging::BitmapImage>();
}

// Runs the thread's loop until `done` holds.
void pump_until(const std::string& what, const std::function<bool()>& done) {
    // The events arrive through this thread's message queue, so waiting must keep dispatching.
    // Each round empties the queue before it asks `done`.
    yat::testing::wait_until(what, [&] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return done();
    });
}

// The declared length marks the end of the body, so the connection can stay open for another
// request.
std::string picture_answer(const std::string& png) {
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(png.size()) +
           "\r\n\r\n" + png;
}

// How a web picture ended, and the lines the shim wrote meanwhile.
struct Outcome {
    bool opened = false;
    // Stays empty unless the bitmap reported a failure.
    std::string failure;
    std::string lines;
    int width = 0;
};

// The two ways an address reaches a view: as it is created, or set later on a view created without
// a picture.
enum class Given { at_load, as_new_source };

// Loads `url` into a new image view (or gives it to an empty one as its new
// source), runs the thread's loop until the picture opened or failed, and gives
// the view to `look` before destroying it.
template <class Look>
Outcome load_and_wait(const std::string& url, Look look, Given given = Given::at_load) {
    Outcome out;
    // The handlers below write to this frame's locals by reference, so the function waits until
    // one of them has run and destroys the view before it returns.
    bool settled = false;
    ::testing::internal::CaptureStderr();
    void* view = given == Given::at_load ? yat_xaml_image_load(url.c_str(), 2) : yat_xaml_image_create(0, 2);
    if (given == Given::as_new_source) yat_xaml_image_set_uri(view, url.c_str());
    auto bitmap = bitmap_of(view);
    // Subscribing after the load began relies on the outcome being delivered by this thread's
    // loop, which does not run until `pump_until`.
    bitmap.ImageOpened([&](const auto&, const auto&) { settled = out.opened = true; });
    bitmap.ImageFailed([&](const auto&, const mux::ExceptionRoutedEventArgs& e) {
        settled = true;
        out.failure = ::xaml::to_string(e.ErrorMessage().str());
    });
    pump_until("the picture of " + url, [&] { return settled; });
    // Ends the capture before `look` runs, so that only lines written during the load are counted.
    out.lines = ::testing::internal::GetCapturedStderr();
    // Read while the view still exists; a picture that failed leaves 0.
    out.width = bitmap.PixelWidth();
    look(view);
    yat_xaml_destroy(view);
    return out;
}
Outcome load_and_wait(const std::string& url) {
    return load_and_wait(url, [](void*) {});
}

// The view's pixels at (1, 1) and (6, 6), shown 8 by 8 in a window of its own.
std::pair<std::uint32_t, std::uint32_t> corners(void* view) {
    yat::platform::xaml::testing::Driver d(20, 20);
    auto container = surfaces_tests::element<muxc::Canvas>(view);
    // At 8 by 8 the picture is shown pixel for pixel, so (1, 1) lies in the red left half and (6,
    // 6) in the blue right half, both away from the border between them.
    container.Width(8);
    container.Height(8);
    d.root().Children().Append(container);
    auto shot = xaml_tests::capture(d);
    // The view belongs to the caller, which destroys it after this; it must leave the driver's
    // window first.
    d.root().Children().Clear();
    return {shot.at(1, 1), shot.at(6, 6)};
}

// The fixture supplies the `loop` on which the WebDAV requests run.
class WebImagesOnApache : public yat::reactive::testing::LoopTest {};

YAT_LOOP_TEST(WebImagesOnApache, APicturePutOverWebDavShowsByItsAddressAndBehindARedirect) {
    YAT_FIXTURE_SERVER_OR_SKIP(apache, "apache");
    // Makes the fixture server's certificate trusted for this test, and has to be set before the
    // first https request.
    yat::testing::EnvGuard trust("SSL_CERT_FILE", apache.at("SSL_CERT_FILE"));
    // A collection of this run alone; its files are readable without credentials.
    const std::string collection = apache.at("DAV_URL") + yat::testing::own_name("public-web-image") + "/";
    const std::string address = collection + "halves.png";
    const auto client = yat::http::build_client({});
    const yat::SecretText password(apache.at("DAV_PASSWORD"));
    // The collection has to exist before the PUT: WebDAV answers 409 to a file whose parent
    // collection is missing.
    const auto made = yat::http::testing::fetch(
        loop, client,
        yat::http::RequestBuilder(collection, yat::http::HttpMethod::Mkcol).basic_auth(apache.at("DAV_USER"), password));
    // 201 says the collection is new. MKCOL on an existing one answers 405, hence a name of this
    // run's own.
    ASSERT_TRUE(made && made->status == 201) << (made ? std::to_string(made->status) : made.error().debug());
    const auto put = yat::http::testing::fetch(
        loop, client,
        yat::http::RequestBuilder(address, yat::http::HttpMethod::Put)
            .basic_auth(apache.at("DAV_USER"), password)
            .body_bytes(std::make_shared<const std::vector<std::uint8_t>>(halves_png())));
    ASSERT_TRUE(put && put->status == 201) << (put ? std::to_string(put->status) : put.error().debug());

    // Cuts the server's base off the address, leaving a path with its leading slash to append to
    // "/redirect/to". This needs `DAV_URL` to begin with `URL`.
    const std::string path = address.substr(apache.at("URL").size());
    xaml_tests::run([&] {
        const std::pair<std::string, Given> cases[] = {{address, Given::at_load},
                                                        {address, Given::as_new_source},
                                                        {apache.at("URL") + "/redirect/to" + path, Given::at_load}};
        for (const auto& [url, given] : cases) {
            std::pair<std::uint32_t, std::uint32_t> pixels;
            // The pixels are taken inside the callback because the view is gone once
            // `load_and_wait` returns.
            const Outcome shown = load_and_wait(url, [&](void* view) { pixels = corners(view); }, given);
            EXPECT_TRUE(shown.opened) << url << ": " << shown.failure;
            EXPECT_EQ(shown.width, 8) << url;
            EXPECT_EQ(pixels.first, red) << url << std::hex << " " << pixels.first;
            EXPECT_EQ(pixels.second, blue) << url << std::hex << " " << pixels.second;
            EXPECT_EQ(shown.lines, "") << url;
        }
        // The collection is there but the file is not, so the status in the failure text comes
        // from the server's own answer.
        const Outcome missing = load_and_wait(collection + "absent.png");
        EXPECT_EQ(missing.failure, "the server answered 404");
        EXPECT_EQ(missing.width, 0);
    });
}

// A redirect from https to http is not followed: the picture there is never asked for.
YAT_LOOP_TEST(WebImagesOnApache, ARedirectFromHttpsToHttpIsRefused) {
    YAT_FIXTURE_SERVER_OR_SKIP(apache, "apache");
    yat::testing::EnvGuard trust("SSL_CERT_FILE", apache.at("SSL_CERT_FILE"));
    const std::string png = as_text(halves_png());
    TestServer plain(yat::http::testing::answer_with(picture_answer(png)));
    xaml_tests::run([&] {
        // Shows that the plain server and its picture work, so the refusal below can only come
        // from the change of scheme.
        EXPECT_TRUE(load_and_wait(plain.url("/halves.png")).opened) << "the picture shows when asked for directly";
        const std::string url = apache.at("URL") + "/redirect/plain/" + std::to_string(plain.port()) + "/halves.png";
        const Outcome refused = load_and_wait(url);
        EXPECT_FALSE(refused.opened);
        // The redirect that is not followed counts as the final answer, and its own status is
        // reported.
        EXPECT_EQ(refused.failure, "the server answered 302");
        EXPECT_EQ(refused.width, 0);
        EXPECT_EQ(refused.lines, "yat-toolkit-winui: picture not shown: " + url + ": the server answered 302\n");
    });
    // The one request is the direct load; following the redirect would have made it two.
    EXPECT_EQ(plain.requests().size(), 1u);
}

// Serves "/hop/N" as a redirect to "/hop/N-1", and "/hop/0" as the picture.
void serve_hops(ServerConnection& connection, TestServer& server) {
    const std::string png = as_text(halves_png());
    WireRequest request;
    // One connection may carry several hops, so requests are read until the peer closes it.
    while (connection.read_request(request)) {
        server.record(request);
        // Takes the target from between the method and the version. In "GET /hop/10 HTTP/1.1" the
        // last space is at index 11, so 7 characters from index 4 give "/hop/10", and the number
        // after the last slash is 10.
        const std::string target = request.request_line.substr(4, request.request_line.rfind(' ') - 4);
        const int hop = std::stoi(target.substr(target.rfind('/') + 1));
        connection.write(hop == 0 ? picture_answer(png)
                                  : "HTTP/1.1 302 Found\r\nLocation: /hop/" + std::to_string(hop - 1) +
                                        "\r\nContent-Length: 5\r\n\r\nmoved");
    }
}

TEST(WebImages, TenRedirectsAreFollowedAndTheEleventhFails) {
    TestServer hops(serve_hops);
    xaml_tests::run([&] {
        // "/hop/10" leads through ten redirects to "/hop/0", which makes eleven requests.
        const Outcome ten = load_and_wait(hops.url("/hop/10"));
        EXPECT_TRUE(ten.opened) << ten.failure;
        EXPECT_EQ(ten.width, 8);
        // Here the requests run from "/hop/11" to "/hop/1", again eleven. The answer to the last
        // is the eleventh redirect, and "/hop/0" is never requested.
        const Outcome eleven = load_and_wait(hops.url("/hop/11"));
        EXPECT_EQ(eleven.failure, "more than 10 redirects");
        EXPECT_EQ(eleven.width, 0);
        EXPECT_EQ(eleven.lines,
                  "yat-toolkit-winui: picture not shown: " + hops.url("/hop/11") + ": more than 10 redirects\n");
    });
    EXPECT_EQ(hops.requests().size(), 11u + 11u) << "the eleventh redirect is not asked for";
}

// Answers a body of `megabytes` MiB and one byte, declared or chunked; stops
// writing once the peer went away.
TestServer::Handler oversized(bool declared) {
    return [declared](ServerConnection& connection, TestServer& server) {
        WireRequest request;
        if (!connection.read_request(request)) return;
        server.record(request);
        // The smallest size that is refused: 64 MiB is 67108864 bytes, and this is one more.
        constexpr std::size_t over = 64u * 1024 * 1024 + 1;
        if (declared) {
            // Only the header is sent, so the refusal has to come from the declared length and not
            // from counting bytes.
            connection.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(over) + "\r\n\r\n");
            // Holds the connection open until the client leaves; closing it here could show up as
            // a broken transfer instead of the size failure.
            connection.wait_for_close();
            return;
        }
        if (!connection.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
        const std::string piece(1024 * 1024, 'x');
        char size_line[32];
        // A chunk's size is written in hexadecimal: 1048576 bytes give "100000".
        std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
        // Sends 64 whole pieces, since a 65th would pass `over`. The chunk of one byte after the
        // loop then brings the total to exactly `over`, followed by the empty chunk that ends the
        // body.
        for (std::size_t sent = 0; sent + piece.size() <= over; sent += piece.size())
            if (!connection.write(size_line + piece + "\r\n")) return;
        connection.write("1\r\nx\r\n0\r\n\r\n");
        connection.wait_for_close();
    };
}

TEST(WebImages, ABodyOverSixtyFourMebibytesIsRefused) {
    for (const bool declared : {true, false}) {
        TestServer big(oversized(declared));
        xaml_tests::run([&] {
            const Outcome refused = load_and_wait(big.url("/big.png"));
            EXPECT_EQ(refused.failure, "the picture is larger than 64 MiB") << "declared " << declared;
            EXPECT_EQ(refused.width, 0);
        });
    }
}

// The outcome of a view destroyed meanwhile reaches nothing and says nothing.
TEST(WebImages, AViewReleasedBeforeItsPictureCameGetsNothing) {
    const std::string png = as_text(halves_png());
    TestServer server(yat::http::testing::answer_with(picture_answer(png)));
    xaml_tests::run([&] {
        ::testing::internal::CaptureStderr();
        // One load that would fail and one that would succeed, both released before the loop has
        // run, so neither outcome has been delivered yet.
        yat_xaml_destroy(yat_xaml_image_load("http://127.0.0.1:1/unreachable.png", 0));
        yat_xaml_destroy(yat_xaml_image_load(server.url("/first.png").c_str(), 0));
        const std::string lines = ::testing::internal::GetCapturedStderr();
        // This load also runs the loop, which gives late outcomes of the two released views the
        // chance to appear. Its captured lines are therefore checked together with the earlier
        // ones.
        const Outcome later = load_and_wait(server.url("/later.png"));
        EXPECT_TRUE(later.opened);
        EXPECT_EQ(lines + later.lines, "");
    });
}

// "/first" is answered at once, "/second" once the first answer went out: the
// first picture arrives while the bitmap's source is already the second.
TEST(WebImages, ANewerSourceWinsOverADownloadUnderWay) {
    // Shared by the handlers of separate connections, which may run at the same time.
    std::atomic<bool> first_sent{false};
    // The pictures differ in width, 8 for the first and 2 for the second, so the width alone tells
    // which one opened.
    gfx::Surface two(2, 2);
    const std::string narrow = as_text(*gfx::encode_png(two));
    const std::string wide = as_text(halves_png());
    TestServer server([&](ServerConnection& connection, TestServer& s) {
        WireRequest request;
        while (connection.read_request(request)) {
            s.record(request);
            const bool first = request.request_line.find("/first") != std::string::npos;
            if (!first) {
                EXPECT_TRUE(yat::testing::poll_until([&] { return first_sent.load(); }));
            }
            connection.write(picture_answer(first ? wide : narrow));
            // Set only after the write, so the second answer cannot go out before the first.
            if (first) first_sent = true;
        }
    });
    xaml_tests::run([&] {
        media::Imaging::BitmapImage bitmap;
        std::vector<int> opened;
        bitmap.ImageOpened([&](const ::xaml::IInspectable& sender, const auto&) {
            opened.push_back(sender.as<media::Imaging::BitmapImage>().PixelWidth());
        });
        bitmap.UriSource(::xaml::Windows::Foundation::Uri(::xaml::to_hstring(server.url("/first.png"))));
        // Replaces the source before the loop has run in between, so the first download is still
        // under way.
        bitmap.UriSource(::xaml::Windows::Foundation::Uri(::xaml::to_hstring(server.url("/second.png"))));
        EXPECT_EQ(bitmap.PixelWidth(), 0) << "empty until the picture arrived";
        pump_until("the second picture", [&] { return !opened.empty(); });
        // Had the outdated picture been accepted, an 8 would stand in this list.
        EXPECT_EQ(opened, std::vector<int>{2});
    });
}

TEST(WebImages, AnUnreachableServerLeavesTheViewEmptyWithOneLine) {
    xaml_tests::run([&] {
        const Outcome unreachable = load_and_wait("http://127.0.0.1:1/a.png");
        EXPECT_EQ(unreachable.failure, "the server could not be reached");
        EXPECT_EQ(unreachable.width, 0);
        // The line names the address and gives the same reason as the failure event; the exact
        // comparison also rules out a second line.
        EXPECT_EQ(unreachable.lines,
                  "yat-toolkit-winui: picture not shown: http://127.0.0.1:1/a.png: the server could not be reached\n");
    });
}

}  // namespace
