#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <openssl/ssl.h>

#include "test_server.hpp"
#include "yat/testing/loopback.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/wide_text.hpp"
#include "windows/winhttp_transport.hpp"
#include "yat/part_http_testing/fake_transport.hpp"

namespace {

using namespace yat::http;
using yat::http::testing::answer_with;
using yat::http::testing::RecordingSink;
using yat::http::testing::ServerConnection;
using yat::http::testing::TestServer;
using yat::http::testing::WireRequest;

std::shared_ptr<Transport> transport() {
    static const auto t = [] {
        ::setenv("NO_PROXY", "127.0.0.1,localhost,::1", 1);  // the servers here are local
        return open_winhttp_transport({}, winhttp_api());
    }();
    return t;
}

TransportRequest get(std::string url, std::string method = "GET") {
    TransportRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    r.timeout = yat::Duration::from_seconds(30);
    return r;
}

// Runs an attempt to its end with credits always available.
std::shared_ptr<RecordingSink> run(TransportRequest request) {
    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport()->send(std::move(request), sink);
    handle->grant_read_credits(1000);
    for (std::size_t n = 1;; ++n) {
        sink->wait_for(n);
        const auto kinds = sink->kinds();
        if (kinds.back() == "finished" || kinds.back() == "failed") return sink;
    }
}

std::string body_of(const RecordingSink& sink) {
    std::string out;
    for (const auto& e : sink.events())
        if (const auto* c = std::get_if<transport_event::BodyChunk>(&e)) out.append(c->bytes.begin(), c->bytes.end());
    return out;
}

template <class T>
T only(const RecordingSink& sink) {
    for (const auto& e : sink.events())
        if (const auto* x = std::get_if<T>(&e)) return *x;
    throw std::runtime_error("no such event");
}

HttpError failure(const RecordingSink& sink) { return only<transport_event::Failed>(sink).error; }

class FakeReader final : public BodyReader {
public:
    explicit FakeReader(std::vector<std::size_t> pieces) : pieces_(std::move(pieces)) {}
    std::expected<std::size_t, std::error_code> read(std::span<std::uint8_t> into) override {
        if (next_ == pieces_.size()) return 0;
        const std::size_t n = std::min(into.size(), pieces_[next_++]);
        std::memset(into.data(), 'x', n);
        return n;
    }

private:
    std::vector<std::size_t> pieces_;
    std::size_t next_ = 0;
};

TransportBody stream(std::vector<std::size_t> pieces, std::optional<std::uint64_t> length) {
    return transport_body::Stream{length, std::make_shared<SharedReader>(std::make_unique<FakeReader>(pieces))};
}

TEST(WinHttpTransport, GetsAResponseFromARealServer) {
    TestServer server(answer_with(
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\nX-Text: caf\xC3\xA9\r\n\r\nhello"));
    auto request = get(server.url("/path?q=1#fragment"));
    request.headers = {{"X-One", "1"},
                       {"Content-Length", "99"},
                       {"Authorization", HeaderValue::secret(yat::SecretText("Basic dTpww6Q="))}};
    const auto sink = run(std::move(request));
    ASSERT_EQ(sink->kinds(), (std::vector<std::string>{"head", "chunk", "info", "finished"}));
    const auto head = only<transport_event::ResponseHead>(*sink);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.declared_length, 5u);
    EXPECT_EQ(head.url, server.url("/path?q=1#fragment"));
    EXPECT_EQ(head.headers, (HeaderList{{"Content-Length", "5"}, {"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"},
                                        {"X-Text", "caf\xC3\xA9"}}));
    EXPECT_EQ(body_of(*sink), "hello");
    const auto info = only<transport_event::Info>(*sink).info;
    EXPECT_EQ(info.protocol, "http/1.1");
    EXPECT_EQ(info.bytes_received, 5u);
    EXPECT_EQ(info.bytes_sent, 0u);
    EXPECT_TRUE(info.time_to_head && info.total_time);

    const auto wire = server.requests();
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0].request_line, "GET /path?q=1 HTTP/1.1");
    EXPECT_EQ(wire[0].header("User-Agent"), "yat-part-http");
    EXPECT_EQ(wire[0].header("X-One"), "1");
    EXPECT_EQ(wire[0].header("Authorization"), "Basic dTpww6Q=");  // a secret value goes on the wire as it is
    EXPECT_FALSE(wire[0].has_header("Accept"));
    EXPECT_FALSE(wire[0].has_header("Expect"));
    EXPECT_FALSE(wire[0].has_header("Content-Length"));  // the caller's own is not sent
}

TEST(WinHttpTransport, ReportsInterimAnswersNotAndBadHeaderBytesReplaced) {
    TestServer server(answer_with(
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nX-Bad: a\xFF" "b\r\nContent-Length: 0\r\n\r\n"));
    const auto sink = run(get(server.url("/")));
    ASSERT_EQ(sink->kinds(), (std::vector<std::string>{"head", "info", "finished"}));
    const auto head = only<transport_event::ResponseHead>(*sink);
    EXPECT_EQ(head.status, 201);
    EXPECT_EQ(head.headers[0], (Header{"X-Bad", "a\xEF\xBF\xBD" "b"}));
}

TEST(WinHttpTransport, SendsBodiesWithTheirLengthAndReportsProgress) {
    TestServer server(answer_with("HTTP/1.1 204 No Content\r\n\r\n"));
    auto request = get(server.url("/put"), "PUT");
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(70000, 'b');
    request.body = transport_body::Bytes{bytes};
    const auto sink = run(std::move(request));
    ASSERT_EQ(sink->kinds(), (std::vector<std::string>{"progress", "progress", "head", "info", "finished"}));
    const auto last = std::get<transport_event::UploadProgress>(sink->events()[1]);
    EXPECT_EQ(last.total, 70000u);
    EXPECT_EQ(last.sent, 70000u);
    EXPECT_EQ(only<transport_event::Info>(*sink).info.bytes_sent, 70000u);
    const auto wire = server.requests();
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0].request_line, "PUT /put HTTP/1.1");
    EXPECT_EQ(wire[0].header("Content-Length"), "70000");
    EXPECT_EQ(wire[0].body, std::string(70000, 'b'));
    EXPECT_FALSE(wire[0].has_header("Expect"));
}

TEST(WinHttpTransport, SendsAnUndeclaredStreamInChunks) {
    TestServer server(answer_with("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    auto request = get(server.url("/post"), "POST");
    request.headers = {{"Transfer-Encoding", "gzip"}};
    request.body = stream({255, 65536, 65536}, std::nullopt);
    const auto sink = run(std::move(request));
    ASSERT_EQ(sink->kinds().back(), "finished");
    const auto wire = server.requests();
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0].header("Transfer-Encoding"), "chunked");
    // 65,536-byte pieces stay whole chunks; the first read of the stream gave 255.
    EXPECT_EQ(wire[0].chunk_sizes, (std::vector<std::size_t>{255, 65536, 65536, 0}));
    EXPECT_EQ(wire[0].body.size(), 255u + 65536 + 65536);
    EXPECT_EQ(only<transport_event::Info>(*sink).info.bytes_sent, 255u + 65536 + 65536);
}

TEST(WinHttpTransport, FailsAStreamThatEndsEarlyOrWasSent) {
    TestServer server(answer_with("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    auto request = get(server.url("/"), "PUT");
    request.body = stream({4}, 10);
    const auto body = request.body;
    EXPECT_EQ(failure(*run(std::move(request))),
              HttpError(http_error::Io{"the request body ended before its declared length"}));
    auto again = get(server.url("/"), "PUT");
    again.body = body;
    EXPECT_EQ(failure(*run(std::move(again))), HttpError(http_error::Io{"the request body stream was already sent"}));

    // A stream holding more than its declared length sends exactly that length.
    auto longer = get(server.url("/"), "PUT");
    longer.body = stream({20}, 10);
    EXPECT_EQ(run(std::move(longer))->kinds().back(), "finished");
    EXPECT_EQ(server.requests().back().body.size(), 10u);
}

TEST(WinHttpTransport, SendsFilesUpToTheirMeasuredLength) {
    TestServer server(answer_with("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    yat::testing::TempDir dir("yat-winhttp-file");
    const auto path = dir.write("body.bin", "0123456789abcdefghij");
    auto request = get(server.url("/"), "PUT");
    request.body = transport_body::File{path.string(), 10};
    EXPECT_EQ(run(std::move(request))->kinds().back(), "finished");
    EXPECT_EQ(server.requests().at(0).body, "0123456789");

    auto missing = get(server.url("/"), "PUT");
    missing.body = transport_body::File{(dir.path() / "absent").string(), 10};
    auto sink = std::make_shared<RecordingSink>();
    transport()->send(std::move(missing), sink);
    ASSERT_EQ(sink->kinds(), std::vector<std::string>{"failed"});  // before send returned
    EXPECT_EQ(failure(*sink), HttpError(http_error::Io{std::system_category().message(ENOENT)}));
}

TEST(WinHttpTransport, ChecksTheDeclaredLength) {
    struct Case {
        std::string head;
        std::string method;
        std::string outcome;
    };
    const Case cases[] = {
        {"Content-Length: 10", "GET", "the connection closed after 4 of 10 body bytes"},
        {"Content-Length: 10\r\nContent-Encoding: IDENTITY", "GET", "the connection closed after 4 of 10 body bytes"},
        {"Content-Length: 10\r\nContent-Encoding: gzip", "GET", "finished"},
    };
    for (const auto& c : cases) {
        TestServer server([&](ServerConnection& connection, TestServer&) {
            WireRequest request;
            if (connection.read_request(request)) connection.write("HTTP/1.1 200 OK\r\n" + c.head + "\r\n\r\nabcd");
        });
        const auto sink = run(get(server.url("/"), c.method));
        if (c.outcome == "finished") {
            EXPECT_EQ(sink->kinds().back(), "finished") << c.head;
            EXPECT_EQ(only<transport_event::ResponseHead>(*sink).declared_length, std::nullopt);
        } else {
            EXPECT_EQ(failure(*sink), HttpError(http_error::Io{c.outcome})) << c.head;
        }
    }
}

TEST(WinHttpTransport, FailsACutChunkedBody) {
    TestServer server([](ServerConnection& connection, TestServer&) {
        WireRequest request;
        if (connection.read_request(request))
            connection.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n");
    });
    EXPECT_EQ(failure(*run(get(server.url("/")))), HttpError(http_error::Connect{}));
}

TEST(WinHttpTransport, DeliversAnAnswerGivenBeforeTheBody) {
    // The server answers on the request head and closes; the body's writes race
    // that answer, and in either order the answer is what the caller gets.
    TestServer server([](ServerConnection& connection, TestServer&) {
        std::string head;
        connection.read_head(head);
        connection.write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbig!");
    });
    for (int attempt = 0; attempt < 30; ++attempt) {
        auto request = get(server.url("/upload"), "PUT");
        request.body = transport_body::Bytes{std::make_shared<std::vector<std::uint8_t>>(70000, 'u')};
        const auto sink = run(std::move(request));
        ASSERT_EQ(sink->kinds().back(), "finished") << "attempt " << attempt << ": " << failure(*sink).debug();
        EXPECT_EQ(only<transport_event::ResponseHead>(*sink).status, 413);
        EXPECT_EQ(body_of(*sink), "big!");
    }
}

TEST(WinHttpTransport, EndsBodilessResponsesThroughARead) {
    TestServer server(answer_with("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"));
    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport()->send(get(server.url("/"), "head"), sink);
    sink->wait_for(1);
    EXPECT_EQ(only<transport_event::ResponseHead>(*sink).declared_length, 100u);
    EXPECT_EQ(sink->kinds(), std::vector<std::string>{"head"});  // no read without a credit
    handle->grant_read_credits(0);
    EXPECT_EQ(sink->kinds(), std::vector<std::string>{"head"});
    handle->grant_read_credits(1);
    sink->wait_for(3);
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"head", "info", "finished"}));
    handle->cancel();  // after the end: nothing
    EXPECT_EQ(sink->events().size(), 3u);
}

TEST(WinHttpTransport, ReadsOneChunkPerCreditAndCancels) {
    const std::string big(300000, 'z');
    TestServer server([&](ServerConnection& connection, TestServer&) {
        WireRequest request;
        if (!connection.read_request(request)) return;
        connection.write("HTTP/1.1 200 OK\r\nContent-Length: 600000\r\n\r\n" + big);
        connection.wait_for_close();
    });
    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport()->send(get(server.url("/")), sink);
    handle->grant_read_credits(1);
    sink->wait_for(2);
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"head", "chunk"}));
    EXPECT_LE(std::get<transport_event::BodyChunk>(sink->events()[1]).bytes.size(), 65536u);
    handle->cancel();
    handle->cancel();
    sink->wait_for(3);
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"head", "chunk", "failed"}));
    EXPECT_EQ(failure(*sink), HttpError(http_error::Cancelled{}));
}

TEST(WinHttpTransport, MapsConnectionFailuresAndSilence) {
    const yat::testing::RefusingPort refusing;
    EXPECT_EQ(failure(*run(get("http://127.0.0.1:" + std::to_string(refusing.port()) + "/"))),
              HttpError(http_error::Connect{}));

    TestServer silent([](ServerConnection& connection, TestServer&) { connection.wait_for_close(); });
    auto request = get(silent.url("/"));
    request.timeout = yat::Duration::from_seconds(1);
    EXPECT_EQ(failure(*run(std::move(request))), HttpError(http_error::Timeout{}));
}

TEST(WinHttpTransport, RefusesUnusableUrlsBeforeSendReturns) {
    struct Row {
        const char* url;
        const char* shown;  // a user name and password never are
    };
    const Row rows[] = {{"ftp://host/", "ftp://host/"},
                        {"http://user:hunter2@host/", "http://***@host/"},
                        {"http://[::1]/", "http://[::1]/"},
                        {"http://host:/", "http://host:/"},
                        {"http://host:+/", "http://host:+/"},
                        {"http://host:65536/", "http://host:65536/"},
                        {"http://host:-1/", "http://host:-1/"},
                        {"", ""},
                        {"http://", "http://"}};
    for (const auto& [url, shown] : rows) {
        auto sink = std::make_shared<RecordingSink>();
        auto handle = transport()->send(get(url), sink);
        ASSERT_EQ(sink->kinds(), std::vector<std::string>{"failed"}) << url;
        EXPECT_EQ(failure(*sink), HttpError(http_error::BadUrl{shown}));
        handle->grant_read_credits(1);
        handle->cancel();
        EXPECT_EQ(sink->events().size(), 1u);
    }
}

TEST(WinHttpTransport, TakesPortsWithAPlusAndQueriesRightAfterTheHost) {
    TestServer server(answer_with("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    const auto sink = run(get("HTTP://127.0.0.1:+" + std::to_string(server.port()) + "?x"));
    EXPECT_EQ(sink->kinds().back(), "finished");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].request_line, "GET /?x HTTP/1.1");
}

TEST(WinHttpTransport, WithoutTheServiceFailsUnsupported) {
    const auto missing = open_winhttp_transport({}, nullptr);
    EXPECT_EQ(missing->capabilities(), TransportCapabilities{});
    auto sink = std::make_shared<RecordingSink>();
    missing->send(get("http://127.0.0.1/"), sink);
    EXPECT_EQ(sink->kinds(), std::vector<std::string>{"failed"});
    EXPECT_EQ(failure(*sink), HttpError(http_error::Unsupported{}));

    const auto caps = transport()->capabilities();
    EXPECT_TRUE(caps.has(Capability::reports_upload_progress));
    EXPECT_FALSE(caps.has(Capability::keeps_cookies));
    EXPECT_EQ(transport()->network_status(), (NetworkStatus{TriState::Undetermined, TriState::Undetermined}));
}

TEST(MapWinHttpError, FollowsTheTable) {
    EXPECT_EQ(map_winhttp_error(12002), HttpError(http_error::Timeout{}));
    EXPECT_EQ(map_winhttp_error(12005), HttpError(http_error::BadUrl{"winhttp 12005"}));
    EXPECT_EQ(map_winhttp_error(12006), HttpError(http_error::BadUrl{"winhttp 12006"}));
    EXPECT_EQ(map_winhttp_error(12007), HttpError(http_error::Dns{}));
    EXPECT_EQ(map_winhttp_error(12017), HttpError(http_error::Cancelled{}));
    EXPECT_EQ(map_winhttp_error(12029), HttpError(http_error::Connect{}));
    EXPECT_EQ(map_winhttp_error(12030), HttpError(http_error::Connect{}));
    for (const std::uint32_t tls : {12037u, 12038u, 12044u, 12045u, 12057u, 12157u, 12175u})
        EXPECT_EQ(map_winhttp_error(tls), HttpError(http_error::Tls{"winhttp secure failure " + std::to_string(tls)}));
    EXPECT_EQ(map_winhttp_error(12152), HttpError(http_error::Io{"winhttp error 12152"}));
}

// ---- Calls as the layer receives them -------------------------------------------------------

struct CallLog {
    std::mutex mutex;
    std::vector<std::array<int, 4>> timeouts;
    std::vector<std::string> headers;
    std::vector<DWORD> totals;
    std::vector<std::string> writes;
};
CallLog& calls() {
    static CallLog log;
    return log;
}

BOOL record_timeouts(HINTERNET h, int a, int b, int c, int d) {
    {
        std::lock_guard lock(calls().mutex);
        calls().timeouts.push_back({a, b, c, d});
    }
    return ::WinHttpSetTimeouts(h, a, b, c, d);
}
BOOL record_headers(HINTERNET h, LPCWSTR text, DWORD length, DWORD modifiers) {
    {
        std::lock_guard lock(calls().mutex);
        calls().headers.push_back(yat::platform::from_wide(text));
    }
    return ::WinHttpAddRequestHeaders(h, text, length, modifiers);
}
BOOL record_send(HINTERNET h, LPCWSTR a, DWORD b, LPVOID c, DWORD d, DWORD total, DWORD_PTR context) {
    {
        std::lock_guard lock(calls().mutex);
        calls().totals.push_back(total);
    }
    return ::WinHttpSendRequest(h, a, b, c, d, total, context);
}
BOOL record_write(HINTERNET h, LPCVOID buffer, DWORD length, DWORD* written) {
    {
        std::lock_guard lock(calls().mutex);
        calls().writes.emplace_back(static_cast<const char*>(buffer), std::min<DWORD>(length, 8));
    }
    return ::WinHttpWriteData(h, buffer, length, written);
}

std::shared_ptr<Transport> recording_transport() {
    static const WinHttpApi api = [] {
        transport();  // the environment it needs
        WinHttpApi a = *winhttp_api();
        a.WinHttpSetTimeouts = &record_timeouts;
        a.WinHttpAddRequestHeaders = &record_headers;
        a.WinHttpSendRequest = &record_send;
        a.WinHttpWriteData = &record_write;
        return a;
    }();
    static const auto t = open_winhttp_transport({}, &api);
    return t;
}

std::shared_ptr<RecordingSink> run_recorded(TransportRequest request) {
    auto sink = std::make_shared<RecordingSink>();
    auto handle = recording_transport()->send(std::move(request), sink);
    handle->grant_read_credits(1000);
    for (std::size_t n = 1;; ++n) {
        sink->wait_for(n);
        const auto kinds = sink->kinds();
        if (kinds.back() == "finished" || kinds.back() == "failed") return sink;
    }
}

// A url whose connections are refused for as long as the test runs.
std::string closed_port_url() {
    static const yat::testing::RefusingPort refusing;
    return "http://127.0.0.1:" + std::to_string(refusing.port()) + "/";
}

TEST(WinHttpCalls, TimeoutsAreMillisecondsThatSaturate) {
    const std::vector<std::pair<yat::Duration, int>> cases = {
        {yat::Duration{}, 1},
        {yat::Duration{2, 500'000'000}, 2500},
        {yat::Duration::from_seconds(3'000'000), 2147483647},
        {yat::Duration::max(), 2147483647},
    };
    for (const auto& [timeout, ms] : cases) {
        auto request = get(closed_port_url());
        request.timeout = timeout;
        run_recorded(std::move(request));
        std::lock_guard lock(calls().mutex);
        EXPECT_EQ(calls().timeouts.back(), (std::array<int, 4>{ms, ms, ms, ms}));
    }
}

TEST(WinHttpCalls, LengthsPastFourGigabytesGoInAHeader) {
    auto request = get(closed_port_url(), "PUT");
    request.body = stream({}, 5368709120ULL);
    EXPECT_EQ(failure(*run_recorded(std::move(request))), HttpError(http_error::Connect{}));
    std::lock_guard lock(calls().mutex);
    EXPECT_EQ(calls().totals.back(), 0u);
    EXPECT_EQ(calls().headers.back(), "Content-Length: 5368709120\r\n");
}

TEST(WinHttpCalls, ChunkFramingIsWrittenInUpperCaseHex) {
    TestServer server(answer_with("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    {
        std::lock_guard lock(calls().mutex);
        calls().writes.clear();
    }
    auto request = get(server.url("/"), "POST");
    request.body = stream({255, 65536}, std::nullopt);
    EXPECT_EQ(run_recorded(std::move(request))->kinds().back(), "finished");
    std::lock_guard lock(calls().mutex);
    EXPECT_EQ(calls().writes, (std::vector<std::string>{"FF\r\nxxxx", "10000\r\nx", "0\r\n\r\n"}));
    EXPECT_EQ(calls().totals.back(), 0u);
    EXPECT_EQ(server.requests().at(0).chunk_sizes, (std::vector<std::size_t>{255, 65536, 0}));
}

// ---- Loading the service by name ------------------------------------------------------------

TEST(WinHttpLoading, AMissingRequiredFunctionLeavesNoTable) {
    ASSERT_NE(winhttp_api(), nullptr);  // loaded before anything is hidden, and kept
    EXPECT_TRUE(winhttp_api()->has_websockets);
    EXPECT_EQ(::LoadLibraryW(u"no-such.dll"), nullptr);
    EXPECT_NE(::LoadLibraryW(u"WINHTTP.DLL"), nullptr);
    struct ShownAgain {
        ~ShownAgain() { yat::platform::testing::show_hidden_exports(); }
    } shown_again;
    // Without one WebSocket function the group goes, and plain HTTP stays.
    yat::platform::testing::hide_export("winhttp.dll", "WinHttpWebSocketClose");
    const auto without_close = load_winhttp_for_testing();
    ASSERT_NE(without_close, nullptr);
    EXPECT_FALSE(without_close->has_websockets);
    EXPECT_EQ(winhttp_capabilities(without_close.get()).flags[11], 0);
    EXPECT_EQ(winhttp_capabilities(winhttp_api()).flags[11], 1);
    yat::platform::testing::hide_export("winhttp.dll", "WinHttpSetStatusCallback");
    EXPECT_EQ(load_winhttp_for_testing(), nullptr);
    EXPECT_NE(winhttp_api(), nullptr);  // a filled cell is not loaded again
}

// ---- TLS ------------------------------------------------------------------------------------

// A test CA, a leaf it signed that names only 127.0.0.1, and a CA nobody used.
struct Certificates {
    yat::testing::TempDir dir{"yat-winhttp-tls"};
    SSL_CTX* context = nullptr;
    Certificates() {
        const std::string d = dir.str();
        const std::string script =
            "set -e; cd '" + d + "'; "
            "k='-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes'; "
            "openssl req -x509 $k -keyout ca.key -out ca.pem -days 2 -subj /CN=yat-test-ca 2>/dev/null; "
            "openssl req -x509 $k -keyout other.key -out other.pem -days 2 -subj /CN=yat-other-ca 2>/dev/null; "
            "openssl req $k -keyout leaf.key -out leaf.csr -subj /CN=127.0.0.1 2>/dev/null; "
            "printf 'subjectAltName=IP:127.0.0.1\\n' > leaf.ext; "
            "openssl x509 -req -in leaf.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out leaf.pem -days 2 "
            "-extfile leaf.ext 2>/dev/null; "
            "openssl req $k -keyout client.key -out client.csr -subj /CN=yat-client 2>/dev/null; "
            "openssl x509 -req -in client.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out client.pem -days 2 "
            "2>/dev/null; "
            "openssl pkcs12 -export -inkey client.key -in client.pem -out client.p12 -passout pass:secret; "
            "openssl pkcs12 -export -nokeys -in client.pem -out bare.p12 -passout pass:secret; "
            "openssl pkcs12 -export -legacy -inkey client.key -in client.pem -out legacy.p12 -passout pass:secret";
        if (std::system(script.c_str()) != 0) throw std::runtime_error("openssl could not make the test certificates");
        context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(context, (d + "/leaf.pem").c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(context, (d + "/leaf.key").c_str(), SSL_FILETYPE_PEM);
    }
    ~Certificates() { SSL_CTX_free(context); }
    SSL_CTX* requiring_client_certificates() const {
        SSL_CTX* c = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(c, file("leaf.pem").c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(c, file("leaf.key").c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_load_verify_locations(c, file("ca.pem").c_str(), nullptr);
        SSL_CTX_set_verify(c, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        return c;
    }
    SharedBytes bytes(const char* name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
    }
    std::string file(const char* name) const { return dir.str() + "/" + name; }
};

TEST(WinHttpTls, TrustsOnlyTheConfiguredAuthorityAndTheNamedHost) {
    transport();
    Certificates certificates;
    TestServer server(answer_with("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), certificates.context);

    ::setenv("SSL_CERT_FILE", certificates.file("ca.pem").c_str(), 1);
    const auto trusted = run(get(server.url("/")));
    ASSERT_EQ(trusted->kinds().back(), "finished");
    EXPECT_EQ(body_of(*trusted), "ok");
    EXPECT_EQ(only<transport_event::Info>(*trusted).info.protocol, "http/1.1");
    EXPECT_EQ(failure(*run(get(server.url("/", "localhost")))),
              HttpError(http_error::Tls{"winhttp secure failure 12038"}));

    ::setenv("SSL_CERT_FILE", certificates.file("other.pem").c_str(), 1);
    EXPECT_EQ(failure(*run(get(server.url("/")))), HttpError(http_error::Tls{"winhttp secure failure 12045"}));
    ::unsetenv("SSL_CERT_FILE");
}

TEST(WinHttpTls, PresentsTheClientIdentity) {
    transport();
    Certificates certificates;
    // Freed after the server, whose connection threads use it to the end.
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> requiring(certificates.requiring_client_certificates(),
                                                                      &SSL_CTX_free);
    TestServer server(answer_with("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), requiring.get());
    ::setenv("SSL_CERT_FILE", certificates.file("ca.pem").c_str(), 1);
    const auto secret = [](const char* text) { return std::make_shared<const yat::SecretText>(text); };
    auto run_with = [&](std::optional<ClientIdentity> identity) {
        TransportSettings settings;
        settings.identity = std::move(identity);
        const auto t = open_winhttp_transport(settings, winhttp_api());
        EXPECT_TRUE(t->capabilities().has(Capability::supports_identity));
        auto sink = std::make_shared<RecordingSink>();
        t->send(get(server.url("/")), sink)->grant_read_credits(100);
        for (std::size_t n = 1;; ++n) {
            sink->wait_for(n);
            const auto kinds = sink->kinds();
            if (kinds.back() == "finished" || kinds.back() == "failed") return sink;
        }
    };
    const auto accepted = run_with(ClientIdentity{certificates.bytes("client.p12"), secret("secret")});
    ASSERT_EQ(accepted->kinds().back(), "finished");
    EXPECT_EQ(body_of(*accepted), "ok");
    EXPECT_EQ(run_with(std::nullopt)->kinds().back(), "failed");
    // Archives sealed the old way (RC2) are read too.
    EXPECT_EQ(run_with(ClientIdentity{certificates.bytes("legacy.p12"), secret("secret")})->kinds().back(),
              "finished");

    EXPECT_EQ(failure(*run_with(ClientIdentity{certificates.bytes("client.p12"), secret("wrong")})),
              HttpError(http_error::Tls{"the client identity could not be read (86)"}));
    auto junk = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(failure(*run_with(ClientIdentity{junk, secret("")})),
              HttpError(http_error::Tls{"the client identity could not be read (2148081666)"}));
    // A certificate without its key is still the one presented (and refused here).
    EXPECT_EQ(run_with(ClientIdentity{certificates.bytes("bare.p12"), secret("secret")})->kinds().back(), "failed");
    ::unsetenv("SSL_CERT_FILE");
}

}  // namespace

namespace yat::http {
// Failures print as their text.
inline void PrintTo(const HttpError& error, std::ostream* out) { *out << error.debug(); }
}  // namespace yat::http
