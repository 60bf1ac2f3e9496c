// The reader of a prepared multipart body: a queue of byte segments and open part
// files, read front to back. A segment that yields nothing more is dropped (a
// file is closed) and reading goes on with the next; an empty queue is the end.
#pragma once

#include <deque>
#include <variant>
#include <vector>

#include "yat/part_http/transport.hpp"

namespace yat::http::detail {

// An open file, closed when the segment is dropped.
class OpenFile {
public:
    explicit OpenFile(int fd) noexcept : fd_(fd) {}
    OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OpenFile& operator=(OpenFile&& other) noexcept;
    ~OpenFile();
    int fd() const noexcept { return fd_; }

private:
    int fd_;
};

struct ByteSegment {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

using Segment = std::variant<ByteSegment, OpenFile>;

class MultipartReader final : public BodyReader {
public:
    explicit MultipartReader(std::deque<Segment> segments) : segments_(std::move(segments)) {}
    std::expected<std::size_t, std::error_code> read(std::span<std::uint8_t> into) override;

private:
    std::deque<Segment> segments_;
};

}  // namespace yat::http::detail
