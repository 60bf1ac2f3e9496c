#include "yat/script/server/connection_writer.hpp"

#include <sys/socket.h>

#include <cerrno>

namespace yat::script {

bool ConnectionWriter::write_line(std::string_view line) {
    const std::lock_guard lock(mutex_);
    while (!line.empty()) {
        // MSG_NOSIGNAL: a client that went away must not end the process with SIGPIPE.
        const ssize_t sent = ::send(socket_.get(), line.data(), line.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        line.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace yat::script
