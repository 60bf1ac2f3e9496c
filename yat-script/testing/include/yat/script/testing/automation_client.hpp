// A client of the automation server for tests: a real socket on 127.0.0.1 that
// sends bytes and reads whole reply lines, blocking on the socket itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yat/base/unique_fd.hpp"

namespace yat::script::testing {

class AutomationClient {
public:
    // A `receive_buffer` above 0 (bytes) fixes the socket's receive buffer: a reply
    // longer than the buffers then stays with the server until the client reads.
    explicit AutomationClient(std::uint16_t port, int receive_buffer = 0);

    // Each later read waits at most `bound` for the server and then throws, so a
    // server that hangs fails the test that waits for it rather than stalling it.
    void bound_reads(std::chrono::milliseconds bound);

    void send(std::string_view bytes);
    // The next line without its line feed; none at the end of the stream.
    std::optional<std::string> read_line();
    // Reads lines up to the next one that is not a memory sample, counting the
    // samples before it.
    std::string read_reply(int* samples_before = nullptr);
    // True when the server closed the connection (after any pending lines).
    bool closed_by_server();

private:
    UniqueFd socket_;
    std::string pending_;
    std::chrono::milliseconds read_bound_{0};
};

// A request line with `token` and `step` (a JSON object text).
std::string request(std::string_view token, std::string_view step);
bool is_memory_sample(std::string_view line);

}  // namespace yat::script::testing
