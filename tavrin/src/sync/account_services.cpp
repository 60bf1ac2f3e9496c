#include "tavrin/sync/account_services.hpp"

#include "tavrin/scene/scene.hpp"
#include "yat/reactive/scope.hpp"

namespace tavrin {

namespace {

class UnavailableAccounts final : public AccountServices {
public:
    std::expected<ServerRemote, SyncFailure> build_remote(std::string_view, std::string_view,
                                                          const SecretText&) override {
        return std::unexpected(SyncFailure::Unsupported);
    }
    yat::core::Task<SecretResult<SecretText>> read_secret(std::string, std::string) override {
        co_return std::unexpected(SecretFailure::Unavailable);
    }
    SecretResult<> write_secret(std::string_view, const SecretText&) override {
        return std::unexpected(SecretFailure::Unavailable);
    }
    SecretResult<> remove_secret(std::string_view) override { return std::unexpected(SecretFailure::Unavailable); }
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

void install_account_services(const Scene& scene, std::shared_ptr<AccountServices> services) {
    if (!services) services = unavailable_account_services();
    yat::reactive::provide_context(scene.owner, std::make_shared<InstalledAccounts>(std::move(services)));
}

std::shared_ptr<AccountServices> account_services(const Scene& scene) {
    auto installed = yat::reactive::use_context<InstalledAccounts>(scene.owner);
    return installed ? installed->services : unavailable_account_services();
}

}  // namespace tavrin
