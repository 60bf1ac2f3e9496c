/*
 * Checks how a client is put together from its configuration, and how requests and their
 * conditional headers are built. An HttpClientConfig goes through build_client, which settles the
 * cookie jar and the source of the transport; snapshot then yields the transport a request would
 * use. A FakeTransport stands in for the network and records what it is sent, which lets the tests
 * tell it from the system transport. The later tests need no client: they compare header lists
 * built by RequestBuilder and with_validators, and the Validators taken from responses.
 */
#include <gtest/gtest.h>

#include "yat/base/secret_text.hpp"
#include "yat/part_http/client.hpp"
#include "yat/part_http/prepare.hpp"
#include "yat/part_http/response.hpp"
#include "yat/part_http_testing/fake_transport.hpp"

namespace {

using namespace yat::http;
using yat::http::testing::FakeTransport;

// Whether a request sent through `through` reaches `fake`.
bool reaches(const std::shared_ptr<Transport>& through, FakeTransport& fake) {
    // Counts recorded requests instead of comparing pointers, so the answer also holds if the
    // transport has been wrapped. The count is read right after send returns, which means the fake
    // must record the request during the call.
    const std::size_t before = fake.requests().size();
    TransportRequest request;
    request.method = "GET";
    request.url = "http://127.0.0.1:9/";  // refused at once should it reach the system transport
    through->send(std::move(request), std::make_shared<yat::http::testing::RecordingSink>());
    return fake.requests().size() == before + 1;
}

TransportCapabilities keeping_cookies() {
    TransportCapabilities c;
    // Flags are indexed by the enumerator's value; the others keep their defaults.
    c.flags[static_cast<std::size_t>(Capability::keeps_cookies)] = 1;
    return c;
}

TEST(BuildClient, DecidesTheJarFromTheSetting) {
    auto plain = std::make_shared<FakeTransport>();
    auto keeper = std::make_shared<FakeTransport>();
    keeper->set_capabilities(keeping_cookies());
    auto shared = std::make_shared<CookieJar>();

    // Takes the transport by value, so the same plain and keeper can be used for several clients.
    const auto jar_of = [](std::shared_ptr<Transport> transport, CookieJarSetting setting) {
        HttpClientConfig config;
        config.transport = std::move(transport);
        config.cookies = std::move(setting);
        return build_client(std::move(config));
    };
    EXPECT_NE(jar_of(plain, cookie_jar_setting::Default{}).cookie_jar(), nullptr);
    const HttpClient kept = jar_of(keeper, cookie_jar_setting::Default{});
    // A transport that keeps cookies itself gets no jar beside it under the default setting, and
    // the settings tell it to go on keeping them.
    EXPECT_EQ(kept.cookie_jar(), nullptr);
    EXPECT_TRUE(kept.transport_settings().transport_keeps_cookies);
    // A jar given by the caller wins over the transport's own cookie keeping: the client uses that
    // very jar, and the settings turn the transport's keeping off.
    EXPECT_EQ(jar_of(keeper, cookie_jar_setting::Shared{shared}).cookie_jar(), shared);
    EXPECT_FALSE(jar_of(keeper, cookie_jar_setting::Shared{shared}).transport_settings().transport_keeps_cookies);
    EXPECT_EQ(jar_of(plain, cookie_jar_setting::Disabled{}).cookie_jar(), nullptr);
    // The default configuration shares a fresh jar.
    EXPECT_NE(build_client(HttpClientConfig{}).cookie_jar(), nullptr);
}

TEST(BuildClient, ADisabledJarNeverSendsCookies) {
    auto transport = std::make_shared<FakeTransport>();
    HttpClientConfig config;
    config.transport = transport;
    config.cookies = cookie_jar_setting::Disabled{};
    const HttpClient client = build_client(std::move(config));
    const auto prepared = prepare_request(client.snapshot("http://e.com/", "GET"), RequestBuilder("http://e.com/"), false);
    ASSERT_TRUE(prepared);
    // The check is made on the prepared headers; nothing is sent.
    EXPECT_FALSE(find_header(prepared->headers, "Cookie"));
}

TEST(BuildClient, ACallersTransportNeverReadsTheEnvironment) {
    auto environment = std::make_shared<NetworkEnvironment>();
    int made = 0;
    // The factory captures the counter by reference, which works because both live until the end
    // of this test. The counter shows whether the factory was ever asked.
    environment->install_factory(std::make_shared<const TransportFactory>([&](const TransportSettings&) {
        ++made;
        return std::make_shared<FakeTransport>();
    }));
    auto own = std::make_shared<FakeTransport>();
    HttpClientConfig config;
    config.transport = own;
    config.environment = environment;
    const HttpClient client = build_client(std::move(config));
    // With both a transport and an environment configured, the transport wins and the client
    // doesn't hold on to the environment. A factory installed there can then have no effect on it.
    EXPECT_EQ(client.environment(), nullptr);
    EXPECT_TRUE(reaches(client.snapshot("http://e.com/", "GET").transport, *own));
    EXPECT_EQ(made, 0);
}

TEST(BuildClient, MakesItsTransportAnewWhenTheFactoryChanges) {
    auto environment = std::make_shared<NetworkEnvironment>();
    HttpClientConfig config;
    config.environment = environment;
    config.first_setting = 1;
    config.connection_limit = 2;
    // Built before a factory is installed. The client has to look the factory up when a snapshot
    // is taken, or the later installs would go unnoticed.
    const HttpClient client = build_client(std::move(config));
    EXPECT_EQ(client.capabilities(), system_capabilities());

    // Without a factory: one system transport, cached.
    TransportCache cache;
    // The same environment and settings give the same transport object on the second call.
    const auto first = cache.resolve(*environment, client.transport_settings());
    EXPECT_EQ(cache.resolve(*environment, client.transport_settings()), first);

    std::vector<TransportSettings> seen;
    auto fake = std::make_shared<FakeTransport>();
    // Keeps the settings of each call, so the number of entries is also the number of times a
    // transport was made.
    environment->install_factory(std::make_shared<const TransportFactory>([&](const TransportSettings& s) {
        seen.push_back(s);
        return fake;
    }));
    EXPECT_TRUE(reaches(client.snapshot("http://e.com/", "GET").transport, *fake));
    EXPECT_TRUE(reaches(client.snapshot("http://e.com/", "GET").transport, *fake));
    // Two snapshots led to one factory call: the transport is kept for as long as the factory
    // stays the same.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].first_setting_inverted);
    EXPECT_EQ(seen[0].connection_limit, 2u);
    // Taking the factory away counts as a change too. The next snapshot drops the fake and goes
    // back to the system transport.
    environment->install_factory(nullptr);
    EXPECT_FALSE(reaches(client.snapshot("http://e.com/", "GET").transport, *fake));
}

TEST(DefaultClient, IsBuiltOnceWithoutCookies) {
    const HttpClient a = default_http_client();
    // Unlike a client built from an empty configuration, which gets a jar of its own.
    EXPECT_EQ(a.cookie_jar(), nullptr);
    EXPECT_FALSE(a.transport_settings().first_setting_inverted);
    EXPECT_EQ(default_http_client().environment(), a.environment());
    EXPECT_EQ(a.environment(), default_network_environment());
}

TEST(RequestBuilder, AppendsHeadersAndCredentials) {
    // Each call appends and none replaces: "X" and "x" both stay, as do the two Authorization
    // headers.
    const RequestBuilder request = RequestBuilder("http://e.com/")
                                       .header("X", "1")
                                       .header("x", "2")
                                       .basic_auth("Aladdin", yat::SecretText("open sesame"))
                                       .bearer_auth(yat::SecretText("t0k"));
    const auto secret = [](const char* text) { return HeaderValue::secret(yat::SecretText(text)); };
    EXPECT_EQ(request.headers, (RequestHeaderList{{"X", "1"},
                                                  {"x", "2"},
                                                  {"Authorization", secret("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==")},
                                                  {"Authorization", secret("Bearer t0k")}}));
    // Its debug form, as the activity log's trace shows it, holds no credential.
    EXPECT_EQ(request.debug(), "GET http://e.com/ [X: 1, x: 2, Authorization: <hidden>, Authorization: <hidden>]");
    EXPECT_EQ(request.method, HttpMethod::Get);
    EXPECT_TRUE(request.allow_expensive_network && request.allow_constrained_network);
    EXPECT_FALSE(request.allow_cellular_network);
    // The joined "user:password" that the header encodes is wiped once encoded.
    const std::uint64_t wiped = yat::secret_text_wipe_count();
    // The count was read just before this call and is compared with greater-than, so the test
    // doesn't depend on how many wipes one encoding takes.
    EXPECT_EQ(basic_credentials("Aladdin", "open sesame").view(), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_GT(yat::secret_text_wipe_count(), wiped);
    const std::string_view names[] = {"GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS", "PROPFIND",
                                      "PROPPATCH", "MKCOL", "COPY", "MOVE", "LOCK", "UNLOCK", "REPORT"};
    // The enumerator's number is the index, so the list must follow the order of HttpMethod from
    // zero. A new method needs an entry in the list and a higher bound here.
    for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(method_name(static_cast<HttpMethod>(i)), names[i]);
}

TEST(Validators, MakeConditionalRequestsOfGetAndHeadOnly) {
    // The blanks around the tag are there to be trimmed; the expected header holds just the quoted
    // tag.
    const Validators both{"  \"v1\" ", "Wed, 09 Jun 2021 10:18:14 GMT"};
    const RequestBuilder put = RequestBuilder("http://e.com/", HttpMethod::Put).header("If-None-Match", "*");
    // A PUT comes back unchanged, and the If-None-Match set by its caller survives.
    EXPECT_EQ(with_validators(put, both).headers, put.headers);

    const RequestBuilder get = RequestBuilder("http://e.com/").header("if-none-match", "old").header("X", "1");
    // The old conditional header is removed whatever its case, other headers keep their place, and
    // the new ones go to the end.
    EXPECT_EQ(with_validators(get, both).headers,
              (RequestHeaderList{{"X", "1"}, {"If-None-Match", "\"v1\""}, {"If-Modified-Since", both.last_modified.value()}}));
    // Empty validators still remove the old conditional header, so a stale tag can't be sent by
    // accident.
    EXPECT_EQ(with_validators(get, {}).headers, (RequestHeaderList{{"X", "1"}}));

    // The first is one byte over the limit of 8192, the second holds a line break. Either is
    // treated as if it were absent.
    const Validators unusable{std::string(8193, 'a'), "a\nb"};
    EXPECT_EQ(with_validators(get, unusable).headers, (RequestHeaderList{{"X", "1"}}));
    EXPECT_TRUE(validators_is_empty(unusable));
    // Exactly 8192 bytes are still accepted, and so are bytes past ASCII. A DEL byte is not, and a
    // lone blank is empty once trimmed.
    EXPECT_FALSE(validators_is_empty({std::string(8192, 'a'), std::nullopt}));
    EXPECT_FALSE(validators_is_empty({"\xc3\xa9", std::nullopt}));
    EXPECT_TRUE(validators_is_empty({"\x7f", " "}));
}

TEST(Validators, FollowTheResponseStatus) {
    const Validators previous{"\"old\"", "Mon, 01 Jan 2024 00:00:00 GMT"};
    const auto response = [](std::uint16_t status, HeaderList headers) {
        CollectedResponse r;
        r.status = status;
        r.headers = std::move(headers);
        return r;
    };
    // A 304 updates just what it carries: the new date is taken, trimmed, and the old tag stays.
    EXPECT_EQ(validators_from_response(previous, response(304, {{"Last-Modified", " new "}})),
              (Validators{"\"old\"", "new"}));
    // An error status leaves the validators alone, whatever tag it brings. A 200 or 204 replaces
    // both, so a header it lacks clears the old value. Of two ETag headers the first counts.
    EXPECT_EQ(validators_from_response(previous, response(404, {{"ETag", "\"x\""}})), previous);
    EXPECT_EQ(validators_from_response(previous, response(200, {})), Validators{});
    EXPECT_EQ(validators_from_response(previous, response(204, {{"ETAG", "\"n\""}, {"etag", "\"second\""}})),
              (Validators{"\"n\"", std::nullopt}));
    EXPECT_EQ(header_lookup(response(200, {{"ETag", "v"}}), "ETAG"), "v");
    HttpResponse head{200, {{"Content-Length", "3"}}, "http://e.com/", 3};
    EXPECT_EQ(header_list_lookup(head, "content-length"), "3");
    // A missing header gives nullopt, not an empty string.
    EXPECT_EQ(header_list_lookup(head, "etag"), std::nullopt);
}

}  // namespace
