#include <dirent.h>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "yat/part_http/prepare.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/spec/date.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/web/url.hpp"

namespace {

using namespace yat::http;
using yat::http::testing::FakeTransport;

struct Fixture {
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    ClientSnapshot client = [this] {
        ClientSnapshot snapshot;
        snapshot.request_timeout = yat::Duration::from_seconds(30);
        snapshot.transport = transport;
        return snapshot;
    }();
};

std::string read_all(BodyReader& reader) {
    std::string out;
    std::uint8_t buffer[7];  // small, so reads cross segment ends
    for (;;) {
        auto n = reader.read(buffer);
        EXPECT_TRUE(n.has_value());
        if (!n || *n == 0) return out;
        out.append(reinterpret_cast<char*>(buffer), *n);
    }
}

std::size_t open_files() {
    std::size_t count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
    return count;
}

TEST(PrepareRequest, ChecksTheUrlAndHandsOverItsNormalForm) {
    Fixture f;
    struct Row {
        std::string_view url;
        bool websocket;
        std::optional<std::string_view> prepared;  // none: BadUrl with the caller's text
    };
    const Row rows[] = {
        {"  HTTP://Example.COM:80/a b  ", false, "http://example.com/a%20b"},
        {"https://example.com:443", false, "https://example.com/"},
        {"  not a url  ", false, std::nullopt},
        {"ftp://example.com/", false, std::nullopt},
        {"ws://example.com/", false, std::nullopt},
        {"wss://example.com/", false, std::nullopt},
        {"wss://example.com/", true, "wss://example.com/"},
        {"https://example.com/", true, std::nullopt},
        {"mailto:a@example.com", false, std::nullopt},
        // a user name or password in the URL: refused, and never repeated
        {"https://ana:hunter2@example.com/", false, std::nullopt},
        {"https://ana@example.com/", false, std::nullopt},
        {"wss://:hunter2@example.com/", true, std::nullopt},
        {"https://@example.com/", false, "https://example.com/"},
        {"https:\t//ana:hunter2@127.0.0.1:9/x", false, std::nullopt},
        {"ht\ttps://ana:hunter2@127.0.0.1:9/x", false, std::nullopt},
        {"https:/\n/ana:hunter2@127.0.0.1:9/x", false, std::nullopt},
        {"https\r://ana:hunter2@127.0.0.1:9/x", false, std::nullopt},
        {"https://ana:hunter2@exa mple.com/", false, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto prepared = prepare_request(f.client, RequestBuilder(std::string(row.url)), row.websocket);
        if (row.prepared) {
            ASSERT_TRUE(prepared) << row.url;
            EXPECT_EQ(prepared->url, *row.prepared);
        } else {
            ASSERT_FALSE(prepared) << row.url;
            EXPECT_EQ(prepared.error(), HttpError(http_error::BadUrl{yat::web::without_userinfo(row.url)}));
            for (const std::string& text : {prepared.error().message(), prepared.error().debug()}) {
                EXPECT_EQ(text.find("ana"), std::string::npos) << text;
                EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
            }
        }
    }
}

// However a URL with a password is spelt (tabs, line breaks, controls and spaces
// anywhere, any scheme and slashes), neither the refusal's text nor its debug form
// repeats the password.
RC_GTEST_PROP(PrepareRequest, NoSpellingRepeatsAPassword, ()) {
    Fixture f;
    const std::string password =
        "Zq" + *rc::gen::container<std::string>(*rc::gen::inRange(6, 12), rc::gen::inRange('A', 'Z'));
    const std::string scheme = *rc::gen::element<std::string>("https", "HTTP", "wss", "ftp", "file", "foo", "");
    const std::string slashes = *rc::gen::container<std::string>(*rc::gen::inRange(0, 4), rc::gen::element('/', '\\'));
    const std::string tail = *rc::gen::element<std::string>("127.0.0.1:9/x", "h/a@b", "[::1]/", "exa mple/", "h?q@r");
    std::string url = (scheme.empty() ? "" : scheme + ":") + slashes + "ana:" + password + "@" + tail;
    const auto inserts = *rc::gen::container<std::vector<std::pair<std::size_t, char>>>(
        rc::gen::pair(rc::gen::arbitrary<std::size_t>(), rc::gen::element('\t', '\n', '\r', ' ', '\x01', '\x1f')));
    for (const auto& [at, c] : inserts) url.insert(url.begin() + static_cast<std::ptrdiff_t>(at % (url.size() + 1)), c);
    const auto prepared = prepare_request(f.client, RequestBuilder(url), false);
    RC_ASSERT(!prepared);
    for (const std::string& text : {prepared.error().message(), prepared.error().debug()}) {
        RC_ASSERT(text.find(password) == std::string::npos);
    }
}

TEST(PrepareRequest, AsksTheNetworkOnlyWhenItMatters) {
    struct Row {
        std::string_view url;
        bool allow_expensive, allow_constrained;
        NetworkStatus status;
        std::optional<NetworkRestriction> refused;
        std::size_t asked;
    };
    using T = TriState;
    const Row rows[] = {
        {"http://example.com/", true, true, {T::Yes, T::Yes}, {}, 0},
        {"http://example.com/", false, true, {T::Yes, T::No}, NetworkRestriction::Expensive, 1},
        {"http://example.com/", true, false, {T::Yes, T::Yes}, NetworkRestriction::Constrained, 1},
        {"http://example.com/", false, false, {T::Undetermined, T::Undetermined}, {}, 1},
        {"http://example.com/", false, false, {T::No, T::No}, {}, 1},
        {"http://LOCALHOST./", false, false, {T::Yes, T::Yes}, {}, 0},
        {"http://127.1.2.3/", false, false, {T::Yes, T::Yes}, {}, 0},
        {"http://0x7f.1/", false, false, {T::Yes, T::Yes}, {}, 0},
        {"http://[::1]/", false, false, {T::Yes, T::Yes}, {}, 0},
        {"http://[::ffff:127.0.0.1]/", false, true, {T::Yes, T::Yes}, NetworkRestriction::Expensive, 1},
        {"http://localhost.example/", false, true, {T::Yes, T::Yes}, NetworkRestriction::Expensive, 1},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.transport->set_network_status(row.status);
        RequestBuilder request{std::string(row.url)};
        request.allow_expensive_network = row.allow_expensive;
        request.allow_constrained_network = row.allow_constrained;
        request.allow_cellular_network = true;
        const auto prepared = prepare_request(f.client, request, false);
        EXPECT_EQ(f.transport->network_status_calls(), row.asked) << row.url;
        if (row.refused) {
            ASSERT_FALSE(prepared) << row.url;
            EXPECT_EQ(prepared.error(), HttpError(http_error::NetworkRestricted{*row.refused})) << row.url;
        } else {
            ASSERT_TRUE(prepared) << row.url;
            EXPECT_EQ(prepared->allow_expensive, row.allow_expensive);
            EXPECT_EQ(prepared->allow_constrained, row.allow_constrained);
            EXPECT_TRUE(prepared->allow_cellular);
        }
    }
}

TEST(PrepareRequest, MergesDefaultHeadersAndCopiesTheRest) {
    Fixture f;
    f.client.default_headers = {{"Accept", "*/*"}, {"User-Agent", "yat"}, {"X-Two", "d"}};
    RequestBuilder request = RequestBuilder("http://example.com/", HttpMethod::Propfind)
                                 .header("accept", "text/plain")
                                 .header("X-Two", "1")
                                 .header("X-Two", "2");
    request.websocket_protocols = {"chat"};
    request.hint_code = 7;
    request.hint_value = 0.5f;
    request.timeout = yat::Duration::from_millis(1500);
    const auto prepared = prepare_request(f.client, request, false);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->headers,
              (RequestHeaderList{{"User-Agent", "yat"}, {"accept", "text/plain"}, {"X-Two", "1"}, {"X-Two", "2"}}));
    EXPECT_EQ(prepared->method, "PROPFIND");
    EXPECT_EQ(prepared->websocket_protocols, std::vector<std::string>{"chat"});
    EXPECT_EQ(prepared->hint_code, 7u);
    EXPECT_EQ(prepared->hint_value, 0.5f);
    EXPECT_EQ(prepared->timeout, yat::Duration::from_millis(1500));
    EXPECT_EQ(prepare_request(f.client, RequestBuilder("http://example.com/"), false)->timeout,
              yat::Duration::from_seconds(30));
}

TEST(PrepareRequest, AddsTheJarsCookiesUnlessTheRequestHasItsOwn) {
    yat::spec::set_wall_clock_source([]() noexcept -> std::int64_t { return 1800000000000; });
    Fixture f;
    f.client.jar = std::make_shared<CookieJar>();
    f.client.jar->update(*yat::web::Url::parse("http://example.com/"), {{"Set-Cookie", "a=1"}});
    EXPECT_EQ(prepare_request(f.client, RequestBuilder("http://example.com/"), false)->headers,
              (RequestHeaderList{{"Cookie", "a=1"}}));
    EXPECT_EQ(prepare_request(f.client, RequestBuilder("http://example.com/").header("COOKIE", "mine"), false)->headers,
              (RequestHeaderList{{"COOKIE", "mine"}}));
    f.client.default_headers = {{"cookie", "default"}};
    EXPECT_EQ(prepare_request(f.client, RequestBuilder("http://example.com/"), false)->headers,
              (RequestHeaderList{{"cookie", "default"}}));
    EXPECT_EQ(prepare_request(f.client, RequestBuilder("http://other.com/"), false)->headers.size(), 1u);
    yat::spec::set_wall_clock_source(nullptr);
}

TEST(PrepareRequest, SharesBytesAndStreamsAndSizesFiles) {
    Fixture f;
    yat::testing::TempDir dir;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(3, 'x');
    const auto shared = prepare_request(f.client, RequestBuilder("http://e.com/").body_bytes(bytes), false);
    EXPECT_EQ(std::get<transport_body::Bytes>(shared->body).bytes, bytes);

    RequestBuilder file_request("http://e.com/");
    file_request.body = request_body::File{dir.write("body.bin", "12345").string(), 1};
    const auto file = prepare_request(f.client, file_request, false);
    ASSERT_TRUE(file);
    EXPECT_EQ(std::get<transport_body::File>(file->body).length, 5u);
    EXPECT_EQ(std::get<transport_body::File>(file->body).flag, 1);

    file_request.body = request_body::File{(dir.path() / "missing").string(), 0};
    EXPECT_EQ(prepare_request(f.client, file_request, false).error(),
              HttpError(http_error::Io{"No such file or directory"}));
}

TEST(PrepareRequest, BuildsMultipartBodiesByteForByte) {
    Fixture f;
    yat::testing::TempDir dir;
    RequestBuilder request("http://e.com/", HttpMethod::Post);
    request.body = request_body::Multipart{
        "BOUND",
        {
            MultipartPart{"a\"b\\c", std::nullopt, std::nullopt, std::vector<std::uint8_t>{'h', 'i'}},
            MultipartPart{"file", "r\"e.txt", "text/plain", dir.write("part.txt", "file body")},
        }};
    const auto prepared = prepare_request(f.client, request, false);
    ASSERT_TRUE(prepared);
    const std::string expected =
        "--BOUND\r\nContent-Disposition: form-data; name=\"a\\\"b\\\\c\"\r\n\r\nhi\r\n"
        "--BOUND\r\nContent-Disposition: form-data; name=\"file\"; filename=\"r\\\"e.txt\"\r\n"
        "Content-Type: text/plain\r\n\r\nfile body\r\n"
        "--BOUND--\r\n";
    const auto& stream = std::get<transport_body::Stream>(prepared->body);
    EXPECT_EQ(stream.length, expected.size());
    EXPECT_EQ(read_all(*stream.reader->take()), expected);
    EXPECT_EQ(stream.reader->take(), nullptr);  // sent once only
    EXPECT_EQ(prepared->headers, (RequestHeaderList{{"Content-Type", "multipart/form-data; boundary=BOUND"}}));

    // No parts: the closing line alone. A caller's content type stays.
    request.body = request_body::Multipart{"xyz", {}};
    const auto empty = prepare_request(f.client, std::move(request).header("content-type", "mine"), false);
    ASSERT_TRUE(empty);
    EXPECT_EQ(std::get<transport_body::Stream>(empty->body).length, 3u + 6u);
    EXPECT_EQ(read_all(*std::get<transport_body::Stream>(empty->body).reader->take()), "--xyz--\r\n");
    EXPECT_EQ(empty->headers, (RequestHeaderList{{"content-type", "mine"}}));
}

TEST(PrepareRequest, TakesBoundariesOfOneToSeventyMimeCharactersQuotedWhenNeeded) {
    Fixture f;
    struct Row {
        std::string boundary;
        std::optional<std::string> content_type;  // none: refused
    };
    const Row rows[] = {
        {"b", "multipart/form-data; boundary=b"},
        {std::string(70, 'x'), "multipart/form-data; boundary=" + std::string(70, 'x')},
        {"a'b+c_d-e.f", "multipart/form-data; boundary=a'b+c_d-e.f"},
        {"a b", "multipart/form-data; boundary=\"a b\""},
        {"(x),/:=?", "multipart/form-data; boundary=\"(x),/:=?\""},
        {"", std::nullopt},
        {std::string(71, 'x'), std::nullopt},
        {"ends ", std::nullopt},
        {"a\"b", std::nullopt},
        {"a;b", std::nullopt},
        {"a\\b", std::nullopt},
        {"x\r\nInjected: 1", std::nullopt},
        {"caf\xC3\xA9", std::nullopt},
    };
    for (const Row& row : rows) {
        RequestBuilder request("http://e.com/", HttpMethod::Post);
        request.body = request_body::Multipart{row.boundary, {}};
        const auto prepared = prepare_request(f.client, request, false);
        if (!row.content_type) {
            ASSERT_FALSE(prepared) << row.boundary;
            EXPECT_EQ(prepared.error(),
                      HttpError(http_error::Io{"the multipart boundary is not 1 to 70 permitted characters"}));
            continue;
        }
        ASSERT_TRUE(prepared) << row.boundary;
        EXPECT_EQ(prepared->headers, (RequestHeaderList{{"Content-Type", *row.content_type}}));
    }
}

TEST(PrepareRequest, AMissingPartFileFailsAndClosesWhatWasOpened) {
    Fixture f;
    yat::testing::TempDir dir;
    RequestBuilder request("http://e.com/", HttpMethod::Post);
    request.body = request_body::Multipart{
        "b",
        {MultipartPart{"one", std::nullopt, std::nullopt, dir.write("one.txt", "1")},
         MultipartPart{"two", std::nullopt, std::nullopt, dir.path() / "missing.txt"}}};
    const std::size_t before = open_files();
    EXPECT_EQ(prepare_request(f.client, request, false).error(), HttpError(http_error::Io{"No such file or directory"}));
    EXPECT_EQ(open_files(), before);
}

}  // namespace

namespace {

TEST(PrepareRequest, RefusesTextsThatWouldAddHeaderLines) {
    Fixture f;
    const HttpError bad_header = http_error::Io{"the request has an invalid header"};
    const std::pair<std::string, std::string> headers[] = {
        {"X-A", "v\r\nInjected: 1"}, {"X-A", "v\nx"}, {"X-A", std::string("v\0x", 3)},
        {"X A", "v"},                {"X:A", "v"},    {"", "v"},
    };
    for (const auto& [name, value] : headers) {
        const auto prepared = prepare_request(f.client, RequestBuilder("http://e.com/").header(name, value), false);
        ASSERT_FALSE(prepared) << name;
        EXPECT_EQ(prepared.error(), bad_header) << name;
    }
    // A default header is checked as well.
    f.client.default_headers = {{"X-D", "a\rb"}};
    EXPECT_FALSE(prepare_request(f.client, RequestBuilder("http://e.com/"), false));

    Fixture g;
    const HttpError bad_part = http_error::Io{"the multipart body has an invalid part header"};
    for (int field = 0; field < 3; ++field) {
        request_body::Multipart body{"b0undary", {MultipartPart{"f", "a.txt", "text/plain", std::vector<std::uint8_t>{}}}};
        MultipartPart& part = body.parts[0];
        const std::string broken = "x\r\nInjected: 1";
        if (field == 0) part.field_name = broken;
        if (field == 1) part.file_name = broken;
        if (field == 2) part.content_type = broken;
        RequestBuilder request("http://e.com/", HttpMethod::Post);
        request.body = std::move(body);
        const auto prepared = prepare_request(g.client, request, false);
        ASSERT_FALSE(prepared) << field;
        EXPECT_EQ(prepared.error(), bad_part) << field;
    }
}

}  // namespace
