// Request preparation: a `RequestBuilder` becomes the `TransportRequest` of one
// attempt, or the `HttpError` that ends the exchange.
//
// It checks the URL (and hands over its normalized form), applies the network
// policy, merges the client's default headers, adds the jar's Cookie header and
// makes the body streamable; a multipart body becomes a stream of exactly known
// length over its header texts and open part files. It never touches the network
// and blocks only on the file system. It changes nothing but its result, so the
// same request may be prepared again.
#pragma once

#include <expected>

#include "yat/part_http/client.hpp"
#include "yat/part_http/request.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {

// `opens_websocket` asks for "ws"/"wss" in place of "http"/"https".
[[nodiscard]] std::expected<TransportRequest, HttpError> prepare_request(const ClientSnapshot& client,
                                                                         const RequestBuilder& request,
                                                                         bool opens_websocket);

}  // namespace yat::http
