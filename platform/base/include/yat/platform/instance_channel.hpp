// The parts single-instance behaviour is made of, for the two shapes of it:
// `InstanceClaim` (single_instance.hpp) and the window layer's named mutex and
// message-only windows.
//
// A name is claimed with an advisory lock on "<stem>.lock"; its owner listens on
// the Unix socket "<stem>.sock" beside it, and a later process connects, sends one
// frame ("YAT1", the payload's length as 32 bits little-endian, the payload) and
// reads one reply byte. Both ends check that the other is this user
// (SO_PEERCRED). The folder must be private to this user.
//
// The trap: the receiver runs on the listener's own thread, one frame at a time;
// a slow receiver holds every later sender back.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "yat/base/unique_fd.hpp"

namespace yat::platform {

// The frame's integers: 32 bits, little-endian.
void append_u32_le(std::string& out, std::uint32_t value);
std::uint32_t read_u32_le(const char* bytes);

// Letters, digits, '.', '-' and '_' only, never "." or "..": the name comes from
// outside and must stay one file name inside the folder.
std::string safe_file_stem(std::string_view name);

// The lock of a name; held while the object lives.
class InstanceLock {
public:
    enum class Outcome { taken, held_elsewhere, failed };
    // Creates the lock file in `folder` when missing; `failed` also for a folder
    // that is not private.
    static std::pair<Outcome, InstanceLock> take(const std::filesystem::path& folder, std::string_view stem);
    // Tries again on a lock that was held elsewhere.
    bool retake();
    bool held() const noexcept { return held_; }

private:
    UniqueFd fd_;
    bool held_ = false;
};

// The payload of a frame; answers the reply byte, or nothing to close the
// connection unanswered (the sender then counts the launch as not taken).
using FrameReceiver = std::function<std::optional<std::uint8_t>(std::string_view payload)>;

// Whether a socket path can be bound and reached: any folder's length does, as the
// folder is reached through a descriptor when the whole path is too long for an
// address, but the file name must stay within about 80 bytes.
bool fits_socket_address(const std::filesystem::path& socket_path);

// The owner's end: listens on the socket until destroyed, then removes it. A
// socket left by an owner that died is replaced (the lock says it is gone).
class InstanceListener {
public:
    // Null when the socket cannot be bound; `patience` bounds each exchange.
    static std::unique_ptr<InstanceListener> listen(const std::filesystem::path& socket_path, FrameReceiver receiver,
                                                    std::chrono::milliseconds patience);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    struct State;

private:
    explicit InstanceListener(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A later process's end: connects (waiting up to `patience` for the owner to
// start listening when `wait_for_listener`), sends the frame and answers the
// reply byte; nothing when no owner answered.
std::optional<std::uint8_t> send_instance_frame(const std::filesystem::path& socket_path, std::string_view payload,
                                                std::chrono::milliseconds patience, bool wait_for_listener = true);
// Whether an owner of this user listens on the socket now.
bool instance_listening(const std::filesystem::path& socket_path);

}  // namespace yat::platform
