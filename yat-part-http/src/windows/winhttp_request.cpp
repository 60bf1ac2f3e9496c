// Opening a request over the system HTTP service, reading an answer's head, and
// what the service's error codes mean to the client.
#include <string.h>  // explicit_bzero

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "windows/winhttp_internal.hpp"
#include "windows/winhttp_transport.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/web/url.hpp"

namespace yat::http {
namespace {

// Overwritten, capacity and all, before the memory goes back.
template <class Text>
void wipe_text(Text& text) noexcept {
    // Capacity counts characters, so it is multiplied by the character width: room for 100 UTF-16
    // units is 200 bytes. A plain memset on a text about to die may be dropped as a dead store;
    // explicit_bzero is not.
    explicit_bzero(text.data(), text.capacity() * sizeof(typename Text::value_type));
}

}  // namespace

// Asks for the status as a number, then for the raw header block in two calls, size first and text
// second. A failed status query fails the whole read, while a header block that cannot be fetched
// just leaves the list empty.
std::expected<ResponseHeadRead, HttpError> read_response_head(const WinHttpApi& api, HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (api.WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status,
                                &size, nullptr) == 0)
        return std::unexpected(last_error(api));
    HeaderList headers;
    DWORD bytes = 0;
    // With no buffer to fill, this call is made for the byte count it leaves in `bytes`, so its
    // result is ignored.
    api.WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &bytes, nullptr);
    if (bytes > 0) {
        // The size is in bytes and a UTF-16 unit takes two, so an odd count rounds up: 101 bytes
        // give 51 units.
        std::u16string wide((bytes + 1) / 2, u'\0');
        DWORD length = static_cast<DWORD>(wide.size() * 2);
        if (api.WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, wide.data(), &length,
                                      nullptr) != 0) {
            // On success `length` holds the bytes written without the terminator, so half of it is
            // the text's length in units. The minimum keeps the resize from growing the text.
            wide.resize(std::min<std::size_t>(wide.size(), length / 2));
            const std::string text = platform::from_wide(wide);
            std::size_t at = 0;
            while (at < text.size()) {
                auto end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                std::string_view line(text.data() + at, end - at);
                // Advanced before the line is examined, so the `continue` below cannot loop on the
                // same line.
                at = end + 1;
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                const auto colon = line.find(':');
                // A line without a colon, such as "HTTP/1.1 200 OK" or the closing blank line, is
                // skipped. The first colon splits the line, so "X: a:8080" keeps "a:8080" as its
                // value.
                if (colon == std::string_view::npos) continue;
                headers.emplace_back(std::string(trim_space(line.substr(0, colon))),
                                     std::string(trim_space(line.substr(colon + 1))));
            }
        }
    }
    // The field has 16 bits; a larger number becomes 0 instead of being cut down to a plausible
    // status.
    return ResponseHeadRead{static_cast<std::uint16_t>(status < 65536 ? status : 0), std::move(headers)};
}

// The system keeps one last error per thread, so this has to run before a further system call,
// such as closing a handle, can replace it.
HttpError last_error(const WinHttpApi& api) { return map_winhttp_error(api.GetLastError()); }

// ---- Opening a request --------------------------------------------------------------------

std::expected<OpenedRequest, HttpError> open_winhttp_request(const WinHttpSession& session,
                                                             const WinHttpClientIdentity* identity,
                                                             const std::string& method, const std::string& url,
                                                             const RequestHeaderList& headers, Duration timeout) {
    const WinHttpApi& api = *session.api;
    // The error carries the result of `without_userinfo`, not the raw URL, because an authority
    // can hold a name and password.
    auto bad = [&] { return std::unexpected(HttpError(http_error::BadUrl{yat::web::without_userinfo(url)})); };
    struct Scheme {
        std::string_view prefix;
        bool secure;
        INTERNET_PORT port;
    };
    static constexpr Scheme schemes[] = {
        {"https://", true, 443}, {"wss://", true, 443}, {"http://", false, 80}, {"ws://", false, 80}};
    const Scheme* scheme = nullptr;
    // No prefix begins another, as "https" and "http:" differ in their fifth character, so at most
    // one entry matches and the table's order does not matter.
    for (const auto& s : schemes)
        if (starts_with_nocase(url, s.prefix)) scheme = &s;
    if (scheme == nullptr) return bad();
    const std::string_view rest = std::string_view(url).substr(scheme->prefix.size());
    const auto delimiter = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, delimiter);
    std::string path = "/";
    // "host?x=1" gives the authority "host" and the path "/?x=1"; with no delimiter the path stays
    // "/".
    if (delimiter != std::string_view::npos)
        path = rest[delimiter] == '/' ? std::string(rest.substr(delimiter)) : "/" + std::string(rest.substr(delimiter));
    if (const auto hash = path.find('#'); hash != std::string::npos) path.resize(hash);
    // Credentials in the authority and bracketed IPv6 literals are refused, so the search for the
    // port's colon below does not meet a bracketed address.
    if (authority.empty() || authority.find_first_of("@[") != std::string_view::npos) return bad();
    std::string_view host = authority;
    INTERNET_PORT port = scheme->port;
    if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view digits = authority.substr(colon + 1);
        // One leading plus is accepted, so "+8080" reads as 8080, but "host:" and "host:+" are
        // refused.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        if (digits.empty()) return bad();
        std::uint32_t value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return bad();
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            // Checked after each digit: the value is at most 65535 before the next one, so it can
            // reach 655359 at most and never overflows 32 bits.
            if (value > 65535) return bad();
        }
        port = static_cast<INTERNET_PORT>(value);
    }

    const std::u16string wide_host = platform::to_wide(host);
    // This only creates a handle for the host and port; the network is first used when the request
    // is sent.
    HINTERNET connection = api.WinHttpConnect(session.handle, wide_host.c_str(), port, 0);
    if (connection == nullptr) return std::unexpected(last_error(api));
    const std::u16string wide_method = platform::to_wide(method);
    const std::u16string wide_path = platform::to_wide(path);
    HINTERNET request = api.WinHttpOpenRequest(connection, wide_method.c_str(), wide_path.c_str(), nullptr, nullptr,
                                               nullptr, scheme->secure ? WINHTTP_FLAG_SECURE : 0);
    if (request == nullptr) {
        // The code is saved before the connection is closed, since closing may overwrite it.
        HttpError error = last_error(api);
        api.WinHttpCloseHandle(connection);
        return std::unexpected(std::move(error));
    }
    // Guards the multiplication: a huge number of seconds becomes the largest value instead of
    // wrapping to a short timeout.
    const std::uint64_t whole_ms = timeout.seconds > std::numeric_limits<std::uint64_t>::max() / 1000
                                       ? std::numeric_limits<std::uint64_t>::max()
                                       : timeout.seconds * 1000 + timeout.nanoseconds / 1'000'000;
    // The service takes zero as no timeout at all, so anything under a millisecond becomes 1, and
    // long values stop at the largest int. 1.5 s gives 1500.
    const int ms = whole_ms <= 2147483647 ? static_cast<int>(std::max<std::uint64_t>(whole_ms, 1)) : 2147483647;
    // Resolving, connecting, sending and receiving each get the full value, so a request may last
    // longer than `timeout` in total.
    api.WinHttpSetTimeouts(request, ms, ms, ms, ms);
    DWORD never = 0;
    // Redirects are not followed by the service; a 3xx answer comes back as it is.
    api.WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    DWORD no_cookies = 1;
    api.WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, sizeof no_cookies);
    // Without an identity the option is set to null explicitly, which tells the service to go on
    // without a certificate if a server asks for one.
    if (identity != nullptr)
        api.WinHttpSetOption(request, WINHTTP_OPTION_CLIENT_CERT_CONTEXT,
                             const_cast<CERT_CONTEXT*>(identity->certificate), sizeof(CERT_CONTEXT));
    else
        api.WinHttpSetOption(request, WINHTTP_OPTION_CLIENT_CERT_CONTEXT, nullptr, 0);
    if (!headers.empty()) {
        // Sized once, so no growth leaves a copy of a credential behind.
        std::size_t size = 0;
        // The 4 is the ": " and "\r\n" around each pair.
        for (const auto& [name, value] : headers) size += name.size() + value.wire().size() + 4;
        std::string text;
        text.reserve(size);
        for (const auto& [name, value] : headers) text.append(name).append(": ").append(value.wire()).append("\r\n");
        std::u16string wide = platform::to_wide(text);
        wipe_text(text);
        // A length of -1 makes the service measure the null-terminated text itself. The wide copy
        // is wiped on success and failure alike.
        const BOOL added =
            api.WinHttpAddRequestHeaders(request, wide.c_str(), static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD);
        wipe_text(wide);
        if (added == 0) {
            HttpError error = last_error(api);
            api.WinHttpCloseHandle(request);
            api.WinHttpCloseHandle(connection);
            return std::unexpected(std::move(error));
        }
    }
    // Both handles now belong to the caller. On the error paths above they were closed here,
    // request before connection.
    return OpenedRequest{connection, request};
}

// Also used for codes that WebSocket calls return directly and for those delivered to the status
// callback. The number is kept in the text where several codes share one kind of error or none
// fits: 12152 becomes "winhttp error 12152".
HttpError map_winhttp_error(std::uint32_t code) {
    switch (code) {
        case 12002: return http_error::Timeout{};
        case 12005:
        case 12006: return http_error::BadUrl{fmt::format("winhttp {}", code)};
        case 12007: return http_error::Dns{};
        case 12017: return http_error::Cancelled{};
        case 12029:
        case 12030: return http_error::Connect{};
        case 12037:
        case 12038:
        case 12044:
        case 12045:
        case 12057:
        case 12157:
        case 12175: return http_error::Tls{fmt::format("winhttp secure failure {}", code)};
        default: return http_error::Io{fmt::format("winhttp error {}", code)};
    }
}

}  // namespace yat::http
