// Ports of a test's own on 127.0.0.1.
//
// The trap this avoids: a port bound to learn a free number and closed again can
// be taken at once by a test run sharing the machine, and a connection meant to
// be refused reaches that run's server instead. A bound socket that does not
// listen refuses connections and keeps the port for as long as it lives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "yat/base/unique_fd.hpp"

namespace yat::testing {

// A TCP socket bound to a free port on 127.0.0.1, not yet listening. Throws when
// the machine has none to give.
UniqueFd bind_loopback(std::uint16_t& port);

// A loopback port that refuses every connection while the object lives.
class RefusingPort {
public:
    RefusingPort() : socket_(bind_loopback(port_)) {}

    std::uint16_t port() const { return port_; }
    // `url` ("scheme://host:port/path") with its host and port replaced by this port.
    std::string redirect(std::string_view url) const;

private:
    std::uint16_t port_ = 0;
    UniqueFd socket_;
};

}  // namespace yat::testing
