#include "tavrin/sync/account_services.hpp"

#include "tavrin/scene/scene.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/log.hpp"
#include "yat/reactive/scope.hpp"

namespace tavrin {

namespace {

// Holds no state, so one instance can serve every scene.
class UnavailableAccounts final : public AccountServices {
public:
    std::expected<ServerRemote, SyncFailure> build_remote(std::string_view, std::string_view,
                                                          const SecretText&) override {
        return std::unexpected(SyncFailure::Unsupported);
    }
    yat::core::Task<SecretResult<SecretText>> read_secret(std::string, std::string) override {
        // The co_return makes this a coroutine, so the failure reaches the caller through the
        // awaited task like any other read result.
        co_return std::unexpected(SecretFailure::Unavailable);
    }
    SecretResult<> write_secret(std::string_view, const SecretText&) override {
        return std::unexpected(SecretFailure::Unavailable);
    }
    SecretResult<> remove_secret(std::string_view) override { return std::unexpected(SecretFailure::Unavailable); }
};

constexpr std::string_view kAccountsLog = "tavrin::accounts";

// Every call through the seam, traced with its debug form before it goes on.
class TracedAccounts final : public AccountServices {
public:
    // `inner` must not be null, since each call goes through it unchecked;
    // install_account_services sees to that.
    explicit TracedAccounts(std::shared_ptr<AccountServices> inner) : inner_(std::move(inner)) {}

    std::expected<ServerRemote, SyncFailure> build_remote(std::string_view url, std::string_view user,
                                                          const SecretText& password) override {
        YAT_LOG(trace, kAccountsLog, "{}", build_remote_debug(url, user, password));
        return inner_->build_remote(url, user, password);
    }
    yat::core::Task<SecretResult<SecretText>> read_secret(std::string name, std::string reason) override {
        YAT_LOG(trace, kAccountsLog, "{}", read_secret_debug(name, reason));
        // Not a coroutine: the inner task is handed straight back, and the trace line is written
        // at the call, while both strings are still whole. Moving them before the trace would log
        // emptied text.
        return inner_->read_secret(std::move(name), std::move(reason));
    }
    SecretResult<> write_secret(std::string_view name, const SecretText& secret) override {
        YAT_LOG(trace, kAccountsLog, "{}", write_secret_debug(name, secret));
        return inner_->write_secret(name, secret);
    }
    SecretResult<> remove_secret(std::string_view name) override {
        YAT_LOG(trace, kAccountsLog, "{}", remove_secret_debug(name));
        return inner_->remove_secret(name);
    }

private:
    std::shared_ptr<AccountServices> inner_;
};

// The scene's context entry: a box, so that installing replaces the services
// without the context holding the interface type itself.
struct InstalledAccounts {
    std::shared_ptr<AccountServices> services;
};

}  // namespace

std::shared_ptr<AccountServices> unavailable_account_services() {
    // Leaked: a task dropped at process exit may still hold it.
    static const auto* services = new std::shared_ptr<AccountServices>(std::make_shared<UnavailableAccounts>());
    return *services;
}

// The password parameter is unnamed, so its text cannot slip into the result; a fixed marker
// stands in its place. Keep it so, because the result goes to the log.
std::string build_remote_debug(std::string_view url, std::string_view user, const SecretText&) {
    return "build_remote(url: " + yat::debug_quoted(url) + ", user: " + yat::debug_quoted(user) +
           ", password: " + std::string(yat::hidden_secret) + ")";
}

std::string read_secret_debug(std::string_view name, std::string_view reason) {
    return "read_secret(name: " + yat::debug_quoted(name) + ", reason: " + yat::debug_quoted(reason) + ")";
}

std::string write_secret_debug(std::string_view name, const SecretText&) {
    return "write_secret(name: " + yat::debug_quoted(name) + ", secret: " + std::string(yat::hidden_secret) + ")";
}

std::string remove_secret_debug(std::string_view name) { return "remove_secret(name: " + yat::debug_quoted(name) + ")"; }

void install_account_services(const Scene& scene, std::shared_ptr<AccountServices> services) {
    // Replaced before wrapping: a null inside the tracing layer would pass the null check of any
    // caller and fail at its first call.
    if (!services) services = unavailable_account_services();
    yat::reactive::provide_context(
        scene.owner, std::make_shared<InstalledAccounts>(std::make_shared<TracedAccounts>(std::move(services))));
}

std::shared_ptr<AccountServices> account_services(const Scene& scene) {
    auto installed = yat::reactive::use_context<InstalledAccounts>(scene.owner);
    // The fallback comes without the tracing layer, so calls on a scene that had nothing installed
    // leave no trace lines.
    return installed ? installed->services : unavailable_account_services();
}

}  // namespace tavrin
