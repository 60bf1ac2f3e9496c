/*
 * Makes one process per name the running instance and passes later launches to it. `claim` decides
 * the role by a file lock: whoever gets it becomes the owner and serves a Unix socket on a
 * listener thread, while a process that finds it taken sends its launch there through `hand_over`.
 * The lock alone settles ownership; the socket file is only the way to reach the owner. A one byte
 * answer tells the sender that its launch was taken. When any step fails, the process runs on
 * independently instead of giving up its launch.
 */
#include "yat/platform/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "yat/base/unique_fd.hpp"
#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/private_files.hpp"

namespace yat::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "yat_platform::instance";
// A hand-over: "YAT1", the payload's length (32 bits, little-endian), then the
// payload: the working directory and each argument, every text preceded by its
// length the same way.
constexpr std::string_view kTag = "YAT1";
// Four bytes of tag and four of length.
constexpr std::size_t kHeaderSize = 8;
// Both sides keep this limit: `encode` refuses a longer payload, and `serve` drops a larger
// announced length before it allocates for it.
constexpr std::uint32_t kMaxPayload = 1u << 20;
constexpr std::chrono::milliseconds kConnectRetry{100};
constexpr int kAcceptRetryMs = 100;

using Fd = ::yat::UniqueFd;

// Letters, digits, '.', '-' and '_' only: the name comes from the environment and
// must stay one file name inside the folder.
std::string safe_name(std::string_view name) {
    // Works byte by byte, so "a/b" becomes "a_b" and a two-byte UTF-8 letter becomes two
    // underscores. Names that are empty or mean a directory get a fixed one.
    std::string safe;
    for (char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        safe += kept ? c : '_';
    }
    if (safe.empty() || safe == "." || safe == "..") safe = "yat-app";
    return safe;
}

// Asks the kernel who is at the other end of the socket. Both sides use it: the sender before it
// writes its command line, the owner before it reads one.
bool peer_is_this_user(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == ::geteuid();
}

std::optional<sockaddr_un> socket_address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // The path needs room for its closing NUL, so a text exactly as long as `sun_path` is already
    // refused.
    if (text.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// Splits the limit for `timeval`: 1500 ms becomes 1 s and 500000 µs. It bounds each single send or
// receive, not the whole exchange.
void set_timeouts(int fd, std::chrono::milliseconds limit) {
    const timeval time{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time);
}

// `send` may take only part of the bytes, so the rest is sent again until none is left.
// `MSG_NOSIGNAL` turns a closed peer into an error instead of a SIGPIPE that would end the
// process.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// True only when all `size` bytes arrived. A peer that closes early (0) and a timeout (an error)
// both answer false.
bool read_exact(int fd, char* out, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(fd, out, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Starts at the highest byte: 02 01 00 00 gives 258. The cast to `unsigned char` keeps a byte of
// 0x80 or more from being sign-extended over the others.
std::uint32_t get_u32(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// For the directory "/a" and the argument "x" the payload is 4 + 2 + 4 + 1 = 11 bytes, and the
// message 19 with its header.
std::optional<std::string> encode(const ForwardedLaunch& launch) {
    std::string payload;
    auto put_text = [&](const std::string& text) {
        put_u32(payload, static_cast<std::uint32_t>(text.size()));
        payload += text;
    };
    put_text(launch.working_directory);
    for (const std::string& argument : launch.arguments) {
        // Stops before copying an argument that cannot fit. The length prefixes are not counted
        // here; the check after the loop covers them.
        if (payload.size() + argument.size() > kMaxPayload) return std::nullopt;
        put_text(argument);
    }
    if (payload.size() > kMaxPayload) return std::nullopt;
    std::string message(kTag);
    put_u32(message, static_cast<std::uint32_t>(payload.size()));
    return message + payload;
}

// Reverses the payload part of `encode`. Each length is checked against what is left before it is
// used, and the texts must fill the payload exactly. An empty working directory is valid: it still
// has its four length bytes.
std::optional<ForwardedLaunch> decode(std::string_view payload) {
    std::vector<std::string> texts;
    while (!payload.empty()) {
        if (payload.size() < 4) return std::nullopt;
        const std::uint32_t size = get_u32(payload.data());
        payload.remove_prefix(4);
        if (size > payload.size()) return std::nullopt;
        texts.emplace_back(payload.substr(0, size));
        payload.remove_prefix(size);
    }
    if (texts.empty()) return std::nullopt;  // not even the working directory
    ForwardedLaunch launch;
    launch.working_directory = std::move(texts.front());
    launch.arguments.assign(std::make_move_iterator(texts.begin() + 1), std::make_move_iterator(texts.end()));
    return launch;
}

// A later process's side: true when the owner answered that it took the launch.
bool hand_over(const fs::path& socket_path, const ForwardedLaunch& launch, std::chrono::milliseconds patience) {
    const std::optional<std::string> message = encode(launch);
    if (!message) {
        YAT_LOG(warn, kLogTarget, "the command line is too long to hand over");
        return false;
    }
    // `claim` has already made an address from this same path, so the optional holds a value.
    const sockaddr_un address = *socket_address(socket_path);
    // The owner takes the lock just before it listens: wait for it a little.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Every attempt uses a fresh socket, closed at the end of its round.
        Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd) return false;
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            if (!peer_is_this_user(fd.get())) {
                YAT_LOG(warn, kLogTarget, "the instance socket belongs to another user");
                return false;
            }
            set_timeouts(fd.get(), patience);
            // Stays 0 unless the owner answers, so a lost connection or a timeout counts as not
            // taken.
            char reply = 0;
            return write_all(fd.get(), *message) && read_exact(fd.get(), &reply, 1) && reply == 1;
        }
        // A missing socket file or one nobody listens on may only mean that the owner is still
        // starting; other errors will not pass by waiting.
        if (errno != ENOENT && errno != ECONNREFUSED && errno != EINTR) return false;
        // Gives up when another pause would reach the deadline. With a patience of 250 ms it tries
        // at about 0, 100 and 200 ms; with 100 ms or less it tries once.
        if (std::chrono::steady_clock::now() + kConnectRetry >= deadline) return false;
        std::this_thread::sleep_for(kConnectRetry);
    }
}

}  // namespace

// The running instance's side: the lock it holds and the listener thread.
struct InstanceClaim::Owner {
    Fd lock;  // declared first: given up last, after the socket is gone
    Fd listener;
    Fd wake_read, wake_write;
    fs::path socket_path;
    bool bound = false;
    ForwardedLaunchReceiver receiver;
    std::chrono::milliseconds patience{};
    std::thread thread;

    // Wakes the thread through the pipe and joins it before any member goes away, since the thread
    // uses them. The socket file is removed while the lock is still held, so this cannot delete
    // the socket of a next owner.
    ~Owner() {
        if (thread.joinable()) {
            (void)::write(wake_write.get(), "x", 1);
            thread.join();
        }
        if (bound) ::unlink(socket_path.c_str());
    }

    // Each early return leaves the process owning the lock without a listener thread; the
    // destructor copes with that.
    void listen(const sockaddr_un& address) {
        // Whatever a previous owner left: the lock says it is gone.
        ::unlink(socket_path.c_str());
        listener = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!listener) return;
        if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
        // Set as soon as the file exists, so it is removed even when a later step fails.
        bound = true;
        int pipe_ends[2];
        if (::listen(listener.get(), 8) != 0 || ::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
        wake_read = Fd(pipe_ends[0]);
        wake_write = Fd(pipe_ends[1]);
        thread = std::thread([this] {
            if (auto failure = contain([this] { serve_until_woken(); }))
                YAT_LOG(error, kLogTarget, "instance listener stopped: {}", *failure);
        });
    }

    void serve_until_woken() {
        for (;;) {
            // The wait has no time limit; the pipe is what ends it.
            pollfd watched[2] = {{listener.get(), POLLIN, 0}, {wake_read.get(), POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Checked before the listener, so a stop wins over a connection that is waiting.
            if (watched[1].revents != 0) return;
            if ((watched[0].revents & POLLIN) == 0) {
                // An error on the listening socket does not clear: polling on would spin.
                YAT_LOG(error, kLogTarget, "instance listener stopped: the socket reported an error");
                return;
            }
            Fd client(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client) {
                // Connections are handled one at a time on this thread; others wait in the
                // socket's queue.
                serve(client.get());
                continue;
            }
            const int error = errno;
            if (error == EINTR || error == EAGAIN || error == ECONNABORTED) continue;
            // Out of descriptors or memory: the connection stays queued and the listener
            // stays readable, so wait a little (still woken by the owner's end) rather
            // than spin on it.
            YAT_LOG(debug, kLogTarget, "a hand-over waits: accepting it failed ({}); trying again in {} ms",
                    std::error_code(error, std::generic_category()).message(), kAcceptRetryMs);
            pollfd wake{wake_read.get(), POLLIN, 0};
            if (::poll(&wake, 1, kAcceptRetryMs) > 0) return;
        }
    }

    // Reads one hand-over, passes it to the receiver and answers. Each early return closes the
    // connection without an answer, which the sender takes as a refusal.
    void serve(int fd) {
        if (!peer_is_this_user(fd)) {
            YAT_LOG(warn, kLogTarget, "refused a hand-over from another user");
            return;
        }
        set_timeouts(fd, patience);
        char header[kHeaderSize];
        if (!read_exact(fd, header, kHeaderSize) || std::string_view(header, 4) != kTag) return;
        const std::uint32_t size = get_u32(header + 4);
        if (size > kMaxPayload) return;
        std::string payload(size, '\0');
        if (!read_exact(fd, payload.data(), size)) return;
        std::optional<ForwardedLaunch> launch = decode(payload);
        if (!launch) return;
        // The receiver runs on the listener thread, and the sender gets its answer only after it
        // returns. Without a receiver the launch is still answered as taken.
        if (receiver) {
            // Unanswered, the later process runs on with its launch rather than
            // ending as if it had been taken.
            if (auto failure = contain([&] { receiver(std::move(*launch)); })) {
                YAT_LOG(error, kLogTarget, "forwarded launch failed: {}", *failure);
                return;
            }
        }
        (void)write_all(fd, std::string_view("\1", 1));
    }
};

InstanceClaim::InstanceClaim(InstanceRole role, fs::path socket_path, std::unique_ptr<Owner> owner)
    : role_(role), socket_path_(std::move(socket_path)), owner_(std::move(owner)) {}
// Defaulted here, where `Owner` is a complete type, as its `unique_ptr` needs. Destroying or
// replacing an owning claim stops its listener and gives up the lock.
InstanceClaim::InstanceClaim(InstanceClaim&&) noexcept = default;
InstanceClaim& InstanceClaim::operator=(InstanceClaim&&) noexcept = default;
InstanceClaim::~InstanceClaim() = default;

InstanceClaim InstanceClaim::claim(const fs::path& folder, std::string_view name, const ForwardedLaunch& launch,
                                   ForwardedLaunchReceiver receiver, std::chrono::milliseconds patience) {
    const std::string file_name = safe_name(name);
    fs::path socket_path = folder / (file_name + ".sock");
    // Moves `socket_path` away, so each use must return at once.
    auto independent = [&](std::string_view why) {
        YAT_LOG(warn, kLogTarget, "running as an independent instance: {}", why);
        return InstanceClaim(InstanceRole::independent, std::move(socket_path), nullptr);
    };
    // A shared folder would let another user plant the socket or the lock.
    if (!make_private_folder(folder)) return independent("the instance folder is not private");
    const std::optional<sockaddr_un> address = socket_address(socket_path);
    if (!address) return independent("the instance socket's path is too long");

    const fs::path lock_path = folder / (file_name + ".lock");
    // The lock file may stay behind: the `flock` counts, not the file, and the kernel drops it
    // when the holder ends. `O_CLOEXEC` keeps started programs from inheriting the descriptor and
    // holding the name on.
    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock) return independent("the instance lock cannot be opened");
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        // Only `EWOULDBLOCK` means that someone else holds the lock.
        if (errno != EWOULDBLOCK) return independent("the instance lock cannot be taken");
        if (hand_over(socket_path, launch, patience))
            return InstanceClaim(InstanceRole::handed_over, std::move(socket_path), nullptr);
        // An owner that ended meanwhile leaves the name to this process; running on
        // without it would let the next launch become a second owner.
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
            return independent("another instance holds the app id but did not answer");
    }

    auto owner = std::make_unique<Owner>();
    owner->lock = std::move(lock);
    // Copied, because the claim takes the original at the end.
    owner->socket_path = socket_path;
    owner->receiver = std::move(receiver);
    owner->patience = patience;
    // Not listening still makes this process the instance; later ones run on
    // independently once they find no answer.
    owner->listen(*address);
    return InstanceClaim(InstanceRole::owner, std::move(socket_path), std::move(owner));
}

fs::path instance_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is ignored. The fallback carries the user's number, such as /tmp/yat-1000,
    // so that users do not share one folder.
    if (runtime != nullptr && runtime[0] == '/') return fs::path(runtime) / "yat";
    return fs::path("/tmp") / ("yat-" + std::to_string(::geteuid()));
}

std::string current_directory() {
    std::error_code error;
    // The overload with an error code does not throw when the directory has been deleted; the
    // result is then empty, which a hand-over can carry.
    fs::path path = fs::current_path(error);
    return error ? std::string() : path.string();
}

}  // namespace yat::platform
