/*
 * Gives tests loopback ports that the kernel picks, and rewrites URLs to lead to one.
 */
#include "yat/testing/loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>

namespace yat::testing {

// The address asks for port 0, so the kernel picks a free one, which getsockname then reads back.
// The socket does not listen, so connections to the port are refused while the caller keeps it
// open.
UniqueFd bind_loopback(std::uint16_t& port) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (!socket || ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    port = ntohs(address.sin_port);
    return socket;
}

std::string RefusingPort::redirect(std::string_view url) const {
    const std::size_t host = url.find("://") + 3;
    const std::size_t path = url.find('/', host);
    return std::string(url.substr(0, host)) + "127.0.0.1:" + std::to_string(port_) +
           std::string(url.substr(path == std::string_view::npos ? url.size() : path));
}

}  // namespace yat::testing
