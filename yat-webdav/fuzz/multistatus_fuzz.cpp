// libFuzzer entry: any bytes as the body of a PROPFIND reply. The reader must
// return a listing or an error, within its bounds, for every input.
#include <cstddef>
#include <cstdint>

#include "yat/webdav/endpoint.hpp"
#include "yat/webdav/multistatus.hpp"

// The reader never shows an HTTP error; the fuzz build leaves the HTTP client
// out and answers the one call the error type's debug text makes.
std::string yat::http::HttpError::debug() const { return "HttpError"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const yat::webdav::Endpoint base = *yat::webdav::parse_endpoint("https://e.com/dav/", false);
    // Small bounds, so that the fuzzer reaches them often.
    const yat::webdav::MultiStatusLimits limits{.max_body_bytes = 65536, .max_depth = 16, .max_responses = 64,
                                                .max_nodes = 4096};
    const auto result = yat::webdav::parse_multistatus({data, size}, base, "https://e.com/dav/c/", limits);
    if (result) {
        for (const auto& resource : result->resources) {
            if (resource.status.has_value() == !resource.properties.empty()) __builtin_trap();
            (void)resource.is_collection();
            (void)resource.etag();
        }
    }
    return 0;
}
