// The query compiler's view of a store: the descriptors of its model tables and
// its relation declarations, copied when a query is compiled.
#pragma once

#include <memory>

#include "yat/persistence/database.hpp"
#include "yat/persistence/query.hpp"

namespace yat::persistence {

std::unique_ptr<ModelContainer> build_container(Database& database);

}  // namespace yat::persistence
