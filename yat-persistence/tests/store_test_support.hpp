// Helpers of the store's tests: a fresh data directory per test, opening stores,
// reading one value back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/persistence/database.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::persistence::testing {

using yat::testing::EnvGuard;
using yat::testing::TempDir;

// Every test gets its own YAT_DATA_DIR.
class StoreTest : public ::testing::Test {
protected:
    TempDir dir;
    EnvGuard data_dir{"YAT_DATA_DIR", dir.path().string()};

    std::shared_ptr<Database> open_file(const std::string& name = "store.sqlite", StatementLogger logger = {}) {
        auto options = StoreOptions::app_data(name);
        EXPECT_TRUE(options) << options.error().display();
        options->logger = std::move(logger);
        auto database = Database::open(std::move(*options));
        EXPECT_TRUE(database) << database.error().display();
        return database ? *database : nullptr;
    }
    std::shared_ptr<Database> open_memory(StatementLogger logger = {}) {
        StoreOptions options;
        options.logger = std::move(logger);
        auto database = Database::open(std::move(options));
        EXPECT_TRUE(database) << database.error().display();
        return database ? *database : nullptr;
    }
};

// Column 0 of the last row, or Null.
inline SqlValue query_value(Driver& driver, std::string_view sql, const Params& params = {}) {
    SqlValue value;
    auto done = driver.query(sql, params, [&](const Row& row) { value = row.get(0); });
    EXPECT_TRUE(done) << done.error().display();
    return value;
}

// A logger that keeps every line.
struct LogLines {
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    StatementLogger logger() const {
        return [lines = lines](std::string_view line) { lines->emplace_back(line); };
    }
    bool contains(std::string_view line) const {
        for (const auto& l : *lines)
            if (l == line) return true;
        return false;
    }
};

}  // namespace yat::persistence::testing
