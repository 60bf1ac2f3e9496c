/*
 * Feeds hand-built DavError values to from_dav and checks the RemoteError that results: its kind,
 * its retry delay and the chain of sources beneath it. No server or event loop takes part, so a
 * failure points at the mapping itself. A table covers the kinds, and separate tests cover the
 * delay of a status and the walk down to the HTTP or I/O error. The last test checks the same
 * storage-full rule on local errors that never pass through from_dav.
 */
#include <gtest/gtest.h>

#include "yat/sync_webdav/from_dav.hpp"
#include "yat/webdav/multistatus.hpp"

namespace {

using namespace yat::webdav;
using yat::Duration;
using yat::sync::RemoteErrorKind;
namespace he = yat::http::http_error;
using yat::sync_webdav::from_dav;

// Some statuses have a kind of their own (401, 403, 404, 507). Otherwise 423, 429 and the 5xx rows
// count as Unavailable, and the remaining rows, 408 and 425 among them, as BadResponse.
TEST(FromDav, KindByVariantAndStatus) {
    // Fixes the delay and the outcome so that only the status number differs between these rows.
    const auto status = [](std::uint16_t s) { return DavError(dav_error::Status{s, std::nullopt, RequestOutcome::NotSent}); };
    struct Case {
        DavError error;
        RemoteErrorKind kind;
    };
    // Pairs such as 400 and 499, or 500 and 599, try both ends of a range, and 507 is the
    // exception inside its range. A Transport error is judged by the HTTP error it carries:
    // BodyTooLarge gives TooLarge, a timeout Unavailable. EDQUOT is written as a raw number
    // because std::errc has no name for it.
    const Case cases[] = {
        {dav_error::InvalidEndpoint{}, RemoteErrorKind::Invalid},
        {dav_error::InvalidPath{}, RemoteErrorKind::Invalid},
        {dav_error::UnsafeHref{}, RemoteErrorKind::Invalid},
        {dav_error::InvalidEntityTag{}, RemoteErrorKind::Invalid},
        {dav_error::Xml{}, RemoteErrorKind::BadResponse},
        {dav_error::Limit{}, RemoteErrorKind::TooLarge},
        {dav_error::LocalIo{std::make_error_code(std::errc::no_space_on_device)}, RemoteErrorKind::InsufficientStorage},
        {dav_error::LocalIo{std::error_code(EDQUOT, std::generic_category())}, RemoteErrorKind::InsufficientStorage},
        {dav_error::LocalIo{std::make_error_code(std::errc::permission_denied)}, RemoteErrorKind::LocalFailure},
        {dav_error::Deferred{NetworkCondition::Offline}, RemoteErrorKind::Unavailable},
        {dav_error::Transport{he::BodyTooLarge{10}, RequestOutcome::NotSent}, RemoteErrorKind::TooLarge},
        {dav_error::Transport{he::Timeout{}, RequestOutcome::MayHaveApplied}, RemoteErrorKind::Unavailable},
        {status(401), RemoteErrorKind::Unauthorized},
        {status(403), RemoteErrorKind::Forbidden},
        {status(404), RemoteErrorKind::NotFound},
        {status(507), RemoteErrorKind::InsufficientStorage},
        {status(423), RemoteErrorKind::Unavailable},
        {status(429), RemoteErrorKind::Unavailable},
        {status(500), RemoteErrorKind::Unavailable},
        {status(599), RemoteErrorKind::Unavailable},
        {status(408), RemoteErrorKind::BadResponse},
        {status(425), RemoteErrorKind::BadResponse},
        {status(400), RemoteErrorKind::BadResponse},
        {status(499), RemoteErrorKind::BadResponse},
        {status(304), RemoteErrorKind::BadResponse},
        {dav_error::Redirect{301, RequestOutcome::NotSent}, RemoteErrorKind::BadResponse},
        {dav_error::Partial{std::make_shared<const MultiStatus>()}, RemoteErrorKind::BadResponse},
        {dav_error::Protocol{}, RemoteErrorKind::BadResponse},
    };
    for (const Case& c : cases) {
        const auto remote = from_dav(c.error);
        // The debug text names the failing row, since the table has no labels.
        EXPECT_EQ(remote.kind, c.kind) << c.error.debug();
        // No row carries a delay, so none may appear in the result.
        EXPECT_EQ(remote.retry_after, std::nullopt) << c.error.debug();
        ASSERT_NE(remote.source, nullptr);
        // The DavError stays reachable as the source and displays as its code.
        EXPECT_EQ(remote.source->display(), c.error.code());
    }
}

TEST(FromDav, CopiesTheRetryDelayOfAStatusOnly) {
    // The delay passes through unchanged, 120 seconds in and 120 seconds out, now as a chrono
    // duration.
    const auto busy = from_dav(dav_error::Status{503, Duration::from_seconds(120), RequestOutcome::NotSent});
    EXPECT_EQ(busy.kind, RemoteErrorKind::Unavailable);
    EXPECT_EQ(busy.retry_after, std::chrono::seconds(120));
    // A delay past what nanoseconds hold saturates.
    const auto far = from_dav(dav_error::Status{503, Duration::max(), RequestOutcome::NotSent});
    // Signed 64-bit nanoseconds end at about 292 years, so an unchecked conversion of
    // Duration::max() would overflow.
    EXPECT_EQ(far.retry_after, std::chrono::nanoseconds::max());
}

// The expected chain is the RemoteError, then a DavErrorSource, then the HTTP or I/O error if
// there is one, then null.
TEST(FromDav, ChainsToTheLowerError) {
    const auto transport = from_dav(dav_error::Transport{he::Connect{}, RequestOutcome::NotSent});
    // Sources are reached through a base pointer. The cast gives null for another type, and the
    // assertion after it stops the test before the pointer is used.
    const auto* dav = dynamic_cast<const yat::sync_webdav::DavErrorSource*>(transport.source.get());
    ASSERT_NE(dav, nullptr);
    // The whole DavError is kept, so a caller can still learn whether the request was sent, which
    // the kind alone does not tell.
    EXPECT_EQ(dav->error().get_if<dav_error::Transport>()->outcome, RequestOutcome::NotSent);
    const auto* http = dynamic_cast<const yat::sync_webdav::HttpErrorSource*>(dav->source());
    ASSERT_NE(http, nullptr);
    EXPECT_TRUE(http->error().is<he::Connect>());
    EXPECT_EQ(http->source(), nullptr);

    const auto status = from_dav(dav_error::Status{500, std::nullopt, RequestOutcome::MayHaveApplied});
    EXPECT_EQ(status.source->source(), nullptr);  // the chain ends at the DavError

    const auto io = from_dav(dav_error::LocalIo{std::make_error_code(std::errc::permission_denied)});
    const auto* io_source = dynamic_cast<const yat::sync::IoErrorSource*>(io.source->source());
    ASSERT_NE(io_source, nullptr);
    // The error code arrives unchanged at the end of the chain.
    EXPECT_EQ(io_source->code(), std::make_error_code(std::errc::permission_denied));
}

TEST(IsStorageFull, SharedWithLocalErrors) {
    EXPECT_EQ(yat::sync::RemoteError::from_io(std::make_error_code(std::errc::no_space_on_device)).kind,
              RemoteErrorKind::InsufficientStorage);
    // EDQUOT comes in the system category here and in the generic one in the table above; both
    // must count as full.
    EXPECT_TRUE(yat::sync::is_storage_full(std::error_code(EDQUOT, std::system_category())));
    EXPECT_FALSE(yat::sync::is_storage_full(std::make_error_code(std::errc::io_error)));
}

}  // namespace
