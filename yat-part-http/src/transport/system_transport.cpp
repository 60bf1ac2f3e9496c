#include "yat/part_http/transport.hpp"

namespace yat::http {
namespace {

class InertHandle final : public ExchangeHandle {
public:
    void grant_read_credits(std::uint32_t) override {}
    void answer(std::uint64_t, TransportAnswer) override {}
    void cancel() override {}
};

// The system HTTP service is not present: the transport exists, reports no
// capability and fails every request.
class MissingServiceTransport final : public Transport {
public:
    NetworkStatus network_status() const override { return {}; }
    TransportCapabilities capabilities() const override { return system_capabilities(); }
    std::shared_ptr<ExchangeHandle> send(TransportRequest, std::shared_ptr<EventSink> sink) override {
        sink->report(transport_event::Failed{http_error::Unsupported{}});
        return inert_exchange_handle();
    }
};

}  // namespace

std::shared_ptr<ExchangeHandle> inert_exchange_handle() { return std::make_shared<InertHandle>(); }

std::shared_ptr<Transport> make_system_transport(const TransportSettings&) {
    return std::make_shared<MissingServiceTransport>();
}

TransportCapabilities system_capabilities() { return {}; }

}  // namespace yat::http
