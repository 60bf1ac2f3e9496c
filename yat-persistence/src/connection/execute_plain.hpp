// Runs one statement for its effect alone: the count of changed rows is dropped,
// a failure comes back as it is.
#pragma once

#include <string_view>
#include <utility>

#include "yat/persistence/driver.hpp"

namespace yat::persistence::detail {

inline StoreResult<> execute_plain(Driver& driver, std::string_view sql, const Params& params = {}) {
    auto done = driver.execute(sql, params);
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}

}  // namespace yat::persistence::detail
