// One running instance per application: the first process claims the
// application's name and listens; a later process hands its command line and
// working directory to it and ends.
//
// Over Linux: in a private per-user folder (a directory of this user that no one
// else may enter), an advisory lock on "<name>.lock" marks the owner and a Unix
// socket "<name>.sock" receives the hand-overs. Each end checks the other's user
// id (SO_PEERCRED), so no other user can send a command line in or receive one.
//
// The trap: the owner's receiver runs on the listener's own thread, never on the
// UI thread; it must hand its work over (yat::core::receive_forwarded_launch does).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yat::platform {

struct ForwardedLaunch {
    std::vector<std::string> arguments;  // without the program path
    std::string working_directory;
    friend bool operator==(const ForwardedLaunch&, const ForwardedLaunch&) = default;
};
using ForwardedLaunchReceiver = std::function<void(ForwardedLaunch)>;

enum class InstanceRole : std::uint8_t {
    owner,        // this process runs the application and receives later launches
    handed_over,  // the owner took this process's launch: end with exit code 0
    independent,  // the claim could not be decided or the owner did not answer: run on
};

// How long a later process waits for the owner to listen and to answer.
inline constexpr std::chrono::milliseconds kHandOverPatience{5000};

class InstanceClaim {
public:
    // Claims `name` (made a safe file name) in `folder`, which is created private
    // when missing and refused when another user owns it or others may enter it.
    // A later process sends `launch` to the owner.
    static InstanceClaim claim(const std::filesystem::path& folder, std::string_view name,
                               const ForwardedLaunch& launch, ForwardedLaunchReceiver receiver,
                               std::chrono::milliseconds patience = kHandOverPatience);

    InstanceClaim(InstanceClaim&&) noexcept;
    InstanceClaim& operator=(InstanceClaim&&) noexcept;
    // The owner stops listening, removes its socket and gives the name up.
    ~InstanceClaim();

    InstanceRole role() const noexcept { return role_; }
    // The owner's socket, also when listening failed.
    const std::filesystem::path& socket_path() const noexcept { return socket_path_; }

private:
    struct Owner;
    InstanceClaim(InstanceRole role, std::filesystem::path socket_path, std::unique_ptr<Owner> owner);

    InstanceRole role_;
    std::filesystem::path socket_path_;
    std::unique_ptr<Owner> owner_;
};

// The per-user folder of instance claims: "$XDG_RUNTIME_DIR/yat" when that
// variable is an absolute path, else "/tmp/yat-<uid>".
std::filesystem::path instance_folder();
// This process's working directory; empty when it cannot be told.
std::string current_directory();

}  // namespace yat::platform
