// Whole responses within a byte limit: for callers that want the body in memory
// and must not let a server make them hold more than they planned for.
//
//     auto reply = co_await fetch_limited(default_http_client(), std::move(request), 512 * 1024);
//
// A declared length over the limit fails before any body byte is read; bytes that
// would go past it fail as they arrive, and the exchange is cancelled. Replies
// without a body (204, 304, any answer to HEAD) are never over the limit.
//
// The one trap: the task completes on the thread that polls it (the UI thread for
// `spawn_local`); the exchange itself runs on the transport's threads.
#pragma once

#include <cstdint>
#include <expected>

#include "yat/core/task/task.hpp"
#include "yat/part_http/client.hpp"
#include "yat/part_http/response.hpp"

namespace yat::http {

using CollectedOutcome = std::expected<CollectedResponse, HttpError>;

// The response of `future` read to its end, or `BodyTooLarge{limit}`. `method` is
// the request's: a HEAD reply has no body whatever it declares.
[[nodiscard]] yat::core::Task<CollectedOutcome> collect_limited(ResponseFuture future, std::uint64_t limit,
                                                                HttpMethod method = HttpMethod::Get);

// Sends `request` through `client` and collects its response within `limit`.
[[nodiscard]] yat::core::Task<CollectedOutcome> fetch_limited(const HttpClient& client, RequestBuilder request,
                                                              std::uint64_t limit);

}  // namespace yat::http
