// The chunk framing of a request body, as a caller of the system HTTP service
// writes it: removed again here, because libcurl frames the body itself.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace yat::platform::winhttp {

// Removes the chunk framing the caller wrote: libcurl frames the body itself.
class ChunkReader {
public:
    // Appends the payload of `bytes` to `out`; false on malformed framing.
    bool feed(const std::uint8_t* bytes, std::size_t n, std::string& out) {
        // The state outlives the call, so a write may end anywhere, even between a CR and its LF.
        // Each state advances `i` itself, since data moves by more than one byte.
        for (std::size_t i = 0; i < n;) {
            const char c = static_cast<char>(bytes[i]);
            switch (state_) {
                case State::size:
                    if (std::isxdigit(static_cast<unsigned char>(c)) != 0) {
                        // Checked before multiplying by 16, which would otherwise push the top
                        // four bits out and wrap to a small size.
                        if (size_ > (std::numeric_limits<std::uint64_t>::max() >> 4)) return false;
                        // Setting bit 0x20 folds capitals to small letters, so 'A' gives 10; "1A"
                        // is read as 1, then 1 * 16 + 10 = 26.
                        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                        size_ = size_ * 16 + static_cast<std::uint64_t>(digit);
                        digits_ = true;
                    } else if (c == '\r' && digits_) {
                        state_ = State::size_lf;
                    } else {
                        return false;
                    }
                    ++i;
                    break;
                case State::size_lf:
                    if (c != '\n') return false;
                    // Size 0 marks the last chunk, after which only an empty line is accepted, so
                    // trailer fields are refused.
                    state_ = size_ == 0 ? State::last_cr : State::data;
                    ++i;
                    break;
                case State::data: {
                    // A chunk may span calls: with 10 bytes due and 4 at hand, 4 are appended and
                    // 6 stay due.
                    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size_, n - i));
                    out.append(reinterpret_cast<const char*>(bytes + i), take);
                    size_ -= take;
                    i += take;
                    if (size_ == 0) state_ = State::data_cr;
                    break;
                }
                case State::data_cr:
                    if (c != '\r') return false;
                    state_ = State::data_lf;
                    ++i;
                    break;
                case State::data_lf:
                    if (c != '\n') return false;
                    state_ = State::size;
                    // Only the digit mark needs resetting, since `size_` was counted down to 0 by
                    // the data.
                    digits_ = false;
                    ++i;
                    break;
                case State::last_cr:
                    if (c != '\r') return false;
                    state_ = State::last_lf;
                    ++i;
                    break;
                case State::last_lf:
                    if (c != '\n') return false;
                    state_ = State::done;
                    ++i;
                    break;
                // Bytes after the end are an error, while an empty feed still succeeds because the
                // loop does not run.
                case State::done:
                    return false;
            }
        }
        return true;
    }
    bool done() const { return state_ == State::done; }

private:
    enum class State { size, size_lf, data, data_cr, data_lf, last_cr, last_lf, done };
    State state_ = State::size;
    std::uint64_t size_ = 0;
    bool digits_ = false;
};

}  // namespace yat::platform::winhttp
