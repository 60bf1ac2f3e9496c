#include "yat/preferences/nav_state_store.hpp"

#include <memory>
#include <optional>
#include <string>

#include "yat/base/log.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/preferences/file_store.hpp"

namespace yat::preferences {

namespace {

class PreferencesNavStore final : public core::NavStateStore {
public:
    std::optional<std::string> load(const std::string& key) override { return store_.get(stored_key(key)); }

    void save(const std::string& key, const std::string& state) override {
        // Losing a saved page only costs the user a click at the next start; the
        // file store has already kept the earlier state in place.
        if (!store_.set(stored_key(key), state))
            YAT_LOG(debug, "yat_preferences::nav_state", "navigation state `{}` was not saved", key);
    }

private:
    static std::string stored_key(const std::string& key) { return "yat.nav." + key; }

    FileStore store_;
};

}  // namespace

void install_nav_state_store() { core::install_nav_store(std::make_shared<PreferencesNavStore>()); }

}  // namespace yat::preferences
