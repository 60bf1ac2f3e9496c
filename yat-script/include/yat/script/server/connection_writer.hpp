// `ConnectionWriter`: the writing half of one automation connection.
//
// The server thread writes its replies through it and a memory watch writes its
// samples through it, so it is shared (`std::shared_ptr`) and every line goes out
// whole while its mutex is held: a reply and a sample never interleave inside a
// line. The socket closes when the last holder lets go.
//
// Trap: a write blocks for as long as the socket's send time-out allows; the server
// sets one on every connection so that a client that stops reading cannot hold the
// lock for ever.
#pragma once

#include <mutex>
#include <string_view>

#include "yat/base/unique_fd.hpp"

namespace yat::script {

class ConnectionWriter {
public:
    explicit ConnectionWriter(UniqueFd socket) noexcept : socket_(std::move(socket)) {}

    // Sends every byte of `line` under the lock, continuing partial sends and
    // retrying interrupted ones; false when a send failed or accepted nothing.
    bool write_line(std::string_view line);

private:
    std::mutex mutex_;
    UniqueFd socket_;
};

}  // namespace yat::script
