#include "yat/part_http/fetch_limited.hpp"

#include <utility>
#include <variant>

namespace yat::http {

yat::core::Task<CollectedOutcome> collect_limited(ResponseFuture future, std::uint64_t limit, HttpMethod method) {
    auto outcome = co_await std::move(future);
    if (!outcome) co_return std::unexpected(std::move(outcome).error());
    HttpResponse response = std::move(*outcome);
    // These replies carry no body even when they announce a length.
    const bool bodiless = method == HttpMethod::Head || response.status == 204 || response.status == 304;
    if (!bodiless && response.declared_length && *response.declared_length > limit)
        co_return std::unexpected(http_error::BodyTooLarge{limit});
    CollectedResponse out;
    out.status = response.status;
    out.url = std::move(response.url);
    out.headers = std::move(response.headers);
    HttpBodyStream body = std::move(response).into_body();
    for (;;) {
        BodyItem item = co_await body.next();
        if (auto* chunk = std::get_if<BodyChunkBytes>(&item)) {
            // Drained to its end so that the exchange completes, but never kept.
            if (bodiless) continue;
            if (chunk->size() > limit - out.body.size()) co_return std::unexpected(http_error::BodyTooLarge{limit});
            out.body.insert(out.body.end(), chunk->begin(), chunk->end());
            continue;
        }
        if (auto* error = std::get_if<HttpError>(&item)) co_return std::unexpected(std::move(*error));
        break;
    }
    out.info = body.info_snapshot();
    co_return out;
}

yat::core::Task<CollectedOutcome> fetch_limited(const HttpClient& client, RequestBuilder request,
                                                std::uint64_t limit) {
    const HttpMethod method = request.method;
    // The future is made here, before the coroutine frame: the request leaves now.
    return collect_limited(client.send(std::move(request)), limit, method);
}

}  // namespace yat::http
