// Planner stores on real SQLite files in a private directory, their device
// markers in a configuration folder beside them, and a dump of the four tables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tavrin/store/planner_store.hpp"
#include "yat/testing/temp_dir.hpp"

namespace tavrin::testing {

// Copies the closed database file `from` over `to`, as a backup or a restore in
// place does: the write-ahead journal goes along, and one that `to` has but
// `from` lacks is removed.
inline void copy_database_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path source = from.string() + suffix, target = to.string() + suffix;
        if (std::filesystem::exists(source))
            std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
        else
            std::filesystem::remove(target);
    }
}

class PlannerFiles {
public:
    std::filesystem::path file(const std::string& name) const { return dir_.path() / name; }

    std::shared_ptr<Database> open_database(const std::string& name) const {
        yat::persistence::StoreOptions options;
        options.path = file(name);
        auto database = Database::open(std::move(options));
        if (!database) throw std::runtime_error(database.error().display());
        return *database;
    }

    // `copy_database_file` between two files here.
    void copy_database(const std::string& from, const std::string& to) const {
        copy_database_file(file(from), file(to));
    }

    // The device markers of the stores opened here, as on one device.
    std::filesystem::path config() const { return dir_.path() / "config"; }

    PlannerStore open(const std::string& name = "planner.sqlite") const { return open(name, config()); }
    PlannerStore open(const std::string& name, const std::optional<std::filesystem::path>& config) const {
        auto store = PlannerStore::open(open_database(name), config);
        if (!store) throw std::runtime_error(store.error().display());
        return *store;
    }

private:
    yat::testing::TempDir dir_;
};

// Every row of the four tables, in key order, as text.
inline std::string dump_tables(Database& database) {
    auto driver = database.driver_mut();
    std::string out;
    for (const char* sql : {"SELECT id,json,'' FROM planner_document ORDER BY id",
                            "SELECT slot,actor,writes FROM planner_device ORDER BY slot",
                            "SELECT id,server,validator FROM planner_receipt ORDER BY id,server",
                            "SELECT url,username,'' FROM planner_server ORDER BY url"}) {
        out += sql;
        out += '\n';
        auto done = driver->query(sql, {}, [&](const yat::persistence::Row& row) {
            for (const auto& value : row.values()) out += yat::persistence::debug_form(value) + "|";
            out += '\n';
        });
        if (!done) throw std::runtime_error(done.error().display());
    }
    return out;
}

}  // namespace tavrin::testing
