#include "server/line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "yat/script/server/automation_server.hpp"

namespace yat::script {

ReadResult LineReader::read_line() {
    for (;;) {
        if (std::optional<ReadResult> taken = take_line()) return std::move(*taken);
        if (!fill()) return end_of_stream();
    }
}

std::optional<ReadResult> LineReader::read_ready() {
    if (!fill()) return end_of_stream();
    std::optional<ReadResult> taken = take_line();
    // What is left is in the line so far: the buffer goes until the next read.
    if (start_ == end_) buffer_.reset();
    return taken;
}

// A further line from what the last read brought, without reading again.
std::optional<ReadResult> LineReader::take_line() {
    if (start_ == end_) {  // nothing unread, and before the first read no buffer
        start_ = end_ = 0;
        return std::nullopt;
    }
    const char* begin = buffer_.get() + start_;
    const char* end = buffer_.get() + end_;
    if (const void* feed = std::memchr(begin, '\n', end - begin)) {
        const auto taken = static_cast<std::size_t>(static_cast<const char*>(feed) - begin);
        if (partial_.size() + taken > max_request_line) return LineTooLong{};
        partial_.append(begin, taken + 1);
        start_ += taken + 1;
        return Line{std::exchange(partial_, {})};
    }
    // Counting only what is held: nothing past the limit is kept.
    partial_.append(begin, end);
    start_ = end_ = 0;
    if (partial_.size() > max_request_line) return LineTooLong{};
    return std::nullopt;
}

ReadResult LineReader::end_of_stream() {
    if (partial_.empty()) return EndOfStream{};
    return Line{std::exchange(partial_, {})};
}

bool LineReader::fill() {
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer_.get(), buffer_size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        received_ += static_cast<std::size_t>(got);
        start_ = 0;
        end_ = static_cast<std::size_t>(got);
        return true;
    }
}

}  // namespace yat::script
