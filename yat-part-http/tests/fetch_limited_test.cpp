// Whole responses within a limit: declared and streamed lengths, bodiless replies.
#include <gtest/gtest.h>

#include "yat/core/task/executor.hpp"
#include "yat/part_http/fetch_limited.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace {

using namespace yat::http;
using yat::http::testing::FakeTransport;
using yat::http::testing::Script;
namespace ev = yat::http::transport_event;

class FetchLimitedTest : public yat::reactive::testing::LoopTest {
public:
    std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
    ~FetchLimitedTest() override { fake->wait_for_deliveries(); }

    CollectedOutcome fetch(yat::reactive::testing::ManualLoop& loop, RequestBuilder request, std::uint64_t limit) {
        HttpClientConfig config;
        config.transport = fake;
        const HttpClient client = build_client(std::move(config));
        std::optional<CollectedOutcome> out;
        yat::core::spawn_local([](yat::core::Task<CollectedOutcome> t, std::optional<CollectedOutcome>* o)
                                   -> yat::core::Task<> { o->emplace(co_await std::move(t)); }(
                                   fetch_limited(client, std::move(request), limit), &out));
        loop.run_until([&] { return out.has_value(); });
        return std::move(*out);
    }
};

Script reply(std::uint16_t status, std::optional<std::uint64_t> declared, std::vector<std::string> chunks) {
    Script script;
    script.events.push_back(ev::ResponseHead{status, {{"ETag", "\"e\""}}, {}, declared});
    for (std::string& chunk : chunks) script.events.push_back(ev::BodyChunk{{chunk.begin(), chunk.end()}});
    script.events.push_back(ev::Info{});
    script.events.push_back(ev::Finished{});
    return script;
}

YAT_LOOP_TEST(FetchLimitedTest, KeepsBodiesWithinTheLimit) {
    struct Case {
        const char* name;
        std::uint16_t status;
        std::optional<std::uint64_t> declared;
        std::vector<std::string> chunks;
        HttpMethod method;
        const char* expected;  // the body, or the error's debug form
    };
    const std::vector<Case> cases = {
        {"exact", 200, 4, {"ab", "cd"}, HttpMethod::Get, "abcd"},
        {"declared", 200, 5, {}, HttpMethod::Get, "BodyTooLarge { limit: 4 }"},
        {"streamed", 200, std::nullopt, {"abc", "de"}, HttpMethod::Get, "BodyTooLarge { limit: 4 }"},
        {"not-modified", 304, 100, {}, HttpMethod::Get, ""},
        {"no-content", 204, 100, {}, HttpMethod::Get, ""},
        {"head", 200, 100, {}, HttpMethod::Head, ""},
    };
    for (const Case& c : cases) {
        const std::string url = std::string("https://fetch.test/") + c.name;
        self.fake->script(url, reply(c.status, c.declared, c.chunks));
        const CollectedOutcome r = self.fetch(loop, RequestBuilder(url, c.method), 4);
        if (!r) {
            EXPECT_EQ(r.error().debug(), c.expected) << c.name;
            continue;
        }
        EXPECT_EQ(std::string(r->body.begin(), r->body.end()), c.expected) << c.name;
        EXPECT_EQ(r->status, c.status) << c.name;
        EXPECT_EQ(header_lookup(*r, "etag"), "\"e\"") << c.name;
    }
    // A failure before the head is the transport's.
    const CollectedOutcome unscripted = self.fetch(loop, RequestBuilder("https://fetch.test/none"), 4);
    ASSERT_FALSE(unscripted);
    EXPECT_EQ(unscripted.error().debug(), "Connect");
}

}  // namespace
