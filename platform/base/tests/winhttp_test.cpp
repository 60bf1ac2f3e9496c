/*
 * GoogleTest cases for the WinHTTP layer, the UTF-8/UTF-16 conversion and the module table. The
 * WinHTTP cases go through the public calls, then look behind a handle with `live_request` or
 * `header_wipe_count` where the API can't show the result. Failing calls are judged by both their
 * return value and the calling thread's last error, so GetLastError has to be read before another
 * call can change it. No case waits for a response, so none needs a server.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "yat/platform/dl.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/winhttp.hpp"

#include "winhttp/handles.hpp"

namespace {

// Members are initialised in declaration order and each call takes the handle before it, so this
// order must stay. The destructor closes them the other way round, children first.
struct Handles {
    HINTERNET session = WinHttpOpen(u"test", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
    HINTERNET connection = WinHttpConnect(session, u"127.0.0.1", 9, 0);
    HINTERNET request = WinHttpOpenRequest(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
    ~Handles() {
        WinHttpCloseHandle(request);
        WinHttpCloseHandle(connection);
        WinHttpCloseHandle(session);
    }
};

TEST(WinHttpLayer, RefusesHeadersThatWouldStartHeadersOfTheirOwn) {
    Handles h;
    ASSERT_NE(h.request, nullptr);
    // In turn: a lone LF inside a value, a lone CR, an empty name, and a line without a colon.
    for (const char16_t* bad : {u"X-A: 1\nInjected: 2\r\n", u"X-A: 1\rInjected: 2\r\n", u": nameless\r\n",
                                u"no colon\r\n"}) {
        // Clears the code the previous round left, which would otherwise satisfy the check below
        // by itself.
        SetLastError(0);
        // A length of -1 as a DWORD tells WinHTTP that the text ends at its NUL.
        EXPECT_EQ(WinHttpAddRequestHeaders(h.request, bad, static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // CRLF between two well-formed headers is accepted, so line breaks as such are not what gets
    // refused.
    EXPECT_NE(WinHttpAddRequestHeaders(h.request, u"X-A: 1\r\nX-B: 2\r\n", static_cast<DWORD>(-1), 0), 0);
}

TEST(WinHttpLayer, OverwritesEveryHeaderTextItKeptBeforeTheMemoryGoes) {
    namespace engine = yat::platform::winhttp;
    const std::string line = "Authorization: Basic " + std::string(48, 'c');
    {
        // The caller's line, libcurl's copy of it and a WebSocket handshake holding it.
        auto r = std::make_shared<engine::Request>();
        r->added_headers.push_back(line);
        r->header_list = curl_slist_append(nullptr, line.c_str());
        r->ws = std::make_unique<engine::WebSocketLink>();
        r->ws->out = "GET / HTTP/1.1\r\n" + line + "\r\n\r\n";
        // The views fix each text's address and length before the wipe, so the loop reads the
        // original bytes even if a string is shortened. This relies on `wipe_headers` leaving the
        // buffers allocated.
        const std::string_view kept[] = {r->added_headers.front(), r->header_list->data, r->ws->out};
        r->wipe_headers();
        for (const std::string_view text : kept) {
            // Without this an empty view would pass the next check, having no byte that differs
            // from NUL.
            ASSERT_GE(text.size(), line.size());
            EXPECT_EQ(text.find_first_not_of('\0'), std::string_view::npos) << "a copy kept its bytes";
        }
    }
    // Through the calls: the request the layer let go of had its texts overwritten.
    const std::uint64_t before = engine::header_wipe_count();
    {
        Handles h;
        const std::u16string wide = yat::platform::to_wide(line + "\r\n");
        ASSERT_NE(WinHttpAddRequestHeaders(h.request, wide.c_str(), static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD), 0);
        ASSERT_NE(WinHttpSendRequest(h.request, nullptr, 0, nullptr, 0, 0, 0), 0);
    }  // closing the session ends its engine: every record it held is gone
    // Asks only for growth, as one request may add more than one to the count.
    EXPECT_GT(engine::header_wipe_count(), before);
}

TEST(WinHttpLayer, RefusesRequestLinesWithSpacesOrControls) {
    Handles h;
    EXPECT_EQ(WinHttpOpenRequest(h.connection, u"GET / HTTP/1.0\r\n", u"/", nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INVALID_URL);
    EXPECT_EQ(WinHttpOpenRequest(h.connection, u"GET", u"/a b", nullptr, nullptr, nullptr, 0), nullptr);
}

TEST(WinHttpLayer, ClosedHandlesAreInvalidAndLastErrorIsPerThread) {
    HINTERNET session = WinHttpOpen(u"test", 4, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
    ASSERT_NE(session, nullptr);
    EXPECT_NE(WinHttpCloseHandle(session), 0);
    EXPECT_EQ(WinHttpCloseHandle(session), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Starts at 1 so that the expected 0 can only have come from the thread, while this thread's
    // own code is still ERROR_INVALID_HANDLE.
    DWORD other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
}

// Followed by default (never from https to http); a session's policy is where
// its requests start, a request's own is fixed once it was sent.
TEST(WinHttpLayer, TheRedirectPolicyIsSetOnSessionsAndUnsentRequests) {
    namespace engine = yat::platform::winhttp;
    Handles h;
    ASSERT_NE(h.request, nullptr);
    EXPECT_EQ(engine::live_request(h.request)->redirect_policy, WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP);
    // One past WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS, the highest policy WinHTTP defines.
    DWORD policy = 3;
    EXPECT_EQ(WinHttpSetOption(h.session, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
    ASSERT_NE(WinHttpSetOption(h.session, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy), 0);
    // The connection is older than the policy change, yet the new request has it: the session's
    // value counts when the request is opened, not when the connection was.
    HINTERNET later = WinHttpOpenRequest(h.connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(engine::live_request(later)->redirect_policy, WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS);
    EXPECT_EQ(engine::live_request(h.request)->redirect_policy, WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP)
        << "a request opened before keeps its policy";
    policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    ASSERT_NE(WinHttpSetOption(later, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy), 0);
    EXPECT_EQ(engine::live_request(later)->redirect_policy, WINHTTP_OPTION_REDIRECT_POLICY_NEVER);
    EXPECT_EQ(WinHttpSetOption(h.connection, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy), 0);
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    ASSERT_NE(WinHttpSendRequest(later, nullptr, 0, nullptr, 0, 0, 0), 0);
    // Refused although the request already holds this very value: being sent is what decides.
    EXPECT_EQ(WinHttpSetOption(later, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy), 0);
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    // `h` doesn't own this handle, so it is closed here, ahead of its connection and session.
    WinHttpCloseHandle(later);
}

TEST(WideText, ReplacesWhatCannotBeDecoded) {
    // Seven bytes become four units: one for the letter, one for U+00E9 and a surrogate pair for
    // U+1F600.
    EXPECT_EQ(yat::platform::to_wide("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00E9\U0001F600");
    EXPECT_EQ(yat::platform::to_wide("a\xFF"), u"a\uFFFD");
    EXPECT_EQ(yat::platform::from_wide(u"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
    // A high surrogate with no low one after it becomes U+FFFD (EF BF BD), and the `y` behind it
    // must not be swallowed.
    EXPECT_EQ(yat::platform::from_wide(std::u16string{u'x', char16_t(0xD800), u'y'}), "x\xEF\xBF\xBDy");
    // Amid runs of ASCII long enough to be converted many units at a time.
    const std::u16string ascii = u"0123456789abcdefghi";
    const std::string narrow = "0123456789abcdefghi";
    EXPECT_EQ(yat::platform::from_wide(ascii + u"\u00E9" + ascii + u"\U0001F600" + ascii),
              narrow + "\xC3\xA9" + narrow + "\xF0\x9F\x98\x80" + narrow);
    EXPECT_EQ(yat::platform::from_wide(ascii + std::u16string(1, char16_t(0xDC00)) + ascii),
              narrow + "\xEF\xBF\xBD" + narrow);
    // One unit past ASCII (the first past one byte, the last of one byte, one
    // beyond it) at every place of the runs taken many at a time.
    for (const auto& [unit, bytes] : {std::pair<char16_t, std::string_view>{u'\u0080', "\xC2\x80"},
                                      {u'\u00FF', "\xC3\xBF"},
                                      {u'\u0100', "\xC4\x80"}}) {
        for (std::size_t at = 0; at < 40; ++at) {
            std::u16string wide(40, u'x');
            wide[at] = unit;
            std::string expected(at, 'x');
            expected += bytes;
            // At 7, for example, seven `x`, the two bytes and 32 more `x` make 41 bytes from 40
            // units.
            expected += std::string(39 - at, 'x');
            EXPECT_EQ(yat::platform::from_wide(wide), expected) << "at " << at;
        }
    }
}

TEST(ModuleTable, LoadsKnownModulesByNameInAnyCase) {
    EXPECT_EQ(LoadLibraryW(u"Crypt32.DLL"), LoadLibraryW(u"crypt32.dll"));
    EXPECT_NE(GetProcAddress(LoadLibraryW(u"winhttp.dll"), "WinHttpOpen"), nullptr);
    EXPECT_NE(GetProcAddress(LoadLibraryW(u"winhttp.dll"), "WinHttpWebSocketClose"), nullptr);
    // A loaded module still answers null for a name it doesn't offer, with 127
    // (ERROR_PROC_NOT_FOUND); an unknown module gives 126 (ERROR_MOD_NOT_FOUND).
    EXPECT_EQ(GetProcAddress(LoadLibraryW(u"winhttp.dll"), "WinHttpGetProxyForUrl"), nullptr);
    EXPECT_EQ(GetLastError(), 127u);
    EXPECT_EQ(LoadLibraryW(u"kernel32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), 126u);
}

}  // namespace
