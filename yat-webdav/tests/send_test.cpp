// Sending through a scripted transport: transport failures and their retries,
// reply lengths a real server would not send, and what a dropped request leaves.
#include <gtest/gtest.h>

#include "dav_test_support.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/part_http_testing/manual_network_clock.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/webdav/client.hpp"

namespace {

using namespace yat::webdav;
using yat::Duration;
using yat::http::testing::FakeTransport;
using yat::http::testing::ManualNetworkClock;
using yat::http::testing::Script;
using yat::webdav::testing::error_of;
using yat::webdav::testing::run_to_end;
using yat::webdav::testing::StringSink;
namespace ev = yat::http::transport_event;
namespace he = yat::http::http_error;

constexpr const char* fake_base = "https://dav.test/dav/";

// The script holds no response head, so the request ends in the error before any status is known.
Script failing(yat::http::HttpError error) { return Script{{ev::Failed{std::move(error)}}}; }

Script reply(std::uint16_t status, yat::http::HeaderList headers, std::vector<std::string> chunks) {
    return yat::http::testing::simple_response(status, std::move(headers), std::move(chunks));
}

class SendTest : public yat::reactive::testing::LoopTest {
public:
    std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
    std::shared_ptr<ManualNetworkClock> clock = std::make_shared<ManualNetworkClock>();

    std::shared_ptr<WebDavClient> client() {
        // The factory ignores the settings it is given and always hands out the fixture's one
        // fake, so every request of a test lands in the same list and can be counted there.
        auto environment = std::make_shared<yat::http::NetworkEnvironment>();
        environment->install_factory(std::make_shared<const yat::http::TransportFactory>(
            [fake = fake](const yat::http::TransportSettings&) { return fake; }));
        WebDavOptions options;
        // A fixed seed keeps the client from taking one from the clock; the sequence test reads
        // this 3 back.
        options.jitter_seed = 3;
        return WebDavClient::create(*parse_endpoint(fake_base, false), Credentials::none(), options, {clock, environment});
    }
    // A derived destructor's body runs before its members and its base are destroyed, so the fake,
    // the clock and the loop fixture still exist while outstanding deliveries finish.
    ~SendTest() override { fake->wait_for_deliveries(); }
};

YAT_LOOP_TEST(SendTest, TransientTransportFailuresAreRetriedForReadsOnly) {
    auto dav = self.client();
    auto& clock = *self.clock;
    // An unscripted URL fails with Connect: three attempts, two waits.
    std::optional<std::expected<MultiStatus, DavError>> out;
    // The lambda captures nothing and takes its state as parameters, because a coroutine copies
    // parameters into its frame while captures would die with the temporary closure at the end of
    // this statement. The pointer to out stays valid since the test keeps running the loop until
    // out is filled.
    yat::core::spawn_local([](std::shared_ptr<WebDavClient> c, auto* o) -> yat::core::Task<> {
        o->emplace(co_await c->propfind("c/", 1));
    }(dav, &out));
    // The manual clock moves only when told to, so each retry needs two steps: run the loop until
    // the client has set its timer, then advance past it. Advancing first would leave the new
    // timer waiting.
    for (int wait = 0; wait < 2; ++wait) {
        loop.run_until([&] { return clock.scheduled() == 1; });
        clock.advance(Duration::from_seconds(2));
    }
    loop.run_until([&] { return out.has_value(); });
    // Three attempts were made, yet the error is that of a single failed read.
    EXPECT_EQ(error_of(*out), "Transport { source: Connect, outcome: NotSent }");
    EXPECT_EQ(self.fake->requests().size(), 3u);

    // A write gets one attempt even for the same Connect error, so the count goes from 3 to 4 and
    // no clock advance is needed. Its outcome is MayHaveApplied where the read above had NotSent.
    EXPECT_EQ(error_of(run_to_end(loop, dav->put("doc", {'x'}, {}))), "Transport { source: Connect, outcome: MayHaveApplied }");
    EXPECT_EQ(self.fake->requests().size(), 4u);

    // These errors are final even for a read: four names with one request each take the count from
    // 4 to 8, and no timer may be left on the clock.
    const std::pair<const char*, yat::http::HttpError> finals[] = {
        {"tls", he::Tls{"bad"}}, {"redirects", he::TooManyRedirects{}}, {"cancelled", he::Cancelled{}},
        {"large", he::BodyTooLarge{5}}};
    for (const auto& [name, error] : finals) {
        self.fake->script(std::string(fake_base) + name, failing(error));
        const auto r = run_to_end(loop, dav->get(name));
        ASSERT_FALSE(r);
        EXPECT_EQ(*r.error().http_source(), error) << name;
    }
    EXPECT_EQ(self.fake->requests().size(), 8u);
    EXPECT_EQ(clock.scheduled(), 0u);
}

YAT_LOOP_TEST(SendTest, ADroppedRequestLeavesOnlyAHarmlessTimer) {
    auto dav = self.client();
    // A 503 to a read is retried after a wait, so one scheduled timer shows that the task is
    // suspended between attempts, which is the moment to cancel it.
    self.fake->script(std::string(fake_base) + "doc", reply(503, {}, {}));
    bool finished = false;
    const std::uint64_t task = yat::core::spawn_local([](std::shared_ptr<WebDavClient> c, bool* f) -> yat::core::Task<> {
        (void)co_await c->get("doc");
        *f = true;
    }(dav, &finished));
    loop.run_until([&] { return self.clock->scheduled() == 1; });
    yat::core::cancel_main_task(task);
    self.clock->advance(Duration::from_seconds(5));  // the late timer wakes nothing
    loop.run_pending();
    EXPECT_FALSE(finished);
    // Still one request: the timer that fired after the cancel did not start the second attempt.
    EXPECT_EQ(self.fake->requests().size(), 1u);
}

YAT_LOOP_TEST(SendTest, ARequestInFlightIsCancelledWhenDropped) {
    auto dav = self.client();
    // The script has a head but no event that ends the response, so the get stays open until the
    // task is cancelled.
    self.fake->script(std::string(fake_base) + "slow", Script{{ev::ResponseHead{200, {}, {}, {}}}, yat::http::testing::Delivery::InsideSend});
    const std::uint64_t task = yat::core::spawn_local([](std::shared_ptr<WebDavClient> c) -> yat::core::Task<> {
        (void)co_await c->get("slow");
    }(dav));
    loop.run_pending();
    yat::core::cancel_main_task(task);
    // The test searches the recorded calls rather than comparing the whole list, so other calls on
    // the handle may come before or after the cancel.
    const auto calls = self.fake->handle_calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "0: cancel"), calls.end());
}

YAT_LOOP_TEST(SendTest, DownloadsCheckTheDeclaredLength) {
    auto dav = self.client();
    struct Case {
        const char* name;
        // Null and "" differ: null sends no header at all and is legal, while "" sends an empty
        // header and must be refused.
        const char* length;  // none: no Content-Length
        std::vector<std::string> chunks;
        std::uint64_t limit;
        const char* expected;
        const char* written;
    };
    // The written column shows when each check acts. A malformed or oversized declared length is
    // refused before a byte reaches the sink. "short" is known only at the end, so its 9 bytes
    // stay written. In "streamed", 5 + 5 = 10 just fits the limit and the next byte would make 11,
    // so the sink keeps 10. "huge" is 2^64, one more than a 64-bit count can hold.
    const Case cases[] = {
        {"exact", "10", {"01234", "56789"}, 10, "ok", "0123456789"},
        {"plus", "+10", {"0123456789"}, 10, "ok", "0123456789"},
        {"short", "10", {"012345678"}, 100, "Protocol", "012345678"},
        {"long", "2", {"012"}, 100, "Protocol", "012"},
        {"space", " 10", {"0123456789"}, 100, "Protocol", ""},
        {"minus", "-1", {}, 100, "Protocol", ""},
        {"sign", "+", {}, 100, "Protocol", ""},
        {"empty", "", {}, 100, "Protocol", ""},
        {"huge", "18446744073709551616", {}, 100, "Protocol", ""},
        {"declared", "11", {"0123456789a"}, 10, "Limit", ""},
        {"streamed", nullptr, {"01234", "56789", "a"}, 10, "Limit", "0123456789"},
    };
    for (const Case& c : cases) {
        yat::http::HeaderList headers;
        if (c.length) headers.emplace_back("Content-Length", c.length);
        self.fake->script(std::string(fake_base) + c.name, reply(200, headers, c.chunks));
        StringSink sink;
        EXPECT_EQ(error_of(run_to_end(loop, dav->download(c.name, sink, c.limit))), c.expected) << c.name;
        EXPECT_EQ(sink.data, c.written) << c.name;
    }
    self.fake->script(std::string(fake_base) + "full", reply(200, {}, {"abc"}));
    StringSink full;
    // The sink now refuses what it is given, and its error must reach the caller as an I/O source
    // rather than as a transport failure.
    full.full = true;
    const auto r = run_to_end(loop, dav->download("full", full, 10));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().io_source(), std::make_error_code(std::errc::no_space_on_device));
    // A failure mid-body is the transport's.
    self.fake->script(std::string(fake_base) + "broken", Script{{ev::ResponseHead{200, {}, {}, {}}, ev::BodyChunk{{'a'}},
                                                            ev::Failed{he::Io{"reset"}}}});
    StringSink broken;
    // NotSent appears here although a 200 head and one byte had arrived, so for a read it does not
    // mean that the request never left.
    EXPECT_EQ(error_of(run_to_end(loop, dav->download("broken", broken, 10))),
              "Transport { source: Io(\"reset\"), outcome: NotSent }");
}

YAT_LOOP_TEST(SendTest, SequenceNumbersAreTakenPerSend) {
    auto dav = self.client();
    // One script serves both gets below, since a URL's script is not used up by the first request.
    self.fake->script(std::string(fake_base) + "a", reply(200, {}, {}));
    (void)run_to_end(loop, dav->get("a"));
    (void)run_to_end(loop, dav->get("a"));
    EXPECT_EQ(dav->next_sequence(), 2u);
    EXPECT_EQ(dav->options().jitter_seed, 3u);
    // Without a seed the clock's reading at construction is taken.
    self.clock->advance(Duration{2, 5});
    // The clock was just moved by 2 s and 5 ns, which as nanoseconds is 2 * 1000000000 + 5 =
    // 2000000005. The environment can be null because this client sends nothing.
    auto seeded = WebDavClient::create(*parse_endpoint(fake_base, false), Credentials::none(), {}, {self.clock, nullptr});
    EXPECT_EQ(seeded->options().jitter_seed, 2000000005u);
}

}  // namespace
