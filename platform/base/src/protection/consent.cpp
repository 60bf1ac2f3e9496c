/*
 * Answers consent requests through a provider looked up by name, and counts apartment
 * initialisations per thread. Providers sit in one mutex-guarded table that starts with the
 * unavailable one. The first call of consent_provider reads YAT_CONSENT_PROVIDER and fixes the
 * choice for the process, so another provider has to be registered before that call to be picked.
 * The apartment calls share no state with the providers.
 */
#include "yat/platform/consent.hpp"

#include <atomic>
#include <map>
#include <mutex>

#include "yat/base/env.hpp"
#include "yat/base/log.hpp"

namespace yat::platform {

namespace {

constexpr std::string_view kDefaultProvider = "unavailable";

// The product's only provider: there is no consent device, so nothing is ever
// granted and no prompt is shown.
class UnavailableConsent final : public ConsentProvider {
public:
    ConsentCallResult<std::int32_t> check_availability() override { return kVerifierDeviceNotPresent; }
    ConsentCallResult<std::int32_t> request_verification(WindowHandle, std::string_view) override {
        return kVerifierDeviceNotPresent;
    }
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, ConsentProvider*, std::less<>> providers;
};

// Leaked: the prompt thread is detached and may ask while the process ends.
Registry& registry() {
    static auto* table = [] {
        auto* made = new Registry();
        made->providers.emplace(std::string(kDefaultProvider), new UnavailableConsent());
        return made;
    }();
    return *table;
}

ConsentProvider& choose_provider() {
    Registry& table = registry();
    const std::optional<std::string> name = env_utf8("YAT_CONSENT_PROVIDER");
    std::lock_guard lock(table.mutex);
    if (name && !name->empty()) {
        if (auto found = table.providers.find(*name); found != table.providers.end()) return *found->second;
        YAT_LOG(warn, "yat_platform::consent", "unknown consent provider \"{}\"; using \"{}\"", *name,
                kDefaultProvider);
    }
    return *table.providers.find(kDefaultProvider)->second;
}

std::atomic<bool> apartment_mismatch{false};
std::atomic<std::uint64_t> unbalanced_uninitialize{0};
thread_local int thread_apartment_depth = 0;

}  // namespace

void register_consent_provider(std::string name, ConsentProvider& provider) {
    Registry& table = registry();
    std::lock_guard lock(table.mutex);
    // The table keeps a bare pointer, so the provider must outlive its use. A name already present
    // keeps its first provider, since emplace does not replace.
    table.providers.emplace(std::move(name), &provider);
}

ConsentProvider& consent_provider() {
    static ConsentProvider& chosen = choose_provider();
    return chosen;
}

HResult ro_initialize_multithreaded() {
    // Refused before the depth is raised, so a refused call needs no matching ro_uninitialize.
    if (apartment_mismatch.load()) return kRpcEChangedMode;
    ++thread_apartment_depth;
    return kSOk;
}

void ro_uninitialize() {
    // A surplus call is counted and leaves the depth at zero instead of negative.
    if (thread_apartment_depth == 0) {
        unbalanced_uninitialize.fetch_add(1);
        return;
    }
    --thread_apartment_depth;
}

void set_apartment_mismatch(bool mismatch) noexcept { apartment_mismatch.store(mismatch); }
int apartment_depth() noexcept { return thread_apartment_depth; }
std::uint64_t unbalanced_ro_uninitialize_count() noexcept { return unbalanced_uninitialize.load(); }

}  // namespace yat::platform
