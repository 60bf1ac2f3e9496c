/*
 * Checks the rules of the WebDAV client that need neither server nor event loop: how errors
 * present themselves, how entity tags and preconditions are read and written, how a status is
 * judged and how long a retry waits. Most tests walk a table of inputs and expected results and
 * print the input when a row fails. Time, seed and sequence number are passed in as arguments or
 * options, so results do not depend on the clock or on chance. The debug texts and delays are
 * exact, so a change of wording or of the jitter arithmetic shows up here.
 */
#include <gtest/gtest.h>

#include "yat/webdav/client.hpp"

namespace {

using namespace yat::webdav;
using yat::Duration;
namespace he = yat::http::http_error;

// code() and display() give the same fixed string per kind of error, while debug() adds the
// payload. The statuses 503 and 404 therefore share "dav.status" and differ in their debug text
// alone.
TEST(DavError, ShowsItsCodeOnlyAndDebugsItsPayload) {
    struct Case {
        DavError error;
        const char* code;
        const char* debug;
    };
    const Case cases[] = {
        {dav_error::InvalidEndpoint{}, "dav.invalid_endpoint", "InvalidEndpoint"},
        {dav_error::InvalidPath{}, "dav.invalid_path", "InvalidPath"},
        {dav_error::UnsafeHref{}, "dav.unsafe_href", "UnsafeHref"},
        {dav_error::InvalidEntityTag{}, "dav.invalid_etag", "InvalidEntityTag"},
        {dav_error::Xml{}, "dav.invalid_xml", "Xml"},
        {dav_error::Limit{}, "dav.limit", "Limit"},
        {dav_error::Deferred{NetworkCondition::Constrained}, "dav.deferred", "Deferred(Constrained)"},
        {dav_error::Transport{he::Timeout{}, RequestOutcome::NotSent}, "dav.transport",
         "Transport { source: Timeout, outcome: NotSent }"},
        {dav_error::Status{503, Duration::from_seconds(120), RequestOutcome::NotSent}, "dav.status",
         "Status { status: 503, retry_after: 120s, outcome: NotSent }"},
        {dav_error::Status{404, std::nullopt, RequestOutcome::MayHaveApplied}, "dav.status",
         "Status { status: 404, retry_after: none, outcome: MayHaveApplied }"},
        {dav_error::Redirect{307, RequestOutcome::MayHaveApplied}, "dav.redirect",
         "Redirect { status: 307, outcome: MayHaveApplied }"},
        {dav_error::Partial{std::make_shared<const MultiStatus>()}, "dav.partial", "Partial(0 resources)"},
        {dav_error::Protocol{}, "dav.protocol", "Protocol"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.code(), c.code);
        EXPECT_EQ(c.error.display(), c.code);
        EXPECT_EQ(c.error.debug(), c.debug);
    }
    // LocalIo stands outside the table because its display text and its source are checked, but
    // not its debug text.
    const DavError io = dav_error::LocalIo{std::make_error_code(std::errc::no_space_on_device)};
    EXPECT_EQ(io.display(), "dav.local_io");
    EXPECT_EQ(io.io_source(), std::make_error_code(std::errc::no_space_on_device));
    // The two sources exclude each other here: a local I/O error has no HTTP source, and a
    // Transport error hands out the HttpError it wraps.
    EXPECT_EQ(io.http_source(), nullptr);
    const DavError transport = dav_error::Transport{he::Connect{}, RequestOutcome::NotSent};
    ASSERT_NE(transport.http_source(), nullptr);
    EXPECT_TRUE(transport.http_source()->is<he::Connect>());
    // A Status comes from a reply that did arrive, so there is no HttpError beneath it and the
    // pointer is null.
    EXPECT_EQ(DavError(dav_error::Status{500, {}, {}}).http_source(), nullptr);
}

TEST(DavError, UnansweredMeansTheServerNeverReplied) {
    // The outcome is the same NotSent for each source, so the source alone decides the result. The
    // Status and Redirect rows carry NotSent too and still expect false.
    const auto transport = [](yat::http::HttpError source) {
        return DavError(dav_error::Transport{std::move(source), RequestOutcome::NotSent});
    };
    struct Case {
        const char* name;
        DavError error;
        bool unanswered;
    };
    // True covers failures to reach the server or keep the connection, and the offline deferral.
    // False covers replies of any kind, an oversized body among them, and also Cancelled and
    // BadUrl, which tell nothing about the server.
    const Case cases[] = {
        {"refused", transport(he::Connect{}), true},
        {"no such host", transport(he::Dns{}), true},
        {"time-out", transport(he::Timeout{}), true},
        {"tls", transport(he::Tls{"certificate verify failed"}), true},
        {"broken connection", transport(he::Io{"reset"}), true},
        {"restricted network", transport(he::NetworkRestricted{}), true},
        {"offline", dav_error::Deferred{NetworkCondition::Offline}, true},
        {"body over the limit", transport(he::BodyTooLarge{10}), false},
        {"cancelled", transport(he::Cancelled{}), false},
        {"bad url", transport(he::BadUrl{"x"}), false},
        {"a status", dav_error::Status{503, std::nullopt, RequestOutcome::NotSent}, false},
        {"a redirect", dav_error::Redirect{307, RequestOutcome::NotSent}, false},
        {"no webdav", dav_error::Protocol{}, false},
        {"bad xml", dav_error::Xml{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error.unanswered(), c.unanswered) << c.name;
}

TEST(EntityTag, ParsesStrongAndWeakTags) {
    struct Case {
        const char* text;
        bool ok;
        bool weak;
    };
    // The quotes belong to the tag and may enclose nothing. Bytes above 0x7f pass, while a space,
    // an inner quote and 0x7f do not. The weak prefix is a capital W, nothing is trimmed, and a
    // lone quote cannot serve as both opening and closing one.
    const Case cases[] = {
        {"\"abc\"", true, false},  {"W/\"abc\"", true, true},  {"\"\"", true, false},
        {"\"\xc3\xa9!#~\"", true, false}, {"abc", false, false}, {"\"a\"b\"", false, false},
        {"\"a b\"", false, false}, {"W/\"", false, false},      {"\"", false, false},
        {"", false, false},        {"w/\"a\"", false, false},  {" \"a\"", false, false},
        {"\"a\x7f\"", false, false},
    };
    for (const Case& c : cases) {
        const auto tag = EntityTag::parse(c.text);
        ASSERT_EQ(tag.has_value(), c.ok) << c.text;
        if (!tag) {
            EXPECT_TRUE(tag.error().is<dav_error::InvalidEntityTag>());
            continue;
        }
        // text() gives back the quotes and the W/ prefix unchanged, so the tag can be sent in a
        // header as it was received.
        EXPECT_EQ(tag->text(), c.text);
        EXPECT_EQ(tag->is_weak(), c.weak) << c.text;
    }
}

TEST(Precondition, ExpressesItselfAsOneHeader) {
    using yat::http::HeaderList;
    // headers() returns an expected, and comparing that with a plain list is true only if it holds
    // a value, so these lines check success as well as content.
    EXPECT_EQ(Precondition{precondition::None{}}.headers(), HeaderList{});
    EXPECT_EQ(Precondition{precondition::IfNoneMatchAny{}}.headers(), (HeaderList{{"If-None-Match", "*"}}));
    EXPECT_EQ(Precondition{precondition::IfMatch{*EntityTag::parse("\"t\"")}}.headers(),
              (HeaderList{{"If-Match", "\"t\""}}));
    // The weak tag parses, so the error comes from headers(). If-Match uses strong comparison,
    // under which a weak tag can match nothing.
    const auto weak = Precondition{precondition::IfMatch{*EntityTag::parse("W/\"t\"")}}.headers();
    ASSERT_FALSE(weak);
    EXPECT_TRUE(weak.error().is<dav_error::InvalidEntityTag>());
}

// The caller passes the statuses it accepts. Whatever is not in that list becomes a Redirect or a
// Status error carrying the caller's outcome.
TEST(CheckStatus, PassesAcceptedStatusesAndJudgesTheRest) {
    const std::uint16_t get[] = {200};
    const std::uint16_t put[] = {200, 201, 204};
    EXPECT_TRUE(check_status(200, {}, get, RequestOutcome::NotSent));
    EXPECT_TRUE(check_status(204, {}, put, RequestOutcome::MayHaveApplied));
    // These five are the statuses reported as Redirect. The next loop shows that 304, 305 and 306
    // are not, although they are 3xx as well.
    for (std::uint16_t s : {301, 302, 303, 307, 308}) {
        const auto r = check_status(s, {}, put, RequestOutcome::MayHaveApplied);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().debug(), "Redirect { status: " + std::to_string(s) + ", outcome: MayHaveApplied }");
    }
    // 207 is a success by its class but still an error here, because the accepted list for get
    // holds just 200.
    for (std::uint16_t s : {304, 305, 306, 404, 207}) {
        const auto r = check_status(s, {}, get, RequestOutcome::NotSent);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().debug(), "Status { status: " + std::to_string(s) + ", retry_after: none, outcome: NotSent }");
    }
    // The header name is in lower case on purpose of the lookup: names match without regard to
    // case, and the value 120 becomes 120 seconds.
    const auto busy = check_status(503, {{"retry-after", "120"}}, get, RequestOutcome::NotSent);
    EXPECT_EQ(busy.error().get_if<dav_error::Status>()->retry_after, Duration::from_seconds(120));
}

TEST(ParseRetryAfter, ReadsSecondsAndDates) {
    // This instant is 14 Nov 2023 22:13:20 GMT, so a date of 22:13:40 is 20 seconds ahead and one
    // of 22:13:00 is already past.
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    struct Case {
        const char* value;
        std::optional<Duration> expected;
    };
    // Seconds may have spaces around them and a plus sign, but no minus. The largest 64-bit value
    // is kept, and one more gives no value instead of saturating. Dates are read in the three HTTP
    // forms, must end in GMT where they name a zone, and give zero when past.
    const Case cases[] = {
        {"120", Duration::from_seconds(120)},
        {"  30 ", Duration::from_seconds(30)},
        {"+5", Duration::from_seconds(5)},
        {"0", Duration{}},
        {"18446744073709551615", Duration::from_seconds(UINT64_MAX)},
        {"18446744073709551616", std::nullopt},
        {"12a", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"-5", std::nullopt},
        {"", std::nullopt},
        {"Tue, 14 Nov 2023 22:13:40 GMT", Duration::from_seconds(20)},   // 1700000020
        {"Tue, 14 Nov 2023 22:13:00 GMT", Duration{}},                   // in the past
        {"Tuesday, 14-Nov-23 22:13:40 GMT", Duration::from_seconds(20)},
        {"Tue Nov 14 22:13:40 2023", Duration::from_seconds(20)},
        {"Tue, 14 Nov 2023 22:13:40 UTC", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_retry_after({{"Retry-After", c.value}}, now), c.expected) << c.value;
    EXPECT_EQ(parse_retry_after({}, now), std::nullopt);
}

TEST(BackoffDelay, GoldenValuesAndBounds) {
    WebDavOptions o;
    o.jitter_seed = 12345;
    struct Case {
        std::uint64_t seed;
        std::uint64_t sequence;
        std::uint8_t attempts;
        std::uint8_t max_attempts;
        Duration expected;
    };
    // A Duration is written as seconds and nanoseconds, so {0, 830500000} is 0.8305 s. Equal seed,
    // sequence and attempts give an equal delay. The row with 20 attempts stays at 13.7625 s
    // because the growth is capped.
    const Case cases[] = {
        {12345, 7, 1, 3, {0, 830500000}}, {12345, 7, 2, 3, {1, 136000000}},  {0, 0, 1, 3, {0, 609000000}},
        {12345, 8, 1, 3, {0, 847500000}}, {99, 1, 0, 3, {0, 352250000}},     {12345, 7, 20, 255, {13, 762500000}},
    };
    for (const Case& c : cases) {
        o.jitter_seed = c.seed;
        o.max_attempts = c.max_attempts;
        EXPECT_EQ(backoff_delay(o, c.attempts, std::nullopt, c.sequence), c.expected) << c.sequence << " " << int(c.attempts);
    }
    o.max_attempts = 3;
    // Three attempts out of three are used up, so there is no further wait. The call with 255
    // checks the top of the 8-bit range.
    EXPECT_EQ(backoff_delay(o, 3, std::nullopt, 1), std::nullopt);
    EXPECT_EQ(backoff_delay(o, 255, std::nullopt, 1), std::nullopt);
    EXPECT_EQ(backoff_delay(o, 1, Duration::from_seconds(10), 1), Duration::from_seconds(10));
    // The longer of the two waits wins: 10 s from the server replaces the computed delay, but 100
    // ms does not shorten it. The expected value is that of the table's first row, because the
    // loop's last row leaves the seed at 12345.
    EXPECT_EQ(backoff_delay(o, 1, Duration::from_millis(100), 7), (Duration{0, 830500000}));
    EXPECT_EQ(backoff_delay(o, 1, Duration::from_seconds(15), 1), Duration::from_seconds(15));
    // One nanosecond above the 15 s maximum gives up the retry. The server's wait is not cut down
    // to the maximum, as that would mean asking too early.
    EXPECT_EQ(backoff_delay(o, 1, Duration{15, 1}, 1), std::nullopt);
    EXPECT_EQ(backoff_delay(o, 1, Duration::from_seconds(16), 1), std::nullopt);
    o.max_attempts = 0;  // counts as one: no retry at all
    EXPECT_EQ(backoff_delay(o, 1, std::nullopt, 1), std::nullopt);
    // Every first wait lies in [0.5 s, 1 s], every second in [1 s, 2 s].
    o.max_attempts = 3;
    for (std::uint64_t sequence = 0; sequence < 2000; ++sequence) {
        const auto first = backoff_delay(o, 1, std::nullopt, sequence);
        const auto second = backoff_delay(o, 2, std::nullopt, sequence);
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(*first >= Duration::from_millis(500) && *first <= Duration::from_seconds(1)) << sequence;
        EXPECT_TRUE(*second >= Duration::from_seconds(1) && *second <= Duration::from_seconds(2)) << sequence;
    }
    // A huge base saturates instead of wrapping.
    o.base_delay = Duration{UINT64_MAX / 2, 0};
    o.max_delay = Duration::max();
    o.max_attempts = 255;
    // max_delay is raised so that the usual cap cannot hide an overflow, and max_attempts so that
    // attempt 16 is still allowed. Jitter may halve the saturated value, hence the lower bound of
    // half the range.
    const auto huge = backoff_delay(o, 16, std::nullopt, 1);
    ASSERT_TRUE(huge);
    EXPECT_GE(*huge, (Duration{UINT64_MAX / 2, 0}));
}

// Debug text may end up in logs, so the password and the token must not appear in it.
TEST(Credentials, DebugShowsTheUserOnly) {
    EXPECT_EQ(Credentials::basic("ana", yat::SecretText("s3cret")).debug(), "Basic { user: ana }");
    EXPECT_EQ(Credentials::bearer(yat::SecretText("tok")).debug(), "Bearer");
    EXPECT_EQ(Credentials::none().debug(), "None");
}

TEST(PropfindBody, IsTheFixedText) {
    // The exact size reveals an insertion or removal in the middle, which the checks of both ends
    // would miss.
    EXPECT_EQ(propfind_body.size(), 206u);
    EXPECT_TRUE(propfind_body.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\">"));
    EXPECT_TRUE(propfind_body.ends_with("<d:supported-report-set/></d:prop></d:propfind>"));
}

}  // namespace
