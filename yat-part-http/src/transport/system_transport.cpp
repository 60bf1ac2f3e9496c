/*
 * Routes the generic transport entry points to the WinHTTP implementation, handing it the
 * process-wide function table, and supplies small helpers for request bodies and idle handles.
 */
#include "windows/winhttp_transport.hpp"
#include "yat/part_http/transport.hpp"
#include "yat/web/url.hpp"

namespace yat::http {
namespace {

class InertHandle final : public ExchangeHandle {
public:
    void grant_read_credits(std::uint32_t) override {}
    void answer(std::uint64_t, TransportAnswer) override {}
    void cancel() override {}
};

}  // namespace

// A stream without a length and a null byte buffer both give 0, the same as an empty body, so 0
// does not prove that nothing will be sent.
std::uint64_t declared_length(const TransportBody& body) noexcept {
    if (const auto* bytes = std::get_if<transport_body::Bytes>(&body)) return bytes->bytes ? bytes->bytes->size() : 0;
    if (const auto* file = std::get_if<transport_body::File>(&body)) return file->length;
    if (const auto* stream = std::get_if<transport_body::Stream>(&body)) return stream->length.value_or(0);
    return 0;
}

std::string TransportRequest::debug() const {
    return method + " " + yat::web::without_userinfo(url) + " " + debug_headers(headers);
}

std::shared_ptr<ExchangeHandle> inert_exchange_handle() { return std::make_shared<InertHandle>(); }

std::shared_ptr<Transport> make_system_transport(const TransportSettings& settings) {
    // The table pointer is null when the library or a required function is absent, and it is
    // passed on in that state.
    return open_winhttp_transport(settings, winhttp_api());
}

TransportCapabilities system_capabilities() { return winhttp_capabilities(winhttp_api()); }

}  // namespace yat::http
