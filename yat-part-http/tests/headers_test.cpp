#include <gtest/gtest.h>

#include "yat/part_http/headers.hpp"
#include "yat/part_http/http_error.hpp"

namespace {

using namespace yat::http;

std::vector<std::string> names(const HeaderList& headers) {
    std::vector<std::string> out;
    for (const auto& [n, v] : headers) out.push_back(n);
    return out;
}

TEST(HeaderEdits, RemoveTheirSetInAnyCaseAndKeepTheRestInOrder) {
    HeaderList conditional{{"if-none-match", "a"}, {"X", "1"}, {"IF-MODIFIED-SINCE", "b"}, {"If-Match", "c"}};
    remove_conditional_headers(conditional);
    EXPECT_EQ(names(conditional), (std::vector<std::string>{"X", "If-Match"}));

    HeaderList auth{{"Authorization", "a"}, {"Proxy-Authorization", "b"}, {"AUTHORIZATION", "c"}};
    remove_headers_named(auth, "authorization");
    EXPECT_EQ(names(auth), std::vector<std::string>{"Proxy-Authorization"});

    HeaderList near{{"Content-Lengthx", "1"}, {"Cookie1", "2"}, {"content-type", "3"}, {"cookie", "4"},
                    {"Proxy-authorization", "5"}};
    remove_body_headers(near);
    remove_credential_headers(near);
    EXPECT_EQ(names(near), (std::vector<std::string>{"Content-Lengthx", "Cookie1"}));
}

TEST(HeaderValues, ASecretShowsHiddenAndItsCopiesShareOneWipedBuffer) {
    const std::uint64_t wiped = yat::secret_text_wipe_count();
    {
        RequestHeaderList headers{{"X", "1"}, {"Authorization", HeaderValue::secret(yat::SecretText("Basic dTpw"))}};
        const RequestHeaderList copy = headers;
        EXPECT_EQ(debug_headers(copy), "[X: 1, Authorization: <hidden>]");
        EXPECT_EQ(find_header(copy, "authorization")->wire(), "Basic dTpw");
        // A secret equals only a secret of the same bytes.
        EXPECT_FALSE(*find_header(copy, "authorization") == HeaderValue("Basic dTpw"));
        EXPECT_EQ(copy, headers);
        remove_credential_headers(headers);
        EXPECT_EQ(headers, (RequestHeaderList{{"X", "1"}}));
        EXPECT_EQ(yat::secret_text_wipe_count(), wiped) << "the copy still holds it";
    }
    EXPECT_EQ(yat::secret_text_wipe_count(), wiped + 1);
}

TEST(HeaderEdits, CompareOnlyAsciiLettersWithoutCase) {
    EXPECT_TRUE(header_name_equals("ETag", "ETAG"));
    EXPECT_FALSE(header_name_equals("\xc3\x89tag", "\xc3\xa9tag"));  // É and é differ
    EXPECT_FALSE(header_name_equals("ETag", "ETag "));
    EXPECT_EQ(find_header(HeaderList{{"a", "1"}, {"A", "2"}}, "A"), "1");
}

TEST(TextConversions, MatchTheirByteRules) {
    EXPECT_EQ(ascii_lowercase("AbC-\xc3\x89"), "abc-\xc3\x89");
    EXPECT_EQ(cookie_pair("a", "b=\"c\""), "a=b=\"c\"");
    EXPECT_EQ(wide_text(""), std::u16string(1, u'\0'));
    EXPECT_EQ(wide_text("a\xc3\xa9\xf0\x9f\x98\x80"), (std::u16string{u'a', u'\u00e9', 0xD83D, 0xDE00, 0}));
    EXPECT_EQ(nul_terminated("ab"), std::string("ab\0", 3));
}

TEST(HttpErrorText, ShowsEachVariant) {
    using namespace yat::http::http_error;
    const std::pair<HttpError, std::string> rows[] = {
        {BadUrl{"x y"}, "bad url: x y"},
        {Timeout{}, "request timed out"},
        {Dns{}, "host name resolution failed"},
        {Connect{}, "connection failed"},
        {NetworkRestricted{NetworkRestriction::Cellular}, "network restricted (Cellular)"},
        {Tls{"bad chain"}, "TLS failure: bad chain"},
        {Io{"No such file or directory"}, "No such file or directory"},
        {Cancelled{}, "request cancelled"},
        {Unsupported{}, "not supported on this platform"},
        {TooManyRedirects{}, "too many redirects"},
        {Status{503}, "unexpected status 503"},
        {BodyTooLarge{8388608}, "response exceeds 8388608 bytes"},
    };
    for (const auto& [error, text] : rows) EXPECT_EQ(error.message(), text) << error.debug();
    EXPECT_EQ(HttpError(Io{"a\"b"}).debug(), "Io(\"a\\\"b\")");
    EXPECT_EQ(HttpError(NetworkRestricted{NetworkRestriction::Expensive}).debug(), "NetworkRestricted(Expensive)");
}

}  // namespace
