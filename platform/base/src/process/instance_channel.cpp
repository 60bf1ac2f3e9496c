/*
 * Lets a later launch hand a payload to the instance already running, over a Unix domain socket.
 * InstanceLock decides which process is the owner, InstanceListener serves one connection after
 * another on its own thread, and send_instance_frame sends one frame and waits for a one-byte
 * reply. Each end checks that the other runs as the same user. The lock must be held before
 * listening, because starting the listener removes whatever lies at the socket path.
 */
#include "yat/platform/instance_channel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/private_files.hpp"

namespace yat::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kChannelLog = "yat_platform::instance";
constexpr std::string_view kTag = "YAT1";
// Four bytes of tag, then the payload's length in four bytes, lowest first.
constexpr std::size_t kHeaderSize = 8;
// Limits the payload without its header to 1,048,576 bytes. Sender and listener both check it, so
// they must agree on it.
constexpr std::uint32_t kMaxFrame = 1u << 20;
constexpr std::chrono::milliseconds kConnectRetry{100};
constexpr int kAcceptRetryMs = 100;

using Fd = ::yat::UniqueFd;

bool peer_is_this_user(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // A failed query counts as a stranger, so doubt ends in refusal.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == ::geteuid();
}

// A socket's address. A path longer than an address holds (a runtime folder deep
// in a test's temporary tree) reaches its folder through a descriptor of it,
// "/proc/self/fd/<n>/<name>", so that only the file name has to be short; the
// descriptor lives as long as the address.
struct SocketAddress {
    sockaddr_un address{};
    Fd folder;
};

std::optional<SocketAddress> socket_address(const fs::path& path) {
    SocketAddress out;
    out.address.sun_family = AF_UNIX;
    const auto fill = [&](const std::string& text) {
        // The text must be shorter than the field to leave room for the terminator: Linux has 108
        // bytes there, so 107 characters fit.
        if (text.size() >= sizeof out.address.sun_path) return false;
        std::memcpy(out.address.sun_path, text.c_str(), text.size() + 1);
        return true;
    };
    if (fill(path.native())) return out;
    out.folder = Fd(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!out.folder) return std::nullopt;
    // With descriptor 7 and the file "app.sock" this gives "/proc/self/fd/7/app.sock", 24
    // characters however deep the folder lies.
    if (!fill("/proc/self/fd/" + std::to_string(out.folder.get()) + "/" + path.filename().native())) return std::nullopt;
    return out;
}

void set_timeouts(int fd, std::chrono::milliseconds limit) {
    // 1500 ms becomes 1 s and 500,000 µs. The limit holds for each send or receive, not for the
    // whole exchange, and zero means no limit.
    const timeval time{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time);
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error instead of a SIGPIPE that would end the process.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool read_exact(int fd, char* out, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(fd, out, size, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the peer closed early; a timeout also ends here. The buffer may then be
        // partly filled, so callers must not use it.
        if (got <= 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string frame_of(std::string_view payload) {
    std::string frame(kTag);
    // The payload "hi" becomes YAT1, 02 00 00 00, hi: 10 bytes. The length has to fit 32 bits,
    // which the sender's check against kMaxFrame ensures.
    append_u32_le(frame, static_cast<std::uint32_t>(payload.size()));
    frame += payload;
    return frame;
}

// Connected to an owner of this user, or nothing; `refused` tells a socket with
// no listener (or none at all) from one that exists but failed otherwise.
Fd connect_to(const SocketAddress& to, bool& refused) {
    refused = false;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return Fd();
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&to.address), sizeof to.address) != 0) {
        // An interrupted connect is counted here too, so that the sender tries again with a new
        // socket.
        refused = errno == ENOENT || errno == ECONNREFUSED || errno == EINTR;
        return Fd();
    }
    if (!peer_is_this_user(fd.get())) {
        YAT_LOG(warn, kChannelLog, "the instance socket belongs to another user");
        return Fd();
    }
    return fd;
}

}  // namespace

void append_u32_le(std::string& out, std::uint32_t value) {
    // 0x01020304 is written as 04 03 02 01, whatever the machine's own byte order.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t read_u32_le(const char* bytes) {
    std::uint32_t value = 0;
    // Starts from the highest byte. The cast matters where char is signed: a byte 0xFF would
    // otherwise extend to all ones and spoil the bits above it.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

std::string safe_file_stem(std::string_view name) {
    std::string safe;
    // Works byte by byte: "my app/1" becomes "my_app_1", and a two-byte UTF-8 letter becomes two
    // underscores. Different names can therefore share a stem, as "a b" and "a/b" do.
    for (char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        safe += kept ? c : '_';
    }
    // Dots are kept above, so the two names that mean a folder have to be caught here.
    if (safe.empty() || safe == "." || safe == "..") safe = "yat-app";
    return safe;
}

std::pair<InstanceLock::Outcome, InstanceLock> InstanceLock::take(const fs::path& folder, std::string_view stem) {
    InstanceLock lock;
    // A shared folder would let another user plant the socket or the lock.
    if (!make_private_folder(folder)) return {Outcome::failed, std::move(lock)};
    const fs::path path = folder / (std::string(stem) + ".lock");
    // The lock belongs to the open descriptor, not to the file's existence, so a file left by an
    // ended process blocks nobody. O_NOFOLLOW refuses a symbolic link in its place.
    lock.fd_ = Fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.fd_) return {Outcome::failed, std::move(lock)};
    if (::flock(lock.fd_.get(), LOCK_EX | LOCK_NB) == 0) {
        lock.held_ = true;
        return {Outcome::taken, std::move(lock)};
    }
    // The descriptor stays open in the returned lock, so that retake() can try again later. errno
    // is read before the move, as braced initializers run left to right.
    return {errno == EWOULDBLOCK ? Outcome::held_elsewhere : Outcome::failed, std::move(lock)};
}

bool InstanceLock::retake() {
    // Returns true at once when already held, and keeps returning false if take() could not open
    // the file.
    if (!held_ && fd_ && ::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) held_ = true;
    return held_;
}

// Uses the same conversion as listening and sending, so the answers agree; for a long path the
// folder must already exist.
bool fits_socket_address(const fs::path& socket_path) { return socket_address(socket_path).has_value(); }

struct InstanceListener::State {
    Fd listener;
    Fd wake_read, wake_write;
    fs::path socket_path;
    bool bound = false;
    FrameReceiver receiver;
    std::chrono::milliseconds patience{};
    std::thread thread;

    ~State() {
        // The thread uses the descriptors and the receiver, so it has to end before the members
        // are destroyed. The join also waits for a hand-over in progress, and the receiver must
        // therefore not destroy the listener from within its call.
        if (thread.joinable()) {
            (void)::write(wake_write.get(), "x", 1);
            thread.join();
        }
        // Only a socket file this object created is removed.
        if (bound) ::unlink(socket_path.c_str());
    }

    bool listen(const SocketAddress& at) {
        // Whatever a previous owner left: the lock says it is gone.
        ::unlink(socket_path.c_str());
        listener = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!listener) return false;
        if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&at.address), sizeof at.address) != 0) return false;
        // Set as soon as the file exists, so that a failure further down still removes it.
        bound = true;
        int pipe_ends[2];
        if (::listen(listener.get(), 8) != 0 || ::pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
        wake_read = Fd(pipe_ends[0]);
        wake_write = Fd(pipe_ends[1]);
        // Started last, because the thread reads the listener and the wake pipe straight away.
        // Failures are contained, as an exception leaving a thread would end the process.
        thread = std::thread([this] {
            if (auto failure = contain([this] { serve_until_woken(); }))
                YAT_LOG(error, kChannelLog, "instance listener stopped: {}", *failure);
        });
        return true;
    }

    void serve_until_woken() {
        for (;;) {
            pollfd watched[2] = {{listener.get(), POLLIN, 0}, {wake_read.get(), POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Looked at before the listener, so that shutting down wins over clients still
            // waiting.
            if (watched[1].revents != 0) return;
            if ((watched[0].revents & POLLIN) == 0) {
                // An error on the listening socket does not clear: polling on would spin.
                YAT_LOG(error, kChannelLog, "instance listener stopped: the socket reported an error");
                return;
            }
            Fd client(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client) {
                // Served on this same thread, so calls to the receiver never overlap and a slow
                // one delays the next client.
                serve(client.get());
                continue;
            }
            const int error = errno;
            if (error == EINTR || error == EAGAIN || error == ECONNABORTED) continue;
            // Out of descriptors or memory: the connection stays queued and the listener
            // stays readable, so wait a little (still woken by the owner's end) rather
            // than spin on it.
            YAT_LOG(debug, kChannelLog, "a hand-over waits: accepting it failed ({}); trying again in {} ms",
                    std::error_code(error, std::generic_category()).message(), kAcceptRetryMs);
            // Watches the wake pipe alone: the listener is still readable and would end the wait
            // at once.
            pollfd wake{wake_read.get(), POLLIN, 0};
            if (::poll(&wake, 1, kAcceptRetryMs) > 0) return;
        }
    }

    void serve(int fd) {
        if (!peer_is_this_user(fd)) {
            YAT_LOG(warn, kChannelLog, "refused a hand-over from another user");
            return;
        }
        // Without a limit a client that sends nothing would hold up this thread, and with it later
        // clients and the destructor's join.
        set_timeouts(fd, patience);
        char header[kHeaderSize];
        if (!read_exact(fd, header, kHeaderSize) || std::string_view(header, 4) != kTag) return;
        const std::uint32_t size = read_u32_le(header + 4);
        // Checked before the allocation, so the length a client claims cannot demand more than the
        // limit; exactly 1,048,576 still passes.
        if (size > kMaxFrame) return;
        std::string payload(size, '\0');
        if (!read_exact(fd, payload.data(), size)) return;
        std::optional<std::uint8_t> reply;
        // After a failure, or when the receiver gives no reply, the connection closes without a
        // byte and the sender gets nullopt.
        if (auto failure = contain([&] { reply = receiver(payload); })) {
            YAT_LOG(error, kChannelLog, "forwarded launch failed: {}", *failure);
            return;
        }
        if (reply) (void)write_all(fd, std::string_view(reinterpret_cast<const char*>(&*reply), 1));
    }
};

InstanceListener::InstanceListener(std::unique_ptr<State> state) : state_(std::move(state)) {}
InstanceListener::~InstanceListener() = default;

std::unique_ptr<InstanceListener> InstanceListener::listen(const fs::path& socket_path, FrameReceiver receiver,
                                                           std::chrono::milliseconds patience) {
    const std::optional<SocketAddress> address = socket_address(socket_path);
    if (!address) return nullptr;
    auto state = std::make_unique<State>();
    state->socket_path = socket_path;
    state->receiver = std::move(receiver);
    state->patience = patience;
    // Everything must be filled in by now, since listen() starts the thread that reads it. On
    // failure the state's destructor cleans up.
    if (!state->listen(*address)) return nullptr;
    return std::unique_ptr<InstanceListener>(new InstanceListener(std::move(state)));
}

std::optional<std::uint8_t> send_instance_frame(const fs::path& socket_path, std::string_view payload,
                                                std::chrono::milliseconds patience, bool wait_for_listener) {
    if (payload.size() > kMaxFrame) {
        YAT_LOG(warn, kChannelLog, "the command line is too long to hand over");
        return std::nullopt;
    }
    const std::optional<SocketAddress> address = socket_address(socket_path);
    if (!address) return std::nullopt;
    const std::string frame = frame_of(payload);
    // The owner takes the lock just before it listens: wait for it a little.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        bool refused = false;
        Fd fd = connect_to(*address, refused);
        if (fd) {
            set_timeouts(fd.get(), patience);
            char reply = 0;
            // Once connected, a failure is not retried: the owner may already have acted on the
            // frame, and a second one could repeat the launch.
            if (!write_all(fd.get(), frame) || !read_exact(fd.get(), &reply, 1)) return std::nullopt;
            return static_cast<std::uint8_t>(reply);
        }
        if (!refused || !wait_for_listener) return std::nullopt;
        // Gives up when the next try would fall at or past the deadline: with 250 ms of patience
        // the tries come at about 0, 100 and 200 ms, and below 100 ms there is just one.
        if (std::chrono::steady_clock::now() + kConnectRetry >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kConnectRetry);
    }
}

bool instance_listening(const fs::path& socket_path) {
    const std::optional<SocketAddress> address = socket_address(socket_path);
    if (!address) return false;
    bool refused = false;
    // The connection is closed again without a frame, so the owner's listener drops it at the
    // header and its receiver is not called.
    return static_cast<bool>(connect_to(*address, refused));
}

}  // namespace yat::platform
