// One request sent through a client and its response read to the end, on a test's
// manual loop: for the client's tests against real servers.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "yat/part_http/client.hpp"
#include "yat/part_http/response.hpp"
#include "yat/reactive/testing/manual_loop.hpp"

namespace yat::http::testing {

struct Fetched {
    std::uint16_t status = 0;
    HeaderList headers;
    std::string url;
    std::string body;
    std::optional<ExchangeInfo> info;

    // The header's value, "(none)" when it is missing.
    std::string header(std::string_view name) const;
};

// Sends `request` through `client` and reads the response to its end, running
// `loop` until each step is done.
std::expected<Fetched, HttpError> fetch(yat::reactive::testing::ManualLoop& loop, const HttpClient& client,
                                        RequestBuilder request);

}  // namespace yat::http::testing
