// One instance per application over real locks and Unix sockets in a private
// temporary folder.
#include "yat/platform/single_instance.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>

#include "yat/base/panic.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test a folder of its own, so the locks and sockets of one test never meet those of
// another.
class Folder : public yat::testing::TempDir {
public:
    Folder() : TempDir("yat-instance") {}
};

// What the owner received, read from the test's thread.
struct Received {
    std::mutex mutex;
    std::vector<ForwardedLaunch> launches;
    // The returned function keeps a pointer to this object, so a Received must outlive the claim
    // that holds it; the tests declare it before the owner for that reason.
    ForwardedLaunchReceiver receiver() {
        return [this](ForwardedLaunch launch) {
            std::lock_guard lock(mutex);
            launches.push_back(std::move(launch));
        };
    }
    // Returns a copy made under the lock, so the caller can compare it while the owner goes on
    // receiving.
    std::vector<ForwardedLaunch> taken() {
        std::lock_guard lock(mutex);
        return launches;
    }
};

// A client that writes raw bytes to the owner and answers what came back (-1: the
// connection closed without a reply).
int send_raw(const fs::path& socket_path, std::string_view bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The struct is zeroed and one byte is held back, so the path always ends in a NUL; a longer
    // path would be cut.
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    // Stays -2 when the connection or the send fails, which keeps a broken set-up apart from an
    // owner that hung up. MSG_NOSIGNAL turns a closed peer into an error instead of a fatal
    // signal. Shutting down the write side shows the owner the end of the bytes, so a short
    // message does not leave it waiting for more.
    int reply = -2;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        ::shutdown(fd, SHUT_WR);
        char byte = 0;
        reply = ::recv(fd, &byte, 1, 0) == 1 ? byte : -1;
    }
    ::close(fd);
    return reply;
}

TEST(SingleInstance, ALaterProcessHandsItsLaunchToTheOwner) {
    const Folder folder;
    Received received;
    // The owner's own launch is not forwarded to its receiver: "ignored" must not appear among the
    // received launches.
    const ForwardedLaunch own{{"ignored"}, "/owner"};
    InstanceClaim owner = InstanceClaim::claim(folder.path(), "com.example.app", own, received.receiver());
    ASSERT_EQ(owner.role(), InstanceRole::owner);
    EXPECT_TRUE(fs::is_socket(owner.socket_path()));

    // Empty arguments, an empty argument list and an empty working directory must all arrive as
    // they were sent, neither dropped nor merged.
    const ForwardedLaunch launches[] = {
        {{"--yat-open-url", "app://list/inbox", "", "notes ü.txt"}, "/home/someone/docs"},
        {{}, "/"},
        {{"a", "", "b"}, ""},
    };
    for (const ForwardedLaunch& launch : launches) {
        InstanceClaim later = InstanceClaim::claim(folder.path(), "com.example.app", launch, nullptr);
        EXPECT_EQ(later.role(), InstanceRole::handed_over);
    }
    EXPECT_EQ(received.taken(), std::vector<ForwardedLaunch>(std::begin(launches), std::end(launches)))
        << "the owner has run its receiver before it answers";

    // Copied first, because after the assignment `owner` answers with the path of its new claim.
    const fs::path socket_path = owner.socket_path();
    // The right side claims "other.app" before the assignment lets go of the old claim, so the
    // process briefly owns both names.
    owner = InstanceClaim::claim(folder.path(), "other.app", own, nullptr);
    EXPECT_FALSE(fs::exists(socket_path)) << "a released claim removes its socket";
    InstanceClaim next = InstanceClaim::claim(folder.path(), "com.example.app", own, nullptr);
    EXPECT_EQ(next.role(), InstanceRole::owner) << "and gives the name up";
}

TEST(SingleInstance, NamesStayInsideTheFolder) {
    const Folder folder;
    // Every claim ends with its loop pass, so two names that map to the same file could not get in
    // each other's way.
    for (std::string_view name : {"../escape", "a/b", "..", "", "x\\y z"}) {
        InstanceClaim claim = InstanceClaim::claim(folder.path(), name, {}, nullptr);
        EXPECT_EQ(claim.role(), InstanceRole::owner) << name;
        EXPECT_EQ(claim.socket_path().parent_path(), folder.path()) << name;
    }
    // This is where "../escape" would land if the name were joined to the folder unchanged.
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "escape.sock"));
}

TEST(SingleInstance, AFolderOthersMayEnterIsNotUsed) {
    const Folder folder;
    yat::testing::LogCapture capture(LogLevel::warn);
    // Mode 0711 lets others pass through without listing the folder, and that alone is enough to
    // refuse it.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    EXPECT_EQ(InstanceClaim::claim(folder.path(), "app", {}, nullptr).role(), InstanceRole::independent);

    // The parent is made private again and the link's target is private too, so the second refusal
    // can only be due to the link.
    fs::permissions(folder.path(), fs::perms::owner_all);
    const fs::path real = folder.path() / "real";
    fs::create_directory(real);
    fs::permissions(real, fs::perms::owner_all);
    fs::create_directory_symlink(real, folder.path() / "link");
    EXPECT_EQ(InstanceClaim::claim(folder.path() / "link", "app", {}, nullptr).role(), InstanceRole::independent)
        << "a link may point anywhere";
    EXPECT_EQ(capture.count("the instance folder is not private"), 2u);

    const fs::path created = folder.path() / "created";
    EXPECT_EQ(InstanceClaim::claim(created, "app", {}, nullptr).role(), InstanceRole::owner);
    // A folder that does not exist yet is created with mode 0700.
    EXPECT_EQ(fs::status(created).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(SingleInstance, AnOwnerThatDoesNotAnswerLeavesTheLaterProcessIndependent) {
    const Folder folder;
    yat::testing::LogCapture capture(LogLevel::warn);
    // A holder of the lock that never listens.
    const int lock = ::open((folder.path() / "app.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A flock lock belongs to the open file description, not to the process. A claim that opens
    // the file again therefore meets this lock as if another process held it.
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    // The short limit bounds the wait for an owner that will never answer; without a hand-over the
    // process runs on its own.
    EXPECT_EQ(InstanceClaim::claim(folder.path(), "app", {{"x"}, "/"}, nullptr, 300ms).role(),
              InstanceRole::independent);
    EXPECT_EQ(capture.count("another instance holds the app id but did not answer"), 1u);
    ::close(lock);
}

TEST(SingleInstance, AnOwnerThatEndsWhileALaterProcessWaitsLeavesItTheName) {
    const Folder folder;
    // A holder of the lock that listens, and ends once the later process has
    // connected: it gives the lock up, then drops the connection unanswered.
    const int lock = ::open((folder.path() / "app.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (folder.path() / "app.sock").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening starts before the claim does, so the connection succeeds even if the thread has
    // not reached its accept.
    ASSERT_EQ(::listen(listener, 1), 0);
    // The lock has to go before the connection. The dropped connection is what the later process
    // notices, and by then the name must be free for it to take.
    std::thread ending([lock, listener] {
        const int connection = ::accept(listener, nullptr, nullptr);
        ::close(lock);
        ::close(connection);
        ::close(listener);
    });
    InstanceClaim later = InstanceClaim::claim(folder.path(), "app", {{"x"}, "/"}, nullptr);
    // Joined before the checks, because destroying a thread that is still joinable ends the whole
    // program.
    ending.join();
    EXPECT_EQ(later.role(), InstanceRole::owner);
    // The name did more than change hands: `later` also listens and accepts hand-overs, even
    // though it was given no receiver.
    EXPECT_EQ(InstanceClaim::claim(folder.path(), "app", {{"y"}, "/"}, nullptr).role(), InstanceRole::handed_over)
        << "the launch after it finds one owner";
}

TEST(SingleInstance, AFailedReceiverLeavesTheLaterProcessIndependent) {
    const Folder folder;
    yat::testing::LogCapture capture(LogLevel::warn);
    int calls = 0;
    // Only the first call panics; `void()` gives the other arm a matching type. The same receiver
    // thus shows a failed hand-over and then a good one.
    InstanceClaim owner = InstanceClaim::claim(
        folder.path(), "app", {}, [&](ForwardedLaunch) { ++calls == 1 ? panic("no UI thread to take it") : void(); });
    ASSERT_EQ(owner.role(), InstanceRole::owner);
    EXPECT_EQ(InstanceClaim::claim(folder.path(), "app", {{"doc.txt"}, "/"}, nullptr).role(),
              InstanceRole::independent)
        << "a launch the owner failed to take is not reported as taken";
    EXPECT_EQ(capture.count("forwarded launch failed: no UI thread to take it"), 1u);
    EXPECT_EQ(InstanceClaim::claim(folder.path(), "app", {{"doc.txt"}, "/"}, nullptr).role(),
              InstanceRole::handed_over)
        << "and the owner serves on";
}

TEST(SingleInstance, MalformedHandOversAreDroppedAndTheOwnerServesOn) {
    const Folder folder;
    Received received;
    // A socket file left by an owner that died: the next owner replaces it.
    const fs::path stale = folder.path() / "app.sock";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, stale.c_str(), sizeof address.sun_path - 1);
        // Binding creates the socket file and closing the descriptor does not remove it, which
        // leaves just what a dead owner would.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    InstanceClaim owner = InstanceClaim::claim(folder.path(), "app", {}, received.receiver());
    ASSERT_EQ(owner.role(), InstanceRole::owner);

    using namespace std::string_literals;
    // A message is the tag "YAT1", the payload's length as four little-endian bytes, then texts
    // that each carry their own four-byte length. The second case announces 5 payload bytes, which
    // hold a length of 9 and a single letter. The last announces 8 and sends 2. The `s` suffix
    // keeps the embedded NULs, which would otherwise cut the strings short.
    const std::string cases[] = {
        "XXXX\0\0\0\0"s,                   // another tag
        "YAT1\x05\0\0\0\x09\0\0\0a"s,      // a text longer than the payload
        "YAT1\0\0\0\0"s,                   // no working directory
        "YAT1\xff\xff\xff\x7f"s,           // a payload past the limit
        "YAT1\x08\0\0\0\0\0"s,             // ends early
    };
    for (const std::string& bytes : cases) EXPECT_EQ(send_raw(owner.socket_path(), bytes), -1);
    EXPECT_TRUE(received.taken().empty());
    // A valid message after the bad ones: the 9 payload bytes are a length of 1, "/", and a length
    // of 0. The working directory comes first and the arguments follow, so this reads as "/" with
    // one empty argument.
    EXPECT_EQ(send_raw(owner.socket_path(), "YAT1\x09\0\0\0\x01\0\0\0/\0\0\0\0"s), 1);
    EXPECT_EQ(received.taken(), (std::vector<ForwardedLaunch>{{{""}, "/"}}));
}

TEST(SingleInstance, AnOwnerOutOfDescriptorsWaitsInsteadOfSpinning) {
    const Folder folder;
    // The descriptor limit set below applies to a whole process, so a child takes it and the test
    // runner keeps its own. The child leaves through _exit, which skips destructors, so the folder
    // remains the parent's to remove.
    const pid_t child = ::fork();
    if (child == 0) {
        // Every failed accept is logged: the test counts them.
        yat::testing::LogCapture capture(LogLevel::debug);
        InstanceClaim owner = InstanceClaim::claim(folder.path(), "app", {}, nullptr, 500ms);
        if (owner.role() != InstanceRole::owner) ::_exit(3);
        // Opened before the limit is set, since no socket could be created afterwards. Connecting
        // needs no further descriptor.
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // No descriptor left: the owner's accept fails while the connection waits.
        const int lowest_free = ::dup(0);
        ::close(lowest_free);
        // dup returned the lowest free number and the limit equals it. With 0 to 8 open that
        // number is 9, and a limit of 9 allows only 0 to 8, so the next accept has nothing to use.
        const rlimit limit{static_cast<rlim_t>(lowest_free), static_cast<rlim_t>(lowest_free)};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(4);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, owner.socket_path().c_str(), sizeof address.sun_path - 1);
        // Taken before the connection, so every pause of the listener falls inside the measured
        // time.
        const auto connected = std::chrono::steady_clock::now();
        if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(5);
        // An owner that pauses 100 ms after each failed accept needs at least four
        // pauses for five of them, however slow the machine; one that spins makes
        // them at once. A slow machine only lengthens the wait, so this cannot fail
        // a listener that waits.
        constexpr std::size_t failed_accepts = 5;
        if (!yat::testing::poll_until([&] { return capture.count("a hand-over waits") >= failed_accepts; }))
            ::_exit(6);
        ::_exit(std::chrono::steady_clock::now() - connected >= (failed_accepts - 1) * 100ms ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this comes before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: the listener retried its accept without a pause; 3-5: the set-up failed; 6: it never retried";
}

TEST(SingleInstance, AnotherUsersHandOverIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const Folder folder;
    Received received;
    yat::testing::LogCapture capture(LogLevel::warn);
    InstanceClaim owner = InstanceClaim::claim(folder.path(), "app", {}, received.receiver(), 500ms);
    ASSERT_EQ(owner.role(), InstanceRole::owner);
    // Open the way, so that only the owner's check of its peer stands between.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::others_exec);
    // Connecting needs search permission on the folder and write permission on the socket, so both
    // are opened to the other user.
    fs::permissions(owner.socket_path(), fs::perms::all);

    using namespace std::string_literals;
    // The same bytes that the owner accepts from its own user in the test of malformed messages,
    // so only the sender differs.
    const std::string message = "YAT1\x09\0\0\0\x01\0\0\0/\0\0\0\0"s;  // well formed
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user id has changed, the process no longer has the right
        // to change its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        // The owner may close before the message is all sent: only an accepting
        // reply counts; the log line below shows the refusal itself.
        ::_exit(send_raw(owner.socket_path(), message) == 1 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the owner accepted another user's hand-over";
    EXPECT_TRUE(received.taken().empty());
    EXPECT_EQ(capture.count("refused a hand-over from another user"), 1u);
}

TEST(SingleInstance, TheDefaultFolderIsPerUser) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(instance_folder(), fs::path("/run/user/1000/yat"));
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    // A relative runtime folder is ignored, and the fallback puts the effective user id in the
    // name to keep users apart in the shared /tmp.
    EXPECT_EQ(instance_folder(), fs::path("/tmp/yat-" + std::to_string(::geteuid())));
    // A variable that was unset is removed again and not left empty, so later tests see the
    // environment as it was.
    if (previous)
        ::setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(current_directory(), fs::current_path().string());
}

}  // namespace
}  // namespace yat::platform
