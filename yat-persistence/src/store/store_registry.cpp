/*
 * Tracks a thread's open stores without keeping them alive, pruning dead entries each time a store
 * is registered.
 */
#include "store_registry.hpp"

#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/persistence/database.hpp"

namespace yat::persistence {

namespace {

struct StoreRegistry {
    Guarded<std::vector<std::weak_ptr<Database>>> stores;
};

using ThreadStoreRegistry = ThreadRecord<StoreRegistry>;

}  // namespace

void register_store(const std::shared_ptr<Database>& database) {
    auto stores = ThreadStoreRegistry::get().stores.write();
    std::erase_if(*stores, [](const std::weak_ptr<Database>& entry) { return entry.expired(); });
    stores->push_back(database);
}

std::size_t registered_store_count() {
    // A missing registry counts as zero. Stores that expired since the last registration are still
    // counted, as nothing is pruned here.
    auto* registry = ThreadStoreRegistry::try_get();
    return registry ? registry->stores.read()->size() : 0;
}

}  // namespace yat::persistence
