// The thread's registry of open stores: weak references in registration order.
#pragma once

#include <memory>

namespace yat::persistence {

class Database;

// Drops entries of stores that are gone, then appends this one. A Panic once the
// thread's registry has been destroyed.
void register_store(const std::shared_ptr<Database>& database);

}  // namespace yat::persistence
