// Scenes on real planner files with the memory account services installed, the
// application's catalogue loaded, and helpers that connect a server directly.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "memory_accounts.hpp"
#include "store_fixture.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/localization/localizer.hpp"

namespace tavrin::testing {

// Strips U+2068 and U+2069, the marks around a message's placeables.
inline std::string plain_text(std::string text) {
    for (const char* mark : {"\u2068", "\u2069"})
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, 3);
    return text;
}

struct AccountsSetup {
    PlannerFiles files;
    Scheduler scheduler{7};
    std::shared_ptr<MemoryAccounts> accounts = std::make_shared<MemoryAccounts>(scheduler);

    // A scene over the named file with the accounts installed.
    Scene open_scene(const std::string& name = "planner.sqlite",
                     std::shared_ptr<MemoryAccounts> services = nullptr) {
        yat::localization::install_app_catalog(app_base_locale, app_catalog_locales());
        auto scene = build_scene(files.open(name, files.config() / name));
        if (!scene) throw std::runtime_error(scene.error().display());
        scene->today.set(std::string("2024-05-10"));
        install_account_services(*scene, services ? services : accounts);
        return *scene;
    }

    // A server row written straight into the store, the scene's list reloaded.
    static void add_server(const Scene& scene, const std::string& url, const std::string& user) {
        const auto store = scene.store.get_untracked();
        if (!store->set_server(url, user)) throw std::runtime_error("set_server");
        scene.servers.set(*load_servers(store->database()));
    }
    static void cache_password(const Scene& scene, const std::string& url, const std::string& user,
                               const std::string& password) {
        scene.passwords.update(
            [&](PasswordCache& cache) { cache[{url, user}] = std::make_shared<const yat::SecretText>(password); });
    }
    // The cache with its passwords as text, to compare whole.
    static std::map<std::pair<std::string, std::string>, std::string> cached_passwords(const Scene& scene) {
        std::map<std::pair<std::string, std::string>, std::string> out;
        for (const auto& [account, password] : scene.passwords.get_untracked())
            out.emplace(account, password ? std::string(password->view()) : "<null>");
        return out;
    }
    // Makes every write of the table fail from now on.
    static void refuse_server_writes(const Scene& scene) {
        auto driver = scene.store.get_untracked()->database().driver_mut();
        for (const char* when : {"INSERT", "UPDATE", "DELETE"}) {
            const std::string sql = std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                                    " ON planner_server BEGIN SELECT RAISE(ABORT, 'refused'); END";
            if (!driver->execute(sql, {})) throw std::runtime_error("trigger");
        }
    }
};

}  // namespace tavrin::testing
