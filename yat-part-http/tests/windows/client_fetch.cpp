/*
 * Sends one request and gathers the whole reply by polling from a manual loop, first for the
 * response, then for its body. A failure in either phase becomes the returned error, and a partly
 * read body is dropped.
 */
#include "client_fetch.hpp"

#include "yat/core/task/future.hpp"

namespace yat::http::testing {
namespace {

// Built on first use and shared by later polls; the waker comes first because the context is
// constructed from it.
yat::core::Context& fetch_context() {
    static const yat::core::Waker waker(0);  // its posts only wake the loop, which polls again
    static yat::core::Context cx(waker);
    return cx;
}

}  // namespace

std::string Fetched::header(std::string_view name) const {
    const auto value = find_header(headers, name);
    return value ? std::string(*value) : std::string("(none)");
}

std::expected<Fetched, HttpError> fetch(yat::reactive::testing::ManualLoop& loop, const HttpClient& client,
                                        RequestBuilder request) {
    ResponseFuture future = client.send(std::move(request));
    std::optional<ResponseOutcome> outcome;
    loop.run_until([&] {
        outcome = future.poll(fetch_context());
        return outcome.has_value();
    });
    if (!*outcome) return std::unexpected(outcome->error());
    HttpResponse response = std::move(**outcome);
    // Status, headers and URL are copied out before into_body consumes the response.
    Fetched fetched{response.status, response.headers, response.url, {}, {}};
    HttpBodyStream body = std::move(response).into_body();
    std::optional<HttpError> failed;
    loop.run_until([&] {
        // Takes each chunk that is ready in one turn; an empty poll returns false so that the loop
        // can run before the next try.
        for (;;) {
            auto item = body.poll_next(fetch_context());
            if (!item) return false;
            if (const auto* chunk = std::get_if<BodyChunkBytes>(&*item)) {
                fetched.body.append(chunk->begin(), chunk->end());
                continue;
            }
            if (const auto* error = std::get_if<HttpError>(&*item)) failed = *error;
            return true;
        }
    });
    if (failed) return std::unexpected(*failed);
    fetched.info = future.info_snapshot();
    return fetched;
}

}  // namespace yat::http::testing
