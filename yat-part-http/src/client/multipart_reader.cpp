/*
 * Each call fills the caller's buffer from at most one segment, so a short read is normal and only
 * a zero for a non-empty buffer means the end.
 */
#include "multipart_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace yat::http::detail {

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OpenFile::~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<std::size_t, std::error_code> MultipartReader::read(std::span<std::uint8_t> into) {
    // Without this return an empty buffer would make the front segment yield zero bytes, and it
    // would be dropped as if it were used up.
    if (into.empty()) return 0;
    while (!segments_.empty()) {
        Segment& front = segments_.front();
        if (auto* bytes = std::get_if<ByteSegment>(&front)) {
            const std::size_t n = std::min(into.size(), bytes->bytes.size() - bytes->position);
            if (n > 0) {
                std::memcpy(into.data(), bytes->bytes.data() + bytes->position, n);
                bytes->position += n;
                return n;
            }
        } else {
            const ssize_t n = ::read(std::get<OpenFile>(front).fd(), into.data(), into.size());
            if (n < 0) {
                // An interrupted read is tried again on the same file. After other errors the file
                // stays at the front of the queue.
                if (errno == EINTR) continue;
                return std::unexpected(std::error_code(errno, std::system_category()));
            }
            if (n > 0) return static_cast<std::size_t>(n);
        }
        segments_.pop_front();
    }
    return 0;
}

}  // namespace yat::http::detail
