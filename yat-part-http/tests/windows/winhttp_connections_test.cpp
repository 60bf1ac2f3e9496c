// The system HTTP service's connections under requests in flight at once, against
// the Apache CTest starts (h2 and HTTP/1.1): a request may share a connection only
// where the protocol carries requests side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "yat/platform/wide_text.hpp"
#include "yat/platform/winhttp.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/test_servers.hpp"
#include "yat/web/codecs.hpp"

namespace {

using namespace yat::platform;

// What the service reported, by request context: statuses in order, and the bytes
// each read brought.
struct Reports {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<DWORD_PTR, DWORD>> seen;
    std::vector<std::pair<DWORD_PTR, DWORD>> reads;

    static Reports& get() {
        static Reports reports;
        return reports;
    }
    // A test starts from none; its session, closed at its end, reports nothing later.
    void clear() {
        std::lock_guard lock(mutex);
        seen.clear();
        reads.clear();
    }
    static void callback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD length) {
        Reports& r = get();
        {
            std::lock_guard lock(r.mutex);
            r.seen.emplace_back(context, status);
            if (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE) r.reads.emplace_back(context, length);
        }
        r.changed.notify_all();
    }
    // Waits for the request's next report of one of `statuses` after those already
    // taken; answers which came.
    DWORD wait(DWORD_PTR context, std::initializer_list<DWORD> statuses, std::size_t& taken) {
        std::unique_lock lock(mutex);
        for (;;) {
            for (; taken < seen.size(); ++taken) {
                const auto [c, s] = seen[taken];
                if (c == context && std::find(statuses.begin(), statuses.end(), s) != statuses.end()) {
                    ++taken;
                    return s;
                }
            }
            changed.wait(lock);
        }
    }
};

class Exchange {
public:
    Exchange(HINTERNET connection, DWORD_PTR context, LPCWSTR verb, const std::string& path,
             const std::string& authorization)
        : context_(context) {
        request_ = WinHttpOpenRequest(connection, verb, to_wide(path).c_str(), nullptr, nullptr, nullptr,
                                      WINHTTP_FLAG_SECURE);
        EXPECT_NE(request_, nullptr);
        WinHttpSetOption(request_, WINHTTP_OPTION_CONTEXT_VALUE, &context_, sizeof context_);
        WinHttpSetTimeouts(request_, 0, 10000, 10000, 10000);
        const std::u16string line = to_wide("Authorization: " + authorization);
        WinHttpAddRequestHeaders(request_, line.c_str(), static_cast<DWORD>(line.size()), WINHTTP_ADDREQ_FLAG_ADD);
    }
    ~Exchange() { WinHttpCloseHandle(request_); }

    void send(DWORD total = 0) {
        ASSERT_TRUE(WinHttpSendRequest(request_, nullptr, 0, nullptr, 0, total, context_));
        ASSERT_EQ(wait({WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR}),
                  WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE);
    }
    void write(const std::string& bytes) {
        held_ = bytes;
        ASSERT_TRUE(WinHttpWriteData(request_, held_.data(), static_cast<DWORD>(held_.size()), nullptr));
        ASSERT_EQ(wait({WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR}),
                  WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE);
    }
    // The answer's status, or 0 when the request failed.
    DWORD receive() {
        if (!WinHttpReceiveResponse(request_, nullptr)) return 0;
        if (wait({WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR}) !=
            WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE)
            return 0;
        DWORD status = 0;
        DWORD size = sizeof status;
        WinHttpQueryHeaders(request_, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size,
                            nullptr);
        return status;
    }
    std::string read_all() {
        std::string body;
        std::vector<char> buffer(16384);
        for (;;) {
            if (!WinHttpReadData(request_, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr)) return body;
            if (wait({WINHTTP_CALLBACK_STATUS_READ_COMPLETE, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR}) !=
                WINHTTP_CALLBACK_STATUS_READ_COMPLETE)
                return body;
            DWORD n = 0;
            {
                std::lock_guard lock(Reports::get().mutex);
                for (const auto& [c, length] : Reports::get().reads)
                    if (c == context_) n = length;
            }
            if (n == 0) return body;
            body.append(buffer.data(), n);
        }
    }
    std::string protocol() {
        DWORD flags = 0;
        DWORD size = sizeof flags;
        WinHttpQueryOption(request_, WINHTTP_OPTION_HTTP_PROTOCOL_USED, &flags, &size);
        return (flags & WINHTTP_PROTOCOL_FLAG_HTTP2) != 0 ? "h2" : "http/1.1";
    }

private:
    DWORD wait(std::initializer_list<DWORD> statuses) { return Reports::get().wait(context_, statuses, taken_); }

    DWORD_PTR context_;
    HINTERNET request_ = nullptr;
    std::size_t taken_ = 0;
    std::string held_;
};

// An upload that waits for its body holds an HTTP/1.1 connection; a download that
// is not read holds an HTTP/2 one. A fetch started then must take a connection of
// its own: on the upload's, its request text would be read as the upload's body,
// and the upload's answer would come back as the fetch's.
TEST(WinHttpConnections, AFetchNeverJoinsAnUploadsBusyConnection) {
    YAT_FIXTURE_SERVER_OR_SKIP(apache, "apache");
    yat::testing::EnvGuard trust("SSL_CERT_FILE", apache.at("SSL_CERT_FILE"));
    yat::testing::EnvGuard direct("NO_PROXY", "127.0.0.1,localhost,::1");
    const std::string own = yat::testing::own_name("connections");
    const std::filesystem::path data = apache.at("DAV_DATA");
    std::ofstream(data / (own + "-small.txt")) << "small";
    std::ofstream(data / (own + "-big.bin")) << std::string(4 << 20, 'b');
    const std::string credentials = apache.at("DAV_USER") + ":" + apache.at("DAV_PASSWORD");
    const std::string authorization =
        "Basic " + yat::web::base64_encode({reinterpret_cast<const std::uint8_t*>(credentials.data()), credentials.size()});
    const std::string url = apache.at("URL");
    const auto port = static_cast<INTERNET_PORT>(std::stoi(url.substr(url.rfind(':') + 1)));

    Reports::get().clear();
    HINTERNET session = WinHttpOpen(u"yat-test", 0, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
    ASSERT_NE(session, nullptr);
    WinHttpSetStatusCallback(session, &Reports::callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
    DWORD http2 = WINHTTP_PROTOCOL_FLAG_HTTP2;
    WinHttpSetOption(session, WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL, &http2, sizeof http2);
    DWORD limit = 4;
    WinHttpSetOption(session, WINHTTP_OPTION_MAX_CONNS_PER_SERVER, &limit, sizeof limit);
    HINTERNET connection = WinHttpConnect(session, u"127.0.0.1", port, 0);
    ASSERT_NE(connection, nullptr);
    {
        const std::string put_body = "0123456789";
        Exchange upload(connection, 1, u"PUT", "/dav/" + own + "-put.txt", authorization);
        upload.send(static_cast<DWORD>(put_body.size()));  // its body waits

        Exchange first(connection, 2, u"GET", "/dav/" + own + "-small.txt", authorization);
        first.send();
        ASSERT_EQ(first.receive(), 200u);
        EXPECT_EQ(first.read_all(), "small");
        EXPECT_EQ(first.protocol(), "h2");

        Exchange download(connection, 3, u"GET", "/dav/" + own + "-big.bin", authorization);
        download.send();
        ASSERT_EQ(download.receive(), 200u);  // and not read yet

        Exchange fetch(connection, 4, u"GET", "/dav/" + own + "-small.txt", authorization);
        fetch.send();
        EXPECT_EQ(fetch.receive(), 200u);
        EXPECT_EQ(fetch.read_all(), "small");

        upload.write(put_body);
        EXPECT_EQ(upload.receive(), 201u);
        EXPECT_EQ(download.read_all().size(), std::size_t{4} << 20);
    }
    std::ifstream stored(data / (own + "-put.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), "0123456789");
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
}

}  // namespace
