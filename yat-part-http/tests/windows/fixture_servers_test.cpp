// The client and the system transport against servers CTest starts for these
// tests: Apache over HTTPS (h2, Basic, Digest, redirects, cookies) and the python
// ssl servers (a client certificate required; a leaf naming only 127.0.0.1).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "client_fetch.hpp"
#include "windows/winhttp_transport.hpp"
#include "yat/part_http/client.hpp"
#include "yat/part_http/response.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/test_servers.hpp"

namespace {

using namespace yat::http;
using yat::http::testing::fetch;

class ApacheTest : public yat::reactive::testing::LoopTest {};

// Every answer the credential hook gave, and the requests it was asked.
struct CredentialScript {
    // Guards both vectors while the hook runs. It is released before the responder is answered, so
    // whatever the answer sets off does not run under this lock.
    std::mutex mutex;
    std::vector<std::string> asked;  // "<scheme> <realm> <attempts>"
    std::vector<AuthAnswer> answers;

    // The hook captures this, so the script must outlive the client that holds the hook. Declaring
    // the script before the client, as the test below does, gives that order of destruction.
    std::shared_ptr<CredentialHook> hook() {
        return std::make_shared<CredentialHook>([this](const CredentialRequest& request, Responder responder) {
            // Cancel stands when the prepared answers run out, so an unexpected further challenge
            // ends the questions instead of repeating them.
            AuthAnswer answer = auth_answer::Cancel{};
            {
                std::lock_guard lock(mutex);
                const char* scheme = std::holds_alternative<auth_scheme::Basic>(request.scheme)    ? "basic"
                                     : std::holds_alternative<auth_scheme::Digest>(request.scheme) ? "digest"
                                                                                                    : "other";
                // One entry looks like "basic yat-basic 0"; a request without a realm is written
                // with "-" in its place.
                asked.push_back(std::string(scheme) + " " + request.realm.value_or("-") + " " +
                                std::to_string(request.attempts));
                if (!answers.empty()) {
                    answer = std::move(answers.front());
                    answers.erase(answers.begin());
                }
            }
            responder.answer(std::move(answer));
        });
    }
};

auth_answer::Password password(const std::string& user, const std::string& secret) {
    return auth_answer::Password{user, yat::SecretText(secret)};
}

YAT_LOOP_TEST(ApacheTest, SpeaksH2) {
    YAT_FIXTURE_SERVER_OR_SKIP(apache, "apache");
    // Set before the client is built, so that the certificate file the fixture names is in place
    // for the first connection; the guard stays in scope until the test ends.
    yat::testing::EnvGuard trust("SSL_CERT_FILE", apache.at("SSL_CERT_FILE"));
    const HttpClient client = build_client({});
    const auto fetched = fetch(loop, client, RequestBuilder(apache.at("URL") + "/hello.txt"));
    ASSERT_TRUE(fetched) << fetched.error().debug();
    EXPECT_EQ(fetched->status, 200);
    EXPECT_EQ(fetched->body, "hello from apache\n");
    ASSERT_TRUE(fetched->info);
    EXPECT_EQ(fetched->info->protocol, "h2");
}

YAT_LOOP_TEST(ApacheTest, AnswersBasicAndDigestThroughTheCredentialHook) {
    YAT_FIXTURE_SERVER_OR_SKIP(apache, "apache");
    yat::testing::EnvGuard trust("SSL_CERT_FILE", apache.at("SSL_CERT_FILE"));
    struct Case {
        const char* path;
        std::string user, secret, asked, body;
    };
    const Case cases[] = {
        {"/basic/secret.txt", apache.at("BASIC_USER"), apache.at("BASIC_PASSWORD"), "basic yat-basic", "basic secret\n"},
        // The server offers MD5 with qop "auth" only: being let in shows that answer.
        {"/digest/secret.txt", apache.at("DIGEST_USER"), apache.at("DIGEST_PASSWORD"),
         "digest " + apache.at("DIGEST_REALM"), "digest secret\n"},
    };
    // Each case gets its own script and client, so credentials kept from the Basic case cannot
    // answer the Digest one.
    for (const auto& c : cases) {
        CredentialScript script;
        // A wrong password first: the server challenges again and the hook is asked once more.
        script.answers.push_back(password(c.user, "wrong"));
        // The hook takes answers from the front, so the wrong password must be pushed before the
        // right one.
        script.answers.push_back(password(c.user, c.secret));
        HttpClientConfig config;
        config.credential_hook = script.hook();
        const HttpClient client = build_client(std::move(config));
        const auto fetched = fetch(loop, client, RequestBuilder(apache.at("URL") + c.path));
        ASSERT_TRUE(fetched) << c.path << ": " << fetched.error().debug();
        EXPECT_EQ(fetched->status, 200) << c.path;
        EXPECT_EQ(fetched->body, c.body);
        // Two questions for the same scheme and realm, with attempts rising from 0 to 1, show that
        // the wrong password was really tried and refused.
        EXPECT_EQ(script.asked, (std::vector<std::string>{c.asked + " 0", c.asked + " 1"}));

        // The answer that worked is kept: the next request needs no question.
        const auto again = fetch(loop, client, RequestBuilder(apache.at("URL") + c.path));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 200) << c.path;
        // Still the two questions from the first fetch. The script is empty by now, so a third
        // question would have been answered with Cancel.
        EXPECT_EQ(script.asked.size(), 2u) << c.path;
    }
}

YAT_LOOP_TEST(ApacheTest, FollowsRedirectsButCarriesNoBodyToAnotherOrigin) {
    YAT_FIXTURE_SERVER_OR_SKIP(apache, "apache");
    yat::testing::EnvGuard trust("SSL_CERT_FILE", apache.at("SSL_CERT_FILE"));
    const HttpClient client = build_client({});
    const std::string url = apache.at("URL");
    // The port is the same, but the host is written as localhost; the changed host name alone
    // makes this another origin.
    const std::string other_origin = "https://localhost:" + apache.at("PORT");

    // 301 then 302, to the same origin.
    const auto chained = fetch(loop, client, RequestBuilder(url + "/redirect/twice"));
    ASSERT_TRUE(chained) << chained.error().debug();
    EXPECT_EQ(chained->status, 200);
    // The reported URL is the one that finally answered, not the one that was requested.
    EXPECT_EQ(chained->url, url + "/hello.txt");
    EXPECT_EQ(chained->body, "hello from apache\n");

    // A 307 to another origin: followed without a body, left to the caller with one.
    const auto get = fetch(loop, client, RequestBuilder(url + "/redirect/cross"));
    ASSERT_TRUE(get) << get.error().debug();
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(get->url, other_origin + "/hello.txt");

    // A 307 keeps the method and body, so following it would hand the five bytes to the other
    // origin. The client returns the redirect itself instead, with the original URL and the
    // Location header, and the caller can decide.
    const auto put = fetch(loop, client,
                           RequestBuilder(url + "/redirect/cross", HttpMethod::Put)
                               .body_bytes(std::make_shared<std::vector<std::uint8_t>>(5, 'x')));
    ASSERT_TRUE(put) << put.error().debug();
    EXPECT_EQ(put->status, 307);
    EXPECT_EQ(put->url, url + "/redirect/cross");
    EXPECT_EQ(put->header("Location"), other_origin + "/hello.txt");
}

YAT_LOOP_TEST(ApacheTest, ReturnsTheCookieTheServerSet) {
    YAT_FIXTURE_SERVER_OR_SKIP(apache, "apache");
    yat::testing::EnvGuard trust("SSL_CERT_FILE", apache.at("SSL_CERT_FILE"));
    const HttpClient client = build_client({});
    const std::string url = apache.at("URL");
    // Asked before any cookie is set, as the baseline. The echo path reports the request's cookies
    // in a response header, and "(none)" is what Fetched::header gives when that header is
    // missing.
    const auto before = fetch(loop, client, RequestBuilder(url + "/cookie/echo"));
    ASSERT_TRUE(before) << before.error().debug();
    EXPECT_EQ(before->header("Cookie"), "(none)");
    const auto set = fetch(loop, client, RequestBuilder(url + "/cookie/set"));
    ASSERT_TRUE(set) << set.error().debug();
    // The caller still sees the full Set-Cookie header although the client also keeps the cookie.
    EXPECT_EQ(set->header("Set-Cookie"), "yat-session=s1; Path=/cookie; Secure; HttpOnly");
    const auto echoed = fetch(loop, client, RequestBuilder(url + "/cookie/echo"));
    ASSERT_TRUE(echoed) << echoed.error().debug();
    // Only the name and value go back to the server; Path, Secure and HttpOnly stay with the
    // client. The path /cookie covers /cookie/echo, and the same client must make both requests,
    // since it holds the cookie.
    EXPECT_EQ(echoed->header("Cookie"), "yat-session=s1");
}

// ---- The python ssl servers, through the transport ------------------------------------------

using yat::http::testing::RecordingSink;

// Blocks the calling thread until the exchange has ended either way, so callers can inspect the
// sink without further waiting. It needs no loop because it uses the transport directly.
std::shared_ptr<RecordingSink> run_to_end(Transport& transport, std::string url) {
    TransportRequest request;
    request.method = "GET";
    request.url = std::move(url);
    request.timeout = yat::Duration::from_seconds(30);
    auto sink = std::make_shared<RecordingSink>();
    // The credits are granted up front so that the body does not stall waiting for a reader. The
    // returned handle is dropped after this statement, and the exchange still runs to its end.
    transport.send(std::move(request), sink)->grant_read_credits(1000);
    for (std::size_t n = 1;; ++n) {
        // Waits for one more event on each pass. Starting at 1 means there is an event to look at
        // when back() is called.
        sink->wait_for(n);
        const auto kinds = sink->kinds();
        if (kinds.back() == "finished" || kinds.back() == "failed") return sink;
    }
}

// Joins the chunks in the order they arrived, so the result does not depend on how the transport
// split the body; without chunks it is empty.
std::string body_text(const RecordingSink& sink) {
    std::string out;
    for (const auto& e : sink.events())
        if (const auto* c = std::get_if<transport_event::BodyChunk>(&e)) out.append(c->bytes.begin(), c->bytes.end());
    return out;
}

// Gives the first failure recorded, or nullopt when the exchange finished normally.
std::optional<HttpError> failure_of(const RecordingSink& sink) {
    for (const auto& e : sink.events())
        if (const auto* f = std::get_if<transport_event::Failed>(&e)) return f->error;
    return std::nullopt;
}

TEST(PythonTlsServers, TakeTheClientIdentityAndCheckTheName) {
    YAT_FIXTURE_SERVER_OR_SKIP(tls, "tls");
    yat::testing::EnvGuard trust("SSL_CERT_FILE", tls.at("SSL_CERT_FILE"));
    std::ifstream in(tls.at("CLIENT_P12"), std::ios::binary);
    auto archive = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                               std::istreambuf_iterator<char>());
    TransportSettings with_identity;
    with_identity.identity =
        ClientIdentity{archive, std::make_shared<const yat::SecretText>(tls.at("CLIENT_P12_PASSWORD"))};
    // The two transports differ only in the identity, so a different outcome at the same URL comes
    // down to the client certificate.
    const auto identified = open_winhttp_transport(with_identity, winhttp_api());
    const auto plain = open_winhttp_transport({}, winhttp_api());

    const auto accepted = run_to_end(*identified, tls.at("CLIENT_CERT_URL"));
    // value_or supplies a stand-by error because failure_of may return nullopt, which has no debug
    // text to print.
    ASSERT_EQ(accepted->kinds().back(), "finished") << failure_of(*accepted).value_or(http_error::Io{""}).debug();
    EXPECT_EQ(body_text(*accepted), "client yat-test-client");
    // The counterpart to the accepted request: without an identity the same URL must fail, which
    // proves that the server insists on one.
    EXPECT_EQ(run_to_end(*plain, tls.at("CLIENT_CERT_URL"))->kinds().back(), "failed");

    EXPECT_EQ(body_text(*run_to_end(*plain, tls.at("IP_ONLY_URL"))), "hello");
    EXPECT_EQ(failure_of(*run_to_end(*plain, "https://localhost:" + tls.at("IP_ONLY_PORT") + "/")),
              HttpError(http_error::Tls{"winhttp secure failure 12038"}));
}

}  // namespace
