// The transport over the system HTTP service: one session per transport, every
// exchange driven by the service's status callback.
#pragma once

#include <cstdint>
#include <memory>

#include "windows/winhttp_api.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {

// Never fails: a missing service or a failed session is stored and reported by
// every later `send`. `api` is null when the service is absent.
std::shared_ptr<Transport> open_winhttp_transport(const TransportSettings& settings, const WinHttpApi* api);

TransportCapabilities winhttp_capabilities(const WinHttpApi* api);

HttpError map_winhttp_error(std::uint32_t code);

}  // namespace yat::http
