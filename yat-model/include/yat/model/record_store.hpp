// `RecordStore`: a lock-protected store of link rows (left key, right key,
// position), shared by every thread.
//
// A row's id is the interned `PairKey`(left, right). Writes take the store's own
// lock, which is always taken before the key interner's. The version grows after
// every write. A failure while the lock is written poisons it: later use ends the
// process ("store poisoned").
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/base/siphash.hpp"
#include "yat/model/change.hpp"

namespace yat::model {

class PoisonableLock;

struct LinkRow {
    KeyId left = 0;
    KeyId right = 0;
    double position = 0.0;
};

class RecordStore {
public:
    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    std::uint64_t version() const noexcept { return version_.load(std::memory_order_acquire); }
    std::vector<LinkRow> rows() const;

private:
    friend class RecordStoreHandle;
    std::unique_ptr<PoisonableLock> lock_;
    std::vector<LinkRow> rows_;
    std::unordered_map<KeyId, std::size_t, RandomSipHasher> index_;
    bool index_stale_ = false;
    std::atomic<std::uint64_t> version_{0};
};

// What a link relation holds: the shared store, its node in this thread's
// notification tree and the type id of the link model.
class RecordStoreHandle {
public:
    RecordStoreHandle(std::shared_ptr<RecordStore> store, std::uint64_t model_type_id);

    const std::shared_ptr<RecordStore>& store() const noexcept { return store_; }
    std::uint64_t model_type_id() const noexcept { return model_; }

    std::optional<double> position_of(KeyId left, KeyId right) const;
    bool lacks(KeyId row_id) const;
    void upsert_rows(std::vector<LinkRow> rows) const;
    // Removes the row (if indexed) and emits a change for the row, then one for the
    // collection. `label` must outlive the call.
    void remove(std::string_view label, ChangeKind kind, KeyId row_id) const;

private:
    std::shared_ptr<RecordStore> store_;
    std::uint64_t model_;
};

}  // namespace yat::model
