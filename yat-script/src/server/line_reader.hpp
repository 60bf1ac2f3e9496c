// `LineReader`: the buffered reader of request lines, owning its connection.
//
// A line read in parts keeps what it has so far between calls, so a connection
// can be read as its bytes arrive while it waits for its first request; no line
// longer than `max_request_line` is kept. A waiting connection holds a read buffer
// only while the buffer holds bytes: one that sends nothing, or whose line is
// unfinished, costs its handle and the line so far.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "yat/base/unique_fd.hpp"

namespace yat::script {

struct Line {
    std::string bytes;  // with its line feed, or the last bytes before the end of the stream
};
struct EndOfStream {};
struct LineTooLong {};
using ReadResult = std::variant<Line, EndOfStream, LineTooLong>;

class LineReader {
public:
    explicit LineReader(UniqueFd fd) noexcept : fd_(std::move(fd)) {}

    int fd() const { return fd_.get(); }
    // The bytes that came from the peer so far: a connection that sent none is silent.
    std::size_t received() const { return received_; }
    // The line so far, while it has no line feed.
    std::string_view unfinished() const { return partial_; }
    // The memory its unfinished line and read buffer take.
    std::size_t held() const { return partial_.size() + (buffer_ ? buffer_size : 0); }

    // The served connection: blocks for the next line.
    ReadResult read_line();
    // A waiting connection that poll found readable: one read, then what it
    // completed; nothing while the line is still unfinished.
    std::optional<ReadResult> read_ready();

private:
    std::optional<ReadResult> take_line();
    ReadResult end_of_stream();
    bool fill();

    static constexpr std::size_t buffer_size = 8192;

    UniqueFd fd_;
    std::string partial_;
    std::unique_ptr<char[]> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::size_t received_ = 0;
};

}  // namespace yat::script
