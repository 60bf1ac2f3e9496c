#include "yat/platform/single_instance.hpp"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "yat/base/log.hpp"
#include "yat/base/private_files.hpp"
#include "yat/platform/instance_channel.hpp"

namespace yat::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kClaimLog = "yat_platform::instance";
// The payload of a hand-over: the working directory and each argument, every
// text preceded by its length (32 bits, little-endian).
constexpr std::uint32_t kMaxPayload = 1u << 20;

std::optional<std::string> encode(const ForwardedLaunch& launch) {
    std::string payload;
    auto put_text = [&](const std::string& text) {
        append_u32_le(payload, static_cast<std::uint32_t>(text.size()));
        payload += text;
    };
    put_text(launch.working_directory);
    for (const std::string& argument : launch.arguments) {
        if (payload.size() + argument.size() > kMaxPayload) return std::nullopt;
        put_text(argument);
    }
    if (payload.size() > kMaxPayload) return std::nullopt;
    return payload;
}

std::optional<ForwardedLaunch> decode(std::string_view payload) {
    std::vector<std::string> texts;
    while (!payload.empty()) {
        if (payload.size() < 4) return std::nullopt;
        const std::uint32_t size = read_u32_le(payload.data());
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
    const std::optional<std::string> payload = encode(launch);
    if (!payload) {
        YAT_LOG(warn, kClaimLog, "the command line is too long to hand over");
        return false;
    }
    return send_instance_frame(socket_path, *payload, patience) == std::optional<std::uint8_t>(1);
}

}  // namespace

// The running instance's side: the lock it holds and the listener.
struct InstanceClaim::Owner {
    InstanceLock lock;  // declared first: given up last, after the socket is gone
    std::unique_ptr<InstanceListener> listener;
};

InstanceClaim::InstanceClaim(InstanceRole role, fs::path socket_path, std::unique_ptr<Owner> owner)
    : role_(role), socket_path_(std::move(socket_path)), owner_(std::move(owner)) {}
InstanceClaim::InstanceClaim(InstanceClaim&&) noexcept = default;
InstanceClaim& InstanceClaim::operator=(InstanceClaim&&) noexcept = default;
InstanceClaim::~InstanceClaim() = default;

InstanceClaim InstanceClaim::claim(const fs::path& folder, std::string_view name, const ForwardedLaunch& launch,
                                   ForwardedLaunchReceiver receiver, std::chrono::milliseconds patience) {
    const std::string stem = safe_file_stem(name);
    fs::path socket_path = folder / (stem + ".sock");
    auto independent = [&](std::string_view why) {
        YAT_LOG(warn, kClaimLog, "running as an independent instance: {}", why);
        return InstanceClaim(InstanceRole::independent, std::move(socket_path), nullptr);
    };
    if (!make_private_folder(folder)) return independent("the instance folder is not private");
    if (!fits_socket_address(socket_path)) return independent("the instance socket's path is too long");

    auto [outcome, lock] = InstanceLock::take(folder, stem);
    if (outcome == InstanceLock::Outcome::failed) return independent("the instance lock cannot be taken");
    if (outcome == InstanceLock::Outcome::held_elsewhere) {
        if (hand_over(socket_path, launch, patience))
            return InstanceClaim(InstanceRole::handed_over, std::move(socket_path), nullptr);
        // An owner that ended meanwhile leaves the name to this process; running on
        // without it would let the next launch become a second owner.
        if (!lock.retake()) return independent("another instance holds the app id but did not answer");
    }

    auto owner = std::make_unique<Owner>();
    owner->lock = std::move(lock);
    // Unanswered, the later process runs on with its launch rather than ending
    // as if it had been taken.
    FrameReceiver take = [receiver = std::move(receiver)](std::string_view payload) -> std::optional<std::uint8_t> {
        std::optional<ForwardedLaunch> decoded = decode(payload);
        if (!decoded) return std::nullopt;
        if (receiver) receiver(std::move(*decoded));
        return 1;
    };
    // Not listening still makes this process the instance; later ones run on
    // independently once they find no answer.
    owner->listener = InstanceListener::listen(socket_path, std::move(take), patience);
    return InstanceClaim(InstanceRole::owner, std::move(socket_path), std::move(owner));
}

fs::path instance_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return fs::path(runtime) / "yat";
    return fs::path("/tmp") / ("yat-" + std::to_string(::geteuid()));
}

std::string current_directory() {
    std::error_code error;
    fs::path path = fs::current_path(error);
    return error ? std::string() : path.string();
}

}  // namespace yat::platform
